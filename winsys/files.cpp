// Files, global memory, boxes, beeps, the file-open dialog and text conversion.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "winsys/cp1251.h"
#include "winsys/screen.h"
#include "winsys/testing.h"

namespace winsys {

// Files. A name reaches the file system as UTF-8; a name that is not CP1251
// text converted from UTF-8 (it held characters CP1251 lacks) is tried as it is.

namespace {
// Only a regular file opens: a folder, a device or a FIFO is no file to read
// whole (and opening a FIFO must not wait for a writer).
int OpenRegularFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  // Checking the open descriptor instead of the path makes sure that the file examined is the one
  // that will be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which may change errno. Because it is not ENOENT, _lopen does not go on to
    // try the unconverted name.
    errno = EACCES;
    return -1;
  }
  // The flag was needed only for opening; later reads work in the ordinary blocking way.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
  if (!path || !*path) return HFILE_ERROR;
  int fd = OpenRegularFile(Cp1251ToUtf8(path).c_str());
  // Only a missing file leads to the second spelling; one that exists but cannot be opened fails
  // at once.
  if (fd < 0 && errno == ENOENT) fd = OpenRegularFile(path);
  return fd < 0 ? HFILE_ERROR : fd;
}

long _llseek(HFILE file, long offset, int origin) {
  off_t result = lseek(file, offset, origin);
  return result < 0 ? -1 : static_cast<long>(result);
}

