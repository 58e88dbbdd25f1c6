// The kit's prompts: menus, the input field and its dialog, rows of buttons.
#include <algorithm>
#include <optional>

#include "kit/bios.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "pc/machine/timer.h"

namespace {

constexpr uint32_t kWrongKeyHz = 999;
constexpr uint8_t kBlink = 0x80;

// Starts the tone of a key that does nothing; the caller's next step stops it.
void StartWrongKeyTone() { pc::Sound(kWrongKeyHz); }

// Adding count - 1 rather than subtracting 1 keeps the dividend from going negative, so the first
// entry wraps to the last: 0 of 3 gives 2 % 3 = 2. The count must be positive.
int Previous(int selected, int count) { return (selected + count - 1) % count; }
int Next(int selected, int count) { return (selected + 1) % count; }

// ---- The input field ----

// A field shows `length` cells of a text that may be longer: it scrolls with
// the edit position, and a mark in its first or last cell tells that the text
// goes on beyond that edge.

struct Field {
  // A reference to the caller's string, so each key changes the caller's text at once.
  std::string& text;
  int length;
  int position = 0;  // 0..size of the text
  int first = 0;     // the text's first character shown

  int Size() const { return static_cast<int>(text.size()); }
  // With fewer than three cells, two marks would leave no cell for the text itself.
  bool Marks() const { return length >= 3; }
  void Clear() {
    text.clear();
    position = 0;
  }
  void DeleteAtPosition() {
    // At the end of the text the position is one past the last character, where there is nothing
    // to delete.
    if (position < Size()) text.erase(static_cast<std::size_t>(position), 1);
  }
  // Typing never makes the text longer than kFieldTextLimit: a key beyond it
  // is not taken (an offered text that is longer stays as it is).
  void Insert(char c) {
    if (Size() >= kFieldTextLimit) return;
    text.insert(static_cast<std::size_t>(position), 1, c);
    ++position;
  }
  // Just after the last non-blank.
  int End() const { return TextLength(); }
  int TextLength() const {
    std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
  }
  // Depends on `first`, so Scroll asks again after each step: moving right can bring the end of
  // the text into view and free the last cell.
  bool MoreAfter() const { return Marks() && Size() > first + length; }
  // The first character shown keeps the position off the marks.
  void Scroll() {
    // Keeps one cell free after the text for the cursor: with 10 cells and 25 characters, `first`
    // is at most 16, showing characters 16 to 24.
    first = std::min(first, std::max(Size() - (length - 1), 0));  // no cells left empty for nothing
    // Once the field has scrolled, its first cell is taken by a mark, so the position needs one
    // cell before it. With `first` and position both 5, `first` becomes 4 and the cursor stands in
    // the second cell.
    const int before = Marks() && position > 0 ? 1 : 0;
    if (position - first < (first > 0 ? before : 0)) first = std::max(position - before, 0);
    while (position - first > (MoreAfter() ? length - 2 : length - 1)) ++first;
  }
  // The cells shown, with the marks at the edges.
  std::string Shown() const {
    std::string cells = text.substr(std::min(static_cast<std::size_t>(first), text.size()),
                                    static_cast<std::size_t>(length));
    // Padding to the full length wipes characters left on the screen from a longer text.
    cells.resize(static_cast<std::size_t>(length), ' ');
    // The marks replace characters in this copy; the text itself is untouched.
    if (Marks() && first > 0) cells.front() = kMoreBefore;
    if (MoreAfter()) cells.back() = kMoreAfter;
    return cells;
  }
};

// Each key gives the result that ends editing, or nothing.
using EditResult = std::optional<int>;

// Takes the second half of an extended key. Moves stay within 0..Size(), and only Up and Down give
// a result that ends editing.
EditResult ExtendedFieldKey(Field& f, int scan) {
  switch (scan) {
    case kScanLeft: f.position = std::max(f.position - 1, 0); break;
    case kScanRight: f.position = std::min(f.position + 1, f.Size()); break;
    case kScanHome: f.position = 0; break;
    case kScanEnd: f.position = f.End(); break;
    case kScanDel: f.DeleteAtPosition(); break;
    case kScanUp: return kEditUp;
    case kScanDown: return kEditDown;
    case kScanAltX:
    case kScanF10: LeaveProgram();
  }
  return std::nullopt;
}

// `was_marked` tells that this is the first key after a text was offered. Keys handled in the
// switch return before the clearing below, so Backspace, for one, edits the offered text instead
// of replacing it.
EditResult FieldKey(Field& f, int key, bool was_marked) {
  switch (key) {
    case kKeyBackspace:
      if (f.position > 0) {
        --f.position;
        f.DeleteAtPosition();
      }
      return std::nullopt;
    // Esc empties the field and editing goes on; it does not cancel.
    case kKeyEsc: f.Clear(); return std::nullopt;
    case kKeyTab: return kEditTab;
    // An empty text gives 0, which still ends editing: the optional tells a result of 0 from no
    // result.
    case kKeyEnter: return f.TextLength();
    case kKeyCtrlC: AbortProgram();
  }
  // Typing replaces an offered text.
  if (was_marked) f.Clear();
  if (key >= 32 && key <= 127) f.Insert(static_cast<char>(key));
  return std::nullopt;
}

// ---- Buttons ----

struct ButtonRow {
  int left = 0;  // of the dialog
  int row = 0;   // the row above the buttons' frames
  int widest = 0;
};

void DrawButton(const ButtonRow& b, int i, const std::string& label, int flags, uint8_t attribute,
                int shift) {
  // `m` is the column the label is centred on. Buttons stand widest + 3 columns apart: with left
  // 20 and widest 6, button 1 has m = 35, its frame spans columns 31 to 38 and button 0 ends at
  // 29.
  const int m = b.left + i * (b.widest + 3) + b.widest / 2 + 3 + shift;
  DrawBox(m - 1 - b.widest / 2, b.row + 1, m - b.widest / 2 + b.widest, b.row + 3, flags, attribute);
  PutText(label, m - static_cast<int>(label.size()) / 2, b.row + 2, attribute);
}

bool LabelsAreFit(const std::vector<std::string>& buttons) {
  return !buttons.empty() &&
         std::all_of(buttons.begin(), buttons.end(), [](const std::string& b) { return CountLines(b) == 1; });
}

}  // namespace

