/*
 * Gives tests scratch folders, whole-file reading and writing, PNG decoding and ways to start
 * programs. Run is the centre: it forks, gives the child a fixed environment, and collects its
 * output through files in a ScratchDir of its own. RunVdplot builds on it, using the caller's
 * folder both as working directory and as the place for settings.
 */
#include "tests/support.h"

#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
  // A writable array, because mkdtemp puts the chosen name over the X's.
  char pattern[] = "/tmp/vdtest.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken its own rights to the folder away, and then its contents could not be
  // removed. Errors go to `ignored`, since a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

RunResult Run(const std::vector<std::string>& argv, const std::string& dir,
              const std::vector<std::string>& env) {
  // Files rather than pipes: the parent reads nothing until the child has ended, and a full pipe
  // would block both for good. The folder goes away on return, after both files are read.
  ScratchDir capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // _exit leaves without flushing the stdio buffers or running the exit handlers copied from the
    // test program.
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("VD_CODEPAGE");
    unsetenv("VD_FARHEAP");
    setenv("VD_SCREEN", "none", 1);
    // Applied after the defaults above, so a caller can override them, VD_SCREEN included. putenv
    // keeps the pointer itself; `env` lives until execv.
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Does not search PATH, and a relative name is looked up from `dir`.
    execv(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

bool ReadPng(const std::string& path, Picture* picture) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before the size is computed: RGB makes it three bytes per pixel, the layout Picture::At
  // relies on.
  image.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

std::string BuiltProgram(const std::string& relative) { return std::string(VD_BINARY_DIR) + "/" + relative; }

RunResult RunVdplot(const std::vector<std::string>& words, const ScratchDir& dir) {
  std::vector<std::string> argv = {BuiltProgram("vdplot/vdplot")};
  argv.insert(argv.end(), words.begin(), words.end());
  return Run(argv, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
}

int ForkInTerminal(int columns, int rows, int* master) {
  // Handed to forkpty, so the terminal has its size before the child runs.
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return forkpty(master, nullptr, nullptr, &size);
}

}  // namespace testing_support
