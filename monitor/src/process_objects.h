// The monitor's process-wide objects: errorBuffer (declared with its helper in
// link/error_buffer.h) and the log file.
#pragma once

#include <fstream>

#include "link/error_buffer.h"

extern std::ofstream logFile;
