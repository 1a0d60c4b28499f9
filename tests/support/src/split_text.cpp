/*
 * Reads the text as a stream cut at the separator: "a,,b," gives "a" and "b", and an empty text
 * gives no parts.
 */
#include "test_support/split_text.h"

#include <sstream>

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}
