// vdshower driven through its window procedure with messages, without a display,
// and the built program's snapshots.
#include <algorithm>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "fonts/strokefont.h"
#include "pc/base/language.h"
#include "pc/base/standard_options.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"
#include "winsys/cp1251.h"
#include "winsys/screen.h"
#include "winsys/testing.h"
#include "winviewer/liner.h"
#include "winviewer/liner_testing.h"

namespace {

using testing_support::ScratchDir;
using vdwrite::Drawing;
using namespace winsys;

// Built from the iterator range, so the zero bytes of a header stay in the string instead of
// ending it.
std::string Bytes(const Drawing& d) { return std::string(d.bytes.begin(), d.bytes.end()); }

// Gives a valid drawing with no commands, which the other tests extend. The height is the number
// of the last line, not a count: 479 stands for 480 lines and is stored low byte first as DF 01.
Drawing Header(int ymax = 479, std::string_view program = "DEMO", std::string_view name = "PLAN") {
  Drawing d;
  vdwrite::NewHeader(d, ymax, 0, program, name);
  return d;
}

// Titles, captions and box texts are held in CP1251, while the expected texts in this source are
// UTF-8, so they are converted before a comparison.
std::string Utf8(const std::string& cp1251) { return winsys::Cp1251ToUtf8(cp1251); }

// Runs the viewer inside the test process. A test starts it with StartWith or Start, drives it
// with Command, Key or ChooseInDialog, and then looks at the menu, the boxes, the window's pixels
// and the viewer's own state. That state is global, so it is reset before and after each test, and
// again by tests that start the program more than once.
class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTests();
    ResetViewer();
    // Replacing the whole object drops the scripts, boxes and beeps of an earlier test. The
    // print_boxes setting has to come after this, or the assignment would overwrite it.
    HeadlessScreen() = Headless{};
    HeadlessScreen().print_boxes = false;
    // Undoes the limit of 2000 bytes that the low-memory test sets. TearDown does the same, so the
    // limit does not outlast that test even when it fails halfway.
    SetGlobalMemoryLimit(-1);
    // The variable belongs to the whole process and changes the aspect ratio the viewer works
    // with, so a value from the caller's environment would upset the menu and size checks.
    unsetenv("VD_ASPECT");
  }
  void TearDown() override {
    ResetViewer();
    ResetForTests();
    SetGlobalMemoryLimit(-1);
  }
  // Starts the program as WINMAIN does, up to its message loop, with these arguments.
  void StartWith(const std::vector<std::string>& words) {
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on, so look
    // at the first failure reported.
    ASSERT_TRUE(InitApplication(&kVdShowerModule));
    // The words have to be in place before InitInstance, which already opens the named file: tests
    // find the box for an unreadable file straight after Start, with no message dispatched.
    frame.cmd_words = words;
    ASSERT_TRUE(InitInstance(&kVdShowerModule, 1));
  }
  // An empty name means no arguments at all, not one empty argument. A name with blanks stays a
  // single word, since nothing is split here.
  void Start(const std::string& name = "") { StartWith(name.empty() ? std::vector<std::string>{} : std::vector{name}); }
  // The command itself is handled before SendMessage returns. The messages it leaves queued are
  // then dispatched, so a caller can read pixels and menu marks at once.
  void Command(int id) {
    SendMessage(frame.hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    DispatchPending();
  }
  // Follows the order of a message loop: the accelerator table is tried first, and only a key it
  // does not take reaches the window procedure as WM_KEYDOWN. The state of Ctrl travels in lParam,
  // as no real keyboard is there to ask.
  void Key(int vk, bool control = false) {
    MSG m{frame.hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), control ? kKeyControl : 0};
    if (!TranslateAccelerator(frame.hWnd, frame.hAccTable, &m)) DispatchMessage(&m);
    DispatchPending();
  }
  // Writes over a file of the same name, which the loops below rely on when they reuse bad.vd or
  // ok.vd, and returns the full path.
  std::string File(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir / name, bytes);
    return dir / name;
  }
  // The file dialog answers with `path`.
  void ChooseInDialog(const std::string& path, uint32_t filter = 1) {
    // Captures by value because the script stays installed after this function has returned, until
    // another one replaces it.
    HeadlessScreen().file_script = [=](const OPENFILENAME&, std::string& out, uint32_t& f, uint32_t&) {
      out = path;
      f = filter;
      return true;
    };
    // Ctrl+O opens the dialog, the script answers it, and the file has been loaded or refused by
    // the time Key returns.
    Key('O', true);
  }
  // Gives the menu flags of an item: 0 for one that is enabled and unmarked, -1 for one that is
  // not in the menu.
  int State(int id) { return GetMenuState(GetMenu(frame.hWnd), static_cast<UINT>(id), MF_BYCOMMAND); }
  COLORREF Pixel(int x, int y) { return SurfacePixel(WindowSurface(frame.hWnd), x, y); }
  // Boxes pile up in the list. A test that expects the same text several times must clear them
  // first, or a box from an earlier step could satisfy the check.
  std::string LastBox() { return HeadlessScreen().boxes.empty() ? "" : Utf8(HeadlessScreen().boxes.back().text); }
  ScratchDir dir;
  // The running copy's state, as the window procedure sees it.
  FrameState& frame = TheViewer().frame;
  // These references are bound once, when the fixture is built, and are still used after a
  // ResetViewer in the middle of a test. Resetting must therefore refill the same viewer object
  // and not replace it.
  DisplayOptions& options = TheViewer().options;
  LoadedFile& file = TheViewer().file;
  DrawingArea& area = TheViewer().area;
};

// ---- start and command line

