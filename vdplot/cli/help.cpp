#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vdplot/cli/commands.h"
#include "vdplot/model/settings.h"

namespace vdplot {

namespace {

// A command's help: its usage line (the options of the settings it takes
// follow `arguments`), the text, then those options with their help.
struct HelpText {
  const char* command;
  const char* arguments;
  const char* text;
};

const HelpText kHelp[] = {
    {nullptr, nullptr,
     "Usage: vdplot COMMAND [ARGUMENTS]\n"
     "Shows, measures, exports and sends drawings: vdpen's plot files (SC, SP, MA,\n"
     "PA in mm), VD drawings, HP-GL and SVG, told apart by their content.\n"
     "\n"
     "Commands:\n"
     "  view FILE                   show the plot as the plotter will draw it\n"
     "  stats FILE [--json]         counts, lengths, extent, estimated time\n"
     "  svg FILE [OUT.svg]          SVG in millimetres, one layer per pen\n"
     "  hpgl FILE [OUT.hpgl]        HP-GL for HP and other plotters\n"
     "  gcode FILE [OUT.gcode]      G-code for GRBL pen plotters\n"
     "  pdf FILE [OUT.pdf]          a vector PDF of the sheet\n"
     "  png FILE [OUT.png]          a picture of the sheet (150 dpi by default)\n"
     "  vd FILE [OUT.vd]            a VD drawing for vdshow, vdshower and vdpen\n"
     "  optimise FILE OUT.plt       a plot file with shorter pen-up travel\n"
     "  send FILE [DEVICE]          plot on a plotter on a serial port\n"
     "  setup                       ask for the plotter's settings and keep them\n"
     "Every command but setup takes any drawing and the sheet options\n"
     "(vdplot stats --help lists them).\n"
     "\n"
     "vdplot COMMAND --help tells more; the manual page is vdplot(1).\n"
     "vdplot --version prints the version.\n"
     "Settings: $XDG_CONFIG_HOME/vd-tools/plot.conf (vdplot setup writes it).\n"
     "Exit status: 0 done, 1 wrong command line, 2 bad input or output,\n"
     "3 plotter not reachable or not answering, 130 send stopped by Ctrl+C.\n"},
    {"stats", "FILE [--json]",
     "Prints the plot's figures: lines, points, strokes (pen-down runs), pen\n"
     "changes, pens used, pen-down and pen-up length in mm (pen-up from the\n"
     "origin, where the pen starts), the bounding box of what is drawn, and the\n"
     "estimated plotting time at the settings' speeds. --json prints them as JSON.\n"},
    {"svg", "FILE [OUT.svg]",
     "Writes SVG in millimetres, upright, one Inkscape layer per pen in the order\n"
     "of first use, each pen-down run one path in the pen's colour. OUT.svg is\n"
     "FILE.svg by default, \"-\" the standard output. The sheet is the one given, or\n"
     "the smallest 4:3 sheet from the origin that holds the drawing, at least 160x120.\n"},
    {"pdf", "FILE [OUT.pdf]",
     "Writes a vector PDF of one page, the sheet, each pen in its colour and width.\n"},
    {"png", "FILE [OUT.png] [--dpi N]",
     "Writes an antialiased PNG of the sheet at N dots per inch (150 by default).\n"},
    {"vd", "FILE [OUT.vd] [--system NAME] [--picture NAME]",
     "Writes a VD drawing of the input fitted to the canvas, pens as its 16\n"
     "colours (pen n takes n mod 16); the header names the system (vdplot unless\n"
     "given) and the picture (the file's name unless given).\n"},
    {"hpgl", "FILE [OUT.hpgl]",
     "Writes HP-GL: IN; then SPn; PUx,y; PDx,y,...; in plotter units of 0.025 mm,\n"
     "and PU;SP0; at the end. TABLE maps the file's pens to the plotter's, as\n"
     "\"0:1 2:3\"; pen 0 goes to pen 1 unless the table names it (SP0 is no pen).\n"
     "OUT.hpgl is FILE.hpgl by default, \"-\" the standard output.\n"},
    {"gcode", "FILE [OUT.gcode]",
     "Writes G-code for GRBL pen plotters: G21, G90, travel as G0, drawing as G1\n"
     "at the feed (default 1500 mm/min), the pen raised by \"G0 Z5\" and lowered by\n"
     "\"G1 Z0 F1000\" unless told otherwise, and at each pen change M0 (a pause)\n"
     "with a comment naming the pen. It ends with the pen up, G0 X0 Y0 and M2.\n"},
    {"send", "FILE [DEVICE] [--resume | --from N] [--progress]",
     "Sends the plot to a plotter on a serial device (the settings' device when\n"
     "none is given), in its language:\n"
     "  hpgl  HP-GL in small pieces paced at the baud rate; with XON/XOFF vdplot\n"
     "        itself stops at the plotter's XOFF; a plotter that answers ESC . B\n"
     "        gets no more than the free buffer it tells; RTS/CTS is the driver's.\n"
     "        A plot with more pens than --pen-count is refused unless --pens\n"
     "        maps them or --pen-change asks for pen changes by hand.\n"
     "  gcode GRBL, streamed within its 127-byte input buffer; \"error:N\" or\n"
     "        \"ALARM:N\" stops the plot with the pen raised, naming the line.\n"
     "  ebb   EBB boards (AxiDraw-type CoreXY): EM, SC, SP and SM moves of an\n"
     "        acceleration-limited profile; --steps-per-mm (80), --x-sign,\n"
     "        --y-sign, --acceleration, --pen-up-height, --pen-down-height.\n"
     "A pen change by hand (G-code's M0, EBB, HP-GL beyond its pens) follows\n"
     "--pen-change: wait (Enter in the terminal; without a terminal the plot is\n"
     "refused before it starts), continue (the pen in stays), or stop (the pen\n"
     "raised; put the next pen in and send again with --resume).\n"
     "In a terminal, Space pauses once the stroke is done, the pen up; Space\n"
     "goes on. Ctrl+C (or SIGTERM, SIGHUP) stops at once, even while the plotter\n"
     "holds the line: the command being sent is ended, the pen raised (HP-GL:\n"
     "and put away) and the device's settings put back; status 130.\n"
     "Every send keeps a journal of how far the plotter has confirmed the plot\n"
     "($XDG_STATE_HOME/vd-tools/send): --resume goes on from there, the pen\n"
     "raised to the place; --from N starts at stroke N; --only-pens LIST plots\n"
     "only those pens (--pens stays the pen table). A progress bar (also\n"
     "without a terminal with --progress) shows the time left, from the time\n"
     "model of stats corrected by the time taken. A plotter that gives no\n"
     "answer for the timeout (default 30 s) ends the send, status 3.\n"},
    {"setup", "",
     "Asks in the terminal for the device, the language, the speed and flow\n"
     "control, the pen table and the plotting speeds, and keeps them in\n"
     "$XDG_CONFIG_HOME/vd-tools/plot.conf (~/.config/vd-tools/plot.conf).\n"
     "Enter keeps the value shown in brackets.\n"},
    {"view", "FILE",
     "Shows the plot on the sheet as the plotter will draw it, pen n in colour n of\n"
     "the 16-colour palette, y up. Space or m shows the pen-up moves dimmed; q, Esc,\n"
     "F10 or Ctrl+C ends. The status line gives the lengths, the time, the lines and\n"
     "the pen changes; in a terminal they are text rows under the picture. In a\n"
     "window, the terminal or nowhere as VD_SCREEN says; VD_SNAPSHOT=x.png keeps\n"
     "the last picture.\n"},
};

// What every command that reads a drawing takes.
const char kInputHelp[] =
    "FILE is a plot file of vdpen, a VD drawing (converted as vdpen /B does,\n"
    "--width MM wide, 160 by default), HP-GL or SVG (curves within\n"
    "--curve-tolerance MM, 0.05 by default; each layer or colour a pen; a shape\n"
    "only filled drawn as its outline, left out with --strokes-only).\n"
    "The sheet: --sheet A5|A4|A3|A2|A1|A0|Letter|Legal|Tabloid|WxH (mm),\n"
    "--landscape, --portrait, --margin MM, --fit (largest inside the margins),\n"
    "--scale F, --centre, --rotate 90|180|270, --offset X,Y (mm). A drawing that\n"
    "leaves the sheet or the plotter's travel (setting travel) is refused unless\n"
    "--clip cuts it at the edge. --only-pens 1,3 keeps those pens.\n";

constexpr std::size_t kWidth = 79;

}  // namespace

const char* InputHelp() { return kInputHelp; }

namespace {

// "--draw-speed MM/S", "--flow none|xonxoff|rtscts".
std::string OptionWithValue(const Setting& setting) {
  std::string text = SettingOption(setting) + " ";
  if (setting.value_name != nullptr) return text + setting.value_name;
  for (int i = 0; setting.rule.names[i] != nullptr; ++i)
    text += std::string(i > 0 ? "|" : "") + setting.rule.names[i];
  return text;
}

// Appends `words` to *out, each line at most kWidth wide where a word allows,
// the lines after the first `indent` blanks in.
void Wrapped(const std::vector<std::string>& words, std::size_t indent, std::string* out) {
  std::size_t column = out->size() - (out->rfind('\n') == std::string::npos ? 0 : out->rfind('\n') + 1);
  bool first = true;
  for (const std::string& word : words) {
    if (!first && column + 1 + word.size() > kWidth) {
      *out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      *out += ' ';
      ++column;
    }
    *out += word;
    column += word.size();
    first = false;
  }
  *out += '\n';
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string CommandHelp(const HelpText& h) {
  std::vector<const Setting*> taken;
  for (const Setting& setting : AllSettings())
    if (HasWord(setting.commands, h.command)) taken.push_back(&setting);
  std::string usage = std::string("Usage: vdplot ") + h.command;
  std::vector<std::string> words = Words(h.arguments);
  for (const Setting* setting : taken) words.push_back("[" + OptionWithValue(*setting) + "]");
  std::string out;
  if (words.empty()) {
    out = usage + "\n";
  } else {
    out = usage + " ";
    Wrapped(words, usage.size() + 1, &out);
  }
  out += h.text;
  if (std::strcmp(h.command, "setup") != 0) out += kInputHelp;
  if (taken.empty()) return out;
  out += "Settings for this run only (otherwise those of the settings file):\n";
  std::size_t column = 0;
  for (const Setting* setting : taken) column = std::max(column, OptionWithValue(*setting).size());
  for (const Setting* setting : taken) {
    std::string option = OptionWithValue(*setting);
    out += "  " + option + std::string(column + 2 - option.size(), ' ');
    Wrapped(Words(setting->help), column + 4, &out);
  }
  return out;
}

}  // namespace

void PrintHelp(const char* command) {
  for (const HelpText& h : kHelp) {
    if (command == nullptr && h.command == nullptr) std::fputs(h.text, stdout);
    if (command != nullptr && h.command != nullptr && std::strcmp(h.command, command) == 0)
      std::fputs(CommandHelp(h).c_str(), stdout);
  }
}

}  // namespace vdplot
