#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace log_plot_test {

struct RunResult {
    int exitStatus;
    std::string out;
    std::string err;
};

// A fresh folder per test under the system's temporary folder: `folder()` is
// where log-plot runs and writes; what it prints is kept elsewhere, so the
// folder holds only what log-plot itself left there.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const;
    std::set<std::string> fileNames() const;

    // Runs the built log-plot inside `folder()`.
    RunResult runLogPlot(const std::vector<std::string>& arguments) const;

    // Runs a helper tool (xmllint, rsvg-convert) inside `folder()`; fails the
    // test, naming the Debian package to install, when it is not there.
    RunResult runTool(const std::string& tool, const std::string& debianPackage,
                      const std::vector<std::string>& arguments) const;

private:
    RunResult run(const std::string& program, const std::vector<std::string>& arguments) const;

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

std::string readFile(const std::filesystem::path& path);

// The lines of a log in the monitor's format, with the given line end.
std::string logText(const std::vector<std::string>& lines, const std::string& lineEnd = "\n");

// One reading as the monitor logs it: "23.50\n" then " 42\n".
std::string readingLines(int temperatureHundredths, int value);

}  // namespace log_plot_test
