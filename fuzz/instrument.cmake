# The fuzz build: every library the fuzz targets link is compiled with
# libFuzzer's coverage hooks and, to find faults, AddressSanitizer and
# UndefinedBehaviorSanitizer; a coverage build (MONITOR_FUZZ_COVERAGE) takes
# clang's source-based coverage instead, to measure what the targets reach.
# Included from the top CMakeLists.txt before any target is made.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "MONITOR_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++-14, or the fuzz preset")
endif()
if(MONITOR_SANITIZE)
  message(FATAL_ERROR "MONITOR_FUZZ brings its own sanitizers: leave MONITOR_SANITIZE off")
endif()

# Optimised a little, as libFuzzer's own guide suggests: many more runs a
# second, with the line tables a sanitizer report needs.
add_compile_options(-O1 -g -fno-omit-frame-pointer)
if(MONITOR_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate -fcoverage-mapping)
else()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
