/*
 * Reads a log piecemeal at chosen offsets through one repositioned stream.
 */
#include "log_file.h"

#include "log_reading/log_reader.h"

namespace log_plot {

LogFile::LogFile(const std::string& path) : path_(path), file_(log_reading::openLogFile(path)) {}

std::size_t LogFile::readAt(std::uint64_t offset, char* into, std::size_t size)
{
    // A read cut short by the file's end leaves failbit set, which would make the next seek fail.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(into, static_cast<std::streamsize>(size));
    if (file_.bad()) {
        throw log_reading::LogError(path_ + ": cannot read the log");
    }
    return static_cast<std::size_t>(file_.gcount());
}

}  // namespace log_plot
