// The user's terminal as a frontend: raw mode for the keys, and the screen on
// the alternate screen: a text mode cell for cell, graphics modes as a
// picture where the terminal shows images (pc/host/terminal_image.h), else in
// half blocks. A text screen holding nothing but the blanks of power-on leaves the
// normal screen in view, so that what the program printed stays readable.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/base/png.h"
#include "pc/host/devices.h"
#include "pc/host/picture_caption.h"
#include "pc/host/picture_scale.h"
#include "pc/host/terminal_image.h"
#include "pc/host/terminal_keys.h"
#include "pc/host/terminal_screen.h"
#include "pc/host/textscreen.h"
#include "pc/machine/biosdata.h"
#include "pc/machine/console.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGraphicsFrameMs = 33;  // at most about 30 pictures a second
constexpr int kTextFrameMs = 16;      // at most about 60 flushes a second
constexpr int kDrainMs = 200;         // the longest wait for the answer to a status request
constexpr int kShiftHoldMs = 300;     // how long the modifiers of a key count as held
constexpr int kImageFrameMs = 100;    // at most 10 images a second: each is the whole picture
constexpr int kImageCostShare = 5;    // and at most a fifth of the time spent making them
constexpr uint32_t kKittyImageId = 1;
// A terminal that shows images without telling its cell's size in pixels.
constexpr int kAssumedCellWidth = 8, kAssumedCellHeight = 16;

// The alternate screen, with the cursor hidden and no automatic wrap; and
// back. Leaving it also restores the cursor and its shape, so they are sent
// only from there.
const char kEnterAlternate[] = "\x1B[?1049h\x1B[?25l\x1B[?7l\x1B[0m\x1B[2J";
const char kLeaveAlternate[] = "\x1B[0m\x1B[?7h\x1B[0 q\x1B[?25h\x1B[?1049l";

// What the terminal shows.
enum class View { kNormal, kText, kGraphics };

// What the cells of a text screen follow from: the same gives the same cells.
struct TextSource {
  uint8_t memory[kTextMemorySize] = {};
  bool blink_on = false, mono = false, cursor_visible = false;
  uint16_t cursor_shape = 0;
  int cursor_column = 0, cursor_row = 0;
};

bool SameSource(const TextSource& a, const TextSource& b) {
  return std::memcmp(a.memory, b.memory, sizeof a.memory) == 0 && a.blink_on == b.blink_on && a.mono == b.mono &&
         a.cursor_visible == b.cursor_visible && a.cursor_shape == b.cursor_shape &&
         a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

struct Terminal {
  bool open = false;
  int columns = 80, rows = 24, cell_width = 1, cell_height = 2;
  bool cell_pixels_known = false;  // cell_width x cell_height are pixels
  View view = View::kNormal;
  std::vector<TermCell> shown;  // the alternate screen as last sent
  std::vector<TermCell> wanted;
  TextSource text_source;  // of the wanted cells, while `shown` holds any
  TermCursor cursor_shown;
  bool text_pending = false;  // a changed text screen waits for its frame
  Clock::time_point opened;   // the display's clock, for blinking
  bool shift_held = false;
  Clock::time_point shift_since;
  bool picture_current = false;
  uint64_t picture_changes = 0;  // pc::ScreenChanges() when the picture was sent
  uint64_t caption_changes = 0;  // and the caption's changes
  Clock::time_point last_flush;
  KeyBytes input;
  bool input_closed = false;
  std::vector<uint8_t> colours;
  ColourDepth depth = ColourDepth::kTrue;       // of pictures
  ColourDepth text_depth = ColourDepth::kTrue;  // of the text screen
  uint32_t signals_rung = 0;  // pc::SpeakerSignals() when the bell last rang
  int first_text_row = 0;  // on a terminal of 24 rows
  // Images: asked for once, when a graphics mode is first shown.
  ImageChoice image_choice = ImageChoice::kAsk;
  bool images_decided = false;
  ImageProtocol images = ImageProtocol::kBlocks;
  ImageAnswers answers;
  bool answers_pending = false;  // late answers are still taken out of the input
  bool kitty_image_shown = false;
  int image_cost_ms = 0;  // what making the last image took
};
Terminal terminal;

// What a signal handler needs: plain data only.
struct termios saved_modes;
volatile std::sig_atomic_t modes_taken = 0;
volatile std::sig_atomic_t on_alternate = 0;
volatile std::sig_atomic_t resized = 0;

void OnResize(int) { resized = 1; }

// Async-signal-safe.
void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void WriteAll(const std::string& s) { WriteAll(s.data(), s.size()); }

int MsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

void ReadSize() {
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  terminal.columns = ws.ws_col;
  terminal.rows = ws.ws_row;
  bool pixels_known = ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row;
  terminal.cell_pixels_known = pixels_known;
  terminal.cell_width = pixels_known ? ws.ws_xpixel / ws.ws_col : 1;
  terminal.cell_height = pixels_known ? ws.ws_ypixel / ws.ws_row : 2;
  if (!pixels_known && terminal.answers.cell_width > 0 && terminal.answers.cell_height > 0) {
    terminal.cell_pixels_known = true;
    terminal.cell_width = terminal.answers.cell_width;
    terminal.cell_height = terminal.answers.cell_height;
  }
}

bool Readable(int timeout_ms) {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

enum class Polled { kReadable, kTimedOut, kSignal };

// Without `watch_input` only the time passes (a signal still ends it).
Polled PollInput(int timeout_ms, bool watch_input) {
  pollfd p = {watch_input ? STDIN_FILENO : -1, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n > 0) return Polled::kReadable;
  return n < 0 && errno == EINTR ? Polled::kSignal : Polled::kTimedOut;
}

int64_t DisplayMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - terminal.opened).count();
}

