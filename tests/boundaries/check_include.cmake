# cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DGENERATOR=… -DCXX_COMPILER=… -DTARGET=… -DHEADER=… -DEXPECTED=compiles|fails
#   -DBUILD_LOG_VIEW=ON|OFF -P check_include.cmake
# Configures the project in SOURCE_DIR into a fresh BINARY_DIR with one more
# source in TARGET, a file that includes HEADER, builds TARGET, and fails
# unless the build does what EXPECTED says. A failure counts only when the
# compiler could not find HEADER, which exists in the tree: a build that
# breaks for any other reason fails the check.
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER TARGET HEADER EXPECTED BUILD_LOG_VIEW)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_include.cmake needs -D${variable}=…")
  endif()
endforeach()

# HEADER is <folder>/<name>.h, a public header of that folder: in its
# include/, or in the include/ of one of its layers (log_view/serve/include/).
string(REGEX MATCH "^[^/]+" header_folder "${HEADER}")
file(GLOB header_places ${SOURCE_DIR}/${header_folder}/include/${HEADER} ${SOURCE_DIR}/${header_folder}/*/include/${HEADER})
if(NOT header_places)
  message(FATAL_ERROR "${HEADER} is not a public header in ${SOURCE_DIR}/${header_folder}/include "
                      "or ${SOURCE_DIR}/${header_folder}/*/include")
endif()

file(REMOVE_RECURSE ${BINARY_DIR})
file(MAKE_DIRECTORY ${BINARY_DIR})
file(WRITE ${BINARY_DIR}/include_probe.cpp "#include \"${HEADER}\"\n")
# Read by the project() call; the deferred call runs once the top folder, and
# so every target, is defined.
file(WRITE ${BINARY_DIR}/add_include_probe.cmake
     "cmake_language(DEFER CALL target_sources ${TARGET} PRIVATE ${BINARY_DIR}/include_probe.cpp)\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/build -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Debug -DMONITOR_BUILD_TESTS=OFF
          -DMONITOR_BUILD_LOG_VIEW=${BUILD_LOG_VIEW}
          -DCMAKE_PROJECT_INCLUDE=${BINARY_DIR}/add_include_probe.cmake
  RESULT_VARIABLE configure_result
  OUTPUT_VARIABLE configure_output
  ERROR_VARIABLE configure_output)
if(NOT configure_result EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE_DIR} failed:\n${configure_output}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}/build --target ${TARGET} --parallel 2
  RESULT_VARIABLE build_result
  OUTPUT_VARIABLE build_output
  ERROR_VARIABLE build_output)

# GCC: "fatal error: link/serial_port.h: No such file or directory";
# Clang: "fatal error: 'link/serial_port.h' file not found".
string(REPLACE "." "\\." header_pattern "${HEADER}")
set(not_found "${header_pattern}'?:? (No such file or directory|file not found)")
if(EXPECTED STREQUAL "compiles")
  if(NOT build_result EQUAL 0)
    message(FATAL_ERROR "${TARGET} including ${HEADER} should compile, but its build failed:\n${build_output}")
  endif()
  message(STATUS "${TARGET} including ${HEADER} compiles")
elseif(EXPECTED STREQUAL "fails")
  if(build_result EQUAL 0)
    message(FATAL_ERROR "${TARGET} including ${HEADER} should not compile, but it built:\n${build_output}")
  endif()
  if(NOT build_output MATCHES "${not_found}")
    message(FATAL_ERROR "${TARGET} including ${HEADER} failed to build, but not for want of the header:\n${build_output}")
  endif()
  message(STATUS "${TARGET} cannot include ${HEADER}: the compiler does not find it")
else()
  message(FATAL_ERROR "EXPECTED is compiles or fails, not '${EXPECTED}'")
endif()
