// vdthumbnailer: a PNG of a VD drawing for the file manager's previews. The
// drawing is drawn as the viewers draw it on a VGA, on the screen they would
// choose for it, and that screen is scaled to fit SIZE pixels on its longer side in the 4:3
// shape of the PC's display.
//
// A file manager runs it on whatever was downloaded: it reads and writes only
// plain files, stops drawing when its time is up, and puts the picture in
// place only once it is whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/base/last_defence.h"
#include "pc/base/png.h"
#include "pc/base/standard_options.h"
#include "pc/base/to_integer.h"
#include "pc/host/picture_scale.h"
#include "pc/machine/video.h"

namespace {

constexpr int kDefaultSize = 128;
constexpr int kLargestSize = 4096;
constexpr double kDefaultSeconds = 3;
constexpr double kLongestSeconds = 3600;

constexpr char kUsage[] =
    "Usage: vdthumbnailer [-s SIZE] [-t SECONDS] DRAWING.vd OUTPUT.png\n"
    "Writes a PNG of the drawing as vdshow draws it, SIZE pixels on its longer\n"
    "side (default 128, at most 4096), in the 4:3 shape of the screen.\n"
    "Drawing stops after SECONDS (default 3, 0 for no limit): what was drawn by\n"
    "then is written, and with nothing drawn there is no PNG and status 1.\n"
    "A file that is not a VD drawing gives a message and status 1, and no PNG.\n";

const char* input_path = "";
std::FILE* input = nullptr;

[[noreturn]] void FailNaming(const char* path, const std::string& what) {
  std::fprintf(stderr, "vdthumbnailer: %s: %s\n", path, what.c_str());
  std::exit(1);
}

[[noreturn]] void Fail(const std::string& what) { FailNaming(input_path, what); }

[[noreturn]] void UsageError(const std::string& what) {
  std::fprintf(stderr, "vdthumbnailer: %s (vdthumbnailer --help tells more)\n", what.c_str());
  std::exit(1);
}

// The viewers' failure codes, as the file manager's log should read them.
[[noreturn]] void FailDrawing(int16_t code) {
  switch (code) {
    case 1: Fail("cannot read the file");
    case 2: Fail("not a VD drawing, or a damaged one");
    case 13: Fail("no screen mode for the drawing");
    default: Fail("cannot draw the drawing (error " + std::to_string(code) + ")");
  }
}

bool ReadInput(void* dest, int n) { return std::fread(dest, 1, static_cast<std::size_t>(n), input) == static_cast<std::size_t>(n); }

// What a plain file is not, in the file manager's words; empty for a plain file.
std::string NotPlain(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a plain file";
  return "";
}

// Only a plain file is read: a fifo or a device could keep the file manager
// waiting.
int32_t OpenInput(const char* path) {
  input_path = path;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) Fail(std::strerror(errno));
  if (std::string why = NotPlain(st); !why.empty()) Fail(why);
  if (st.st_size > INT32_MAX) Fail("too large for a VD drawing");
  input = fdopen(fd, "rb");
  if (!input) Fail(std::strerror(errno));
  return static_cast<int32_t>(st.st_size);
}

// Only a plain file, or none yet, is written: a device, a fifo, a folder or
// a link stands where it stands, untouched. Gives the permissions the
// picture is to have: the old file's, or those of a new one.
mode_t CheckOutput(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) {
    if (errno != ENOENT) FailNaming(path, std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }
  if (std::string why = NotPlain(st); !why.empty()) FailNaming(path, why);
  return st.st_mode & 07777;
}

// ---- The time budget ----

// The timer's signal stops the drawing as a key would.
void OnTimeUp(int) { KeyAbort = 1; }

