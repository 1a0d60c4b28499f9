# Copies a text file with CR LF line ends, for Windows' Notepad:
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P windows_text.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