void DrawMenu(const std::vector<std::string>& items, int x, int y, int selected, uint8_t attribute,
              uint8_t selected_attribute, bool with_frame) {
  const int count = static_cast<int>(items.size());
  int width = 0;
  for (const std::string& item : items) width = std::max(width, static_cast<int>(item.size()));
  // One blank column follows the longest item.
  ++width;
  // Holds the frame's right edge at column 78 and its bottom at row 24, leaving room for the
  // shadow in column 80 and row 25. A width of 20 moves the menu to x = 57.
  if (x + width + 1 > 78) x = 77 - width;
  if (y + count + 1 > 24) y = 23 - count;
  if (with_frame) DrawBox(x, y, x + width + 1, y + count + 1, kBoxDouble | kBoxFill | kBoxShadow, attribute);
  for (int i = 0; i < count; ++i) {
    std::string padded = items[static_cast<std::size_t>(i)];
    padded.resize(static_cast<std::size_t>(width), ' ');
    PutText(padded, x + 1, y + i + 1, i == selected ? selected_attribute : attribute);
  }
}

int MenuKey(int count, int& selected) {
  // With nothing to choose between, the entry is taken as if Enter had been pressed, without
  // reading a key.
  if (count <= 1) {
    selected = 0;
    return kKeyEnter;
  }
  const int key = HotKeys();
  switch (key) {
    case kKeyEnter:
    case kKeyEsc:
    case kKeySpace: return key;
    // Extended keys come as scan code times 256, so they cannot be mistaken for characters.
    case kScanHome * 256:
    case kScanPgUp * 256: selected = 0; break;
    case kScanEnd * 256:
    case kScanPgDn * 256: selected = count - 1; break;
    case kScanUp * 256: selected = Previous(selected, count); break;
    case kScanDown * 256: selected = Next(selected, count); break;
    default: StartWrongKeyTone();
  }
  return 0;
}

// The caller places the cursor first; the field starts there and the cursor returns there at the
// end.
int EditLine(std::string& buffer, int length, uint8_t attribute, uint8_t done_attribute, bool marked) {
  Field field{buffer, std::max(length, 1)};
  int x = 1, y = 1;
  CursorAt(&x, &y);
  ShowCursor();
  EditResult result;
  while (!result) {
    field.Scroll();
    PutText(field.Shown(), x, y, marked ? static_cast<uint8_t>(attribute | kBlink) : attribute);
    PutCursor(x + field.position - field.first, y);
    const int key = GetKey();
    // The offer lasts for one key, whatever it is, so the flag is copied before it is dropped.
    const bool was_marked = marked;
    marked = false;
    result = key == 0 ? ExtendedFieldKey(field, GetKey()) : FieldKey(field, key, was_marked);
  }
  HideCursor();
  // Scrolls back so that the finished field shows the start of the text.
  field.position = field.first = 0;
  PutText(field.Shown(), x, y, done_attribute);
  PutCursor(x, y);
  // Trimming comes after the result was computed, so leading blanks still count in it: "  ab "
  // returns 4 and leaves "ab".
  TrimBlanks(buffer);
  return *result;
}

