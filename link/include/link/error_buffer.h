// The diagnostic buffer: failure messages collected during a run and shown
// on the console only when the run ends. It is the program's: link declares
// it and appends to it, and the program that links link defines it (the
// monitor does, with its other process-wide objects).
#pragma once

#include <ostream>
#include <sstream>

extern std::ostringstream errorBuffer;

// Appends one failure message so that it stands alone, with an empty line
// after it, when the buffer is shown.
inline void appendFailure(const char* message)
{
    errorBuffer << message << std::endl << std::endl;
}
