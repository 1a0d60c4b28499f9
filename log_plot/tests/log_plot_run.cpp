#include "log_plot_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace log_plot_test {

namespace fs = std::filesystem;

namespace {

constexpr int kToolMissing = 127;

std::string uniqueFolderName()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("log-plot-") + (test ? test->name() : "test") + "-" + std::to_string(std::random_device{}());
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name;
}

std::string quotedForShell(const std::string& word)
{
#ifdef _WIN32
    return "\"" + word + "\"";
#else
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
#endif
}

int exitStatusOf(int systemResult)
{
#ifdef _WIN32
    return system_result;
#else
    return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1;
#endif
}

// Restores the test's own working folder when the run is over.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

}  // namespace

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string logText(const std::vector<std::string>& lines, const std::string& lineEnd)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + lineEnd;
    }
    return text;
}

std::string readingLines(int temperatureHundredths, int value)
{
    // Room for any two ints, not only for the readings a log holds.
    constexpr std::size_t kRoomForTwoInts = 32;
    char text[kRoomForTwoInts];
    std::snprintf(text, sizeof text, "%d.%02d\n%3d\n", temperatureHundredths / 100, temperatureHundredths % 100, value);
    return text;
}

Workspace::Workspace() : root_(fs::temp_directory_path() / uniqueFolderName())
{
    folder_ = root_ / "work";
    fs::create_directories(folder_);
}

Workspace::~Workspace()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void Workspace::write(const std::string& name, const std::string& contents) const
{
    std::ofstream file(folder_ / name, std::ios::binary);
    file << contents;
}

std::string Workspace::read(const std::string& name) const
{
    return readFile(folder_ / name);
}

bool Workspace::has(const std::string& name) const
{
    return fs::exists(folder_ / name);
}

std::set<std::string> Workspace::fileNames() const
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

RunResult Workspace::run(const std::string& program, const std::vector<std::string>& arguments) const
{
    const fs::path out = root_ / "stdout.txt";
    const fs::path err = root_ / "stderr.txt";
    std::string command = quotedForShell(program);
    for (const std::string& argument : arguments) {
        command += " " + quotedForShell(argument);
    }
    command += " >" + quotedForShell(out.string()) + " 2>" + quotedForShell(err.string());
    int status = 0;
    {
        InFolder inFolder(folder_);
        status = exitStatusOf(std::system(command.c_str()));
    }
    return {status, readFile(out), readFile(err)};
}

RunResult Workspace::runLogPlot(const std::vector<std::string>& arguments) const
{
    return run(LOG_PLOT_EXECUTABLE, arguments);
}

RunResult Workspace::runTool(const std::string& tool, const std::string& debianPackage,
                             const std::vector<std::string>& arguments) const
{
    RunResult result = run(tool, arguments);
    if (result.exitStatus == kToolMissing) {
        ADD_FAILURE() << tool << " is needed for this test and is not installed "
                      << "(Debian package " << debianPackage << "): " << result.err;
    }
    return result;
}

}  // namespace log_plot_test
