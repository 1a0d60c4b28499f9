/*
 * Turns a fuzz run's raw bytes into arguments and files, and aborts the process when something
 * fails. argumentsOf copies the bytes into strings; argvOf then points into those strings, so they
 * must not be resized while the argv is in use. Files go into one folder, made on the first call
 * of scratchFolder and shared by later calls.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fuzz {

namespace {

// TMPDIR when it is set; else memory, where there is a file system in it:
// the log targets write a file or two a run, and a disk halves their speed.
std::string baseFolder()
{
    const char* chosen = std::getenv("TMPDIR");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    // With an error code the check returns false instead of throwing, so a failed look falls back
    // to /tmp.
    std::error_code ignored;
    return std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = baseFolder() + "/fuzz-XXXXXX";
        // mkdtemp overwrites the X's in place, so `pattern` then holds the real folder's name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            broken("cannot make a scratch folder at " + pattern);
        }
        path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

std::vector<std::string> argumentsOf(std::string_view bytes)
{
    std::vector<std::string> arguments;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        arguments.emplace_back(bytes.substr(0, end));
        // "a\0\0b" gives "a", "" and "b"; a closing NUL adds no empty argument. Without the npos
        // case, end + 1 would wrap to 0 and the loop never end.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return arguments;
}

std::vector<char*> argvOf(std::string& program, std::vector<std::string>& arguments)
{
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

const std::string& scratchFolder()
{
    static const ScratchFolder kFolder;
    return kFolder.path();
}

void writeFile(const std::string& path, std::string_view bytes, bool append)
{
    std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a failed open or write, which the destructor would swallow.
    if (!file.flush()) {
        broken("cannot write " + path);
    }
}

void broken(const std::string& what)
{
    std::cerr << "fuzz: " << what << std::endl;
    std::abort();
}

}  // namespace fuzz
