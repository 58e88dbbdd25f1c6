// The answer to a device error met by a file operation: a red dialog that
// offers leaving the program, retrying and ignoring.
#pragma once
#include <cstdint>

// The action chosen last time: 0 ignore, 1 retry, 2 leave; 0 at the start.
// It decides which button is offered first.
extern int LastCriticalAction;

// The emulated DOS's critical-error handler. In a graphics mode the screen
// turns to text and only "leave" is offered. A device that is no disk gets
// message 16 and the operation fails.
int CriticalErrorHandler(uint8_t error_code, uint16_t device_info);

// Makes CriticalErrorHandler the handler, for the rest of the run.
void InstallCriticalErrorHandler();
