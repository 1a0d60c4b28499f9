#include "device_link.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace board_sim {

void DeviceLink::make(const std::string& path, const std::string& device)
{
    if (path.empty()) {
        return;
    }
    char existing[1];
    if (readlink(path.c_str(), existing, sizeof existing) >= 0) {
        unlink(path.c_str());  // an old link of ours, or someone's: links only are replaced
    }
    if (symlink(device.c_str(), path.c_str()) != 0) {
        // Named as the option, so that the message says what PATH was for.
        throw std::runtime_error("--link " + path + ": cannot make the link: " + std::strerror(errno));
    }
    path_ = path;
    device_ = device;
}

void DeviceLink::remove()
{
    if (path_.empty()) {
        return;
    }
    // One byte more than the device's name, so that a longer target is seen
    // as the different one it is.
    std::vector<char> target(device_.size() + 1);
    ssize_t length = readlink(path_.c_str(), target.data(), target.size());
    if (length >= 0 && std::string(target.data(), static_cast<std::size_t>(length)) == device_) {
        unlink(path_.c_str());
    }
    path_.clear();
}

}  // namespace board_sim