// TERM names `name` or a variant of it (linux-16color).
bool SameTerm(const char* name) {
  const char* term = std::getenv("TERM");
  if (!term) return false;
  const std::size_t n = std::strlen(name);
  return std::strncmp(term, name, n) == 0 && (term[n] == '\0' || term[n] == '-');
}

// The Linux console shows no images and answers no image query: it is not asked.
bool TermWithoutImages() { return SameTerm("linux") || SameTerm("dumb"); }

// ---- Images ----

// Input while the terminal's answers may still come: the answers taken out,
// the rest kept for the keys.
void TakeInputBytes(std::string_view bytes, bool more_may_come) {
  if (!terminal.answers_pending) {
    AddKeyBytes(terminal.input, bytes, DisplayMs());
    return;
  }
  std::string keys;
  ReadImageAnswers(terminal.answers, bytes, keys, !more_may_come);
  if (terminal.answers.done) terminal.answers_pending = false;
  if (!keys.empty()) AddKeyBytes(terminal.input, keys, DisplayMs());
}

// Asks the terminal what it shows and waits for the answers a moment.
void AskForImages() {
  WriteAll(ImageQuery());
  terminal.answers_pending = true;
  auto start = Clock::now();
  char buffer[256];
  for (int left = kImageQueryWaitMs; !terminal.answers.done && left > 0 && Readable(left);
       left = kImageQueryWaitMs - MsSince(start)) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    TakeInputBytes(std::string_view(buffer, static_cast<std::size_t>(n)), true);
  }
  TakeInputBytes({}, false);  // a sequence begun is a key's now
}

// The way graphics modes are shown, decided once.
void DecideImages() {
  if (terminal.images_decided) return;
  terminal.images_decided = true;
  switch (terminal.image_choice) {
    case ImageChoice::kBlocks: terminal.images = ImageProtocol::kBlocks; return;
    case ImageChoice::kSixel: terminal.images = ImageProtocol::kSixel; break;
    case ImageChoice::kKitty: terminal.images = ImageProtocol::kKitty; break;
    case ImageChoice::kAsk: break;
  }
  ReadSize();
  const bool forced = terminal.image_choice != ImageChoice::kAsk;
  if (!forced && TermWithoutImages()) {
    terminal.images = ImageProtocol::kBlocks;
    return;
  }
  // A forced way asks only for the cell's size.
  if ((!forced || !terminal.cell_pixels_known) && !TermWithoutImages()) {
    AskForImages();
    ReadSize();
  }
  if (!forced) {
    terminal.images = terminal.cell_pixels_known ? ProtocolOf(terminal.answers) : ImageProtocol::kBlocks;
  } else if (!terminal.cell_pixels_known) {
    terminal.cell_pixels_known = true;
    terminal.cell_width = kAssumedCellWidth;
    terminal.cell_height = kAssumedCellHeight;
  }
}

