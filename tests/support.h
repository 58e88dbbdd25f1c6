// Helpers shared by the tests: scratch folders, files and running a program.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// forkpty with a terminal of `columns` by `rows` cells: the child's pid (0 in
// the child, -1 on failure), the terminal's master side in *master.
int ForkInTerminal(int columns, int rows, int* master);

// Runs `argv` in `dir` with extra environment settings ("NAME=value").
RunResult Run(const std::vector<std::string>& argv, const std::string& dir,
              const std::vector<std::string>& env = {});

// A PNG read back as RGB triplets.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};
bool ReadPng(const std::string& path, Picture* picture);

// Path of a program built by this project, e.g. "converter/vdpen".
std::string BuiltProgram(const std::string& relative);

// The built vdplot run in `dir` with `words`, its settings looked for there too.
RunResult RunVdplot(const std::vector<std::string>& words, const ScratchDir& dir);

}  // namespace testing_support