TEST_F(Viewer, StartsEmptyAndGreyWithTheRasterItemGreyed) {
  Start();
  DispatchPending();
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower");
  EXPECT_EQ(frame.cxClient, 640);
  EXPECT_EQ(frame.cyClient, 480);
  EXPECT_EQ(Pixel(10, 10), RGB(128, 128, 128));
  EXPECT_EQ(Pixel(639, 479), RGB(128, 128, 128));
  // Compares the whole state, so the item must be greyed and also unmarked.
  EXPECT_EQ(State(IDM_RASTER), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(State(IDM_THIN), static_cast<int>(MF_CHECKED));
  EXPECT_TRUE(HeadlessScreen().boxes.empty());
}

TEST_F(Viewer, ASmallScreenGivesAQuarterSizedWindow) {
  // The two heights lie on either side of the limit: 474 gives a client area of 320 x 240, 475 one
  // of 640 x 480.
  for (auto [height, width] : {std::pair{474, 320}, {475, 640}}) {
    ResetForTests();
    ResetViewer();
    // Set after the resets and before Start, because the window gets its size when it is created.
    HeadlessScreen().full_screen_height = height;
    Start();
    EXPECT_EQ(frame.cxClient, width) << height;
    EXPECT_EQ(frame.cyClient, width * 3 / 4) << height;
  }
}

TEST_F(Viewer, ASecondArgumentOrALeadingDashTurnsOnTheViewSet) {
  std::filesystem::create_directories(dir / "my plans");
  std::string path = File("my plans/a house.vd", Bytes(Header()));
  // In the last two command lines the word with the dash is passed over and the next one is the
  // file, while any further word only turns the view set on. All four must end with the same title
  // and options.
  for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
           {path, "x"}, {path, "x", "y z"}, {"-p", path}, {"-p", path, "more"}}) {
    ResetForTests();
    ResetViewer();
    StartWith(words);
    DispatchPending();
    EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - " + path);
    EXPECT_EQ(options.propor, 1);
    EXPECT_EQ(options.invers, 1);
    EXPECT_EQ(options.matr, 1);  // 479 lines on a 640 x 480 area
    EXPECT_EQ(State(IDM_PROPOR), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(State(IDM_INVERS), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(State(IDM_RASTER), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(State(IDM_THIN), static_cast<int>(MF_CHECKED));
  }
}

TEST_F(Viewer, ANameWithBlanksIsOneArgumentAndOpensAsItIs) {
  std::filesystem::create_directories(dir / "my plans");
  std::string path = File("my plans/a house.vd", Bytes(Header()));
  Start(path);
  DispatchPending();
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - " + path);
  EXPECT_GT(file.FileSize, 0);
  // The blanks in the name must not count as a second argument, which would have turned these
  // options on.
  EXPECT_EQ(options.propor, 0);
  EXPECT_EQ(options.invers, 0);
  EXPECT_TRUE(HeadlessScreen().boxes.empty());
}

TEST_F(Viewer, ANameOutsideTheCodePageIsShownAsTheSystemWritesIt) {
  std::string utf8 = std::string(dir / "日本 планы.vd");
  testing_support::WriteFile(utf8, Bytes(Header()));
  // The first entry stands for the program's name and is null here, so CommandLineWords must not
  // read it. The name is converted to the program's code page and must still open the file and
  // come back unchanged through Utf8.
  StartWith(winsys::CommandLineWords(2, std::vector<char*>{nullptr, utf8.data()}.data()));
  DispatchPending();
  EXPECT_EQ(Utf8(GetWindowTitle(frame.hWnd)), "VdShower - " + utf8);
  Key(VK_F2);
  EXPECT_EQ(Utf8(HeadlessScreen().boxes.back().caption), "О файле " + utf8);
  ResetForTests();
  ResetViewer();
  std::string missing = std::string(dir / "日本.vd");
  StartWith(winsys::CommandLineWords(2, std::vector<char*>{nullptr, missing.data()}.data()));
  EXPECT_EQ(LastBox(), "Не могу прочитать файл\n" + missing);
}

TEST_F(Viewer, ADashWordAloneIsAFileNameThatCannotBeRead) {
  // With no second word after it, the dash word is not passed over but taken as the file name
  // itself.
  Start("-x");
  EXPECT_EQ(LastBox(), "Не могу прочитать файл\n-x");
  EXPECT_EQ(Utf8(HeadlessScreen().boxes.back().caption), "VdShower: Ошибка");
  EXPECT_EQ(HeadlessScreen().beeps, 0);
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower");
}

TEST_F(Viewer, ALongNameIsKeptWholeInTheTitleAndTheInfoCaption) {
  // With its extension the name has 153 characters, still within the 255 bytes that usual Linux
  // file systems allow for one name.
  std::string name(150, 'n');
  std::string path = File(name + ".vd", Bytes(Header()));
  Start(path);
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - " + path);
  Key(VK_F2);
  EXPECT_EQ(Utf8(HeadlessScreen().boxes.back().caption), "О файле " + path);
}

TEST_F(Viewer, NonSquarePixelsRemoveTheRasterItemButTheViewSetStillUsesIt) {
  setenv("VD_ASPECT", "36:40", 1);  // a 640 x 432 area still allows it
  std::string path = File("a.vd", Bytes(Header()));
  StartWith({path, "x"});
  DispatchPending();
  EXPECT_EQ(frame.aspx, 36);
  EXPECT_EQ(frame.aspy, 40);
  // -1 shows that the item has been taken out of the menu, not merely greyed. The height of 432
  // comes from 480 * 36 / 40.
  EXPECT_EQ(State(IDM_RASTER), -1);
  EXPECT_EQ(options.matr, 1);
  unsetenv("VD_ASPECT");
}

// ---- loading

struct Reject {
  const char* what;
  std::string bytes;
};

// Each entry breaks the format in one place, and the text in front names the place for the failure
// message. The accepted files further down hold the neighbouring values that must still pass.
std::vector<Reject> Rejects() {
  // Takes the drawing by value and appends to that copy, so each entry starts from a fresh header.
  auto with = [](Drawing d, auto add) {
    add(d);
    return Bytes(d);
  };
  // Literals carry their length because they hold zero bytes. Two leading zeros mark the new form,
  // then come the height (2 bytes), the symbol set (1), and the program and picture names, each
  // ended by a NUL. So the program's name starts at offset 5, and after the program "P" the
  // picture's name starts at 5 + 1 + 1 = 7. Colour c is the word 32001 + c, making 32017 colour
  // 16. A negative coordinate word stands for -w - 1: -32002 is x = 32001.
  std::vector<Reject> r = {
      {"empty", ""},
      {"1 byte", std::string("\0", 1)},
      {"2 bytes", std::string("\0\0", 2)},
      {"3 bytes, old form", std::string("\xDF\x01\x00", 3)},
      {"4 bytes, old form and a stray byte", std::string("\xDF\x01\x00\x05", 4)},
      {"4 bytes, ends after the height", std::string("\0\0\xDF\x01", 4)},
      {"ends after the symbol set", std::string("\0\0\xDF\x01\x00", 5)},
      {"height 480", std::string("\0\0\xE0\x01\x00\0\0", 7)},
      {"symbol set 3", std::string("\0\0\xDF\x01\x03\0\0", 7)},
      {"no NUL after the program", std::string("\0\0\xDF\x01\x00" "AB", 7)},
      {"program of 10", Bytes(Header(479, "ABCDEFGHI")).replace(5, 9, "ABCDEFGHIJ")},
      {"picture name of 64", Bytes(Header(479, "P", std::string(63, 'n'))).insert(7, "n")},
      {"colour 16", with(Header(), [](Drawing& d) { vdwrite::Word(d, 32017); })},
      {"W = 0", with(Header(), [](Drawing& d) { vdwrite::Word(d, 0); vdwrite::Word(d, 5); })},
      {"x = 32001", with(Header(), [](Drawing& d) { vdwrite::Word(d, -32002); vdwrite::Word(d, 5); })},
      {"W = -32768", with(Header(), [](Drawing& d) { vdwrite::Word(d, -32768); vdwrite::Word(d, 5); })},
      {"Y = 0", with(Header(), [](Drawing& d) { vdwrite::Word(d, 5); vdwrite::Word(d, 0); })},
      {"y = 24001", with(Header(), [](Drawing& d) { vdwrite::Word(d, -5); vdwrite::Word(d, -24002); })},
      {"character 31", with(Header(), [](Drawing& d) { vdwrite::Word(d, -5); vdwrite::Word(d, -5); vdwrite::Byte(d, 31); })},
      {"character without its byte", with(Header(), [](Drawing& d) { vdwrite::Word(d, -5); vdwrite::Word(d, -5); })},
      {"a stray byte at the end", with(Header(), [](Drawing& d) { vdwrite::Colour(d, 3); vdwrite::Byte(d, 1); })},
      {"a line without its Y", with(Header(), [](Drawing& d) { vdwrite::Word(d, 5); })},
  };
  return r;
}

TEST_F(Viewer, EveryRejectedFileGetsItsBoxAndTheWindowStaysUsable) {
  Start();
  for (const Reject& r : Rejects()) {
    std::string path = File("bad.vd", r.bytes);
    HeadlessScreen().boxes.clear();
    HeadlessScreen().beeps = 0;
    ChooseInDialog(path);
    EXPECT_EQ(LastBox(), "Файл\nbad.vd\nне является верным VD-файлом") << r.what;
    // The whole list is compared, so exactly one beep of this type is wanted for each file; that
    // is why it is emptied again before the next round.
    EXPECT_EQ(HeadlessScreen().beep_types, std::vector<UINT>{MB_ICONHAND}) << r.what;
    HeadlessScreen().beep_types.clear();
    EXPECT_EQ(file.FileSize, 0) << r.what;
    EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower") << r.what;
    EXPECT_EQ(Pixel(320, 240), RGB(128, 128, 128)) << r.what;
  }
  // and a good file opens afterwards
  ChooseInDialog(File("good.vd", Bytes(Header())));
  // A file chosen in the dialog appears in titles and boxes by the last part of its path. One from
  // the command line appears as it was written there.
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - good.vd");
}

TEST_F(Viewer, TheBordersOfTheFormatAreAccepted) {
  auto with = [](Drawing d, auto add) {
    add(d);
    return Bytes(d);
  };
  // The columns after the bytes are the commands and the different colours the loader must count.
  // The words 32016, 32001, 32016 select colours 15, 0 and 15 again: three commands, two colours.
  // The coordinate words -32001 and -24001 give 32000 and 24000, the largest values allowed.
  struct Accept {
    const char* what;
    std::string bytes;
    int commands, colours;
  } accepts[] = {
      {"header only", Bytes(Header()), 0, 0},
      {"program of 9, name of 63", Bytes(Header(349, "ABCDEFGHI", std::string(63, 'n'))), 0, 0},
      {"old form with a colour", std::string("\xC7\x00\x01\x10\x7D", 5), 1, 1},
      {"colour 15 twice and 0", with(Header(), [](Drawing& d) { vdwrite::Word(d, 32016); vdwrite::Word(d, 32001); vdwrite::Word(d, 32016); }), 3, 2},
      {"x 32000, y 24000", with(Header(), [](Drawing& d) { vdwrite::Word(d, -32001); vdwrite::Word(d, -24001); vdwrite::Byte(d, 32); }), 1, 0},
      {"a line to a negative Y", with(Header(), [](Drawing& d) { vdwrite::Word(d, 100); vdwrite::Word(d, -100); }), 1, 0},
      {"character 255", with(Header(), [](Drawing& d) { vdwrite::Word(d, -1); vdwrite::Word(d, -1); vdwrite::Byte(d, 255); }), 1, 0},
  };
  Start();
  for (const Accept& a : accepts) {
    ChooseInDialog(File("ok.vd", a.bytes));
    EXPECT_EQ(file.FileSize, static_cast<int32_t>(a.bytes.size())) << a.what;
    EXPECT_EQ(file.f_numcom, a.commands) << a.what;
    EXPECT_EQ(file.f_num_color, a.colours) << a.what;
    EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - ok.vd") << a.what;
  }
}

TEST_F(Viewer, AFileTooLargeForMemoryKeepsTheDrawingHeld) {
  std::string held = File("held.vd", Bytes(Header(479, "KEEP", "held")));
  Start(held);
  std::string big = File("big.vd", Bytes(Header()) + std::string(4000, '\x01'));
  // Set after the first drawing is loaded, so only the second one, with over 4000 bytes, fails.
  // The loader must not give up the block it holds before it has the new one.
  SetGlobalMemoryLimit(2000);
  ChooseInDialog(big);
  EXPECT_EQ(LastBox(), "Мало памяти для буфера файла");
  EXPECT_EQ(HeadlessScreen().beep_types.back(), MB_ICONHAND);
  EXPECT_EQ(file.f_program, "KEEP");
  EXPECT_GT(file.FileSize, 0);
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - " + held);
  // The failure path, too, must put the arrow back after the loading cursor.
  EXPECT_EQ(HeadlessScreen().cursor, &kArrowCursor);
  Command(IDM_INVERS);  // still usable
  // The paper of the held drawing turns from black to white, which shows that its data can still
  // be painted.
  EXPECT_EQ(Pixel(5, 5), RGB(255, 255, 255));
}

TEST_F(Viewer, DialogFailuresAndCancelsChangeNothingButTheirBox) {
  std::string held = File("held.vd", Bytes(Header()));
  Start();
  ChooseInDialog(held, 2);
  EXPECT_EQ(file.nFilInd, 2u);
  uint32_t seen_index = 0;
  std::string seen_path;
  // The dialog must open with the filter and the path of the last file taken. Returning false with
  // no error set means cancelled, and no box may follow.
  HeadlessScreen().file_script = [&](const OPENFILENAME& o, std::string&, uint32_t&, uint32_t&) {
    seen_index = o.nFilterIndex;
    seen_path = o.lpstrFile;
    return false;  // cancelled
  };
  Key('O', true);
  EXPECT_EQ(seen_index, 2u);
  EXPECT_EQ(seen_path, held);
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - held.vd");
  EXPECT_EQ(HeadlessScreen().boxes.size(), 0u);
  HeadlessScreen().file_script = [&](const OPENFILENAME&, std::string&, uint32_t&, uint32_t& error) {
    // False together with an error code is a failure, and the box shows the code in hexadecimal:
    // CDERR_DIALOGFAILURE is 0xFFFF.
    error = CDERR_DIALOGFAILURE;
    return false;
  };
  Key('O', true);
  EXPECT_EQ(LastBox(), "GetOpenFileName returned Error 0xFFFF");
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - held.vd");
  EXPECT_NE(file.Buffer, nullptr);
  // A path longer than the system allows is the dialog's own failure.
  ChooseInDialog("/" + std::string(PATH_MAX, 'p'));
  EXPECT_EQ(LastBox(), "GetOpenFileName returned Error 0x3003");
  // The failed call had asked for filter 1. A dialog that fails must not store its filter, so the
  // 2 from the first file stays.
  EXPECT_EQ(file.nFilInd, 2u);
  ChooseInDialog(dir / "missing.vd");
  EXPECT_EQ(LastBox(), "Не могу прочитать файл\nmissing.vd");
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - held.vd");
  // Up to that, names are taken whole.
  std::filesystem::create_directories(dir / (std::string(200, 'a') + "/" + std::string(200, 'b')));
  // Each part of the path is short enough for the file system, but together they pass 600
  // characters, more than the 260 of the Windows MAX_PATH.
  ChooseInDialog(File(std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + ".vd",
                      Bytes(Header())));
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - " + std::string(200, 'c') + ".vd");
  EXPECT_EQ(file.nFilInd, 1u);
}

TEST_F(Viewer, AFolderADeviceOrAFifoCannotBeReadFromTheCommandLineOrTheDialog) {
  std::filesystem::create_directory(dir / "folder.vd");
  std::string fifo = dir / "fifo.vd";
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
  // loader has to refuse it by its kind, or the test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string held = File("held.vd", Bytes(Header()));
  // /dev/zero never reaches an end, so reading until the end of the file would not finish either.
  for (std::string path : {std::string(dir / "folder.vd"), fifo, std::string("/dev/zero")}) {
    ResetForTests();
    ResetViewer();
    Start(path);
    EXPECT_EQ(LastBox(), "Не могу прочитать файл\n" + path);
    EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower");
    ChooseInDialog(held);
    // The held drawing is loaded first to show that a refused path leaves it in place, with its
    // title and its buffer.
    ChooseInDialog(path);
    EXPECT_EQ(LastBox(), "Не могу прочитать файл\n" + path.substr(path.find_last_of('/') + 1));
    EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - held.vd");
    EXPECT_NE(file.Buffer, nullptr);
  }
}

TEST_F(Viewer, RepeatedOpeningHoldsOneBlockOnly) {
  std::string house = std::string(VD_SOURCE_DIR) + "/samples/house.vd";
  Start();
  // Every third file is a bad one, so blocks have to be released both when a drawing replaces
  // another and when a file is refused.
  for (int i = 0; i < 30; ++i) ChooseInDialog(i % 3 ? house : File("bad.vd", "xx"));
  ChooseInDialog(house);
  // Equal to the size of the last file alone: a block left over from any of the 30 earlier
  // openings would make it larger.
  EXPECT_EQ(GlobalMemoryInUse(), file.FileSize);
  EXPECT_EQ(HeadlessScreen().cursor, &kArrowCursor);
}

// ---- pen width dialog

TEST_F(Viewer, ThePenWidthFieldAcceptsOnlyOneTo200) {
  // Leading blanks, a plus sign and text after the digits are accepted, so "12abc" is 12, while
  // text without leading digits ends as 1. Values out of range go to the nearer end. 65537 must
  // give 200, not the 1 that cutting it to 16 bits would leave.
  struct Case {
    const char* typed;
    bool ok_enabled;
    int width_after_ok;
  } cases[] = {
      {"0", false, 1},     {"201", false, 200},   {"-3", false, 1},      {"", false, 1},
      {"200", true, 200},  {"1", true, 1},        {"12abc", true, 12},   {"abc12", false, 1},
      {"+7", true, 7},     {"  9", true, 9},      {"65537", false, 200}, {"99999999999999999999", false, 200},
      {"-99999999999", false, 1}, {"1234567890123456789012345678", false, 200},
  };
  Start();
  for (const Case& c : cases) {
    // 5 is not the expected result of any case, so a width that was never stored shows up as a
    // failure.
    options.t_lin = 5;
    bool enabled = false;
    HeadlessScreen().dialog_script = [&](HWND d) {
      TypeDlgItemText(d, IDC_PENWIDTH, c.typed);
      // Has to be read while the dialog is open. Typing has already sent the change notice that
      // enables or disables the button.
      enabled = IsWindowEnabled(GetDlgItem(d, IDOK));
      SendDialogCommand(*DialogOf(d), IDOK, BN_CLICKED);  // even past a disabled button
    };
    Key(VK_F7);
    EXPECT_EQ(enabled, c.ok_enabled) << c.typed;
    EXPECT_EQ(options.t_lin, c.width_after_ok) << c.typed;
  }
}

TEST_F(Viewer, CancellingKeepsTheWidthWhileTheMarkMovesToItsItem) {
  Start();
  Command(IDM_THICK);
  std::string shown;
  HeadlessScreen().dialog_script = [&](HWND d) {
    char text[30];
    GetDlgItemText(d, IDC_PENWIDTH, text, sizeof text);
    shown = text;
    TypeDlgItemText(d, IDC_PENWIDTH, "50");
    PressDlgButton(d, IDCANCEL);
  };
  Key(VK_F7);
  EXPECT_EQ(shown, "7");
  EXPECT_EQ(options.t_lin, 7);
  // The mark follows the item chosen last, not the width. Opening the dialog moves it although
  // Cancel leaves the width at 7.
  EXPECT_EQ(State(IDM_THICK), 0);
  EXPECT_EQ(State(IDM_PENWIDTH), static_cast<int>(MF_CHECKED));
}

TEST_F(Viewer, TheWidthCommandsSetTheirWidthAndOneMark) {
  Start();
  std::map<int, int> widths = {{IDM_MEDIUM, 2}, {IDM_THICK, 7}, {IDM_THICKEST, 16}, {IDM_THIN, 1}};
  for (auto [id, width] : widths) {
    Command(id);
    EXPECT_EQ(options.t_lin, width);
    // Checks all five items after each command, as the earlier mark has to be cleared when the new
    // one is set.
    for (int other : {IDM_THIN, IDM_MEDIUM, IDM_THICK, IDM_THICKEST, IDM_PENWIDTH})
      EXPECT_EQ(State(other), other == id ? static_cast<int>(MF_CHECKED) : 0);
  }
}

// ---- boxes

TEST_F(Viewer, TheInfoBoxTellsTheScreenAndTheFile) {
  Start();
  Key(VK_F2);
  EXPECT_EQ(LastBox(), "   СВОЙСТВА ЭКРАНА\n\nРазмеры внутренней области окна - 640*480\nAspect ratio - 36*36\n"
                       "\n   НЕТ ОТКРЫТОГО ФАЙЛА");
  EXPECT_EQ(Utf8(HeadlessScreen().boxes.back().caption), "О файле");
  EXPECT_EQ(HeadlessScreen().boxes.back().type, MB_ICONASTERISK | MB_OK);

  // An old-form file: height 479, symbol set 1, then the words 7D05 and 7D10 hex, which are 32005
  // and 32016, colours 4 and 15. That gives the two colours and two commands in the box. This form
  // has no names in its header, so the viewer supplies both texts.
  ChooseInDialog(File("teko.vd", std::string("\xDF\x01\x01\x05\x7D\x10\x7D", 7)));
  Command(IDM_PROPOR);
  ResizeClient(frame.hWnd, 640, 400);
  DispatchPending();
  Key(VK_F2);
  // The drawing keeps 4:3 in a client area 400 high, so its width is 400 * 4 / 3 = 533, rounded
  // down.
  EXPECT_EQ(LastBox(), "   СВОЙСТВА ЭКРАНА\n\nРазмеры внутренней области окна - 640*400\nAspect ratio - 36*36\n"
                       "Размер изображенного рисунка - 533*400\n"
                       "\n\n   СВОЙСТВА ФАЙЛА\n\nСистема создавшая файл - TEKO(старый формат)\n"
                       "Имя рисунка - Экран VGA\nДлина файла - 7\nКоличество цветов - 2\nЧисло команд - 2");
  EXPECT_EQ(Utf8(HeadlessScreen().boxes.back().caption), "О файле teko.vd");
}

TEST_F(Viewer, ThePictureNameIsShownInTheWindowsCharacterSet) {
  Drawing d;
  vdwrite::NewHeader(d, 479, 0, "X", std::string("\x8F\xAB\xA0\xAD", 4));  // "План" in CP866
  Start(File("p.vd", Bytes(d)));
  // The name is stored converted from CP866 to CP1251, ready for Windows text calls, and Utf8
  // turns it back for the comparison.
  EXPECT_EQ(Utf8(file.f_name_r), "План");
}

TEST_F(Viewer, TheAboutDialogEndsWithOkOrEsc) {
  Start();
  int runs = 0;
  HeadlessScreen().dialog_script = [&](HWND d) {
    ++runs;
    EXPECT_EQ(Utf8(DialogOf(d)->caption), "О программе VdShower");
    if (runs == 1) PressDlgButton(d, IDOK);
  };
  Command(IDM_ABOUT);
  Command(IDM_ABOUT);  // closed by Esc after the script
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(HeadlessScreen().dialogs_run, 2);
}

// In English the about box gives the suite's version (--version's); the
// Russian keeps the system's own text.
TEST_F(Viewer, TheAboutBoxInEnglishGivesTheSuitesVersion) {
  Start();
  std::vector<std::string> texts;
  HeadlessScreen().dialog_script = [&](HWND d) {
    for (const Control& c : DialogOf(d)->controls) texts.push_back(Utf8(c.text));
  };
  Command(IDM_ABOUT);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "VdShower™ версия 2.0b\nПрограмма просмотра VD-файлов"), texts.end());
  // The script appends, so the Russian texts must go before the second run.
  texts.clear();
  pc::SetTextLanguage(pc::Language::kEnglish);
  Command(IDM_ABOUT);
  // The language is global, so it is put back before the check. The dialog has closed by the time
  // Command returns, and its texts are already copied.
  pc::SetTextLanguage(pc::Language::kRussian);
  const std::string english = "VdShower™ " + std::string(pc::SuiteVersion()) + "\nA viewer of VD drawings";
  EXPECT_NE(std::find(texts.begin(), texts.end(), english), texts.end());
}