bool ShowsImages() { return terminal.images != ImageProtocol::kBlocks; }

// The graphics picture in terminal.colours, without the rows of a caption
// shown as text (`caption_rows` of them, else 0): width x kept_height of the
// picture's width x height.
struct ShownPicture {
  int width = 0, height = 0, kept_height = 0;
  int caption_rows = 0;
};

// The caption's lines go to text rows when the picture holds them and at
// least one row is left for it.
bool RenderShownPicture(int rows, ShownPicture* picture) {
  if (!RenderColours(terminal.colours, &picture->width, &picture->height)) return false;
  const PictureCaption& caption = CurrentPictureCaption();
  const int lines = static_cast<int>(caption.lines.size());
  picture->kept_height = picture->height;
  picture->caption_rows = 0;
  if (lines > 0 && caption.pixel_rows < picture->height && lines < rows) {
    picture->kept_height = picture->height - caption.pixel_rows;
    picture->caption_rows = lines;
    terminal.colours.resize(static_cast<std::size_t>(picture->width) * picture->kept_height);
  }
  return true;
}

// The graphics picture as an image in columns x rows cells, to be sent with
// the cursor at its place, and the rows left under it for its caption. A
// sixel image is kept off the last row, where the terminal would scroll to
// make room for the cursor below it.
std::string PictureImage(int columns, int rows, bool move_cursor, ImagePlace* place, int* caption_rows) {
  const bool sixel = terminal.images == ImageProtocol::kSixel;
  ShownPicture picture;
  *caption_rows = 0;
  if (!RenderShownPicture(rows, &picture)) return {};
  *caption_rows = picture.caption_rows;
  const int room = rows - picture.caption_rows - (sixel && picture.caption_rows == 0 ? 1 : 0);
  *place = PlaceImageTop(picture.width, picture.height, picture.kept_height, columns, std::max(1, room),
                         terminal.cell_width, terminal.cell_height);
  if (place->width <= 0 || place->height <= 0) return {};
  std::vector<uint8_t> scaled;
  ScalePicture(terminal.colours, picture.width, picture.kept_height, place->width, place->height, scaled);
  if (sixel) return EncodeSixel(scaled, place->width, place->height);
  std::string png;
  if (!EncodePalettePng(place->width, place->height, scaled, kPalette, &png)) return {};
  return EncodeKitty(png, kKittyImageId, move_cursor);
}

void DeleteImages(std::string& out) {
  if (terminal.kitty_image_shown) out += DeleteKittyImage(kKittyImageId);
  terminal.kitty_image_shown = false;
}

// ---- Screen ----

// The picture of the current graphics mode on a terminal of columns x rows,
// black around it, its caption in the rows under it.
void GraphicsCells(int columns, int rows, std::vector<TermCell>& cells) {
  ShownPicture picture;
  if (!RenderShownPicture(rows, &picture)) {
    cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{' ', 0, 0});
    return;
  }
  const int room = rows - picture.caption_rows;
  const CellArea area = FitShape(columns, room, terminal.cell_width, terminal.cell_height,
                                 4 * int64_t{picture.height}, 3 * int64_t{picture.kept_height});
  PictureCells(terminal.colours, picture.width, picture.kept_height, columns, rows, area, cells);
  CaptionCells(CurrentPictureCaption().lines, columns, room, cells);
}

// The picture alone for the normal screen: as wide as it is, up to rows
// with its caption; the rows its caption takes in *caption_rows.
void PrintedPictureCells(int columns, int rows, std::vector<TermCell>& cells, int* width, int* caption_rows) {
  ShownPicture picture;
  *width = *caption_rows = 0;
  if (!RenderShownPicture(rows, &picture)) return;
  CellArea area = FitShape(columns, rows - picture.caption_rows, terminal.cell_width, terminal.cell_height,
                           4 * int64_t{picture.height}, 3 * int64_t{picture.kept_height});
  area.left = area.top = 0;
  PictureCells(terminal.colours, picture.width, picture.kept_height, area.columns, area.rows, area, cells);
  *width = area.columns;
  *caption_rows = picture.caption_rows;
}

