#include "log_file.h"

#include <filesystem>

#include "log_reading/log_reader.h"

namespace log_plot {

LogFile::LogFile(const std::string& path)
    : path_(path),
      // Binary, so that a log from Windows reads the same everywhere: the
      // checker drops the "\r" of "\r\n" itself.
      file_(std::filesystem::u8path(path), std::ios::binary)
{
    if (!file_) {
        throw log_reading::cannotOpenLog(path);
    }
}

std::size_t LogFile::readAt(std::uint64_t offset, char* into, std::size_t size)
{
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(into, static_cast<std::streamsize>(size));
    if (file_.bad()) {
        throw log_reading::LogError(path_ + ": cannot read the log");
    }
    return static_cast<std::size_t>(file_.gcount());
}

}  // namespace log_plot
