# Runs cpack on a build into an empty OUTPUT folder, so that the folder holds
# this build's package and no older one:
#   cmake -DCPACK=cpack -DCONFIG=<build>/CPackConfig.cmake -DOUTPUT=DIR -P make_package.cmake
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
