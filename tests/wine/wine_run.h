// A test program of one Windows program under Wine, as CMake registers it:
//
//   TEST_PROGRAM --exe=PATH/program.exe --wine=/usr/lib/wine/wine64
//                --wineserver=/usr/lib/wine/wineserver
//
// One Wine prefix serves every case of a run; it is made before the first
// (wineboot takes seconds, a case a fraction of one) and thrown away after the
// last. What keeps it from being made fails every case, each saying why.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "wine_prefix.h"

// The base of a case under Wine: it fails at once when there is no prefix.
class UnderWine : public testing::Test {
protected:
    void SetUp() override;

    static WinePrefix& prefix();
    // The .exe under test, and the Wine that runs it.
    static const std::string& exe();
    static const WineTools& tools();
    // The prefix's environment in a UTF-8 locale: Wine reads the command line
    // and the file names in the locale's character set, as a Linux user's
    // terminal gives them.
    static Environment utf8Environment();
};

// main() of a test program of `program` (e.g. "monitor.exe", for messages)
// under Wine: takes the command line above and runs every case.
int runUnderWine(int argc, char** argv, const std::string& program);
