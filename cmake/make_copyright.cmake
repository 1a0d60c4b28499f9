# Writes the Debian copyright file, in Debian's machine-readable format, from
# the licence files themselves, so that it never drifts from them:
#
#   cmake -DOUTPUT=copyright -DPACKAGE=NAME -DLICENCE=LICENSE [-DBUNDLED=LIST] -P make_copyright.cmake
#
# BUNDLED names a file that lists, a line each, what the programs carry from
# elsewhere (compiled in), as "NAME|ITS LICENCE FILE|A COMMENT". Each licence
# is MIT's text under one or more "Copyright (c) ..." lines.

# `text` as a field's continuation lines: each indented by one space, empty
# ones written " .".
function(as_continuation text result)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The holders named by the licence's copyright lines, and its text from the
# grant of permission on.
function(read_licence file holders_result text_result)
  file(READ "${file}" content)
  string(REGEX MATCHALL "Copyright \\([cC]\\) [^\n]*" lines "${content}")
  set(holders "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^Copyright \\([cC]\\) " "" holder "${line}")
    string(STRIP "${holder}" holder)
    list(APPEND holders "${holder}")
  endforeach()
  string(FIND "${content}" "Permission is hereby granted" start)
  if(start EQUAL -1 OR NOT holders)
    message(FATAL_ERROR "${file}: not an MIT licence with its copyright line")
  endif()
  list(JOIN holders "\n " holders)
  string(SUBSTRING "${content}" ${start} -1 text)
  as_continuation("${text}" text)
  set(${holders_result} "${holders}" PARENT_SCOPE)
  set(${text_result} "${text}" PARENT_SCOPE)
endfunction()

read_licence("${LICENCE}" holders text)
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE}

Files: *
Copyright: ${holders}
License: Expat
")

if(BUNDLED)
  file(STRINGS "${BUNDLED}" bundled_lines)
  foreach(line IN LISTS bundled_lines)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 name)
    list(GET fields 1 file)
    list(GET fields 2 comment)
    read_licence("${file}" bundled_holders bundled_text)
    string(APPEND copyright "
Files: ${name}/*
Copyright: ${bundled_holders}
Comment: ${comment}
License: Expat
${bundled_text}
")
  endforeach()
endif()

string(APPEND copyright "
License: Expat
${text}
")
file(WRITE "${OUTPUT}" "${copyright}")
