// The message texts and the abnormal end, shared by vdpen and the viewers.
#pragma once
#include <cstdint>
#include <string_view>

// The text of a message code (CP866); unknown codes give the unidentified-error text.
std::string_view MessageText(int16_t code);

// "\n *** text ***\n" on the standard output.
void PrintBatchMessage(std::string_view cp866);

// "Abnormal program termination" on the standard error, then status 3. The
// screen is left as it is.
[[noreturn]] void AbortProgram();
