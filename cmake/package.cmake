# "cpack -G DEB" in a build directory: korvalt_<version>-<release>_<arch>.deb of
# what cmake/install.cmake installs, under /usr.
set(CPACK_PACKAGE_NAME korvalt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORVALT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "nightly activity bulletins for a small dial-up BBS")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVALT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis comes from the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Korvalt is run every night, from cron or a systemd timer, by the sysop of a
bulletin board system with one to three nodes. It reads each node's activity
log and writes a bulletin that callers read on the board: one row per call
(who, from where, at what speed, when, uploads, downloads, messages, doors,
how the call ended) and the node's totals, as plain text and with ANSI
colours, in code page 437 with CR LF line ends.
.
Its setup dialogue, korvalt /SETUP, is a full-screen text dialogue, also
scriptable, that writes the configuration file KORVALT.CFG.")

include(CPack)

# A Debug build makes no package as it ships: unoptimised, without the checked
# C library calls.
if(KORVALT_TESTS AND NOT KORVALT_SANITIZE AND NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  # The package as a user gets it: built, lintian-checked, unpacked and run.
  add_test(NAME Package.BuildsUnpacksAndRuns COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-test ${CMAKE_BINARY_DIR})
  set_tests_properties(Package.BuildsUnpacksAndRuns PROPERTIES TIMEOUT 300)
  # ... and fails, saying why, when lintian cannot check it.
  set(broken_lintian_dir ${CMAKE_BINARY_DIR}/broken-lintian)
  file(WRITE ${broken_lintian_dir}/lintian "#!/bin/sh\necho 'lintian: cannot start' >&2\nexit 1\n")
  file(CHMOD ${broken_lintian_dir}/lintian PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  add_test(NAME Package.FailsWhenLintianCannotRun
    COMMAND sh -c "if output=$(PATH=\"$0:$PATH\" \"$1\" \"$2\" 2>&1); then echo 'passed with a broken lintian'; exit 1; fi
                   echo \"$output\" | grep -q 'lintian could not check the package (status 1)'"
            ${broken_lintian_dir} ${CMAKE_SOURCE_DIR}/scripts/package-test ${CMAKE_BINARY_DIR})
  set_tests_properties(Package.FailsWhenLintianCannotRun PROPERTIES TIMEOUT 300)
endif()
