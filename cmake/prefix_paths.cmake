# Run by "cmake --install" and cpack (install(CODE) in install.cmake), when the
# install prefix is known: the README, the manual page and the systemd units name
# the package's paths under /usr; this installs copies of them that name the
# prefix's paths instead, the manual page compressed. The copies are made in a
# directory of this install's own, so that two installs at once cannot mix them.
# Wanted: KORVALT_SOURCE_DIR, KORVALT_WORK_DIR, KORVALT_BINDIR, KORVALT_DOCDIR,
# KORVALT_MANDIR (the last three relative to the prefix) and GZIP_PROGRAM.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(package_paths /usr/bin/korvalt /usr/share/doc/korvalt /usr/lib/systemd/system)
set(prefix_paths "${prefix}/${KORVALT_BINDIR}/korvalt" "${prefix}/${KORVALT_DOCDIR}" "${prefix}/lib/systemd/system")

string(RANDOM LENGTH 12 token)
set(work "${KORVALT_WORK_DIR}/${token}")
file(MAKE_DIRECTORY "${work}")

function(korvalt_write_prefixed source output)
  file(READ "${source}" text)
  foreach(package_path prefix_path IN ZIP_LISTS package_paths prefix_paths)
    string(REPLACE "${package_path}" "${prefix_path}" text "${text}")
  endforeach()
  file(WRITE "${output}" "${text}")
endfunction()

korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/README.md" "${work}/README.md")
foreach(unit korvalt@.service korvalt@.timer)
  korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/packaging/systemd/${unit}" "${work}/${unit}")
endforeach()
korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/docs/korvalt.1" "${work}/korvalt.1")
# As Debian keeps manual pages: gzip -9n, no name or time stamp inside.
execute_process(COMMAND "${GZIP_PROGRAM}" -9n -c "${work}/korvalt.1" OUTPUT_FILE "${work}/korvalt.1.gz"
                COMMAND_ERROR_IS_FATAL ANY)

file(INSTALL "${work}/korvalt.1.gz" DESTINATION "${prefix}/${KORVALT_MANDIR}/man1")
file(INSTALL "${work}/korvalt@.service" "${work}/korvalt@.timer" DESTINATION "${prefix}/lib/systemd/system")
file(INSTALL "${work}/README.md" DESTINATION "${prefix}/${KORVALT_DOCDIR}")
file(REMOVE_RECURSE "${work}")
