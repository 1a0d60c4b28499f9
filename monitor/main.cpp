// Temperature monitor: shows and logs every reading the board sends on COM1.
// Arguments and environment are ignored.
#include "monitor/run.h"

int main()
{
    return runMonitor();
}
