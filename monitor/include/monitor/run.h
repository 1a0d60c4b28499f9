// One run of the monitor, from opening the log to the exit status.
#pragma once

int runMonitor();
