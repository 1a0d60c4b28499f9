// A fresh, empty folder for one test, removed with everything in it at the end.
#pragma once

#include <set>
#include <string>

class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The names of the files and folders in it, so a test can tell exactly
    // what a program left behind.
    std::set<std::string> fileNames() const;

private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);
