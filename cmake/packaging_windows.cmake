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
set(monitor_runtime_licence_line "")
if(MINGW)
  set(MONITOR_MINGW_RUNTIME_LICENCE /usr/share/doc/mingw-w64-common/copyright
      CACHE FILEPATH "The licences of the MinGW-w64 runtime, put beside the programs in the zip")
  if(EXISTS ${MONITOR_MINGW_RUNTIME_LICENCE})
    monitor_add_licence_copy(${MONITOR_MINGW_RUNTIME_LICENCE} MinGW-w64-LICENSE.txt)
    # A line of README.txt's list; configure_file gives CR LF only to the
    # line ends of the template itself.
    set(monitor_runtime_licence_line "\r\n  MinGW-w64-LICENSE.txt  the licences of MinGW-w64's runtime, in each .exe")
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

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${monitor_generated_dir}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${monitor_generated_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${monitor_generated_dir}/README.txt ${monitor_generated_dir}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" monitor_architecture)
if(monitor_architecture STREQUAL "amd64")
  set(monitor_architecture x86_64)
endif()
set(CPACK_PACKAGE_FILE_NAME "${MONITOR_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${monitor_architecture}")
