// The outside programs on the plot file (VIEW, PLOT, RV-17), PLOT's
// configuration and the command interpreter. Each runs as a child with the
// user's terminal; the text screen comes back exactly as it was.
#pragma once
#include <string_view>

// Runs the program named by `prefix` ("VIEW ", "PLOT " or "RV-17 ", the
// blank optional) with PlotName as its one argument. Needs a checked drawing
// (message 14) and a plot file written since the names last changed
// (message 9). A program that cannot be started, or ends with a status
// other than 0, gives message 5; one found nowhere gives one error window
// saying what is missing and where it was looked for, and nothing runs.
//
// VD_VIEW, VD_PLOT and VD_RV17 name other programs: a program and its
// words, split at blanks ("..." and '...' keep blanks), run without a
// command interpreter, PlotName added last. Without the setting and without
// VIEW or PLOT on the search path, `vdplot view` or `vdplot send` stands in
// (vdplot on the search path, else beside this program, else in the build
// tree's vdplot/ beside its converter/). RV-17 is looked for on the search
// path and beside this program.
void RunWithPlotFile(std::string_view prefix);
// PLOT (or VD_PLOT's program) with the one argument /I; `vdplot setup` when
// vdplot stands in for PLOT. Needs no drawing.
void ConfigurePlot();
// The command interpreter after the prompt text, rows 1 to 24 kept.
void RunShell();
