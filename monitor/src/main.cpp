// Temperature monitor: shows and logs every reading the board sends on COM1.
// Arguments and environment are ignored.
#include "monitor/run.h"
#include "standard_descriptors/standard_descriptors.h"

namespace {

// Without its standard streams the run could not even report a failure.
constexpr int kExitNoStandardStreams = 1;

}  // namespace

int main()
{
    // Before the log and the port are opened, so that neither can take the
    // console's place.
    if (!openMissingStandardDescriptors()) {
        return kExitNoStandardStreams;
    }
    return runMonitor();
}
