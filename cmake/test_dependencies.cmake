# GoogleTest and libvterm for the tests. A native build takes both from the system.
# A cross build (cmake/toolchains/) builds GoogleTest from Debian's sources
# (/usr/src/googletest, package googletest) with the cross compiler, and has no
# libvterm for the target: it leaves out the tests that need a terminal emulator
# or run the real binary in a terminal (tests/e2e, which also starts the program
# directly, not through the emulator); scripts/cross-test checks the binary's
# output byte for byte instead.
if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")  # GoogleTest's own warnings only
  file(GLOB_RECURSE KORVALT_TESTS_LEFT_OUT ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
  # Every test that reads the terminal back through libvterm.
  file(GLOB_RECURSE test_sources ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  foreach(source ${test_sources})
    file(STRINGS ${source} vterm_use REGEX "#include \"support/vterm_screen.h\"")
    if(vterm_use)
      list(APPEND KORVALT_TESTS_LEFT_OUT ${source})
    endif()
  endforeach()
  # "run-on-target PROGRAM ARGS...": the target's program under the emulator, for
  # scripts/cross-test.
  string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run-on-target
       CONTENT "#!/bin/sh\nexec ${emulator} \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  find_package(GTest REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  set(KORVALT_TESTS_LEFT_OUT "")
endif()
