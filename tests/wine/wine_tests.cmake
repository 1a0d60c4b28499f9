# Wine's tools, and add_wine_test() for the folders whose Windows program is
# tested under Wine (each such folder's tests/CMakeLists.txt includes this).
include_guard(GLOBAL)

find_program(MONITOR_WINE NAMES wine64 HINTS /usr/lib/wine DOC "Wine's 64-bit loader")
find_program(MONITOR_WINESERVER NAMES wineserver HINTS /usr/lib/wine DOC "Wine's server, of the same Wine")

# add_wine_test(<ctest name> PROGRAM <target> EXE <.exe> SOURCES <file>... [TIMEOUT <s>])
#
# Builds the test program <target> of the SOURCES with the Wine kit
# (wine_run.h) and registers it, run on the .exe, with the ctest label "wine".
# One program, so that all its cases share one Wine prefix: wineboot takes
# seconds, a case a fraction of one. Wine not found: the test still runs, and
# fails saying what is missing.
function(add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 wine "" "PROGRAM;EXE;TIMEOUT" "SOURCES")
  if(NOT wine_TIMEOUT)
    set(wine_TIMEOUT 300)
  endif()
  foreach(tool MONITOR_WINE MONITOR_WINESERVER)
    if(NOT ${tool})
      message(WARNING "${tool} not found (apt-get install wine64): ${name} will fail")
    endif()
  endforeach()
  add_executable(${wine_PROGRAM} ${wine_SOURCES})
  target_link_libraries(${wine_PROGRAM} PRIVATE wine_run)
  add_test(NAME ${name}
           COMMAND ${wine_PROGRAM} --exe=${wine_EXE} --wine=${MONITOR_WINE} --wineserver=${MONITOR_WINESERVER})
  set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT ${wine_TIMEOUT})
endfunction()
