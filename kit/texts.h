// The message texts and the abnormal end, shared by vdpen and the viewers.
#pragma once
#include <cstdint>
#include <string_view>

// The messages by code; each code is also its text's place in the table.
enum Message : int16_t {
  kMessageUnidentified = -1,
  kMessageNotSupported = 0,
  kMessageReadError = 1,
  kMessageBadFormat = 2,
  kMessageCannotOpen = 3,
  kMessageWindowOpen = 4,
  kMessageShellFailed = 5,
  kMessageDiskError = 6,
  kMessageCannotCreate = 7,
  kMessageWriteError = 8,
  kMessageNoPlotFile = 9,
  kMessageBadSizes = 10,
  kMessageDegenerate = 11,
  kMessageNoMemoryToOptimise = 12,
  kMessageNoAdapter = 13,
  kMessageNotChecked = 14,
  kMessageNoDiskBuffer = 15,
  kMessageHardware = 16,
};

// The text of a message code (CP866); unknown codes give the unidentified-error text.
std::string_view MessageText(int16_t code);

// "\n *** text ***\n" on the standard output.
void PrintBatchMessage(std::string_view cp866);

// "Abnormal program termination" on the standard error, then status 3. The
// screen is left as it is.
[[noreturn]] void AbortProgram();