// A name typed without an extension is the drawing with the extension of
// the filter chosen; the file dialog names its filters in the language.
TEST_F(Viewer, ANameTypedWithoutItsExtensionOpensTheDrawing) {
  File("house.vd", Bytes(Header()));
  File("plain", Bytes(Header()));
  Start();
  // There is no file named just "house", so the extension of filter 1 is added. The next case
  // shows that an existing file of the typed name comes first.
  ChooseInDialog(dir / "house");
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - house.vd");
  ChooseInDialog(dir / "plain");  // a file of the very name typed
  EXPECT_EQ(GetWindowTitle(frame.hWnd), "VdShower - plain");
  ChooseInDialog(dir / "house", 2);  // all files: no extension to add
  EXPECT_EQ(LastBox(), "Не могу прочитать файл\nhouse");
  std::string filters;
  HeadlessScreen().file_script = [&](const OPENFILENAME& o, std::string&, uint32_t&, uint32_t&) {
    // The filter list has NULs between its parts, so a length is given; without one the copy would
    // stop after the first part.
    filters = std::string(o.lpstrFilter, 40);
    return false;
  };
  pc::SetTextLanguage(pc::Language::kEnglish);
  Key('O', true);
  pc::SetTextLanguage(pc::Language::kRussian);
  // 15 characters and a NUL, then 4 and a NUL, make the 21 compared.
  EXPECT_EQ(filters.substr(0, 21), std::string("VD files (*.vd)\0*.vd\0", 21));
}

