// The screen that shows nothing, and the program's start on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/base/png.h"
#include "winsys/cp1251.h"
#include "winsys/system.h"

namespace winsys {

// Stands in for a visible screen: boxes, beeps and cursor changes are recorded, while scripts,
// where set, act on dialogs and answer file requests. RunProgramOn selects the screen, stores the
// command line and program name, and then calls the program's entry. Without a screen of its own,
// the boxes recorded during that run also influence the exit status.
std::string ProgramName(const char* argv0) {
  if (!argv0 || !*argv0) return "vdshower";
  const char* slash = std::strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

std::string PrintedBox(const std::string& program, const std::string& text, const std::string& file,
                       const std::string& message) {
  std::string line = program + ": ";
  // A message replaces the box text: program "vd", file "a.vd" and message "bad" give "vd: a.vd:
  // bad".
  if (!message.empty()) return line + (file.empty() ? "" : file + ": ") + message;
  for (char c : text) line += c == '\n' ? ' ' : c;
  return line;
}

void Headless::CursorChanged(HCURSOR c) {
  cursor = c;
  cursor_history.push_back(c);
}

void Headless::RunDialog(Dialog& d) {
  ++dialogs_run;
  if (dialog_script) dialog_script(DialogWindow(&d));
  // Then the person closes it, as Esc would; a dialog that ignores even
  // that is ended here, so that nothing waits for ever.
  if (!d.ended) SendDialogCommand(d, IDCANCEL, BN_CLICKED);
  if (!d.ended) {
    d.ended = true;
    d.result = 0;
  }
}

int Headless::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type) {
  boxes.push_back({text, caption, type});
  if (print_boxes) std::fprintf(stderr, "%s\n", Cp1251ToTerminal(PrintedBox(program, text, box_file, box_message)).c_str());
  return IDOK;
}

void Headless::Beep(UINT type) {
  ++beeps;
  beep_types.push_back(type);
}

bool Headless::AskFileName(const OPENFILENAME& request, std::string& path, uint32_t& filter,
                           uint32_t& error) {
  // Without a script the request fails like a cancelled dialog, leaving the caller's error at its
  // starting value.
  if (!file_script) return false;
  return file_script(request, path, filter, error);
}

bool WriteSnapshot(HWND hwnd, const std::string& path) {
  const Surface& s = WindowSurface(hwnd);
  return pc::WritePng(path, s.width, s.height, s.rgb);
}

int RunProgramOn(Screen* screen, int argc, char** argv, HINSTANCE instance, WinMainFunction entry) {
  SetScreen(screen);
  const char* snapshot = std::getenv("VD_SNAPSHOT");
  if (!screen && snapshot) SetSnapshotPath(snapshot);
  std::string line = CommandLineText(argc, argv);
  SetCommandLineArguments(CommandLineWords(argc, argv));
  HeadlessScreen().program = ProgramName(argc > 0 ? argv[0] : nullptr);
  // Remembers where this run's boxes begin, so that those of an earlier run do not affect its
  // status.
  size_t boxes_before = HeadlessScreen().boxes.size();
  int status = entry(instance, nullptr, line.data(), 1);
  if (!screen) {
    for (size_t i = boxes_before; i < HeadlessScreen().boxes.size(); ++i)
      if (HeadlessScreen().boxes[i].type & MB_ICONHAND) status = 1;
  }
  return status;
}

}  // namespace winsys
