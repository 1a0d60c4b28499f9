# Copies a text file with CR LF line ends, for Windows' Notepad:
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P windows_text.cmake
# A last line without its line end (uPlot's LICENSE has one) gets one.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(NOT text MATCHES "\n$")
  string(APPEND text "\n")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
