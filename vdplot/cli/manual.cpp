/*
 * Writes the lists of the manual page and the completion table from the same declarations that the
 * commands run on. WithManualLists copies a page line by line; at a begin mark it asks ListNamed
 * for the list of that name, puts it in, and drops the old lines up to the end mark. The marks
 * themselves are kept, so the result can be fed in again and its lists renewed.
 */
#include "vdplot/cli/manual.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "vdplot/cli/commands.h"

namespace vdplot {

namespace {

// Ends in a blank, so that the list's name is all that follows it on the line. Both marks start as
// roff comments and so do not show on the page.
constexpr const char kBegin[] = ".\\\" BEGIN vdplot-lists ";
constexpr const char kEnd[] = ".\\\" END vdplot-lists";

// A line of text for roff: backslashes kept, a leading "." or "'" taken as
// text, and the dashes of options and negative numbers as \-.
std::string Roff(const std::string& text) {
  std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
  bool option_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(') {
      bool minus = c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
      // Settled at the start of a word and kept to its end: in "--draw-speed" both dashes become
      // \-, in "counter-clockwise" the hyphen stays. "-5" counts as a minus because a digit
      // follows.
      option_word = text.compare(i, 2, "--") == 0 || minus;
    }
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && option_word) {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// An option's name or value with its dashes as \- (minus signs, not hyphens).
std::string OptionName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// A value's name as the page writes it: placeholders in lower case ("mm/s").
std::string ValueName(const std::string& value, OptionKind kind) {
  // Choices are typed as shown, so they keep their case. So does a value with a lower-case letter
  // in it: "WxH" stays, while "MM[,ANGLE]" becomes "mm[,angle]".
  if (kind == OptionKind::kChoice) return OptionName(value);
  for (char c : value)
    if (std::islower(static_cast<unsigned char>(c))) return OptionName(value);
  std::string lower;
  for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return OptionName(lower);
}

// "[--json]", "[--dpi n]", "[--flow none|xonxoff|rtscts]", each opening
// with .RB; one that excludes the one before shares its brackets.
void SynopsisOption(const TakenOption& o, std::vector<std::string>* lines) {
  std::string name = OptionName(o.name);
  std::string head = ".RB [ " + name;
  // Takes the closing bracket off the line before, so that ".RB [ \-\-resume ]" goes on as ".RB [
  // \-\-resume " | " \-\-from". If that line does not end in " ]", the option opens brackets of
  // its own.
  if (o.or_previous && !lines->empty() && lines->back().size() > 2 &&
      lines->back().compare(lines->back().size() - 2, 2, " ]") == 0) {
    lines->back().resize(lines->back().size() - 2);
    lines->back() += " \" | \" " + name;
    head.clear();
  }
  // `line` refers into the vector, so it must not be used after the push_back in the last branch,
  // which can move the elements.
  std::string& line = head.empty() ? lines->back() : (lines->push_back(head), lines->back());
  if (o.kind == OptionKind::kFlag) {
    line += " ]";
  } else if (o.kind == OptionKind::kChoice) {
    line += " \" " + ValueName(o.value, o.kind) + "]\"";
  } else {
    lines->push_back(".IR " + ValueName(o.value, o.kind) + " ]");
  }
}

// "FILE [OUT.svg]" as ".I file" and ".RI [ out.svg ]".
void SynopsisArguments(const std::string& arguments, std::vector<std::string>* lines) {
  std::istringstream words(arguments);
  std::string word, plain;
  auto flush = [&]() {
    if (!plain.empty()) lines->push_back(".I " + plain);
    plain.clear();
  };
  while (words >> word) {
    std::string lower;
    for (char ch : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    lower = Roff(lower);
    if (word.front() == '[') {
      flush();
      // Takes off the brackets, which .RI sets upright: "[OUT.svg]" gives "out.svg". A bracketed
      // argument must hold no blank, as the words are split there.
      lines->push_back(".RI [ " + lower.substr(1, lower.size() - 2) + " ]");
    } else {
      plain += (plain.empty() ? "" : " ") + lower;
    }
  }
  flush();
}

std::string Synopsis() {
  std::vector<std::string> lines;
  for (const CommandEntry* c : AllCommands()) {
    if (!lines.empty()) lines.push_back(".br");
    lines.push_back(std::string(".B vdplot ") + c->name);
    SynopsisArguments(c->arguments, &lines);
    for (const TakenOption& o : OptionsOf(*c))
      if (o.group != OptionGroup::kInput) SynopsisOption(o, &lines);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string InputList() {
  std::vector<std::string> lines;
  for (const OptionEntry& entry : InputOptionEntries())
    SynopsisOption(TakenFrom(OptionGroup::kInput, entry), &lines);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Each key with its default, what it is, and the option of the commands
// that take it.
std::string SettingsList() {
  std::string out;
  for (const Setting& setting : AllSettings()) {
    out += ".TP\n.B " + Roff(setting.key) + "\n" + Roff(setting.help);
    if (*setting.fallback != '\0') out += std::string(" Default: ") + Roff(setting.fallback) + ".";
    std::string takers;
    for (const CommandEntry* c : AllCommands())
      for (const char* key : c->settings)
        if (std::string(key) == setting.key) takers += std::string(takers.empty() ? "" : ", ") + c->name;
    if (!takers.empty()) out += "\n\\fB" + OptionName(SettingOption(setting)) + "\\fR: " + takers + ".";
    out += "\n";
  }
  return out;
}

bool ListNamed(const std::string& name, std::string* list) {
  if (name == "synopsis") *list = Synopsis();
  else if (name == "input") *list = InputList();
  else if (name == "settings") *list = SettingsList();
  else return false;
  return true;
}

const char* KindName(OptionKind kind) {
  switch (kind) {
    case OptionKind::kFlag: return "flag";
    case OptionKind::kNumber: return "number";
    case OptionKind::kText: return "text";
    case OptionKind::kChoice: return "choice";
  }
  return "text";
}

}  // namespace

bool WithManualLists(const std::string& page, std::string* out, std::string* error) {
  std::istringstream in(page);
  std::string line, open;
  out->clear();
  for (int number = 1; std::getline(in, line); ++number) {
    // Drops the old lines of an open list; the new ones were added right after its begin mark. The
    // end mark passes this test, so it is copied and closes the list.
    if (!open.empty() && line != kEnd) continue;
    *out += line + "\n";
    if (line == kEnd) {
      open.clear();
    } else if (line.compare(0, sizeof kBegin - 1, kBegin) == 0) {
      open = line.substr(sizeof kBegin - 1);
      std::string list;
      if (!ListNamed(open, &list)) {
        *error = "line " + std::to_string(number) + ": no list named \"" + open + "\"";
        return false;
      }
      *out += list;
    }
  }
  // Without an end mark the rest of the page has been dropped, so this is an error and *out must
  // not be used.
  if (!open.empty()) *error = "the list \"" + open + "\" has no end";
  return open.empty();
}

// Gives one line with each command's name, then one for each of its options: command, option,
// kind. A choice adds its values with blanks for the bars, so "x|y" is written "choice x y".
std::string CompletionTable() {
  std::string out;
  for (const CommandEntry* c : AllCommands()) {
    out += std::string(c->name) + "\n";
    for (const TakenOption& o : OptionsOf(*c)) {
      out += std::string(c->name) + " " + o.name + " " + KindName(o.kind);
      if (o.kind == OptionKind::kChoice) {
        std::string choices = o.value;
        for (char& ch : choices)
          if (ch == '|') ch = ' ';
        out += " " + choices;
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace vdplot
