// Output of the exports: a fast text buffer and a file that appears under its
// name only when it is complete.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vdplot {

// Formatting straight into a buffer: each writes at p and gives the end.
// Room enough is the caller's: kMaxNumber bytes for any number (a few
// bytes past its end may be overwritten within them).
constexpr std::size_t kMaxNumber = 24;
char* WriteInt(char* p, int64_t v);
// Micrometres as millimetres with up to three decimals: "12.345", "-4.8",
// "0"; with leading_zero ".5" becomes "0.5".
char* WriteMm(char* p, int64_t micrometres, bool leading_zero = false);

class TextOut {
 public:
  TextOut() { data_.resize(1 << 16); }
  void Put(std::string_view s) {
    char* p = Room(s.size());
    std::memcpy(p, s.data(), s.size());
    size_ += s.size();
  }
  void PutChar(char c) { *Room(1) = c; ++size_; }
  void PutInt(int64_t v) { Advance(WriteInt(Reserve(kMaxNumber), v)); }
  void PutMm(int64_t micrometres, bool leading_zero = false) {
    Advance(WriteMm(Reserve(kMaxNumber), micrometres, leading_zero));
  }
  // Room for n bytes at the end, to be written directly; Advance(p) then
  // keeps what was written up to p.
  char* Reserve(std::size_t n) { return Room(n); }
  void Advance(char* p) { size_ = static_cast<std::size_t>(p - data_.data()); }
  // v with `decimals` places, trailing zeros dropped.
  void PutFixed(double v, int decimals);
  std::string_view View() const { return {data_.data(), size_}; }
  std::size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  char* Room(std::size_t n) {
    if (size_ + n > data_.size()) data_.resize((size_ + n) * 2);
    return data_.data() + size_;
  }
  std::vector<char> data_;
  std::size_t size_ = 0;
};

// The file an input is read from, to know it again under any name.
struct FileId {
  uint64_t device = 0, inode = 0;
  bool known = false;  // a file that an output could replace
};
FileId IdOfDescriptor(int fd);
// The file at `path` ("-" the standard input), links followed.
FileId IdOfPath(const std::string& path);
// True when writing `target` ("-" the standard output) would replace the
// input, whatever the spelling: links followed, hard links alike.
bool ReplacesInput(const std::string& target, const FileId& input);

// Writes to a temporary file beside the target, renamed over it by Commit;
// without Commit the temporary file goes, also on SIGINT, SIGTERM and SIGHUP.
// A symbolic link is written through, an existing target keeps its mode and
// owner. "-" writes to the standard output, and a device or a pipe is
// written in place.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open(const std::string& target);
  // Writes the text and empties it; false (Error()) on a failed write.
  bool Drain(TextOut* text);
  bool DrainIfFull(TextOut* text) { return text->Size() < (1 << 20) || Drain(text); }
  bool Write(const char* data, std::size_t n);
  bool Commit();
  const std::string& Error() const { return error_; }
  // The target as messages name it.
  const std::string& Name() const { return shown_; }

 private:
  void Discard();
  bool Fail();  // the error from errno, the temporary file gone
  std::string target_, shown_, temp_, error_;  // target_: links followed
  int fd_ = -1;
  int temp_slot_ = -1;  // where the signal handler finds temp_
};

// A file vdplot reads for itself (settings, a journal): only a regular file,
// never a FIFO, device or folder, at most `limit` bytes.
enum class OwnFile { kRead, kMissing, kRefused };
OwnFile ReadOwnFile(const std::string& path, std::size_t limit, std::string* text,
                    std::string* error);

// A name or a line from outside (a file, a device, a word of the command
// line, a plotter's answer) as it may be shown on a terminal: each control
// byte as the symbol the PC's screen has for it, a C1 control as U+FFFD.
std::string Visible(std::string_view text);

// FILE.plt -> FILE.ext (the extension replaced, or added).
std::string DefaultOutputName(const std::string& input, const std::string& extension);

}  // namespace vdplot
