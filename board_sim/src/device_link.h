// The --link symbolic link to the board's device.
#pragma once

#include <string>

namespace board_sim {

class DeviceLink {
public:
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink() { remove(); }

    // Makes `path` a link to `device`; an empty path makes none. Throws
    // std::runtime_error, saying why, when the link could not be made.
    void make(const std::string& path, const std::string& device);

    // Removes the link, but only while it still leads to the device: a file
    // that someone put in its place meanwhile is theirs, and left alone.
    void remove();

private:
    std::string path_;
    std::string device_;
};

}  // namespace board_sim
