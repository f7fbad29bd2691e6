# armhf with Debian's arm-linux-gnueabihf cross compiler, run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KORVALT_CROSS_TRIPLE arm-linux-gnueabihf)
set(KORVALT_QEMU qemu-arm)
set(KORVALT_CROSS_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
