# What "cmake --install" puts where (GNU layout): the program, its manual page,
# the systemd units in systemd's unit directory under the prefix (not enabled)
# and, as documentation, the README with its pictures, the example board and the
# copyright file. The README, the manual page and the units name the package's
# paths under /usr: cmake/prefix_paths.cmake rewrites them for the prefix the
# install has (cpack's /usr, or /usr/local, /opt/...). The manual page and the
# Debian changelog are compressed, as Debian keeps them (gzip -9n: no name or time
# stamp inside).
include(GNUInstallDirs)

set(KORVALT_MAINTAINER "Korvalt developers <korvalt@example.org>"
    CACHE STRING "Who answers for the package: its Maintainer field, copyright contact and changelog")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(KORVALT_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${KORVALT_PACKAGING_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian ${KORVALT_PACKAGING_DIR}/changelog.Debian @ONLY)

add_custom_command(OUTPUT ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${KORVALT_PACKAGING_DIR}/changelog.Debian > ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz
  DEPENDS ${KORVALT_PACKAGING_DIR}/changelog.Debian
  VERBATIM)
add_custom_target(korvalt_compressed_changelog ALL DEPENDS ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz)

install(TARGETS korvalt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
  set(KORVALT_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(KORVALT_WORK_DIR \"${KORVALT_PACKAGING_DIR}/prefixed\")
  set(KORVALT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KORVALT_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(KORVALT_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(GZIP_PROGRAM \"${GZIP_PROGRAM}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/prefix_paths.cmake\")")
install(FILES ${KORVALT_PACKAGING_DIR}/copyright ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example)
# lintian's overrides belong to the package alone, which installs under /usr.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" RENAME korvalt)
  endif()")
# Where the README's links look for them, beside the installed README as in the tree.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")

if(KORVALT_TESTS)
  # The manual page renders without a warning from man or groff.
  find_program(MAN_PROGRAM man REQUIRED)
  add_test(NAME ManualPage.RendersWithoutWarnings
    COMMAND sh -c "warnings=$(MANWIDTH=80 \"$0\" --warnings -l \"$1\" 2>&1 >/dev/null); [ -z \"$warnings\" ] || { echo \"$warnings\"; exit 1; }"
            ${MAN_PROGRAM} ${CMAKE_SOURCE_DIR}/docs/korvalt.1)
  # ... and mandoc's checker, stricter on the macros, finds nothing to say.
  find_program(MANDOC_PROGRAM mandoc REQUIRED)
  add_test(NAME ManualPage.LintsClean
    COMMAND sh -c "messages=$(\"$0\" -T lint \"$1\" 2>&1); [ -z \"$messages\" ] || { echo \"$messages\"; exit 1; }"
            ${MANDOC_PROGRAM} ${CMAKE_SOURCE_DIR}/docs/korvalt.1)
endif()