// The caption's rows for the normal screen.
void PrintCaption(int caption_rows, std::string& out) {
  std::vector<TermCell> cells(static_cast<std::size_t>(terminal.columns) * caption_rows);
  CaptionCells(CurrentPictureCaption().lines, terminal.columns, 0, cells);
  PrintCells(cells, terminal.columns, out, terminal.depth);
}

int GraphicsFrameMs() {
  return ShowsImages() ? std::max(kImageFrameMs, kImageCostShare * terminal.image_cost_ms) : kGraphicsFrameMs;
}

// The cells cleared to black, then the image over them.
void DrawImage(std::string& out) {
  ImagePlace place;
  int caption_rows = 0;
  const Clock::time_point start = Clock::now();
  std::string image = PictureImage(terminal.columns, terminal.rows, false, &place, &caption_rows);
  terminal.image_cost_ms = MsSince(start);
  std::vector<TermCell> cells(static_cast<std::size_t>(terminal.columns) * terminal.rows, TermCell{' ', 0, 0});
  CaptionCells(CurrentPictureCaption().lines, terminal.columns, terminal.rows - caption_rows, cells);
  DrawChangedCells(cells, terminal.shown, terminal.columns, out, terminal.depth);
  if (image.empty()) return;
  out += "\x1B[" + std::to_string(place.row + 1) + ";" + std::to_string(place.column + 1) + "H";
  out += image;
  terminal.kitty_image_shown = terminal.images == ImageProtocol::kKitty;
}

void DrawGraphics() {
  DecideImages();
  uint64_t changes = ScreenChanges();
  uint64_t caption_changes = CurrentPictureCaption().changes;
  if (terminal.picture_current && changes == terminal.picture_changes &&
      caption_changes == terminal.caption_changes)
    return;
  if (MsSince(terminal.last_flush) < GraphicsFrameMs()) return;
  // Some terminals show the cursor again after an image: it stays hidden.
  std::string out = "\x1B[?25l";
  if (ShowsImages()) {
    DrawImage(out);
  } else {
    std::vector<TermCell> wanted;
    GraphicsCells(terminal.columns, terminal.rows, wanted);
    DrawChangedCells(wanted, terminal.shown, terminal.columns, out, terminal.depth);
  }
  WriteAll(out);
  terminal.last_flush = Clock::now();
  terminal.picture_changes = changes;
  terminal.caption_changes = caption_changes;
  terminal.picture_current = true;
}

bool TextScreenInUse() {
  const uint8_t* cells = TextMemory();
  for (int i = 0; i < kTextMemorySize; i += 2)
    if (cells[i] != ' ' || cells[i + 1] != 0x07) return true;
  return false;
}

TermCursor TextCursor(const CellArea& area) {
  TermCursor cursor;
  int column = 0, row = 0;
  CursorPosition(&column, &row);
  row -= area.first_row;
  if (column >= kTextColumns || row < 0 || row >= area.rows) return cursor;
  cursor.look = CursorLookOf(CursorShape(), CursorVisible(), CharacterHeight());
  cursor.column = area.left + column;
  cursor.row = area.top + row;
  return cursor;
}

// The row of the cursor when it is shown, else -1.
int ShownCursorRow() {
  int column = 0, row = 0;
  CursorPosition(&column, &row);
  if (CursorLookOf(CursorShape(), CursorVisible(), CharacterHeight()) == CursorLook::kHidden) return -1;
  return column < kTextColumns && row < kTextRows ? row : -1;
}

