# Run by "cmake --install" and cpack (install(CODE) in install.cmake), when the
# install prefix is known: the README, the manual page and the systemd units name
# the package's paths under /usr; this writes copies of them that name the
# prefix's paths instead, into KORVALT_PREFIXED_DIR, the manual page compressed.
# Wanted: KORVALT_SOURCE_DIR, KORVALT_PREFIXED_DIR, KORVALT_BINDIR,
# KORVALT_DOCDIR (both relative to the prefix) and GZIP_PROGRAM.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(package_paths /usr/bin/korvalt /usr/share/doc/korvalt /usr/lib/systemd/system)
set(prefix_paths "${prefix}/${KORVALT_BINDIR}/korvalt" "${prefix}/${KORVALT_DOCDIR}" "${prefix}/lib/systemd/system")

function(korvalt_write_prefixed source output)
  file(READ "${source}" text)
  foreach(package_path prefix_path IN ZIP_LISTS package_paths prefix_paths)
    string(REPLACE "${package_path}" "${prefix_path}" text "${text}")
  endforeach()
  file(WRITE "${output}" "${text}")
endfunction()

file(MAKE_DIRECTORY "${KORVALT_PREFIXED_DIR}")
korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/README.md" "${KORVALT_PREFIXED_DIR}/README.md")
foreach(unit korvalt@.service korvalt@.timer)
  korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/packaging/systemd/${unit}" "${KORVALT_PREFIXED_DIR}/${unit}")
endforeach()
korvalt_write_prefixed("${KORVALT_SOURCE_DIR}/docs/korvalt.1" "${KORVALT_PREFIXED_DIR}/korvalt.1")
# As Debian keeps manual pages: gzip -9n, no name or time stamp inside.
execute_process(COMMAND "${GZIP_PROGRAM}" -9n -c "${KORVALT_PREFIXED_DIR}/korvalt.1"
                OUTPUT_FILE "${KORVALT_PREFIXED_DIR}/korvalt.1.gz" COMMAND_ERROR_IS_FATAL ANY)
