#include "standard_descriptors/standard_descriptors.h"

// A Windows program's standard handles are its own and never reused for the
// files it opens: there is nothing to fill.
bool openMissingStandardDescriptors()
{
    return true;
}