void StartTimer(double seconds) {
  int64_t microseconds = 0;
  if (seconds <= 0 || !pc::ToInteger(seconds * 1e6, &microseconds)) return;
  microseconds = std::max<int64_t>(microseconds, 1);  // a zero timer would never ring
  struct sigaction action = {};
  action.sa_handler = OnTimeUp;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  struct itimerval timer = {};
  timer.it_value.tv_sec = static_cast<time_t>(microseconds / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void StopTimer() {
  struct itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

bool any_line = false;

void LineNoted(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  any_line = true;
  VideoDriver.DrawLine(x1, y1, x2, y2, colour);
}

// The drawing on the emulated screen, as palette indices. The screen is a
// VGA whatever VD_ADAPTER says: a preview is the best picture of the drawing.
// False when the time ran out first.
bool DrawOnScreen(int32_t length, double seconds, std::vector<uint8_t>& colours, int* width, int* height) {
  pc::SetAdapter(pc::Adapter::kVga);
  KeyAbort = 0;
  StartTimer(seconds);
  ViewerFile file{ReadInput, FailDrawing, nullptr, length};
  ViewerHeader header = ReadViewerHeader(file);
  int32_t lines = SetDrawingMode(header.f_ymax, 0);
  if (lines == 0) FailDrawing(13);
  RasterFont font = ChooseRasterFont(lines, header.f_nsym, header.f_ymax);
  DrawViewerCommands(file, lines, LineNoted, font);
  StopTimer();
  if (!pc::RenderColours(colours, width, height)) FailDrawing(13);
  return file.remaining == 0;  // the timer may ring once all is drawn
}

bool AnythingDrawn(const std::vector<uint8_t>& colours) {
  return any_line || std::any_of(colours.begin(), colours.end(), [](uint8_t c) { return c != 0; });
}

// ---- Writing the picture ----

// The temporary file while it is written, for a signal to remove.
char temporary[PATH_MAX + 16];
volatile std::sig_atomic_t temporary_made = 0;

void RemoveTemporaryAndDie(int sig) {
  if (temporary_made) unlink(temporary);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void RemoveTemporaryOnSignals() {
  struct sigaction action = {};
  action.sa_handler = RemoveTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ}) sigaction(sig, &action, nullptr);
}

bool WriteWhole(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The picture goes into a new file beside the target, which takes the
// target's place only once whole: a kill or a full disk leaves the target
// as it was. False, with errno set, when it could not be written.
bool WritePicture(const char* path, mode_t mode, const std::string& bytes) {
  const std::string target = path;
  const std::size_t name_start = target.find_last_of('/') + 1;  // 0 without a folder
  const std::string pattern = target.substr(0, name_start) + "." + target.substr(name_start) + ".XXXXXX";
  if (pattern.size() >= sizeof temporary) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(temporary, pattern.c_str(), pattern.size() + 1);
  RemoveTemporaryOnSignals();
  int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) return false;
  temporary_made = 1;
  bool written = fchmod(fd, mode) == 0 && WriteWhole(fd, bytes);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  // The target may have become something else meanwhile: it still stands.
  struct stat st;
  if (written && lstat(path, &st) == 0 && !NotPlain(st).empty()) {
    written = false;
    error = EEXIST;
  }
  if (written && rename(temporary, path) != 0) {
    written = false;
    error = errno;
  }
  if (!written) unlink(temporary);
  temporary_made = 0;
  errno = error;
  return written;
}

// ---- The command line ----

int ParseSize(const char* text) {
  char* end = nullptr;
  errno = 0;
  long size = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || size < 1 || size > kLargestSize)
    UsageError(std::string("the size must be a number from 1 to 4096, not \"") + text + "\"");
  return static_cast<int>(size);
}

double ParseSeconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  double seconds = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(seconds >= 0 && seconds <= kLongestSeconds))
    UsageError(std::string("the time must be a number of seconds from 0 to 3600, not \"") + text + "\"");
  return seconds;
}

int Run(int argc, char** argv) {
  int size = kDefaultSize;
  double seconds = kDefaultSeconds;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--version") {
      std::fputs(pc::VersionText("vdthumbnailer").c_str(), stdout);
      return 0;
    }
    if (word == "-s" || word == "--size") {
      if (++i == argc) UsageError(word + " needs a size");
      size = ParseSize(argv[i]);
    } else if (word == "-t" || word == "--time") {
      if (++i == argc) UsageError(word + " needs a number of seconds");
      seconds = ParseSeconds(argv[i]);
    } else if (word.size() > 1 && word[0] == '-') {
      UsageError("unknown option " + word);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) UsageError("give the drawing and the PNG to write");

  const int32_t length = OpenInput(files[0]);
  const mode_t mode = CheckOutput(files[1]);
  std::vector<uint8_t> colours, scaled;
  int width = 0, height = 0;
  const bool whole = DrawOnScreen(length, seconds, colours, &width, &height);
  std::fclose(input);
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g s", seconds);
  if (!whole && !AnythingDrawn(colours)) Fail(std::string("nothing drawn within the time limit of ") + limit);
  // The longer side is the screen's width: 4:3 across.
  int out_height = std::max(1, (size * 3 + 2) / 4);
  pc::ScalePicture(colours, width, height, size, out_height, scaled);
  std::string png;
  if (!pc::EncodePalettePng(size, out_height, scaled, pc::kPalette, &png)) FailNaming(files[1], "cannot make the picture");
  if (!WritePicture(files[1], mode, png))
    FailNaming(files[1], std::string("cannot write the picture: ") + std::strerror(errno));
  if (!whole)
    std::fprintf(stderr, "vdthumbnailer: %s: drawn in part, the time limit of %s ran out\n", files[0], limit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "vdthumbnailer: %s\n", pc::EscapedExceptionMessage());
    return 1;
  }
}