// Loops because read may deliver less than asked. A result below count therefore means the end of
// the file, and an error after some bytes gives HFILE_ERROR, not the partial count.
long _hread(HFILE file, void* buffer, long count) {
  long done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = read(file, bytes + done, static_cast<size_t>(std::min<long>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return HFILE_ERROR;
    if (n == 0) break;
    done += n;
  }
  return done;
}

HFILE _lclose(HFILE file) { return close(file) == 0 ? 0 : HFILE_ERROR; }

// Global memory.

struct GlobalBlock {
  void* bytes;
  long size;
  int locks;
};

namespace {
// A limit of -1 means none. in_use adds up the sizes asked for, not what malloc really takes.
struct Heap {
  long long limit = -1;
  long long in_use = 0;
  bool limit_read = false;
};
Heap& H() {
  static Heap heap;
  // The environment is read once, on the first use of the heap. SetGlobalMemoryLimit also comes
  // through here, so its value is stored after that reading and is not overwritten by it.
  if (!heap.limit_read) {
    heap.limit_read = true;
    if (const char* text = std::getenv("VD_GLOBALMEM")) {
      char* end = nullptr;
      long long v = std::strtoll(text, &end, 10);
      // The whole text must be a number of at least 0: "4096" sets the limit, "4096k" and "-5"
      // leave it off.
      if (end != text && *end == '\0' && v >= 0) heap.limit = v;
    }
  }
  return heap;
}
}  // namespace

void SetGlobalMemoryLimit(long long bytes) {
  H().limit = bytes < 0 ? -1 : bytes;
}
long long GlobalMemoryInUse() { return H().in_use; }

HGLOBAL GlobalAlloc(UINT flags, long size) {
  if (size < 0) return nullptr;
  // Reaching the limit exactly is allowed: with a limit of 100 and 80 in use, 20 more succeed and
  // 21 fail.
  if (H().limit >= 0 && H().in_use + size > H().limit) return nullptr;
  // A block of size 0 still gets one byte, so that its pointer is not null, but counts as 0 in
  // in_use.
  void* bytes = std::malloc(static_cast<size_t>(std::max<long>(size, 1)));
  if (!bytes) return nullptr;
  H().in_use += size;
  return new GlobalBlock{bytes, size, 0};
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  // TRUE means that locks remain. The last unlock returns FALSE, just as a block without locks
  // does.
  return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  // The lock count is not consulted: pointers from GlobalLock become invalid here even if the
  // block is still locked.
  H().in_use -= block->size;
  std::free(block->bytes);
  delete block;
  return nullptr;
}

// Boxes and beeps.

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return CurrentScreen().ShowMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

int MessageBoxAbout(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const std::string& file,
                    const std::string& message) {
  // The file and message wait in the headless screen for the length of one MessageBox call, where
  // its printed line uses them in place of the text. They are cleared afterwards so that the next
  // plain box prints its own text.
  Headless& headless = HeadlessScreen();
  headless.box_file = file;
  headless.box_message = message;
  const int result = MessageBox(owner, text, caption, type);
  headless.box_file.clear();
  headless.box_message.clear();
  return result;
}

BOOL MessageBeep(UINT type) {
  CurrentScreen().Beep(type);
  return TRUE;
}

void OemToAnsi(const char* oem, char* ansi) {
  // Converting into a separate string first lets oem and ansi be the same buffer. ansi needs room
  // for the converted text and its terminator.
  std::string converted = OemToAnsi(std::string_view(oem));
  std::memcpy(ansi, converted.c_str(), converted.size() + 1);
}

// The file-open dialog.

namespace {
uint32_t last_dialog_error = 0;

void CopyOut(char* buffer, uint32_t size, const std::string& text) {
  if (!buffer || size == 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}
}  // namespace

namespace {

// Tries the same two spellings as _lopen, but a folder counts as existing too.
bool FileExists(const std::string& cp1251) {
  struct stat st;
  return stat(Cp1251ToUtf8(cp1251).c_str(), &st) == 0 || stat(cp1251.c_str(), &st) == 0;
}

// The extension of the filter chosen ("*.vd" gives ".vd"); empty for "*.*"
// and for a pattern of several.
std::string FilterExtension(const char* pairs, uint32_t index) {
  // The list alternates description and pattern, each ended by a zero, with an empty description
  // at its end. Pairs count from 1, so index 0 finds nothing.
  uint32_t n = 1;
  for (const char* p = pairs; p && *p; ++n) {
    p += std::strlen(p) + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    if (n != index) continue;
    // The search starts after the leading star, so only a further wildcard or a semicolon
    // disqualifies: "*.vd;*.txt" gives no extension.
    if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern.find_first_of("*?;", 1) == std::string::npos)
      return pattern.substr(1);
    return "";
  }
  return "";
}

// A typed name that names no file and has no extension is the name with
// the chosen filter's extension, when that file exists (house -> house.vd).
std::string WithFilterExtension(const std::string& path, const OPENFILENAME& ofn, uint32_t filter) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // The dot is looked for in the last part only, so a folder such as "a.b/" does not keep "house"
  // from getting its extension.
  if (name.empty() || name.find('.') != std::string::npos || FileExists(path)) return path;
  const std::string extension = FilterExtension(ofn.lpstrFilter, filter);
  if (extension.empty() || !FileExists(path + extension)) return path;
  return path + extension;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  last_dialog_error = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME) || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    last_dialog_error = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  std::string path;
  uint32_t filter = ofn->nFilterIndex, error = 0;
  if (!CurrentScreen().AskFileName(*ofn, path, filter, error)) {
    last_dialog_error = error;
    return FALSE;
  }
  path = WithFilterExtension(path, *ofn, filter);
  std::string title = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  // Equality is already too long because the terminator needs a byte: nMaxFile 8 holds 7
  // characters. Both sizes are checked before anything is copied, so a failure leaves the caller's
  // buffers and filter index as they were.
  if (path.size() >= ofn->nMaxFile || (ofn->lpstrFileTitle && title.size() >= ofn->nMaxFileTitle)) {
    last_dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  CopyOut(ofn->lpstrFile, ofn->nMaxFile, path);
  CopyOut(ofn->lpstrFileTitle, ofn->nMaxFileTitle, title);
  ofn->nFilterIndex = filter;
  return TRUE;
}

uint32_t CommDlgExtendedError() { return last_dialog_error; }

std::string DialogStartFolder(const OPENFILENAME& ofn) {
  std::string file = ofn.lpstrFile ? ofn.lpstrFile : "";
  size_t slash = file.find_last_of('/');
  // For "/house.vd" the part before the slash is empty, so the root is named outright.
  if (slash == 0) return "/";
  if (slash != std::string::npos) return file.substr(0, slash);
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) return ofn.lpstrInitialDir;
  char here[4096];
  return getcwd(here, sizeof here) ? Utf8ToCp1251(here) : ".";
}

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(Utf8ToCp1251(argv[i]));
  return words;
}

std::string CommandLineText(int argc, char** argv) {
  std::string line;
  for (const std::string& word : CommandLineWords(argc, argv)) {
    // Words are joined without quotes, so "my house.vd" given as one argument looks like two here;
    // CommandLineWords keeps them apart.
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

namespace {
std::vector<std::string> program_arguments;
}

const std::vector<std::string>& CommandLineArguments() { return program_arguments; }
void SetCommandLineArguments(std::vector<std::string> words) { program_arguments = std::move(words); }

}  // namespace winsys
