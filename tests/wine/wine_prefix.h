// A throwaway Wine prefix whose COM1 is a symbolic link the tests point at a
// board's pty, with its wineserver kept running for the whole test run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_support/scratch_dir.h"

struct WineTools {
    std::string wine;        // the loader, e.g. /usr/lib/wine/wine64
    std::string wineserver;  // e.g. /usr/lib/wine/wineserver
};

using Environment = std::vector<std::pair<std::string, std::string>>;

class WinePrefix {
public:
    WinePrefix() = default;
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;
    // Shuts the prefix's wineserver and every Wine process in it down.
    ~WinePrefix();

    // Makes the prefix (wineboot), maps COM1 to comLink(), and leaves a
    // wineserver running that has already put COM1 in place. False, with
    // `error` set, when any step fails.
    bool create(const WineTools& tools, std::string& error);
    void shutDown();

    // What a Wine program of this prefix runs with; `debug` is WINEDEBUG.
    Environment environment(const std::string& debug = "-all") const;

    // Points COM1 at `device`; a path where nothing is leaves COM1 with no
    // device behind it.
    void pointComAt(const std::string& device) const;
    std::string comLink() const { return dir_.file("com1"); }
    // A path where no device will ever be.
    std::string nowhere() const { return dir_.file("no-board-here"); }

    // Whether Wine opens COM1 the way an unprivileged program does, so that a
    // device another program holds exclusively (TIOCEXCL) is refused. Not so
    // for a wineserver that kept CAP_SYS_ADMIN, which may open it anyway.
    bool opensDevicesUnprivileged() const { return opensDevicesUnprivileged_; }

    // What Wine printed while the prefix was made, for failure messages.
    std::string setupLog() const { return readWholeFile(dir_.file("wine-setup.log")); }

private:
    int runTool(const std::vector<std::string>& argv, int timeoutMs) const;
    bool waitForComMapping(int timeoutMs) const;

    ScratchDir dir_;
    WineTools tools_;
    bool created_ = false;
    bool opensDevicesUnprivileged_ = false;
};

// Checks that the Wine tools are there and makes a prefix with them: "" with
// `prefix` ready, else what kept it from being made, with what Wine said.
std::string makeWinePrefix(const WineTools& tools, std::unique_ptr<WinePrefix>& prefix);
