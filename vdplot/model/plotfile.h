// Streaming reader of plot files: "SC", "SP", "MA" and "PA" lines in
// millimetres, ended by CR LF or LF. Coordinates come out as whole
// micrometres; memory stays the same whatever the file's length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vdplot/model/output.h"

namespace vdplot {

enum class PlotOp : uint8_t {
  kScale,  // SC .03937,.03937: one unit is a millimetre
  kPen,    // SP n
  kMove,   // MA x,y: pen up to (x, y)
  kDraw,   // PA x,y: pen down to (x, y)
};

struct PlotCommand {
  PlotOp op = PlotOp::kScale;
  int32_t pen = 0;  // kPen: 0 to kMaxPen
  int32_t x = 0;    // kMove, kDraw: micrometres from the bottom-left corner, y up;
                    // within +-INT32_MAX, never INT32_MIN
  int32_t y = 0;
};

constexpr int32_t kMaxPen = 255;

class PlotReader {
 public:
  PlotReader();
  ~PlotReader();
  PlotReader(const PlotReader&) = delete;
  PlotReader& operator=(const PlotReader&) = delete;

  // Opens `path` ("-" is the standard input). False with Error() set.
  bool Open(const std::string& path);
  // Reads a copy of `fd` (dup) from the start of its file.
  bool OpenDescriptor(const std::string& path, int fd);
  // Reads from text already in memory; `name` stands for the file in errors.
  void OpenText(const std::string& name, std::string text);
  // Serves commands already read, from a drawing of any kind.
  void OpenCommands(const std::string& name, std::vector<PlotCommand> commands);

  // 1 with the next command in *command, 0 at the end of the file, -1 for a
  // bad line or a failed read: then Error() says "FILE:LINE: what is wrong"
  // and every later call gives -1 again.
  int Next(PlotCommand* command);

  const std::string& Error() const { return error_; }
  const std::string& Name() const { return name_; }
  uint64_t Line() const { return line_; }
  // Bytes of the file consumed so far, and its size when known (else 0).
  uint64_t Offset() const { return offset_; }
  uint64_t Size() const { return size_; }
  // About how many commands there are: exact for commands already read, else
  // from the size at vdpen's shortest line ("PA 0,0\r\n", 8 bytes); 0 when
  // the size is unknown.
  uint64_t ExpectedCommands() const { return from_commands_ ? commands_.size() : size_ / 8; }

 private:
  bool Start(const std::string& path, int fd, bool own);
  bool Fill();
  int Fail(const std::string& what);
  int ParseLine(const char* p, const char* end, PlotCommand* command);
  void Close();

  std::string name_;
  std::string shown_;  // name_ as errors show it
  std::string error_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // unread bytes in buffer_, a NUL after them
  int fd_ = -1;
  bool own_fd_ = false;
  bool eof_ = false;
  bool failed_ = false;
  uint64_t line_ = 0;
  uint64_t offset_ = 0;
  uint64_t size_ = 0;
  bool from_commands_ = false;
  std::vector<PlotCommand> commands_;
  std::size_t next_command_ = 0;
};

// Parses one plot number ("12.345", "-.266", "0", "7") into micrometres,
// rounding a fourth decimal and beyond to the nearest. False when the text is
// not a number or does not fit in 32 bits.
bool ParsePlotNumber(const char* begin, const char* end, int32_t* micrometres);

}  // namespace vdplot
