#include "chart_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace log_plot {

namespace fs = std::filesystem;

namespace {

// Same folder as the chart, so the rename never crosses file systems.
fs::path temporaryPathFor(const fs::path& target)
{
    fs::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

bool writeContents(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    file.close();
    return !file.fail();
}

void moveIntoPlace(const fs::path& temporary, const fs::path& target)
{
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error && fs::is_regular_file(target)) {
        // Some older Windows runtimes will not rename onto an existing file.
        fs::remove(target, error);
        fs::rename(temporary, target, error);
    }
    if (error) {
        throw ChartFileError(target.string() + ": cannot write the chart: " + error.message());
    }
}

}  // namespace

void writeFileWhole(const std::string& path, const std::string& contents)
{
    const fs::path target(path);
    const fs::path temporary = temporaryPathFor(target);
    std::error_code ignored;
    try {
        if (!writeContents(temporary, contents)) {
            throw ChartFileError(path + ": cannot write the chart");
        }
        moveIntoPlace(temporary, target);
    } catch (...) {
        fs::remove(temporary, ignored);
        throw;
    }
}

}  // namespace log_plot
