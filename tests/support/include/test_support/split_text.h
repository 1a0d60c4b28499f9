// Text cut into its parts: a list argument ("monitor,log-plot"), a tool's
// output line by line, a line word by word.
#pragma once

#include <string>
#include <vector>

// The parts of `text` between the separators; empty parts are left out.
std::vector<std::string> splitAt(const std::string& text, char separator);
