// The text-mode window kit: cells, texts, boxes, windows, menus, input fields
// and buttons on the 80 x 25 colour text screen, columns 1..80 and rows 1..25,
// and the key reader behind every prompt. Cells are written straight into text
// memory; a cell that would fall outside it is left out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kWholeScreenBytes = 4000;

// The shell's colours.
enum : uint8_t {
  kAttrBlack = 0x00,
  kAttrMenu = 0x1F,
  kAttrMessage = 0x2F,
  kAttrSelected = 0x30,
  kAttrError = 0x4F,
  kAttrDone = 0x70,
  kAttrDesktop = 0x78,
  kAttrErrorTitle = 0xCF,
};

// Keys as GetKey gives them: characters, and the second bytes of extended keys.
enum : int {
  kKeyCtrlA = 1,
  kKeyCtrlC = 3,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEsc = 27,
  kKeySpace = 32,
};
enum : int {
  kScanAltX = 0x2D,
  kScanF2 = 0x3C,
  kScanF3 = 0x3D,
  kScanF5 = 0x3F,
  kScanF8 = 0x42,
  kScanF9 = 0x43,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanDel = 0x53,
};

// ---- Cells and rectangles ----

void PutCell(uint8_t character, int x, int y, uint8_t attribute);
// CP866 text from (x, y) rightwards, running on into the next row.
void PutText(std::string_view text, int x, int y, uint8_t attribute);
// The cells of columns x1..x2 and rows y1..y2, row by row, into `buffer` or
// back; `buffer` holds (x2 - x1 + 1) * (y2 - y1 + 1) cells of two bytes.
void SaveRect(int x1, int y1, int x2, int y2, uint8_t* buffer);
void RestoreRect(int x1, int y1, int x2, int y2, const uint8_t* buffer);

// ---- Boxes and windows ----

enum : int { kBoxDouble = 1, kBoxFill = 2, kBoxShadow = 4, kBoxAnimate = 8 };
// A framed box with a blank margin column on each side; x is kept in 2..79
// and y in 1..25.
void DrawBox(int x1, int y1, int x2, int y2, int flags, uint8_t attribute);

enum : int { kWindowSave = 1, kWindowFooter = 2 };
// A centred window for a text of lines separated by '\n'. kWindowSave keeps
// the cells under it in the one message-window slot; kWindowFooter writes
// `footer` on the bottom frame line. A null text puts the saved cells back.
void MessageWindow(const char* text, uint8_t attribute, int flags, const char* footer);

// The lines of a text, split at '\n'.
std::vector<std::string_view> TextLines(std::string_view text);
int CountLines(std::string_view text);
int LongestLine(std::string_view text);
void TrimBlanks(std::string& text);

// Marks of a text that goes on past the edge of the cells showing it.
constexpr char kMoreBefore = 0x11;  // ◄
constexpr char kMoreAfter = 0x10;   // ►

// The widest line that every centred window and button row keeps inside its frame.
constexpr int kWindowLineRoom = 72;
// A name in `room` cells of a window line: a longer one keeps its end, where
// the file's own name is, with kMoreBefore in the first cell.
std::string FitName(std::string_view name, int room = kWindowLineRoom);

// ---- Keys ----

// One key byte. An extended key arrives as two calls: 0, then its scan code.
// In text mode a screen saver starts after about 44 seconds without a key.
int GetKey();

// The key reader behind every menu: an ordinary character in the low byte,
// or an extended key's scan code times 256. Menus with function keys install
// their own; the default has none and ends the program on Ctrl+C.
extern int (*HotKeys)();
int ReadKeyWithoutHotKeys();

// ---- Menus, input fields and buttons ----

// A vertical menu at (x, y), moved left or up to fit the screen; the frame
// only `with_frame`.
void DrawMenu(const std::vector<std::string>& items, int x, int y, int selected, uint8_t attribute,
              uint8_t selected_attribute, bool with_frame);
// Reads a key through HotKeys: Enter, Esc and Space are returned; moves of the
// selection and unknown keys (which start a tone for the caller to stop) give 0.
int MenuKey(int count, int& selected);

// Edits a field of `length` cells at the cursor; a longer text scrolls in it,
// marked at the edge beyond which it goes on. Gives the text's length without
// trailing blanks after Enter, -9 after Tab, -72 after Up, -80 after Down; the
// buffer is left trimmed.
constexpr int kEditTab = -9;
// The longest text a field takes, the longest path the host opens.
constexpr int kFieldTextLimit = 4095;
constexpr int kEditUp = -72;
constexpr int kEditDown = -80;
int EditLine(std::string& buffer, int length, uint8_t attribute, uint8_t done_attribute, bool marked);

enum : int { kDialogRemove = 1 };
// A framed one-line dialog around EditLine that ends only with Enter.
void InputDialog(int x, int y, std::string_view prompt, std::string& buffer, int width,
                 uint8_t frame_attribute, uint8_t edit_attribute, uint8_t done_edit_attribute,
                 int flags);

// One key for a row of buttons: Enter, Esc and Space are returned, moves and
// unknown keys (which start a tone) give 0.
int ButtonKey(int count, int& selected);

enum : int { kButtonsSaveScreen = 1 };
// A centred dialog with a text and a row of buttons. Returns 13, 27 or 32 with
// the chosen button in `selected`; -1 for a label of more than one line.
int ChooseButton(std::string_view text, uint8_t attribute, const std::vector<std::string>& buttons,
                 int& selected, uint8_t selected_attribute, uint8_t done_attribute, int flags);