// The text screen as the cells wanted, or the request to enlarge a terminal
// too small for it. Sends what differs from the shown cells, and the cursor.
void DrawText() {
  TextSource source;
  std::memcpy(source.memory, TextMemory(), kTextMemorySize);
  source.blink_on = TextBlinkOn(DisplayMs());
  source.mono = VideoMode() == 7;
  source.cursor_visible = CursorVisible();
  source.cursor_shape = CursorShape();
  CursorPosition(&source.cursor_column, &source.cursor_row);
  if (!terminal.text_pending && !terminal.shown.empty() && SameSource(source, terminal.text_source)) return;
  terminal.text_source = source;
  CellArea area;
  TermCursor cursor;
  if (FitText(terminal.columns, terminal.rows, &area)) {
    if (area.rows < kTextRows) {
      terminal.first_text_row = FirstShownRow(TextMemory(), ShownCursorRow(), terminal.first_text_row);
      area.first_row = terminal.first_text_row;
    }
    TextCells(source.memory, source.mono, source.blink_on, terminal.columns, terminal.rows, area, terminal.wanted);
    cursor = TextCursor(area);
  } else {
    TooSmallCells(terminal.columns, terminal.rows, terminal.wanted);
  }
  terminal.text_pending = terminal.wanted != terminal.shown || cursor != terminal.cursor_shown;
  if (!terminal.text_pending || MsSince(terminal.last_flush) < kTextFrameMs) return;
  std::string cells;
  DrawChangedCells(terminal.wanted, terminal.shown, terminal.columns, cells, terminal.text_depth);
  std::string out;
  // The cursor is out of the way while cells are drawn.
  bool was_on = terminal.cursor_shown.look != CursorLook::kHidden;
  bool now_on = cursor.look != CursorLook::kHidden;
  if (was_on && (!cells.empty() || !now_on)) AppendCursor(TermCursor{}, out);
  out += cells;
  if (!now_on && !cells.empty()) AppendCursor(TermCursor{}, out);  // hidden whatever the terminal did
  if (now_on && (cursor != terminal.cursor_shown || !cells.empty())) AppendCursor(cursor, out);
  WriteAll(out);
  terminal.cursor_shown = cursor;
  terminal.text_pending = false;
  terminal.last_flush = Clock::now();
}

// Milliseconds until the screen may need sending again; -1: not before a change.
int FrameDueInMs() {
  switch (terminal.view) {
    case View::kGraphics:
      if (terminal.picture_current && ScreenChanges() == terminal.picture_changes &&
          CurrentPictureCaption().changes == terminal.caption_changes && !resized)
        return -1;
      return std::max(0, GraphicsFrameMs() - MsSince(terminal.last_flush));
    case View::kText:
      if (terminal.text_pending || resized) return std::max(0, kTextFrameMs - MsSince(terminal.last_flush));
      return HasBlinkingCells(TextMemory()) ? MsToNextTextBlink(DisplayMs()) : -1;
    default:
      return -1;
  }
}

View WantedView(bool showing) {
  if (!showing) return View::kNormal;
  if (IsGraphicsMode()) return View::kGraphics;
  return TextScreenInUse() ? View::kText : View::kNormal;
}

// Another view starts on a screen of unknown cells, so everything is sent.
void SwitchView(View view) {
  std::string out;
  DeleteImages(out);
  bool leaving = view == View::kNormal && on_alternate;
  if (view == View::kNormal) {
    out += kLeaveAlternate;
    on_alternate = 0;
  } else if (!on_alternate) {
    out += kEnterAlternate;
    on_alternate = 1;
    HoldTerminalOutput(true);
  } else if (terminal.cursor_shown.look != CursorLook::kHidden) {
    out += "\x1B[?25l";
  }
  WriteAll(out);
  if (leaving) HoldTerminalOutput(false);
  terminal.view = view;
  terminal.shown.clear();
  terminal.cursor_shown = TermCursor{};
  terminal.picture_current = false;
}

// The bell, once for each signal the speaker began since the last look.
void RingBell(bool showing) {
  const uint32_t signals = SpeakerSignals();
  if (signals == terminal.signals_rung) return;
  terminal.signals_rung = signals;
  if (showing && SoundWanted()) WriteAll("\a", 1);
}