TEST_F(Viewer, F10EndsTheProgramThroughTheQuitMessage) {
  Start();
  Key(VK_F10);
  MSG msg;
  // GetMessage returns FALSE for WM_QUIT, and wParam then carries the exit status.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(FirstWindow(), nullptr);
}

// ---- rendering

// A drawing of one colour and the given commands.
template <typename Add>
std::string OneColour(int colour, Add add, int ymax = 479) {
  Drawing d = Header(ymax);
  vdwrite::Colour(d, colour);
  add(d);
  return Bytes(d);
}

TEST_F(Viewer, APolylineGetsBothEndPixelsAndTwoLinesToOnePointDrawOnce) {
  // A drawing is 32000 x 24000 units, so on a 640 x 480 area 50 units make one pixel: 3200 / 50 =
  // 64, and 6410 / 50 is cut to 128, the pixel already reached.
  Start(File("l.vd", OneColour(12, [](Drawing& d) {
    vdwrite::Move(d, 3200, 2400);   // (64, 48)
    vdwrite::Line(d, 6400, 2400);   // (128, 48)
    vdwrite::Line(d, 6410, 2400);   // the same pixel: skipped
    vdwrite::Move(d, 3200, 4800);   // (64, 96)
    vdwrite::Line(d, 3200, 7200);   // (64, 144)
    vdwrite::Colour(d, 12);         // ends the polyline without its last pixel
  })));
  DispatchPending();
  int lit = 0;
  for (int x = 0; x < 640; ++x) lit += Pixel(x, 48) == RGB(255, 15, 15);
  // Columns 64 to 128 with both ends counted. Windows leaves out the last pixel of a line, so the
  // viewer has to add it when a move ends the polyline.
  EXPECT_EQ(lit, 65);
  EXPECT_EQ(Pixel(128, 48), RGB(255, 15, 15));
  EXPECT_EQ(Pixel(64, 143), RGB(255, 15, 15));
  EXPECT_EQ(Pixel(64, 144), RGB(0, 0, 0));
}

