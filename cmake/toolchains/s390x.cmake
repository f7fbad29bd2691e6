# s390x with Debian's s390x-linux-gnu cross compiler, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KORVALT_CROSS_TRIPLE s390x-linux-gnu)
set(KORVALT_QEMU qemu-s390x)
set(KORVALT_CROSS_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
