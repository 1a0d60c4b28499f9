# The Debian package: programs in /usr/bin, a man page each (gzipped, as
# Debian wants them), and under /usr/share/doc/temperature-monitor the README
# and the user guide, the copyright file and the changelog.

include(GNUInstallDirs)
set(monitor_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MONITOR_PACKAGE_NAME})
set(monitor_generated_dir ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS ${monitor_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The monitor under the name no Debian package has (MONITOR_COMMAND in the top
# CMakeLists.txt): installed, stripped by CPack, then renamed, since
# install(TARGETS) names a program after its target.
set(installed_bin_dir "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
install(CODE "file(RENAME \"${installed_bin_dir}/monitor\" \"${installed_bin_dir}/${MONITOR_COMMAND}\")")

# Debian wants files in /usr/share/man and /usr/share/doc compressed with
# gzip -9 and without a time stamp (-n), so that a rebuild gives the same bytes.
find_program(MONITOR_GZIP gzip REQUIRED)
function(add_gzipped_file source gzipped)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${MONITOR_GZIP} -9nc ${source} > ${gzipped}
                     DEPENDS ${source}
                     COMMENT "Compressing ${source}"
                     VERBATIM)
endfunction()

# The monitor's command as the man pages write it, a hyphen escaped as roff wants it.
string(REPLACE "-" "\\-" MONITOR_COMMAND_ROFF "${MONITOR_COMMAND}")
string(TOUPPER "${MONITOR_COMMAND_ROFF}" MONITOR_COMMAND_ROFF_UPPER)
set(gzipped_man_pages)
foreach(program ${monitor_programs})
  set(command ${program})
  if(program STREQUAL "monitor")
    set(command ${MONITOR_COMMAND})
  endif()
  set(page ${monitor_generated_dir}/man1/${command}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${page} @ONLY)
  add_gzipped_file(${page} ${page}.gz)
  list(APPEND gzipped_man_pages ${page}.gz)
endforeach()
install(FILES ${gzipped_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's changelog, made of CHANGELOG.md (read in packaging.cmake).
file(WRITE ${monitor_generated_dir}/changelog.new "${monitor_debian_changelog}")
configure_file(${monitor_generated_dir}/changelog.new ${monitor_generated_dir}/changelog COPYONLY)
add_gzipped_file(${monitor_generated_dir}/changelog ${monitor_generated_dir}/changelog.gz)
# The README and the user guide it leads to (docs/, whose pictures go along),
# compressed as Debian does documentation past 4 KB.
add_gzipped_file(${PROJECT_SOURCE_DIR}/README.md ${monitor_generated_dir}/README.md.gz)
file(GLOB guide_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB guide_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
set(gzipped_guide_pages)
foreach(page ${guide_pages})
  get_filename_component(page_name ${page} NAME)
  add_gzipped_file(${page} ${monitor_generated_dir}/docs/${page_name}.gz)
  list(APPEND gzipped_guide_pages ${monitor_generated_dir}/docs/${page_name}.gz)
endforeach()
file(MAKE_DIRECTORY ${monitor_generated_dir}/docs)
add_custom_target(packaging_files ALL DEPENDS ${gzipped_man_pages} ${monitor_generated_dir}/changelog.gz
                                              ${monitor_generated_dir}/README.md.gz ${gzipped_guide_pages})

# The copyright file, made from the licence files at build time: what a
# program carries from elsewhere is there only once the build has fetched it
# (see monitor_bundled_licences in packaging.cmake).
set(bundled_list ${monitor_generated_dir}/bundled-licences.txt)
set(bundled_files)
foreach(entry ${monitor_bundled_licences})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 1 file)
  list(APPEND bundled_files ${file})
endforeach()
list(JOIN monitor_bundled_licences "\n" bundled_text)
file(WRITE ${bundled_list}.new "${bundled_text}\n")
configure_file(${bundled_list}.new ${bundled_list} COPYONLY)
add_custom_command(OUTPUT ${monitor_generated_dir}/copyright
                   COMMAND ${CMAKE_COMMAND} -DOUTPUT=${monitor_generated_dir}/copyright
                           -DPACKAGE=${MONITOR_PACKAGE_NAME} -DLICENCE=${PROJECT_SOURCE_DIR}/LICENSE
                           -DBUNDLED=${bundled_list} -P ${PROJECT_SOURCE_DIR}/cmake/make_copyright.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${bundled_list} ${bundled_files}
                           ${PROJECT_SOURCE_DIR}/cmake/make_copyright.cmake
                   COMMENT "Writing the Debian copyright file"
                   VERBATIM)
add_custom_target(debian_copyright ALL DEPENDS ${monitor_generated_dir}/copyright)
if(monitor_bundled_targets)
  add_dependencies(debian_copyright ${monitor_bundled_targets})
endif()

install(FILES ${monitor_generated_dir}/copyright ${monitor_generated_dir}/changelog.gz
        DESTINATION ${monitor_doc_dir})
install(FILES ${monitor_generated_dir}/README.md.gz DESTINATION ${monitor_doc_dir})
install(FILES ${gzipped_guide_pages} ${guide_pictures} DESTINATION ${monitor_doc_dir}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME ${MONITOR_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MONITOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds the programs linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The monitor reads a microcontroller board that streams 3-byte temperature
readings over a serial line (115200 bit/s, 8N1), shows every reading on the
console and writes the same lines to log_fac.txt.
.
Also in the package: board-sim, which plays the board on a pseudo-terminal,
and log-plot, which draws a log as an SVG chart.")
if(TARGET log-view)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
log-view follows a log while the monitor writes it and serves a live chart
of it to a web browser, on this machine only unless told otherwise.")
endif()
