// What the login needs of the system, which each spells its own way.
#pragma once

#include <cstddef>
#include <string>

namespace log_view {

// Fills `size` bytes at `bytes` from the system's random source; throws
// std::runtime_error when it cannot.
void systemRandomBytes(unsigned char* bytes, std::size_t size);
// Throws std::runtime_error ("PATH: why") when others than its owner may read
// or change the file at `path`, or it is no regular file.
void checkOwnerOnly(const std::string& path);

}  // namespace log_view