// A new size redraws every cell.
void Present(bool showing) {
  RingBell(showing);
  View view = WantedView(showing);
  if (view != terminal.view) SwitchView(view);
  if (resized) {
    resized = 0;
    ReadSize();
    terminal.shown.clear();
    terminal.picture_current = false;
    if (ShowsImages()) {
      std::string out = "\x1B[2J";
      DeleteImages(out);
      WriteAll(out);
    }
  }
  if (view == View::kGraphics) DrawGraphics();
  if (view == View::kText) DrawText();
}

// ---- Keys ----

// The terminal tells the modifiers only with a key: they count as held from
// that key until the next one, or for a moment when none follows.
void HoldShiftKeys(uint8_t shift) {
  constexpr uint8_t kShiftKeys = kShiftRight | kShiftLeft | kShiftCtrl | kShiftAlt;
  SetShiftState(static_cast<uint8_t>((BdaByte(kBdaShiftFlags) & ~kShiftKeys) | shift));
  terminal.shift_held = shift != 0;
  terminal.shift_since = Clock::now();
}

void ReleaseShiftKeys() {
  if (terminal.shift_held && MsSince(terminal.shift_since) >= kShiftHoldMs) HoldShiftKeys(0);
}

// Input is read only while its keys have room to wait (pc::TypeKey); the
// rest waits in the terminal, which holds up a paste meanwhile.
constexpr std::size_t kReadSize = 256;

bool RoomForInput() { return TypedKeyRoom() >= terminal.input.pending.size() + kReadSize; }

// Reads what has come and types its keys; returns how many.
int TakeInput() {
  char buffer[kReadSize];
  while (!terminal.input_closed && RoomForInput() && Readable(0)) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) {
      terminal.input_closed = true;
      break;
    }
    TakeInputBytes(std::string_view(buffer, static_cast<std::size_t>(n)), false);
  }
  std::vector<KeyStroke> keys;
  TakeKeys(terminal.input, DisplayMs(), terminal.input_closed, keys);
  for (const KeyStroke& key : keys) {
    TypeKey(key);
    HoldShiftKeys(key.shift);
  }
  return static_cast<int>(keys.size());
}

// Waits for the answer to a cursor position request, so that nothing the
// terminal still sends reaches the shell; then drops what came.
void DrainInput() {
  const char request[] = "\x1B[6n";
  WriteAll(request, sizeof request - 1);
  auto start = Clock::now();
  char c;
  for (int left = kDrainMs; left > 0 && Readable(left); left = kDrainMs - MsSince(start))
    if (::read(STDIN_FILENO, &c, 1) != 1 || c == 'R') break;
  tcflush(STDIN_FILENO, TCIFLUSH);
}

// ---- The device ----

// ESCDELAY is the user's setting for every curses program, which pass over
// a value they cannot read; so does this one.
void ReadKeyWaits() {
  const char* setting = std::getenv("VD_KEY_WAIT");
  if (setting && !ParseKeyWait(setting, &terminal.input.sequence_wait_ms))
    std::fprintf(stderr, "VD_KEY_WAIT: %s is not a number of milliseconds from 0 to %d; %d is used\n", setting,
                 kLongestSequenceWaitMs, kSequenceWaitMs);
  const char* escape_delay = std::getenv("ESCDELAY");
  if (escape_delay) ParseKeyWait(escape_delay, &terminal.input.escape_wait_ms);
}

// VD_TERMINAL_IMAGES's value was checked at the start (pc/host/program.h).
void ReadImageChoice() {
  if (!ParseImageChoice(std::getenv("VD_TERMINAL_IMAGES"), &terminal.image_choice))
    terminal.image_choice = ImageChoice::kAsk;
}

// The modes are the user's as found at the first opening: a program the
// terminal was lent to may leave it otherwise, and the end puts back these.
bool TakeModesOnce() {
  static bool taken = false;
  if (!taken) taken = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  return taken;
}

bool Open(const char*) {
  if (!HostHasTerminal() || !TakeModesOnce()) return false;
  termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  modes_taken = 1;
  struct sigaction resize = {};
  resize.sa_handler = OnResize;  // no SA_RESTART: a resize ends a poll
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  terminal = Terminal{};
  terminal.open = true;
  terminal.opened = Clock::now();
  terminal.signals_rung = SpeakerSignals();
  ReadKeyWaits();
  ReadImageChoice();
  terminal.depth = ColourDepthOf(std::getenv("COLORTERM"), std::getenv("TERM"));
  terminal.text_depth = TextColourDepthOf(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), std::getenv("TERM"));
  ReadSize();
  return true;
}