TEST_F(Viewer, ColoursFollowTheTablesInBothModesAndForTwoColourDrawings) {
  // Colour c gets an upright stroke at x = 1000 + 1000c, pixel column 20 + 20c, from row 20 to row
  // 100; the checks read it at row 50.
  auto strokes = [](Drawing& d) {
    for (int c = 0; c < 16; ++c) {
      vdwrite::Colour(d, c);
      vdwrite::Move(d, 1000 + c * 1000, 1000);
      vdwrite::Line(d, 1000 + c * 1000, 5000);
    }
  };
  const COLORREF normal[16] = {RGB(0, 0, 0),      RGB(0, 0, 160),    RGB(0, 160, 0),     RGB(0, 160, 160),
                               RGB(160, 0, 0),    RGB(160, 0, 160),  RGB(160, 160, 0),   RGB(160, 160, 160),
                               RGB(60, 60, 60),   RGB(15, 15, 255),  RGB(15, 255, 15),   RGB(15, 255, 255),
                               RGB(255, 15, 15),  RGB(255, 15, 255), RGB(255, 255, 15),  RGB(255, 255, 255)};
  // Not the plain complement of the table above: 160 becomes 105 where 255 - 160 would be 95, and
  // 15 becomes 220.
  const COLORREF inverse[16] = {RGB(255, 255, 255), RGB(255, 255, 105), RGB(255, 105, 255), RGB(255, 105, 105),
                                RGB(105, 255, 255), RGB(105, 255, 105), RGB(105, 105, 255), RGB(105, 105, 105),
                                RGB(195, 195, 195), RGB(220, 220, 0),   RGB(220, 0, 220),   RGB(220, 0, 0),
                                RGB(0, 220, 220),   RGB(0, 220, 0),     RGB(0, 0, 220),     RGB(0, 0, 0)};
  Start(File("c.vd", OneColour(0, strokes)));
  DispatchPending();
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Pixel(20 + c * 20, 50), normal[c]) << c;
  Key(VK_INSERT);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Pixel(20 + c * 20, 50), inverse[c]) << c;
  ChooseInDialog(File("cga.vd", OneColour(0, strokes, 199)));
  // Opening a file keeps the inverse setting. With height 199 only two colours are left, so colour
  // 0 is white like the paper and all others are black.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Pixel(20 + c * 20, 50), c ? RGB(0, 0, 0) : RGB(255, 255, 255)) << c;
}

