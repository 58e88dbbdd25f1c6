// vdshow: shows a VD drawing on the graphics screen, with thin lines or a
// round or square brush, optionally after a page of the file's names.
#include <string>
#include <vector>

#include "kit/bios.h"
#include "kit/texts.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/console.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/host/program.h"
#include "pc/base/seal.h"
#include "pc/base/last_defence.h"
#include "pc/base/standard_options.h"
#include "pc/machine/timer.h"
#include "vdshow/showfile.h"

namespace {

using vdshow::bfile_length;
using vdshow::bfile_read;
using vdshow::bfile_read_n;
using vdshow::BF_OPEN;
using vdshow::BF_CLOSE;

constexpr auto kBanner = CP866(" VDSHOW  Просмотр VD-рисунков на экране CGA, EGA и VGA");
constexpr auto kUsage = CP866(
    "\n\n Command string:\n  VDSHOW filename[.vd] [/(C)|(R):nn] [/I] [/P] [/S]\n\n /C:nn - circle brush\n"
    " /R:nn - rectangle brush\n /I - info befor draw\n /P - no pause & no cls\n /S - no sound\n\n");
constexpr auto kNoName = CP866("Нет имени файла");
constexpr auto kSeeHelp = CP866(" (см. vdshow --help)");
constexpr auto kDamaged = CP866("Файл программы поврежден!");

// The command line's settings; the brush width is the brushes' own BrushWidth.
std::string FileName;
bool SquarePen = false, ShowInfo = false, NoPause = false, NoSound = false;

bool graphics_active = false;
int16_t handle = -1;
char name_before = ' ';  // the name character printed when the next one arrives
bool names_started = false;

std::string UsageText() {
  return std::string(pc::Translated(kBanner.view())) + std::string(pc::Translated(kUsage.view()));
}
void PrintUsage() { pc::WriteStandardOutput(UsageText()); }
void PrintHelp() { pc::PrintCp866(pc::WithStandardOptions(UsageText())); }

[[noreturn]] void FatalError(int16_t code) {
  RestoreKeyVector();
  if (graphics_active) EndGraphics();
  // Code 20 means that no file name was given, so the message points to the help instead of naming
  // a file.
  if (code == 20)
    PrintRefusal("vdshow", "", std::string(pc::Translated(kNoName.view())) + std::string(pc::Translated(kSeeHelp.view())));
  else
    PrintRefusal("vdshow", FileName, MessageText(code));
  AbortProgram();
}

bool ReadFromFile(void* dest, int n) { return bfile_read_n(handle, dest, n) == 0; }

// Each name shows as a blank and then the name: every byte read prints the
// one before it, so the NUL prints the last character.
void PrintNameByte(int name, uint8_t byte) {
  // names_started keeps the heading to one showing: a blank inside the first name also leaves
  // name_before at ' '. For "AB" and its NUL the three calls print the heading with a blank, then
  // "A", then "B".
  if (name == 0 && name_before == ' ' && !names_started) {
    names_started = true;
    pc::WriteStandardOutput(" System name:");
  }
  pc::WriteStandardOutput(std::string(1, name_before));
  name_before = static_cast<char>(byte);
  if (byte == 0) {
    // Back to the blank, so that the next name starts with one as well. Only the end of name 0
    // brings the second heading.
    name_before = ' ';
    pc::WriteStandardOutput(name == 0 ? "\n\n Picture name:" : "");
  }
}

// The digits from `from` on, stopping at the first other character; the value
// stops at the largest 16-bit width.
int16_t ParseWidth(const std::string& word, std::size_t from) {
  int32_t value = 0;
  // Limiting at each digit keeps the product within 32 bits: "40000" runs 4, 40, 400, 4000 and
  // ends at 32767. Without digits the width is 0.
  for (std::size_t i = from; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
    value = std::min<int32_t>(value * 10 + (word[i] - '0'), INT16_MAX);
  return static_cast<int16_t>(value);
}

void TakeBrush(const std::string& word, bool square) {
  SquarePen = square;
  // "/C:5" sets width 5, while "/C" alone changes only the shape and leaves BrushWidth as it is.
  // With several brush options the last shape holds.
  if (word.size() > 2 && word[2] == ':') BrushWidth = ParseWidth(word, 3);
}

void TakeFileName(const std::string& word) {
  FileName = word;
  // "plan" becomes "plan.vd", "plan.pic" stays. A later name on the command line replaces an
  // earlier one.
  if (FileName.find('.') == std::string::npos) FileName += ".vd";
}

// After a "--", a word beginning with "-" is a name.
void ParseCommandLine(const std::vector<std::string>& words) {
  bool options_ended = false;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    // Tested before the "--" comparison, so a second "--" is taken as a file name. Words beginning
    // with "/" are still examined as options after it.
    if (options_ended && word[0] == '-') {
      TakeFileName(word);
      continue;
    }
    if (word == pc::kEndOfOptions) {
      options_ended = true;
      continue;
    }
    if (word[0] == '?' || word[0] == '\\' || word[0] == '-') continue;
    // A second slash marks a path: "/P" is an option, "/home/a.vd" a file name.
    bool option = word[0] == '/' && word.find('/', 1) == std::string::npos;
    if (!option) {
      TakeFileName(word);
      continue;
    }
    // Only the first letter decides, so "/pause" works as "/P". A lone "/" gives '\0' and is
    // refused below.
    switch (word.size() > 1 ? word[1] : '\0') {
      case 'C': case 'c': TakeBrush(word, false); break;
      case 'R': case 'r': TakeBrush(word, true); break;
      case 'I': case 'i': ShowInfo = true; break;
      case 'P': case 'p': NoPause = true; break;
      case 'S': case 's': NoSound = true; break;
      default: {
        // "/?" prints the usage and ends with 0; an unknown option is refused first and ends with
        // 1.
        const bool asked = word.size() > 1 && word[1] == '?';
        if (!asked) PrintOptionRefusal("vdshow", word, false);
        PrintUsage();
        pc::PcExit(asked ? 0 : 1);
      }
    }
  }
}

void PlaySignal() {
  static const uint32_t kBases[] = {320, 570, 820};
  if (!NoSound) PlayToneSweep(kBases, 3, 35, 175);
}

void ShowDrawing(const std::string& path) {
  if (ShowInfo) PrintUsage();
  // The handle argument is ignored for an open. The cast only fits the shared void* parameter: the
  // name is not written to.
  handle = bfile_read(BF_OPEN, 0, const_cast<char*>(path.c_str()));
  // Tested before the general case, or a lack of memory would be reported as a file that cannot be
  // opened.
  if (handle == -2) FatalError(15);
  if (handle < 0) FatalError(3);
  if (ShowInfo) pc::WriteStandardOutput(" Open file " + path + "\n\n");
  ViewerFile file{ReadFromFile, FatalError, nullptr, bfile_length(), vdshow::bfile_held, vdshow::bfile_skip};
  // Has to be set before the header is read, since the reader gets the callback through this
  // record.
  if (ShowInfo) file.name_byte = PrintNameByte;
  ViewerHeader header = ReadViewerHeader(file);
  // The drawing mode follows directly, so the wait gives time to read the names; /P goes on
  // without it.
  if (ShowInfo && !NoPause) {
    pc::WriteStandardOutput("\n\n Press any key to continue...\n");
    PlaySignal();
    ReadKeyWord();
  }
  // Needs the header's f_ymax, and its result, the line count, goes into the choice of brush and
  // font. A result of 0 means that no mode could be set, and then EndGraphics must not run.
  int32_t lines = SetDrawingMode(header.f_ymax, BrushWidth);
  if (lines == 0) FatalError(13);
  graphics_active = true;
  LineFunction line = VideoDriver.DrawLine;
  // Width 0 keeps the driver's own thin line. ThickLine is used only after ChooseBrush has
  // prepared the brush for this screen height.
  if (BrushWidth != 0) {
    ChooseBrush(BrushWidth, lines, SquarePen);
    line = ThickLine;
  }
  RasterFont font = ChooseRasterFont(lines, header.f_nsym, header.f_ymax);
  // Registered before the key handler goes in, so that a break at any moment of the drawing
  // restores the key vector.
  pc::SetCtrlBreakHandler(RestoreKeyVector);
  InstallKeyHandler();
  DrawViewerCommands(file, lines, line, font);
  EndGraphics();
  graphics_active = false;
  bfile_read(BF_CLOSE, handle, nullptr);
  // /P leaves out the signal, the wait and the return to text mode, but the key vector is restored
  // either way.
  if (!NoPause) {
    PlaySignal();
    ReadKeyWord();
    SetTextMode(3, 1);
  }
  RestoreKeyVector();
}

int Run(int argc, char** argv) {
  const int answered = pc::AnswerStandardOptions(argc, argv, "vdshow", PrintHelp);
  if (answered >= 0) return answered;
  std::vector<std::string> args = pc::PcStart(argc, argv);
  // The first element is the program's own name and is left out.
  ParseCommandLine(std::vector<std::string>(args.begin() + 1, args.end()));
  // Comes after the command line, so "/?" and refused options end the program before this check.
  if (!pc::OwnExecutableIsIntact()) {
    PrintBatchMessage(pc::Translated(kDamaged.view()));
    AbortProgram();
  }
  // Tested after the whole line is parsed, so the name may stand before or after the options.
  if (FileName.empty()) FatalError(20);
  ShowDrawing(FileName);
  pc::PcExit(0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    PrintRefusal("vdshow", "", pc::EscapedExceptionMessage());
    AbortProgram();
  }
}
