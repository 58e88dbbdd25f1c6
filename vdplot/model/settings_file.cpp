// The settings file: read (the defaults, then a profile's section) and
// written back with the user's lines kept.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "vdplot/model/output.h"
#include "vdplot/model/settings.h"

namespace vdplot {

std::string SettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative or empty XDG_CONFIG_HOME is passed over for HOME. Without HOME the path is relative
  // to the working directory: ./.config/vd-tools/plot.conf.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/vd-tools/plot.conf";
}

bool SetSetting(PlotSettings* settings, const std::string& key, const std::string& value,
                std::string* error) {
  const Setting* setting = FindSetting(key);
  if (setting == nullptr) {
    *error = "unknown setting \"" + Visible(key) + "\"";
    return false;
  }
  std::string want;
  if (SetSettingValue(settings, *setting, value, &want)) return true;
  *error = key + ": " + want;
  return false;
}

constexpr std::size_t kMaxSettingsFile = 1 << 20;

bool IsProfileName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

namespace {

// A "[NAME]" line: kNotSection, or the name in *name (kBadSection where it
// is no good name).
enum class SectionLine { kNotSection, kSection, kBadSection };

// Expects a line already through WithoutComment. *name is left alone on kNotSection, and
// LoadSettings relies on that to remember its current section. A lone "[" ends at the check for
// "]", so size() - 2 below cannot wrap; "[]" gives an empty name and is bad.
SectionLine ReadSection(const std::string& trimmed, std::string* name) {
  if (trimmed.empty() || trimmed[0] != '[') return SectionLine::kNotSection;
  if (trimmed.back() != ']') return SectionLine::kBadSection;
  *name = Trim(trimmed.substr(1, trimmed.size() - 2));
  return IsProfileName(*name) ? SectionLine::kSection : SectionLine::kBadSection;
}

// The first '#' ends the line wherever it stands, so a value cannot hold one: "pens = 0:1 # black"
// gives "pens = 0:1".
std::string WithoutComment(std::string line) {
  std::size_t hash = line.find('#');
  if (hash != std::string::npos) line.resize(hash);
  return Trim(line);
}

}  // namespace

// A file that is missing or refused counts as not having the profile, and the reason is dropped.
// Malformed section lines are skipped here, while LoadSettings fails on them.
bool SettingsHaveProfile(const std::string& path, const std::string& profile) {
  if (profile.empty()) return false;
  std::string text, error;
  if (ReadOwnFile(path, kMaxSettingsFile, &text, &error) != OwnFile::kRead) return false;
  std::istringstream in(text);
  std::string line, name;
  while (std::getline(in, line))
    if (ReadSection(WithoutComment(line), &name) == SectionLine::kSection && name == profile) return true;
  return false;
}

bool LoadSettings(const std::string& path, PlotSettings* settings, std::string* error,
                  const std::string& profile) {
  if (!profile.empty() && !IsProfileName(profile)) {
    *error = "no plotter profile \"" + Visible(profile) +
             "\": a profile's name is letters, digits, '-', '_' and '.'";
    return false;
  }
  std::string text;
  switch (ReadOwnFile(path, kMaxSettingsFile, &text, error)) {
    case OwnFile::kMissing:
      // With no file and no profile, *settings keeps the values it came with.
      if (profile.empty()) return true;
      *error = Visible(path) + ": no plotter profile [" + profile + "] (the file is missing)";
      return false;
    case OwnFile::kRefused: return false;
    case OwnFile::kRead: break;
  }
  // The other profiles' lines are checked too, into a copy nobody reads.
  PlotSettings unused;
  // Empty until the first section line. It cannot become empty again, since an empty name is a bad
  // one, so the defaults are all read before a profile's lines override them.
  std::string section;
  bool found = profile.empty();
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in an error matches the file. The first
  // bad line ends the read, and values set by earlier lines stay in *settings.
  for (int number = 1; std::getline(in, line); ++number) {
    line = WithoutComment(line);
    if (line.empty()) continue;
    std::string why;
    switch (ReadSection(line, &section)) {
      case SectionLine::kSection:
        // A section may come more than once; the lines of each are applied in turn, the later
        // value winning.
        found = found || section == profile;
        continue;
      case SectionLine::kBadSection:
        why = "expected [NAME], a profile's name of letters, digits, '-', '_' and '.'";
        break;
      case SectionLine::kNotSection: {
        PlotSettings* into = section.empty() || section == profile ? settings : &unused;
        // Split at the first '=', so the value may hold more of them.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
          why = "expected key = value";
        } else if (SetSetting(into, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &why)) {
          continue;
        }
        break;
      }
    }
    *error = Visible(path) + ":" + std::to_string(number) + ": " + why;
    return false;
  }
  if (!found) {
    *error = Visible(path) + ": no plotter profile [" + profile + "]";
    return false;
  }
  return true;
}

