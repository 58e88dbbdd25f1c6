// vdplot send FILE [DEVICE]: its declaration; RunSend sends.
#include "vdplot/cli/commands.h"

namespace vdplot {

// Declares the send command as data: its help, its options and the settings it uses, with RunSend
// as the function that carries it out. The option names must match the strings RunSend's helpers
// look up, or an option would be taken and then do nothing. Declaring --from as a number does not
// settle its range: ParseSend refuses 0, a leading minus and trailing text, and also refuses
// --from together with --resume. PlanSend looks for --pen-change too, which is not among the
// options here; its key pen_change stands in the settings list. With --dry-run the work ends
// before the port is opened.
const CommandEntry kSendCommand = {
    .name = "send",
    .arguments = "FILE [DEVICE]",
    .summary = "plot on a plotter on a serial port",
    .text =
        "Sends the plot to a plotter on a serial device (the settings' device when\n"
        "none is given), in its language:\n"
        "  hpgl  HP-GL in small pieces paced at the baud rate; with XON/XOFF vdplot\n"
        "        itself stops at the plotter's XOFF; a plotter that answers ESC . B\n"
        "        gets no more than the free buffer it tells (asked at most every\n"
        "        50 ms); RTS/CTS is the driver's. One that tells nothing back\n"
        "        (--flow none, no answer to ESC . B) gets its bytes at the pace of\n"
        "        the time model, a tenth slower, and the closing line says that\n"
        "        nothing was confirmed.\n"
        "        A plot with more pens than --pen-count is refused unless --pens\n"
        "        maps them or --pen-change asks for pen changes by hand.\n"
        "  gcode GRBL, streamed within its 127-byte input buffer; \"error:N\" or\n"
        "        \"ALARM:N\" stops the plot with the pen raised, naming the line.\n"
        "        A stop holds the feed (!), waits until GRBL is still, resets it\n"
        "        (Ctrl+X: the planner emptied, the place kept), unlocks it with $X\n"
        "        where the reset or an alarm locked it, and raises the pen; the\n"
        "        journal keeps where the machine stood, a line cut there resumed\n"
        "        from that point.\n"
        "  ebb   EBB boards (AxiDraw-type CoreXY): EM, SC, SP and SM moves of an\n"
        "        acceleration-limited profile; --steps-per-mm (80), --x-sign,\n"
        "        --y-sign, --acceleration, --pen-up-height, --pen-down-height.\n"
        "The first pen is put in before the start (send names it). A change of pen\n"
        "by hand after it (G-code, EBB, HP-GL beyond its pens) follows\n"
        "--pen-change: wait (the pen raised and the plotter still, then Enter in\n"
        "the terminal; without a terminal a plot that changes pens is refused\n"
        "before it starts), continue (the pen in stays), or stop (the pen raised;\n"
        "put the next pen in and send again with --resume). The G-code export\n"
        "holds with M0 at those changes instead, for senders that release it.\n"
        "In a terminal, Space pauses once the stroke is done, the pen up; Space\n"
        "goes on. Ctrl+C (or SIGTERM, SIGHUP) stops at once, even while the plotter\n"
        "holds the line: the command being sent is ended, the pen raised (HP-GL:\n"
        "and put away) and the device's settings put back; status 130.\n"
        "Every send keeps a journal of how far the plotter has confirmed the plot\n"
        "($XDG_STATE_HOME/vd-tools/send): --resume goes on from there, the pen\n"
        "raised to the place; --from N starts at stroke N; --only-pens LIST plots\n"
        "only those pens (--pens stays the pen table). A progress bar (also\n"
        "without a terminal with --progress) shows the time left, from the time\n"
        "model of stats corrected by the time taken. A plotter that pauses (held\n"
        "by XOFF, or telling no room) is waited for as long as it takes, a line\n"
        "counting the seconds; one that gives no answer for the timeout (default\n"
        "30 s) and has said no XOFF ends the send, status 3.\n",
    .options = {{.name = "--resume", .help = "go on where the journal says the plotter got to"},
                {.name = "--from", .kind = OptionKind::kNumber, .value = "N",
                 .help = "start at stroke N (1 the first)", .or_previous = true},
                {.name = "--progress", .help = "the progress bar also without a terminal"},
                {.name = "--dry-run",
                 .help = "everything but the device: the instructions on the standard output, the "
                         "pen changes and the time"}},
    .settings = {"language", "baud", "flow", "pens", "draw_speed", "travel_speed", "lift_time",
                 "timeout", "pen_up", "pen_down", "feed", "travel", "pen_count", "pen_change",
                 "acceleration", "steps_per_mm", "x_sign", "y_sign", "pen_up_height",
                 "pen_down_height", "simplify"},
    .run = RunSend,
};

}  // namespace vdplot
