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

// Failures are small integer codes: 0 is success, and a failure is the
// negated number of the message that tells it (-1 read error, -2 bad format,
// -3 cannot open, -8 write error, -15 no memory for the disk buffer).
constexpr int16_t FailureCode(Message message) { return static_cast<int16_t>(-message); }

// The text of a message code (CP866); unknown codes give the unidentified-error text.
std::string_view MessageText(int16_t code);

// "\n *** text ***\n" on the standard output.
void PrintBatchMessage(std::string_view cp866);

// A refusal of batch work on the standard error, "program: file: text", or
// "program: text" when no file is named (texts and name in CP866).
void PrintRefusal(std::string_view program, std::string_view file, std::string_view text);

// An option refused, before the usage: "program: unknown option /X", or
// "program: bad option /L250" for a known letter written wrongly (CP866).
void PrintOptionRefusal(std::string_view program, std::string_view option, bool known);

// "Abnormal program termination" on the standard error, then status 3. The
// screen is left as it is.
[[noreturn]] void AbortProgram();