TEST_F(Viewer, TheProportionalAreaIsCentredAndTheRestStaysGrey) {
  Start(File("a.vd", Bytes(Header())));
  Command(IDM_PROPOR);
  ResizeClient(frame.hWnd, 640, 400);
  DispatchPending();
  // 400 * 4 / 3 = 533. The 107 columns left over put 53 on the left, so the drawing covers columns
  // 53 to 585. In the 600 high window below, (600 - 480) / 2 = 60 rows stay grey above it.
  EXPECT_EQ(area.dx, 533);
  EXPECT_EQ(area.dy, 400);
  EXPECT_EQ(Pixel(52, 200), RGB(128, 128, 128));
  EXPECT_EQ(Pixel(53, 200), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(585, 200), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(586, 200), RGB(128, 128, 128));
  ResizeClient(frame.hWnd, 640, 600);
  DispatchPending();
  EXPECT_EQ(area.dx, 640);
  EXPECT_EQ(area.dy, 480);
  EXPECT_EQ(Pixel(320, 59), RGB(128, 128, 128));
  EXPECT_EQ(Pixel(320, 60), RGB(0, 0, 0));
}

TEST_F(Viewer, TheTextPenFollowsTheAreaAndTheLinePen) {
  EXPECT_EQ(CharPenWidth(640, 480, 16), 8);
  EXPECT_EQ(CharPenWidth(320, 240, 16), 4);
  EXPECT_EQ(CharPenWidth(640, 480, 2), 1);
  // Half of 1 is cut to 0. In Windows a pen of width 0 still draws, one pixel wide.
  EXPECT_EQ(CharPenWidth(640, 480, 1), 0);
  EXPECT_EQ(CharPenWidth(65535, 65535, 200), 133);  // no 32-bit overflow
}

