#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace log_plot_test {

struct RunResult {
    int exit_status;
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
    std::set<std::string> file_names() const;

    // Runs the built log-plot inside `folder()`.
    RunResult run_log_plot(const std::vector<std::string>& arguments) const;

    // Runs a helper tool (xmllint, rsvg-convert) inside `folder()`; fails the
    // test, naming the Debian package to install, when it is not there.
    RunResult run_tool(const std::string& tool, const std::string& debian_package,
                       const std::vector<std::string>& arguments) const;

private:
    RunResult run(const std::string& program, const std::vector<std::string>& arguments) const;

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

std::string read_file(const std::filesystem::path& path);

// The lines of a log in the monitor's format, with the given line end.
std::string log_text(const std::vector<std::string>& lines, const std::string& line_end = "\n");

// One reading as the monitor logs it: "23.50\n" then " 42\n".
std::string reading_lines(int temperature_hundredths, int value);

}  // namespace log_plot_test
