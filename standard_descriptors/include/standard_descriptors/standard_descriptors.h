// Standard input, output and error, made safe to rely on before a program
// opens anything.
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that the program
// was started without. Left closed, the first files the program opens would
// take their numbers, and console text would go into them (a log, a serial
// line). Call it first thing in main. False when a closed one could not be
// filled: the program should then end without opening anything.
bool openMissingStandardDescriptors();
