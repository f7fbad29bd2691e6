# i686 with Debian's i686-linux-gnu cross compiler, run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVALT_CROSS_TRIPLE i686-linux-gnu)
set(KORVALT_QEMU qemu-i386)
set(KORVALT_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