TEST_F(Viewer, WidePensDrawRoundEndedLinesOfTheirWidth) {
  Start(File("w.vd", OneColour(15, [](Drawing& d) {
    vdwrite::Move(d, 8000, 12000);   // (160, 240)
    vdwrite::Line(d, 16000, 12000);  // (320, 240)
  })));
  Command(IDM_THICKEST);
  int rows = 0;
  // Column 240 is the middle of the line from 160 to 320, away from both round ends, so the count
  // is the plain pen width.
  for (int y = 0; y < 480; ++y) rows += Pixel(240, y) == RGB(255, 255, 255);
  EXPECT_EQ(rows, 16);
  EXPECT_EQ(Pixel(152, 239), RGB(255, 255, 255));  // the round end reaches 8 pixels back
  EXPECT_EQ(Pixel(152, 232), RGB(0, 0, 0));        // but not into its corner
}

TEST_F(Viewer, StrokeAndRasterCharactersLandInTheirCell) {
  Start(File("t.vd", OneColour(15, [](Drawing& d) { vdwrite::Character(d, 3200, 2400, '-'); })));
  DispatchPending();
  // The minus: a line from column 0 to column 6 on row 7, i.e. 8 rows below the top.
  for (int x = 64; x <= 70; ++x) EXPECT_EQ(Pixel(x, 56), RGB(255, 255, 255)) << x;
  EXPECT_EQ(Pixel(71, 56), RGB(0, 0, 0));
  // Asks the viewer whether the raster font can be used on this area; the command below depends on
  // it.
  EXPECT_EQ(tst_rastr(TheViewer()), 1);
  Command(IDM_RASTER);
  EXPECT_EQ(options.matr, 1);
  EXPECT_EQ(State(IDM_RASTER), static_cast<int>(MF_CHECKED));
  // Looks through the cell of 8 x 16 pixels whose top left corner is (64, 48), the position given
  // to the character.
  int lit = 0;
  for (int y = 48; y < 64; ++y)
    for (int x = 64; x < 72; ++x) lit += Pixel(x, y) == RGB(255, 255, 255);
  EXPECT_GT(lit, 0);
  // Resizing withdraws the raster font and its mark.
  ResizeClient(frame.hWnd, 800, 600);
  DispatchPending();
  EXPECT_EQ(options.matr, 0);
  EXPECT_EQ(State(IDM_RASTER), static_cast<int>(MF_GRAYED));
}

TEST_F(Viewer, ExtremeWindowSizesPaintWithoutHarm) {
  Start(std::string(VD_SOURCE_DIR) + "/samples/house.vd");
  Command(IDM_THICKEST);
  // Sizes are passed on as 16-bit words, so 65535 is the largest. The empty and the very narrow
  // areas test the scaling for a division by zero or a negative extent.
  for (auto [w, h] : {std::pair{1, 1}, {0, 0}, {65535, 65535}, {40000, 3}, {3, 40000}}) {
    for (int p : {0, 1}) {
      options.propor = static_cast<int16_t>(p);
      ResizeClient(frame.hWnd, w, h);
      DispatchPending();
      EXPECT_EQ(frame.cxClient, w);
      EXPECT_GE(area.dx, 0);
      EXPECT_GE(area.dy, 0);
    }
  }
  // a direct size message with the largest words
  SendMessage(frame.hWnd, WM_SIZE, 0, MAKELPARAM(0xFFFF, 0xFFFF));
  EXPECT_EQ(frame.cxClient, 65535);
  Key(VK_F2);
  EXPECT_NE(LastBox().find("-1*-1"), std::string::npos);  // shown as 16-bit words
}

// ---- the built program

struct Image {
  // Pixels are stored row by row from the top, three bytes each. At does not check its arguments,
  // so the tests assert the size or scan within width and height.
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// Returns an image of size 0 x 0 when the file cannot be opened as a PNG, so the size check of the
// caller also tells a missing snapshot.
Image ReadPng(const std::string& path) {
  Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  // libpng converts to this format whatever the file holds. It must be set before PNG_IMAGE_SIZE,
  // which works out the buffer from it.
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr);
  return image;
}

