# What "cmake --install" puts where (GNU layout): the program, its manual page
# and, as documentation, the README, the example board, the example systemd units
# and the copyright file. The manual page and the Debian changelog are compressed
# here, as Debian keeps them (gzip -9n: no name or time stamp inside).
include(GNUInstallDirs)

set(KORVALT_MAINTAINER "Korvalt developers <korvalt@example.org>"
    CACHE STRING "Who answers for the package: its Maintainer field, copyright contact and changelog")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(KORVALT_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${KORVALT_PACKAGING_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian ${KORVALT_PACKAGING_DIR}/changelog.Debian @ONLY)

# source -> compressed copy in the build tree
function(korvalt_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
korvalt_gzip(${CMAKE_SOURCE_DIR}/docs/korvalt.1 ${KORVALT_PACKAGING_DIR}/korvalt.1.gz)
korvalt_gzip(${KORVALT_PACKAGING_DIR}/changelog.Debian ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz)
add_custom_target(korvalt_compressed_docs ALL
  DEPENDS ${KORVALT_PACKAGING_DIR}/korvalt.1.gz ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz)

install(TARGETS korvalt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVALT_PACKAGING_DIR}/korvalt.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${KORVALT_PACKAGING_DIR}/copyright ${KORVALT_PACKAGING_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example)
install(DIRECTORY packaging/systemd/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/systemd)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/pictures FILES_MATCHING PATTERN "*.png")

if(KORVALT_TESTS)
  # The manual page renders without a warning from man or groff.
  find_program(MAN_PROGRAM man REQUIRED)
  add_test(NAME ManualPage.RendersWithoutWarnings
    COMMAND sh -c "warnings=$(MANWIDTH=80 \"$0\" --warnings -l \"$1\" 2>&1 >/dev/null); [ -z \"$warnings\" ] || { echo \"$warnings\"; exit 1; }"
            ${MAN_PROGRAM} ${CMAKE_SOURCE_DIR}/docs/korvalt.1)
endif()
