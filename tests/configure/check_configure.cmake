# cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DGENERATOR=… -DCXX_COMPILER=… -DOPTIONS=A,B… -DEXPECTED=… -P check_configure.cmake
# Configures the project in SOURCE_DIR into a fresh BINARY_DIR with OPTIONS,
# naming no build type. EXPECTED "optimised": the configure succeeds, and the
# monitor's main.cpp is compiled optimised, with _FORTIFY_SOURCE and the stack
# protector. Otherwise EXPECTED is a regular expression that the failed
# configure's message must match.
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER OPTIONS EXPECTED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_configure.cmake needs -D${variable}=…")
  endif()
endforeach()

file(REMOVE_RECURSE ${BINARY_DIR})
string(REPLACE "," ";" options "${OPTIONS}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${options}
  RESULT_VARIABLE configure_result
  OUTPUT_VARIABLE configure_output
  ERROR_VARIABLE configure_output)
# CMake wraps a message's lines; the words are matched as one line.
string(REGEX REPLACE "\n *" " " configure_words "${configure_output}")

if(NOT EXPECTED STREQUAL "optimised")
  if(configure_result EQUAL 0)
    message(FATAL_ERROR "configuring with ${OPTIONS} should fail, but it succeeded:\n${configure_output}")
  endif()
  if(NOT configure_words MATCHES "${EXPECTED}")
    message(FATAL_ERROR "configuring with ${OPTIONS} failed without saying '${EXPECTED}':\n${configure_output}")
  endif()
  message(STATUS "configuring with ${OPTIONS} fails and says: ${CMAKE_MATCH_0}")
  return()
endif()

if(NOT configure_result EQUAL 0)
  message(FATAL_ERROR "configuring with ${OPTIONS} failed:\n${configure_output}")
endif()
file(READ ${BINARY_DIR}/compile_commands.json commands)
string(REGEX MATCH "\"command\": \"[^\"]*monitor/src/main\\.cpp\"" main_command "${commands}")
if(NOT main_command)
  message(FATAL_ERROR "no command compiles monitor/src/main.cpp in ${BINARY_DIR}/compile_commands.json")
endif()
foreach(flag -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  if(NOT main_command MATCHES " ${flag} ")
    message(FATAL_ERROR "with no build type, monitor/src/main.cpp is compiled without ${flag}: ${main_command}")
  endif()
endforeach()
message(STATUS "with no build type: ${main_command}")
