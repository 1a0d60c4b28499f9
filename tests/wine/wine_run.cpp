/*
 * Runs a GoogleTest program whose cases share one Wine prefix. `runUnderWine()` fills `options`
 * from the command line and registers a `WineRun`, whose `SetUp()` makes the prefix before the
 * first case and keeps what went wrong as text. Each case's `SetUp()` checks that text before its
 * body uses the shared prefix.
 */
#include "wine_run.h"

#include <filesystem>
#include <memory>

#include "test_support/test_arguments.h"

namespace {

struct Options {
    std::string program;  // the .exe's name, for messages
    std::string exe;
    WineTools tools;
};

Options options;

class WineRun : public testing::Environment {
public:
    void SetUp() override { problem_ = makePrefix(); }
    // Destroying the prefix here stops its wineserver before its folder is removed.
    void TearDown() override { prefix_.reset(); }

    // Empty when the prefix is ready.
    const std::string& problem() const { return problem_; }
    // Valid only while `problem()` is empty: a missing .exe leaves the pointer null.
    WinePrefix& prefix() { return *prefix_; }

private:
    std::string makePrefix()
    {
        if (!std::filesystem::is_regular_file(options.exe)) {
            return "no " + options.program + " at '" + options.exe +
                   "': build it first (cmake --preset windows && cmake --build --preset windows)";
        }
        return makeWinePrefix(options.tools, prefix_);
    }

    std::unique_ptr<WinePrefix> prefix_;
    // Not empty from the start, so a case cannot pass the check before `SetUp()` has run.
    std::string problem_ = "the Wine prefix was never made";
};

WineRun* wineRun = nullptr;

}  // namespace

void UnderWine::SetUp()
{
    // A fatal failure in `SetUp()` makes GoogleTest skip the body of the case.
    ASSERT_TRUE(wineRun->problem().empty()) << wineRun->problem();
}

WinePrefix& UnderWine::prefix()
{
    return wineRun->prefix();
}

const std::string& UnderWine::exe()
{
    return options.exe;
}

const WineTools& UnderWine::tools()
{
    return options.tools;
}

Environment UnderWine::utf8Environment()
{
    Environment environment = prefix().environment();
    environment.emplace_back("LC_ALL", "C.UTF-8");
    return environment;
}

int runUnderWine(int argc, char** argv, const std::string& program)
{
    // Goes first because it removes GoogleTest's own flags from `argv`, which `takeOptions()`
    // would reject as unknown.
    testing::InitGoogleTest(&argc, argv);
    options.program = program;
    if (!takeOptions(
            argc, argv,
            {{"--exe", &options.exe}, {"--wine", &options.tools.wine}, {"--wineserver", &options.tools.wineserver}})) {
        return 2;
    }
    wineRun = new WineRun;
    testing::AddGlobalTestEnvironment(wineRun);  // gtest owns it from here
    return RUN_ALL_TESTS();
}