void InputDialog(int x, int y, std::string_view prompt, std::string& buffer, int width,
                 uint8_t frame_attribute, uint8_t edit_attribute, uint8_t done_edit_attribute,
                 int flags) {
  const int p = static_cast<int>(prompt.size());
  // Together with the next two lines this keeps the right frame edge at column 77 or less and the
  // shadow row at 24 or less. A 20-character prompt allows at most 53 cells.
  width = std::min(width, 73 - p);
  if (x + width + p > 74) x = 74 - (width + p);
  y = std::min(y, 19);
  uint8_t rows[80 * 6 * 2];
  // Six full rows: five for the box and one for its shadow.
  SaveRect(1, y, 80, y + 5, rows);
  DrawBox(x, y, x + width + p + 3, y + 4, kBoxDouble | kBoxFill | kBoxShadow, frame_attribute);
  PutText(prompt, x + 2, y + 2, frame_attribute);
  // EditLine takes its place from the cursor, so this must come before the loop. Tab, Up and Down
  // give negative results and start the field again, with the text no longer marked as offered.
  PutCursor(x + p + 2, y + 2);
  bool marked = true;
  while (EditLine(buffer, width, edit_attribute, done_edit_attribute, marked) < 0) marked = false;
  if (flags & kDialogRemove) RestoreRect(1, y, 80, y + 5, rows);
}

int ButtonKey(int count, int& selected) {
  // Guarantees a valid range for the clamp and a nonzero divisor for Previous and Next.
  count = std::max(count, 1);
  selected = std::clamp(selected, 0, count - 1);
  const int key = GetKey();
  if (key == 0) {
    switch (GetKey()) {
      case kScanHome:
      case kScanPgUp: selected = 0; break;
      case kScanEnd:
      case kScanPgDn: selected = count - 1; break;
      case kScanLeft: selected = Previous(selected, count); break;
      case kScanRight: selected = Next(selected, count); break;
      default: StartWrongKeyTone();
    }
    return 0;
  }
  switch (key) {
    case kKeyTab: selected = Next(selected, count); break;
    case kKeyEnter:
    case kKeyEsc:
    case kKeySpace: return key;
    case kKeyCtrlA:
    case kKeyCtrlC: AbortProgram();
    default: StartWrongKeyTone();
  }
  return 0;
}

int ChooseButton(std::string_view text, uint8_t attribute, const std::vector<std::string>& buttons,
                 int& selected, uint8_t selected_attribute, uint8_t done_attribute, int flags) {
  // Checked before anything is drawn, because a button has one row for its label.
  if (!LabelsAreFit(buttons)) {
    ShowErrorWindow(kMessageUnidentified);
    return -1;
  }
  const int count = static_cast<int>(buttons.size());
  const std::vector<std::string_view> lines = TextLines(text);
  const int line_count = static_cast<int>(lines.size());
  ButtonRow row;
  for (const std::string& b : buttons) row.widest = std::max(row.widest, static_cast<int>(b.size()));
  // Whichever is wider, the button row or the text, sets the width. Two buttons of 6 under a
  // 30-character line give max(20, 33) = 33, so the frame runs from column 25 to 58.
  const int width = std::max(count * (row.widest + 3) + 2, LongestLine(text) + 3);
  const int height = line_count + 6;

  uint8_t screen[kWholeScreenBytes];
  if (flags & kButtonsSaveScreen) SaveRect(1, 1, 80, 25, screen);
  row.left = 41 - width / 2;
  const int top = 13 - height / 2;
  DrawBox(row.left, top, row.left + width, top + height, kBoxFill | kBoxShadow | kBoxAnimate, attribute);
  for (int i = 0; i < line_count; ++i) {
    const int length = static_cast<int>(lines[static_cast<std::size_t>(i)].size());
    PutText(lines[static_cast<std::size_t>(i)], (2 * row.left + width - length) / 2 + 1, top + 2 + i, attribute);
  }
  row.row = top + 2 + line_count;
  for (int i = 0; i < count; ++i) DrawButton(row, i, buttons[static_cast<std::size_t>(i)], kBoxFill, attribute, 0);

  uint8_t button_rows[80 * 4 * 2];
  // Saved after all buttons are drawn plain, and one row deeper for the shadow. Restoring these
  // rows in the loop removes the highlight before the next button gets it.
  SaveRect(1, row.row + 1, 80, row.row + 4, button_rows);
  int key = 0;
  selected = std::clamp(selected, 0, count - 1);
  while (key == 0) {
    DrawButton(row, selected, buttons[static_cast<std::size_t>(selected)], kBoxDouble | kBoxShadow,
               selected_attribute, 0);
    // Stops the tone ButtonKey may have started in the previous round; it sounds while the buttons
    // are redrawn.
    pc::NoSound();
    key = ButtonKey(count, selected);
    RestoreRect(1, row.row + 1, 80, row.row + 4, button_rows);
  }
  // Either the whole dialog disappears, or it stays with the chosen button shifted one column left
  // in the done colour.
  if (flags & kButtonsSaveScreen)
    RestoreRect(1, 1, 80, 25, screen);
  else
    DrawButton(row, selected, buttons[static_cast<std::size_t>(selected)], kBoxDouble | kBoxFill, done_attribute, -1);
  return key;
}
