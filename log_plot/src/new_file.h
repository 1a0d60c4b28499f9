// A file created afresh, never one that is already there: the one thing the
// standard library cannot ask of the system, so each platform has its own.
#pragma once

#include <filesystem>
#include <string_view>

namespace log_plot {

enum class NewFileResult {
    Written,
    NameTaken,  // something of that name exists (a file, a link): left untouched
    Failed,     // not created, or created but not written whole (then removed again)
};

// Creates `path` exclusively and writes `contents` to it.
NewFileResult writeNewFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace log_plot
