#include "process_objects.h"

// Defined together, in this order, so that errorBuffer is created before
// logFile and destroyed after it.
std::ostringstream errorBuffer;
std::ofstream logFile;