// Counts the pixels of each colour. Looking up a colour that does not occur with [] gives 0, which
// the checks below use.
std::map<COLORREF, int> Census(const Image& image) {
  std::map<COLORREF, int> count;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) ++count[image.At(x, y)];
  return count;
}

// Runs the built program as a process of its own, with the scratch folder as its working
// directory, and judges it by its exit status, its standard error and the snapshot it writes.
class Program : public ::testing::Test {
 protected:
  testing_support::RunResult Show(const std::vector<std::string>& args, const std::string& png,
                                  std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {testing_support::BuiltProgram("winviewer/vdshower")};
    argv.insert(argv.end(), args.begin(), args.end());
    // The environment list is taken by value, so adding the snapshot's path leaves the caller's
    // list alone.
    env.push_back("VD_SNAPSHOT=" + (dir / png));
    return testing_support::Run(argv, dir.path(), env);
  }
  std::string Sample(const std::string& name) { return std::string(VD_SOURCE_DIR) + "/samples/" + name; }
  ScratchDir dir;
};

TEST_F(Program, SnapshotsOfTheSamplesUseOnlyTheirColourTables) {
  struct Case {
    std::string sample;
    bool view_set;
    std::set<COLORREF> allowed;
  } cases[] = {
      {"house.vd", false, {RGB(0, 0, 0), RGB(0, 0, 160), RGB(0, 160, 0), RGB(0, 160, 160), RGB(160, 0, 0),
                           RGB(160, 0, 160), RGB(160, 160, 0), RGB(160, 160, 160), RGB(60, 60, 60),
                           RGB(15, 15, 255), RGB(15, 255, 15), RGB(15, 255, 255), RGB(255, 15, 15),
                           RGB(255, 15, 255), RGB(255, 255, 15), RGB(255, 255, 255)}},
      {"cga.vd", false, {RGB(0, 0, 0), RGB(255, 255, 255)}},
      {"cga.vd", true, {RGB(0, 0, 0), RGB(255, 255, 255)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {Sample(c.sample)};
    if (c.view_set) args.push_back("x");
    auto r = Show(args, "shot.png");
    ASSERT_EQ(r.status, 0) << c.sample << r.err;
    Image image = ReadPng(dir / "shot.png");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    auto census = Census(image);
    // Any blended edge pixel would fail here, and so would the grey of the empty window, which is
    // in none of the three sets.
    for (auto [colour, n] : census) EXPECT_TRUE(c.allowed.count(colour)) << c.sample << " " << std::hex << colour;
    // The second word turns on the view set, which includes inverse, so the paper is white. It
    // must cover more than half of the 307200 pixels.
    COLORREF background = c.view_set ? RGB(255, 255, 255) : RGB(0, 0, 0);
    EXPECT_GT(census[background], 640 * 480 / 2) << c.sample;
  }
}

TEST_F(Program, AnUnreadableDrawingEndsWithStatusOneAndTheBoxOnStandardError) {
  testing_support::WriteFile(dir / "bad.vd", std::string("\0\0\xDF\x01", 4));
  auto r = Show({"bad.vd"}, "bad.png");
  EXPECT_EQ(r.status, 1);
  // The name, which stands on a line of its own in the box, moves to the front, and the rest
  // becomes one line.
  EXPECT_EQ(r.err, "vdshower: bad.vd: Файл не является верным VD-файлом\n");
  Image image = ReadPng(dir / "bad.png");
  ASSERT_EQ(image.width, 640);
  // The snapshot is written even though loading failed, and shows the empty grey window over the
  // whole client area.
  EXPECT_EQ(Census(image)[RGB(128, 128, 128)], 640 * 480);
  auto missing = Show({"missing.vd"}, "m.png");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vdshower: missing.vd: Не могу прочитать файл\n");
  auto english = Show({"missing.vd"}, "e.png", {"VD_LANGUAGE=en"});
  EXPECT_EQ(english.err, "vdshower: missing.vd: Cannot read the file\n");
}

TEST_F(Program, ControlBytesOfANameInABoxReachTheTerminalAsThePcShowsThem) {
  // The bytes 1B and 7F hex come out as the signs ← and ⌂ of code page 437, so no escape sequence
  // is started by the name.
  auto r = Show({"\x1B]52;c;aGk=\x07\x1B[2J\x7F.vd"}, "m.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vdshower: ←]52;c;aGk=\x07←[2J⌂.vd: Не могу прочитать файл\n");
}

TEST_F(Program, NamesWithBlanksAndForeignLettersReachTheLoaderWhole) {
  std::filesystem::create_directories(dir / "a folder");
  std::filesystem::copy_file(Sample("house.vd"), dir / "a folder/my house.vd");
  auto r = Show({"a folder/my house.vd"}, "blank.png");
  ASSERT_EQ(r.status, 0) << r.err;
  // Grey is what the window shows without a drawing; its absence means that the file was found and
  // painted over the whole area.
  EXPECT_EQ(Census(ReadPng(dir / "blank.png"))[RGB(128, 128, 128)], 0);
  auto foreign = Show({"a folder/日本 house.vd", "x"}, "f.png");
  EXPECT_EQ(foreign.status, 1);
  EXPECT_EQ(foreign.err, "vdshower: a folder/日本 house.vd: Не могу прочитать файл\n");
}

TEST_F(Program, TheViewSetDrawsTheHouseInverseWithTheRasterFont) {
  auto r = Show({Sample("house.vd"), "x"}, "inverse.png");
  ASSERT_EQ(r.status, 0) << r.err;
  Image image = ReadPng(dir / "inverse.png");
  auto census = Census(image);
  EXPECT_GT(census[RGB(255, 255, 255)], 640 * 480 / 2);
  for (auto [colour, n] : census) EXPECT_NE(colour, RGB(128, 128, 128));  // the area fills the client
}

}  // namespace
