# 64-bit file offsets and time on every target, also the 32-bit ones (i686, armhf):
# without them a log of 2 GiB or more cannot be opened, a directory listing can fail
# on a large inode number, and the date stops at January 2038. Set here, never left
# to the person who builds.
add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
