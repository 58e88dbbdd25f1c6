// The last line of defence of a program's main: an exception that escaped
// everything else is reported, not left to abort the program.
#pragma once

namespace pc {

// Call only inside a catch block: the exception being handled in a few words
// ("out of memory"), for the line "PROGRAM: MESSAGE" on the standard error.
// Allocates nothing, as memory may be what ran out.
const char* EscapedExceptionMessage();

}  // namespace pc
