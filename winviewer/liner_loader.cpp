// vdshower's loader: the file dialog and the command line's file, read whole
// into one block and checked.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "winsys/cp1251.h"
#include "winviewer/liner.h"

using namespace winsys;

namespace liner {

std::string Format(const char* pattern, const std::string& text) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += text;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace liner

using liner::Format;

void DropBlock(LoadedFile& file) {
  if (!file.hglb) return;
  GlobalUnlock(file.hglb);
  file.hglb = GlobalFree(file.hglb);
}

namespace {

const char* const kErrorCaption = CP1251_STR("VdShower: Ошибка");
const char* const kCannotRead = CP1251_STR("Не могу прочитать файл\n%s");
const char* const kNoMemoryText = CP1251_STR("Мало памяти для буфера файла");
const char* const kNotVd = CP1251_STR("Файл\n%s\nне является верным VD-файлом");

void ErrorBox(HWND owner, const std::string& text) { MessageBox(owner, text.c_str(), Translated(kErrorCaption), MB_ICONHAND); }

// The lines of a pattern other than the one naming the file ("%s"), joined
// by blanks: what the box says of the file, in one line.
std::string SaidOfFile(const std::string& pattern) {
  std::string said, line;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && pattern[i] != '\n') {
      line += pattern[i];
      continue;
    }
    if (line != "%s" && !line.empty()) said += (said.empty() ? "" : " ") + line;
    line.clear();
  }
  return said;
}

// A box about the file `name`, from a pattern holding "%s" on a line of its own.
void FileErrorBox(HWND owner, const char* pattern, const std::string& name) {
  const std::string translated = Translated(pattern);
  MessageBoxAbout(owner, Format(translated.c_str(), name).c_str(), Translated(kErrorCaption), MB_ICONHAND, name,
                  SaidOfFile(translated));
}

bool DrawingHeld(const LoadedFile& file) { return file.FileSize > 0 && file.Buffer != nullptr; }

void TitleAfterLoad(ViewerState& v) {
  Win_Title(v.frame, v.frame.hWnd, DrawingHeld(v.file) ? v.file.nameoffile.c_str() : nullptr);
}

enum class ReadResult { kRead, kNoMemory, kShort };

// Reads the whole open file into a new block. The drawing held before stays
// until the new bytes are all there, so a failed read loses nothing.
ReadResult ReadWholeFile(HFILE file, HGLOBAL& block, uint8_t*& bytes, int32_t& size) {
  long length = _llseek(file, 0, 2);
  _llseek(file, 0, 0);
  if (length < 0) return ReadResult::kShort;
  if (length > INT32_MAX) return ReadResult::kNoMemory;  // more than one block can hold
  block = GlobalAlloc(GMEM_FIXED, length);
  bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (!bytes) {
    if (block) GlobalFree(block);
    block = nullptr;
    return ReadResult::kNoMemory;
  }
  if (_hread(file, bytes, length) != length) {
    GlobalUnlock(block);
    block = GlobalFree(block);
    bytes = nullptr;
    return ReadResult::kShort;
  }
  size = static_cast<int32_t>(length);
  return ReadResult::kRead;
}

// Reads and checks the file; true when it now is the drawing held.
// Every failure is reported in a box owned by `owner`.
bool LoadOpenFile(LoadedFile& held, HWND owner, HFILE file, const std::string& shown_name) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HGLOBAL block = nullptr;
  uint8_t* bytes = nullptr;
  int32_t size = 0;
  ReadResult read = ReadWholeFile(file, block, bytes, size);
  _lclose(file);
  SetCursor(previous);
  if (read == ReadResult::kNoMemory) {
    MessageBeep(MB_ICONHAND);
    ErrorBox(owner, Translated(kNoMemoryText));
    return false;
  }
  if (read == ReadResult::kShort) {
    FileErrorBox(owner, kCannotRead, shown_name);
    return false;
  }
  DropBlock(held);
  held.hglb = block;
  held.Buffer = bytes;
  held.FileSize = size;
  if (tstVd(held) == 1) return true;
  MessageBeep(MB_ICONHAND);
  held.FileSize = 0;
  held.Buffer = nullptr;
  FileErrorBox(owner, kNotVd, shown_name);
  return false;
}

}  // namespace