void Service(bool showing) {
  TakeInput();
  ReleaseShiftKeys();
  Present(showing);
}

WaitResult Wait(int timeout_ms, bool showing) {
  auto start = Clock::now();
  for (;;) {
    Present(showing);
    if (TakeInput() > 0) return WaitResult::kInput;
    ReleaseShiftKeys();
    if (terminal.input_closed) return WaitResult::kClosed;
    int left = timeout_ms < 0 ? -1 : std::max(0, timeout_ms - MsSince(start));
    if (left == 0) return WaitResult::kTimeout;
    int wait = left;
    auto sooner = [&wait](int ms) {
      if (ms >= 0 && (wait < 0 || ms < wait)) wait = ms;
    };
    sooner(KeyBytesDueInMs(terminal.input, DisplayMs()));
    sooner(FrameDueInMs());
    if (wait == 0) continue;
    const Polled polled = PollInput(wait, RoomForInput());
    // A signal: the caller looks at it. Nothing within the whole wait: done.
    if (polled == Polled::kSignal || (polled == Polled::kTimedOut && wait == left)) return WaitResult::kTimeout;
  }
}

// A graphics picture still on the screen at the end is printed into the
// normal screen, where it stays.
void Close() {
  if (!terminal.open) return;
  bool picture = on_alternate && IsGraphicsMode();
  std::string out;
  DeleteImages(out);
  if (on_alternate) out += kLeaveAlternate;
  on_alternate = 0;
  terminal.view = View::kNormal;
  if (picture) ReadSize();
  ImagePlace place;
  int caption_rows = 0;
  std::string image = picture && ShowsImages()
                          ? PictureImage(terminal.columns, terminal.rows - 1, true, &place, &caption_rows)
                          : "";
  if (!image.empty()) {
    out += image;
    out += "\r\n";
    PrintCaption(caption_rows, out);
  } else if (picture) {
    std::vector<TermCell> cells;
    int width = 0;
    PrintedPictureCells(terminal.columns, std::max(1, terminal.rows - 1), cells, &width, &caption_rows);
    PrintCells(cells, width, out, terminal.depth);
    PrintCaption(caption_rows, out);
  }
  WriteAll(out);
  DrainInput();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  HoldTerminalOutput(false);
  modes_taken = 0;
  signal(SIGWINCH, SIG_DFL);
  terminal.open = false;
}

void CloseFromSignal() {
  if (!modes_taken) return;
  if (on_alternate) WriteAll(kLeaveAlternate, sizeof kLeaveAlternate - 1);
  on_alternate = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  tcflush(STDIN_FILENO, TCIFLUSH);
  modes_taken = 0;
}

}  // namespace

void WaitForKeyInTerminal() {
  termios modes;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) return;
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  // A key's whole sequence, so that none of it is left for the next reader.
  KeyBytes input;
  std::vector<KeyStroke> keys;
  const Clock::time_point start = Clock::now();
  char buffer[64];
  for (;;) {
    TakeKeys(input, MsSince(start), false, keys);
    if (!keys.empty()) break;
    if (!Readable(KeyBytesDueInMs(input, MsSince(start)))) continue;
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    AddKeyBytes(input, std::string_view(buffer, static_cast<std::size_t>(n)), MsSince(start));
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

std::string TerminalMissing() {
  const bool in = isatty(STDIN_FILENO), out = isatty(STDOUT_FILENO);
  if (!in && !out) return "the standard input and output are not a terminal";
  if (!in) return "the standard input is not a terminal";
  if (!out) return "the standard output is not a terminal";
  if (SameTerm("dumb")) return "TERM=dumb cannot show the screen";
  return {};
}

bool HostHasTerminal() { return TerminalMissing().empty(); }

bool TerminalShowsImages() {
  if (!terminal.open) return false;
  DecideImages();
  return ShowsImages();
}

const Device kTerminalDevice = {Open, Service, Wait, Close, CloseFromSignal};

}  // namespace pc
