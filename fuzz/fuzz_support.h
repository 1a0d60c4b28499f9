// What the fuzz targets share: the bytes libFuzzer hands them as a command
// line or a file, a folder of their own for such files, and one way to stop
// at a broken promise, so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

std::string_view asText(const std::uint8_t* data, std::size_t size);

// The arguments of a command line, each ended by a NUL byte in `bytes` (the
// last one need not be).
std::vector<std::string> argumentsOf(std::string_view bytes);

// argv as a program gets it: `program`, then `arguments`, then a null
// pointer. Valid while `arguments` is.
std::vector<char*> argvOf(std::string& program, std::vector<std::string>& arguments);

// A folder made for this process, removed with everything in it when it ends.
const std::string& scratchFolder();

void writeFile(const std::string& path, std::string_view bytes, bool append = false);

// Says what does not hold, with the input's own words, then aborts: to
// libFuzzer a crash, whose input it keeps.
[[noreturn]] void broken(const std::string& what);

inline void require(bool holds, const std::string& what)
{
    if (!holds) {
        broken(what);
    }
}

}  // namespace fuzz
