# The Windows zip: the programs side by side at the top of one folder, with a
# README.txt for Windows users and the licence, both with CR LF line ends so
# that Notepad shows them as they are meant.

install(TARGETS ${monitor_programs} RUNTIME DESTINATION .)

set(monitor_generated_dir ${PROJECT_BINARY_DIR}/packaging)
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
