# cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DGENERATOR=… -DCXX_COMPILER=… -DBUILD_TYPE=… -DBUILD_LOG_VIEW=ON|OFF
#   -DNPM_CACHE=… -DDEB_DIR=… -P reproducible_deb.cmake
# Builds the project in SOURCE_DIR afresh in BINARY_DIR, another folder at
# another time, makes its .deb, and fails unless it is byte for byte the .deb
# in DEB_DIR. npm's packages come from a copy of NPM_CACHE, the first build's
# cache, taken as it is (prefer-offline), so that the network is not needed.
foreach(variable SOURCE_DIR BINARY_DIR GENERATOR CXX_COMPILER BUILD_TYPE BUILD_LOG_VIEW NPM_CACHE DEB_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "reproducible_deb.cmake needs -D${variable}=…")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()

file(GLOB first_deb ${DEB_DIR}/*.deb)
list(LENGTH first_deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${DEB_DIR} holds ${count} .deb files, not the one package.deb_made makes: ${first_deb}")
endif()

file(REMOVE_RECURSE ${BINARY_DIR})
# The build's own npm cache (log_view/CMakeLists.txt), filled before npm runs.
if(BUILD_LOG_VIEW AND EXISTS ${NPM_CACHE})
  file(COPY ${NPM_CACHE}/ DESTINATION ${BINARY_DIR}/build/npm-cache)
endif()
set(ENV{npm_config_prefer_offline} true)
run("configuring afresh" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DMONITOR_BUILD_TESTS=OFF
    -DMONITOR_BUILD_LOG_VIEW=${BUILD_LOG_VIEW})
run("building afresh" ${CMAKE_COMMAND} --build ${BINARY_DIR}/build --config ${BUILD_TYPE} --parallel 4)
run("cpack" ${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/build/CPackConfig.cmake -B ${BINARY_DIR}/packages)
file(GLOB second_deb ${BINARY_DIR}/packages/*.deb)

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first_deb} ${second_deb} RESULT_VARIABLE differ)
if(differ)
  find_program(DPKG_DEB dpkg-deb)
  execute_process(COMMAND ${DPKG_DEB} -c ${first_deb} OUTPUT_VARIABLE first_list)
  execute_process(COMMAND ${DPKG_DEB} -c ${second_deb} OUTPUT_VARIABLE second_list)
  message(FATAL_ERROR "two builds of one source make two packages: ${first_deb} and ${second_deb} differ\n"
                      "first:\n${first_list}\nsecond:\n${second_list}")
endif()
message(STATUS "${second_deb}, built afresh, is byte for byte ${first_deb}")
