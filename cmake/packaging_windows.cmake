# The Windows zip: the programs side by side at the top of one folder, with a
# README.txt for Windows users and the licence, both with CR LF line ends so
# that Notepad shows them as they are meant.

install(TARGETS ${monitor_programs} RUNTIME DESTINATION .)

set(monitor_generated_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${monitor_generated_dir}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${monitor_generated_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${monitor_generated_dir}/README.txt ${monitor_generated_dir}/LICENSE.txt DESTINATION .)

# The licence of each part a program carries from elsewhere (property
# MONITOR_BUNDLED_LICENCES, "NAME|FILE|COMMENT"; see packaging_debian.cmake),
# as NAME-LICENSE.txt. The file may come from the build (npm), so it is
# copied then.
set(bundled_licence_copies)
foreach(program ${monitor_programs})
  get_target_property(program_bundled ${program} MONITOR_BUNDLED_LICENCES)
  if(NOT program_bundled)
    continue()
  endif()
  foreach(entry ${program_bundled})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 file)
    set(copy ${monitor_generated_dir}/${name}-LICENSE.txt)
    add_custom_command(OUTPUT ${copy}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${copy}
                               -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                       DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
                       VERBATIM)
    list(APPEND bundled_licence_copies ${copy})
  endforeach()
endforeach()
if(bundled_licence_copies)
  add_custom_target(bundled_licences ALL DEPENDS ${bundled_licence_copies})
  install(FILES ${bundled_licence_copies} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" monitor_architecture)
if(monitor_architecture STREQUAL "amd64")
  set(monitor_architecture x86_64)
endif()
set(CPACK_PACKAGE_FILE_NAME "${MONITOR_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${monitor_architecture}")