namespace {

// A line of the settings file with the setting it holds given its value
// now; comments, blank lines and what else it holds stay as they are.
std::string WithNewValue(const std::string& line, const PlotSettings& settings,
                         std::vector<bool>* written) {
  std::size_t hash = line.find('#');
  std::size_t eq = line.find('=');
  // With no '#', hash is npos, the largest value, and the test passes. An '=' after the '#' is a
  // commented-out setting, which stays as it is.
  if (eq == std::string::npos || eq > hash) return line;
  const Setting* setting = FindSetting(Trim(line.substr(0, eq)));
  if (setting == nullptr) return line;
  (*written)[static_cast<std::size_t>(setting - AllSettings().begin())] = true;
  std::string kept = line.substr(0, eq + 1) + " " + SettingText(settings, *setting);
  if (hash != std::string::npos) {
    // Finds the end of the old value, so that the blanks before the comment are kept with it. In
    // "baud = 9600  # fast" the '#' is at 13 and the last value character at 10, so the tail is "
    // # fast". hash is past eq here, so hash - 1 cannot wrap.
    std::size_t before = line.find_last_not_of(" \t", hash - 1);
    kept += line.substr(before == std::string::npos || before < eq ? hash : before + 1);
  } else if (!line.empty() && line.back() == '\r') {
    kept += '\r';
  }
  return kept;
}

}  // namespace

bool SaveSettings(const std::string& path, const PlotSettings& settings, std::string* error,
                  const std::string& profile) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    // Make the folders on the way, as mkdir -p would.
    for (std::size_t at = 1; at != std::string::npos && at <= slash;) {
      // For "/a/b/plot.conf" this makes "/a", then "/a/b"; starting at 1 skips the root. The
      // results of mkdir are ignored, as a folder that exists also gives an error.
      at = path.find('/', at);
      if (at == std::string::npos || at > slash) break;
      ::mkdir(path.substr(0, at).c_str(), 0755);
      ++at;
    }
  }
  // The user's file as it stands, each setting of the section written
  // (the defaults before any section, or the profile's) given its value.
  std::vector<std::string> lines;
  // An index into lines; npos while the section is still open or has not been met.
  std::size_t section_end = std::string::npos;  // where the section's new settings go
  // One flag for each row of the settings table, by its distance from begin(). WithNewValue sets
  // them, and rows left false are added below.
  std::vector<bool> written(AllSettings().count, false);
  std::ifstream in(path);
  if (in) {
    std::string line, section;
    while (std::getline(in, line)) {
      std::string name;
      if (ReadSection(WithoutComment(line), &name) == SectionLine::kSection) {
        // The next section's header closes the wanted one. For the defaults that is the first
        // header in the file, possibly at index 0.
        if (section == profile && section_end == std::string::npos) section_end = lines.size();
        section = name;
        // The section comes again, so the earlier end is forgotten and new settings go after its
        // last occurrence, where LoadSettings reads them last.
        if (section == profile) section_end = std::string::npos;
        lines.push_back(line);
        continue;
      }
      lines.push_back(section == profile ? WithNewValue(line, settings, &written) : line);
    }
    // Tells a read error from the plain end of the file. Returning here keeps a half-read file
    // from being written back over the whole one.
    if (in.bad()) {
      *error = Visible(path) + ": cannot read: " + std::strerror(errno);
      return false;
    }
    // The last test covers a section that was closed by a later one; the middle one covers a
    // section running to the end of the file.
    bool has_section = profile.empty() || section == profile || section_end != std::string::npos;
    if (!has_section) {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + profile + "]");
    }
  } else {
    lines.push_back("# vdplot's settings (vdplot setup writes this file; see vdplot(1)).");
    lines.emplace_back();
    if (!profile.empty()) lines.push_back("[" + profile + "]");
  }
  // The section is the last in the file, or was just begun, so its settings go at the very end.
  if (section_end == std::string::npos) section_end = lines.size();
  // The settings the section did not hold yet, each with its comment and a
  // blank line after it.
  std::vector<std::string> added;
  for (const Setting& setting : AllSettings()) {
    if (written[static_cast<std::size_t>(&setting - AllSettings().begin())]) continue;
    // Only the first addition may need a blank line before it, as each one brings its own after
    // it. At index 0 there is no line above to look at.
    if (added.empty() && section_end > 0 && !Trim(lines[section_end - 1]).empty()) added.emplace_back();
    added.push_back(std::string("# ") + setting.help);
    added.push_back(std::string(setting.key) + " = " + SettingText(settings, setting));
    added.emplace_back();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), added.begin(), added.end());
  TextOut t;
  // Each line gets a newline, so a file whose last line had none gains one.
  for (const std::string& l : lines) {
    t.Put(l);
    t.PutChar('\n');
  }
  OutputFile out;
  // The order counts: the first step to fail skips the rest, so Commit runs only once all the text
  // has been drained.
  if (!out.Open(path) || !out.Drain(&t) || !out.Commit()) {
    *error = out.Error();
    return false;
  }
  return true;
}

}  // namespace vdplot
