# The Windows zip: the programs side by side at the top of one folder, with a
# README.txt for Windows users and the licences, all with CR LF line ends so
# that Notepad shows them as they are meant.

install(TARGETS ${monitor_programs} RUNTIME DESTINATION .)

set(monitor_generated_dir ${PROJECT_BINARY_DIR}/packaging)

# A licence for the zip, at build time: `input` with CR LF line ends, as
# `${monitor_generated_dir}/${name}`, added to bundled_licence_copies.
function(monitor_add_licence_copy input name)
  set(copy ${monitor_generated_dir}/${name})
  add_custom_command(OUTPUT ${copy}
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${copy}
                             -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                     DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                     VERBATIM)
  set(bundled_licence_copies ${bundled_licence_copies} ${copy} PARENT_SCOPE)
endfunction()

# The licence of each part a program carries from elsewhere (see
# monitor_bundled_licences in packaging.cmake), as NAME-LICENSE.txt. The file
# may come from the build (npm), so it is copied then.
set(bundled_licence_copies)
foreach(entry ${monitor_bundled_licences})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  monitor_add_licence_copy(${file} ${name}-LICENSE.txt)
endforeach()
# Every .exe also carries the MinGW-w64 runtime, linked in statically (its
# start-up code, parts of its C library, winpthreads), whose licences (ZPL 2.1,
# MIT and others) ask for their notices to come with the programs. Debian's
# mingw-w64 states them all in one file. An MSVC build has no such runtime.
set(monitor_runtime_licence_copied OFF)
if(MINGW)
  set(MONITOR_MINGW_RUNTIME_LICENCE /usr/share/doc/mingw-w64-common/copyright
      CACHE FILEPATH "The licences of the MinGW-w64 runtime, put beside the programs in the zip")
  if(EXISTS ${MONITOR_MINGW_RUNTIME_LICENCE})
    monitor_add_licence_copy(${MONITOR_MINGW_RUNTIME_LICENCE} MinGW-w64-LICENSE.txt)
    set(monitor_runtime_licence_copied ON)
  else()
    message(WARNING "No licence of the MinGW-w64 runtime at ${MONITOR_MINGW_RUNTIME_LICENCE} "
                    "(set MONITOR_MINGW_RUNTIME_LICENCE): the zip will lack it")
  endif()
endif()
if(bundled_licence_copies)
  add_custom_target(bundled_licences ALL DEPENDS ${bundled_licence_copies})
  if(monitor_bundled_targets)
    add_dependencies(bundled_licences ${monitor_bundled_targets})
  endif()
  install(FILES ${bundled_licence_copies} DESTINATION .)
endif()

# The zip's name, which is also the folder it unpacks to: README.txt names
# the programs' paths by it.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" monitor_architecture)
if(monitor_architecture STREQUAL "amd64")
  set(monitor_architecture x86_64)
endif()
set(CPACK_PACKAGE_FILE_NAME "${MONITOR_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${monitor_architecture}")

# README.txt says only what the zip holds: a line of its template that begins
# |log-view| is there only with log-view, one that begins |mingw| only with
# the MinGW-w64 runtime's licences.
set(readme_template_file ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme_template_file})
file(READ ${readme_template_file} readme_template)
set(readme_parts_kept)
if(TARGET log-view)
  list(APPEND readme_parts_kept log-view)
endif()
if(monitor_runtime_licence_copied)
  list(APPEND readme_parts_kept mingw)
endif()
foreach(part log-view mingw)
  if(part IN_LIST readme_parts_kept)
    string(REPLACE "\n|${part}|" "\n" readme_template "${readme_template}")
  else()
    string(REGEX REPLACE "\n\\|${part}\\|[^\n]*" "" readme_template "${readme_template}")
  endif()
endforeach()
file(WRITE ${monitor_generated_dir}/README.txt.in.new "${readme_template}")
configure_file(${monitor_generated_dir}/README.txt.in.new ${monitor_generated_dir}/README.txt.in COPYONLY)
configure_file(${monitor_generated_dir}/README.txt.in ${monitor_generated_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${monitor_generated_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${monitor_generated_dir}/README.txt ${monitor_generated_dir}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
