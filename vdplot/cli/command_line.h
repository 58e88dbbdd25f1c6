// vdplot's command line. Each command is declared once, in a CommandEntry: its
// name, its arguments, its own options (typed, with their value names and
// help), whether it reads a drawing (then it takes the input options too), the
// settings it reads (their options too) and the function that runs it. The
// parser here, --help, the manual page's lists and the completion's test all
// read these declarations; commands.h lists the commands.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vdplot/model/settings.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

using Args = std::vector<std::string>;

// The words of a command line: file names and --options with their values.
struct CommandLine {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;  // name, value
  bool help = false;
};

// What an option's value is: none (a flag), a number, a text, or one of the
// names its value lists ("90|180|270").
enum class OptionKind { kFlag, kNumber, kText, kChoice };

struct OptionEntry {
  const char* name;                  // "--dpi"
  OptionKind kind = OptionKind::kFlag;
  const char* value = nullptr;       // its name in help: "N", "90|180|270"
  const char* help = "";             // one line in --help and the manual page
  // An input option: sets *o from the value; false with *why told.
  bool (*set)(const std::string& value, InputOptions* o, std::string* why) = nullptr;
  const char* alias = nullptr;       // another spelling taken ("--center")
  bool or_previous = false;          // the usage shows "[--resume | --from N]"
};

struct CommandEntry {
  const char* name;
  const char* alias = nullptr;       // another name taken ("optimize")
  const char* arguments = "";        // "FILE [OUT.svg]"
  const char* summary = "";          // its line in vdplot --help
  const char* text = "";             // what --help tells of it
  bool reads_drawing = true;         // takes the input and sheet options
  std::vector<OptionEntry> options = {};   // its own
  std::vector<const char*> settings = {};  // the keys of the settings it reads
  // Runs it on a line parsed from its declaration, --help answered.
  int (*run)(const CommandLine& line) = nullptr;
};

// --plotter NAME: the settings file's [NAME] profile over its defaults.
// Every command that reads settings takes it, and setup.
inline constexpr OptionEntry kPlotterOption = {
    .name = "--plotter", .kind = OptionKind::kText, .value = "NAME",
    .help = "the settings of the file's [NAME] profile over those before any profile"};

// Where an option a command takes comes from.
enum class OptionGroup { kOwn, kInput, kSetting };

// An option a command takes, as the parser, help and manual page see it.
struct TakenOption {
  OptionGroup group;
  std::string name, alias;
  OptionKind kind;
  std::string value;  // "MM/S", "hpgl|gcode|ebb"; empty for a flag
  std::string help;
  bool or_previous = false;
};

// An own or input option as taken.
TakenOption TakenFrom(OptionGroup group, const OptionEntry& entry);

// The options of the input and the sheet, taken by every command that reads
// a drawing, and the text that tells of them.
const std::vector<OptionEntry>& InputOptionEntries();
const char* InputHelp();

// Every option `command` takes: its own, the input's, then, where it reads
// settings, --plotter and its settings' in the order of the settings table.
std::vector<TakenOption> OptionsOf(const CommandEntry& command);

// Reads `args` as `command` declares them. False with a message printed.
bool ParseCommandLine(const CommandEntry& command, const Args& args, CommandLine* line);

// "vdplot COMMAND: WHAT (vdplot COMMAND --help tells more)"; gives the status 1.
int Usage(const char* command, const std::string& what);
// "vdplot: ERROR" (ERROR: "FILE[:LINE[:COLUMN]]: what"); gives `status`.
int Refuse(const std::string& error, int status = 2);
// The value of an option given, or nullptr.
const std::string* Option(const CommandLine& line, const std::string& name);
bool HasOption(const CommandLine& line, const std::string& name);

// The settings file read (with the profile --plotter names), then the
// options of `line` that name settings (--baud 19200 sets baud). False with
// a message printed.
bool LoadSettingsFor(const CommandLine& line, PlotSettings* settings);

}  // namespace vdplot
