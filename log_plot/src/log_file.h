#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace log_plot {

// A log that is a file, opened by its UTF-8 name, read at any offset. Each
// thread opens its own.
class LogFile {
public:
    // Throws log_reading::LogError: "<path>: cannot open the log: <why>".
    explicit LogFile(const std::string& path);

    // Reads up to `size` bytes from `offset`; fewer only at the file's end.
    // Throws log_reading::LogError: "<path>: cannot read the log".
    std::size_t readAt(std::uint64_t offset, char* into, std::size_t size);

private:
    std::string path_;
    std::ifstream file_;
};

}  // namespace log_plot
