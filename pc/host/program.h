// Starting and ending a DOS program on the emulated PC.
#pragma once
#include <string>
#include <vector>

namespace pc {

// Hands the machine the host's end of a program (PcExit) and the user's
// screen to lend to the programs it runs. PcStart does it, then starts the
// frontends.
void ConnectHost();

// Sets the machine up for a program and gives its command line as the program
// sees it: CP866 words, the program's own name first.
std::vector<std::string> PcStart(int argc, char** argv);

// Ends the program with `status`: the output is flushed, the screen snapshot
// (VD_SNAPSHOT) written and the user's terminal left as it was found.
[[noreturn]] void PcExit(int status);

}  // namespace pc
