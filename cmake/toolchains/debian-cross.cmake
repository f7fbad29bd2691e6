# Cross-building with Debian's cross compilers (g++-TRIPLE) and running the results
# under qemu-user. Included by the per-target files beside it, which set
# KORVALT_CROSS_TRIPLE, KORVALT_QEMU, KORVALT_CROSS_LOADER (the target's dynamic
# loader) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KORVALT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KORVALT_CROSS_TRIPLE}-g++)

# Debian keeps the target's C and C++ libraries under /usr/TRIPLE.
set(KORVALT_CROSS_ROOT /usr/${KORVALT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${KORVALT_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and GoogleTest's test discovery run the target's programs through this:
# qemu runs the target's own loader from /usr/TRIPLE/lib, which loads the program
# and its libraries from there. Not qemu -L, which also shows the programs that
# prefix's files in place of the host's "/" (no /tmp there), nor the host's /etc/ld.so.cache,
# which may name another build of the target's C library (libc6-i386's /lib32).
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVALT_QEMU} ${KORVALT_CROSS_ROOT}/lib/${KORVALT_CROSS_LOADER}
    --library-path ${KORVALT_CROSS_ROOT}/lib)
