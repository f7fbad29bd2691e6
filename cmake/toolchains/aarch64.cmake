# aarch64 with Debian's aarch64-linux-gnu cross compiler, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVALT_CROSS_TRIPLE aarch64-linux-gnu)
set(KORVALT_QEMU qemu-aarch64)
set(KORVALT_CROSS_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
