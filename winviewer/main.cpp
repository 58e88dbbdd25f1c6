// vdshower's start on the window system.
#include "winviewer/liner.h"

int main(int argc, char** argv) { return winsys::RunProgram(argc, argv, &kVdShowerModule, WINMAIN); }
