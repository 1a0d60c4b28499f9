#include "monitor/run.h"

#include <iostream>

#include "link/reading_record.h"
#include "link/serial_port.h"
#include "monitor/reading_lines.h"
#include "process_objects.h"

namespace {

constexpr char kLogFileName[] = "log_fac.txt";
constexpr char kLogOpenFailed[] = "Eroare la deschiderea fisierului destinatie pentru log !";
constexpr char kLogWriteFailed[] = "Eroare la scrierea fisierului destinatie pentru log !";
constexpr char kPortReady[] = "S-a initializat portul COM1 cu succes. ";

// Every way a run ends reports failure: the run only ends when something failed.
constexpr int kExitFailure = 1;

void showErrorBuffer()
{
    std::cout << errorBuffer.str() << std::endl;
}

// A log line that did not reach the file (a full disk, say) ends the run
// rather than let the log fall silently behind the console.
bool logLineWritten()
{
    if (!logFile) {
        appendFailure(kLogWriteFailed);
        return false;
    }
    return true;
}

// Shows and logs readings until a receive or a log write fails.
void receiveReadings()
{
    for (;;) {
        std::uint16_t data = 0;
        if (!receiveWord(data)) {
            return;
        }
        float temp = decodeTemperature(data);
        writeTemperatureLine(std::cout, temp);
        writeTemperatureLine(logFile, temp);
        if (!logLineWritten()) {
            return;
        }
        std::uint8_t data2 = 0;
        if (!receiveByte(data2)) {
            return;
        }
        writeValueLine(std::cout, data2);
        writeValueLine(logFile, data2);
        if (!logLineWritten()) {
            return;
        }
    }
}

// Empties the log, as every run starts, then keeps it open to append: each
// line then lands at the end the file has at that moment. When the log is
// emptied from outside while the run goes on (a second monitor started in
// this folder does that before it finds the port busy), the next line starts
// the file again instead of landing at the old offset behind a hole of NUL
// bytes. Both opens are text mode, so the lines are the same bytes as ever.
bool openEmptiedLog()
{
    logFile.open(kLogFileName, std::ios::out | std::ios::trunc);
    if (!logFile.is_open()) {
        return false;
    }
    logFile.close();
    logFile.open(kLogFileName, std::ios::out | std::ios::app);
    return logFile.is_open();
}

}  // namespace

int runMonitor()
{
    if (!openEmptiedLog()) {
        appendFailure(kLogOpenFailed);
        showErrorBuffer();
        return kExitFailure;
    }
    if (openComPort()) {
        std::cout << kPortReady << std::endl << std::endl;
        receiveReadings();
    }
    logFile.close();
    closeComPort();
    showErrorBuffer();
    return kExitFailure;
}