void openvd(ViewerState& v) {
  const std::string szFilter = std::string(Translated("Vd files (*.vd)")) + '\0' + "*.vd" + '\0' +
                               Translated("All files (*.*)") + '\0' + "*.*" + '\0';
  LoadedFile& held = v.file;
  HWND hwnd = v.frame.hWnd;
  held.File_[0] = '\0';
  OPENFILENAME ofn;
  ofn.lStructSize = sizeof(OPENFILENAME);
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = szFilter.c_str();
  ofn.nFilterIndex = held.nFilInd;
  ofn.lpstrFile = held.Filepath_;
  ofn.nMaxFile = sizeof(held.Filepath_);
  ofn.lpstrFileTitle = held.File_;
  ofn.nMaxFileTitle = sizeof(held.File_);
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileName(&ofn) != 1) {
    uint32_t error = CommDlgExtendedError();
    if (error != 0) {
      // The drawing held stays held: the title keeps its name.
      char text[60];
      std::snprintf(text, sizeof text, "GetOpenFileName returned Error 0x%X", error & 0xFFFF);
      MessageBeep(MB_ICONHAND);
      ErrorBox(hwnd, text);
    }
    TitleAfterLoad(v);
    return;
  }
  held.nFilInd = ofn.nFilterIndex;
  HFILE file = _lopen(held.Filepath_, OF_READ);
  if (file == HFILE_ERROR) {
    FileErrorBox(hwnd, kCannotRead, held.File_);
  } else if (LoadOpenFile(held, hwnd, file, held.File_)) {
    held.nameoffile = held.File_;
  }
  TitleAfterLoad(v);
}

int open_cmd_line_file(ViewerState& v) {
  const std::string& name = v.frame.cmd_line;
  HFILE file = _lopen(name.c_str(), OF_READ);
  if (file == HFILE_ERROR) {
    FileErrorBox(nullptr, kCannotRead, name);
    return 0;
  }
  if (!LoadOpenFile(v.file, nullptr, file, name)) return 0;
  v.file.nameoffile = name;
  Win_Title(v.frame, v.frame.hWnd, v.file.nameoffile.c_str());
  return 1;
}

namespace {

// The VD format's figures. vdshower stands on winsys alone and keeps its own
// copy of them.
constexpr int kFirstColourWord = 32001;  // colour 0; up to 15 follow
constexpr int kColours = 16;
constexpr int kMaxX = 32000, kMaxY = 24000;
constexpr int kFirstCharacter = 32;
constexpr int kProgramNameBytes = 10, kPictureNameBytes = 64;  // with the NUL

// The checker's reading position: bytes are taken one at a time.
struct Reader {
  const uint8_t* p;
  int32_t left;
  bool Has(int32_t n) const { return left >= n; }
  uint8_t Byte() {
    --left;
    return *p++;
  }
  int Word() {
    int low = Byte();
    return static_cast<int16_t>(low | Byte() << 8);
  }
};

// A NUL-ended name of at most `limit` bytes with its NUL.
bool ReadName(Reader& r, int limit, std::string& name) {
  name.clear();
  for (int n = 0;; ++n) {
    if (n == limit || !r.Has(1)) return false;
    char c = static_cast<char>(r.Byte());
    if (c == '\0') return true;
    name += c;
  }
}

bool ReadHeader(Reader& r, LoadedFile& f) {
  int first = r.Word();
  f.f_format = first == 0 ? 0 : -1;
  int height = first == 0 ? r.Word() : first;
  if (height != 199 && height != 349 && height != 479) return false;
  f.f_ymax = static_cast<int16_t>(height);
  if (!r.Has(1)) return false;
  int nsym = r.Byte();
  if (nsym > 2) return false;
  f.f_nsym = static_cast<int16_t>(nsym);
  if (f.f_format == 0) {
    std::string picture;
    if (!ReadName(r, kProgramNameBytes, f.f_program) || !ReadName(r, kPictureNameBytes, picture)) return false;
    f.f_name_r = OemToAnsi(picture);
  } else {
    f.f_program = Translated(CP1251_STR("TEKO(старый формат)"));
    f.f_name_r = height == 199   ? Translated(CP1251_STR("Экран CGA"))
                 : height == 349 ? Translated(CP1251_STR("Экран EGA"))
                                 : Translated(CP1251_STR("Экран VGA"));
  }
  return true;
}

bool ReadCommand(Reader& r, bool colours[16]) {
  if (!r.Has(2)) return false;
  int w = r.Word();
  if (w >= kFirstColourWord) {
    if (w - kFirstColourWord >= kColours) return false;
    colours[w - kFirstColourWord] = true;
    return true;
  }
  if (w == 0 || !r.Has(2)) return false;
  int y_word = r.Word();
  if (y_word == 0) return false;
  int x = std::abs(w) - 1, y = std::abs(y_word) - 1;
  if (x > kMaxX || y > kMaxY) return false;
  if (w < 0 && y_word < 0) {
    if (!r.Has(1) || r.Byte() < kFirstCharacter) return false;
  }
  return true;
}

}  // namespace

int tstVd(LoadedFile& f) {
  if (!f.Buffer || f.FileSize <= 3) {
    f.FileSize = 0;
    return 0;
  }
  f.f_num_color = 0;
  f.f_numcom = 0;
  bool colours[16] = {};
  Reader r{f.Buffer, f.FileSize};
  if (!ReadHeader(r, f)) return 0;
  f.Buffer_firstcmd = const_cast<uint8_t*>(r.p);
  f.f_firstcmd = r.left;
  while (r.left > 0) {
    if (!ReadCommand(r, colours)) return 0;
    ++f.f_numcom;
  }
  for (bool used : colours) f.f_num_color = static_cast<int16_t>(f.f_num_color + (used ? 1 : 0));
  return 1;
}
