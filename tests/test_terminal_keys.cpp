#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/host/devices.h"
#include "pc/host/program.h"
#include "pc/host/terminal_keys.h"
#include "pc/machine/frontend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/registers.h"
#include "pc/machine/video.h"
#include "tests/support.h"

namespace {

struct KeyCase {
  const char* bytes;
  std::vector<uint16_t> codes;
};

std::vector<uint16_t> Codes(const std::vector<pc::KeyStroke>& keys) {
  std::vector<uint16_t> codes;
  for (const pc::KeyStroke& k : keys) codes.push_back(k.code);
  return codes;
}

// Decodes everything, as after the wait for the rest of a sequence.
std::vector<uint16_t> DecodeAll(const std::string& bytes) {
  std::vector<pc::KeyStroke> keys;
  EXPECT_EQ(pc::DecodeTerminalKeys(bytes, true, keys), bytes.size()) << bytes;
  return Codes(keys);
}

TEST(TerminalKeys, BytesGiveBiosKeys) {
  const KeyCase cases[] = {
      // Characters, on the US and the Russian layout.
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {"1", {0x0231}},
      {" ", {0x3920}},
      {"/", {0x352F}},
      {"ж", {0x27A6}},
      {"Ё", {0x29F0}},
      {"ok", {0x186F, 0x256B}},
      // Control bytes.
      {"\r", {0x1C0D}},
      {"\t", {0x0F09}},
      {"\x7F", {0x0E08}},
      {"\x08", {0x0E08}},
      {"\x1B", {0x011B}},
      {"\x01", {0x1E01}},
      {"\x03", {0x2E03}},
      {"\x1A", {0x2C1A}},
      {"\x0A", {0x240A}},
      {"\x1C", {0x0000}},  // Ctrl+\ stands for Ctrl+Break
      // Cursor keys, CSI and SS3 forms.
      {"\x1B[A", {0x4800}},
      {"\x1B[B", {0x5000}},
      {"\x1B[C", {0x4D00}},
      {"\x1B[D", {0x4B00}},
      {"\x1BOA", {0x4800}},
      {"\x1BOD", {0x4B00}},
      {"\x1B[H", {0x4700}},
      {"\x1B[F", {0x4F00}},
      {"\x1BOH", {0x4700}},
      {"\x1BOF", {0x4F00}},
      // The editing keys.
      {"\x1B[1~", {0x4700}},
      {"\x1B[2~", {0x5200}},
      {"\x1B[3~", {0x5300}},
      {"\x1B[4~", {0x4F00}},
      {"\x1B[5~", {0x4900}},
      {"\x1B[6~", {0x5100}},
      {"\x1B[7~", {0x4700}},
      {"\x1B[8~", {0x4F00}},
      // F1-F4: SS3 (xterm), CSI ~ (PuTTY, rxvt), the Linux console.
      {"\x1BOP", {0x3B00}},
      {"\x1BOQ", {0x3C00}},
      {"\x1BOR", {0x3D00}},
      {"\x1BOS", {0x3E00}},
      {"\x1B[11~", {0x3B00}},
      {"\x1B[14~", {0x3E00}},
      {"\x1B[[A", {0x3B00}},
      {"\x1B[[E", {0x3F00}},
      // F5-F12.
      {"\x1B[15~", {0x3F00}},
      {"\x1B[17~", {0x4000}},
      {"\x1B[18~", {0x4100}},
      {"\x1B[19~", {0x4200}},
      {"\x1B[20~", {0x4300}},
      {"\x1B[21~", {0x4400}},
      {"\x1B[23~", {0x8500}},
      {"\x1B[24~", {0x8600}},
      // Modifiers in the parameters: 2 Shift, 3 Alt, 5 Ctrl.
      {"\x1B[1;5A", {0x8D00}},
      {"\x1B[1;5D", {0x7300}},
      {"\x1B[1;3B", {0xA000}},
      {"\x1B[5;5~", {0x8400}},
      {"\x1B[3;5~", {0x9300}},
      {"\x1B[1;2P", {0x5400}},
      {"\x1B[15;5~", {0x6200}},
      {"\x1B[24;3~", {0x8C00}},
      {"\x1BO5P", {0x5E00}},
      {"\x1B[Z", {0x0F00}},
      // rxvt's modified forms.
      {"\x1B[5^", {0x8400}},
      {"\x1B[11$", {0x5400}},
      // Alt: Esc before the key.
      {"\x1Bx", {0x2D00}},
      {"\x1BX", {0x2D00}},
      {"\x1B" "1", {0x7800}},
      {"\x1B\r", {0x1C00}},
      {"\x1B\x7F", {0x0E00}},
      {"\x1Bж", {0x2700}},
      // Esc before a key's sequence: Alt with that key (rxvt).
      {"\x1B\x1B[A", {0x9800}},
      {"\x1B\x1B[6~", {0xA100}},
      {"\x1B\x1BOP", {0x6800}},
      {"\x1B\x1B[1;5A", {0x8D00}},
      {"\x1B\x1B[200~", {0x011B}},
      // Two Esc bytes are two Esc keys.
      {"\x1B\x1B", {0x011B, 0x011B}},
      {"\x1B\x1Bx", {0x011B, 0x2D00}},
      // Several keys in one read.
      {"a\x1B[Ab\x1BOP\r", {0x1E61, 0x4800, 0x3062, 0x3B00, 0x1C0D}},
      // What stands for no key is dropped, and what follows still counts.
      {"\x1B[99~x", {0x2D78}},
      {"\x1B[<0;10;20Mx", {0x2D78}},
      {"\x1B[200~", {}},
      {"\xE2\x9C\x93", {}},
      {"\xFF" "a", {0x1E61}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.codes) << "bytes: " << c.bytes + 0;
}

TEST(TerminalKeys, CtrlAndAltKeysCarryTheirShiftState) {
  std::vector<pc::KeyStroke> keys;
  pc::DecodeTerminalKeys("\x01\x1Bx\x1B[1;2A", true, keys);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].shift, pc::kShiftCtrl);
  EXPECT_EQ(keys[0].make, 0x1E);
  EXPECT_EQ(keys[1].shift, pc::kShiftAlt);
  EXPECT_EQ(keys[1].make, 0x2D);
  EXPECT_EQ(keys[2].shift, pc::kShiftLeft);
  EXPECT_EQ(keys[2].make, 0x48);
}

// A read may end inside a sequence: the start is kept for the next read.
TEST(TerminalKeys, IncompleteSequencesArePushedBack) {
  const struct {
    const char* bytes;
    std::size_t used;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"\x1B", 0, {}},
      {"a\x1B", 1, {0x1E61}},
      {"\x1B[", 0, {}},
      {"\x1B[1;5", 0, {}},
      {"\x1B[15", 0, {}},
      {"\x1BO", 0, {}},
      {"\x1B[[", 0, {}},
      {"b\xD0", 1, {0x3062}},
      {"\xE2\x96", 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<pc::KeyStroke> keys;
    EXPECT_EQ(pc::DecodeTerminalKeys(c.bytes, false, keys), c.used) << c.bytes + 0;
    EXPECT_EQ(Codes(keys), c.codes) << c.bytes + 0;
  }
}

TEST(TerminalKeys, TheRestOfASequenceCompletesItInTheNextRead) {
  std::string pending = "x\x1B[1";
  std::vector<pc::KeyStroke> keys;
  pending.erase(0, pc::DecodeTerminalKeys(pending, false, keys));
  EXPECT_EQ(pending, "\x1B[1");
  pending += ";5C\xD0";
  pending.erase(0, pc::DecodeTerminalKeys(pending, false, keys));
  EXPECT_EQ(pending, "\xD0");
  pending += "\xB6";
  pending.erase(0, pc::DecodeTerminalKeys(pending, false, keys));
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(Codes(keys), (std::vector<uint16_t>{0x2D78, 0x7400, 0x27A6}));
}

// However the terminal's bytes are split between reads, the keys are the same.
TEST(TerminalKeys, ByteByByteGivesTheSameKeysAsAllAtOnce) {
  const char* streams[] = {
      "ab\x1B[A\x1B[1;5C\x1BOP\x1B[15~\x1Bx\rж\x1B[[B\x7F",
      "\x1B\x1B[B\x1B[200~paste\x1B[201~\x03",
      "\x1B[<35;1;1M\xD0\x81\x1BO5Q",
  };
  for (const char* stream : streams) {
    std::vector<pc::KeyStroke> keys;
    std::string pending;
    for (const char* p = stream; *p; ++p) {
      pending += *p;
      pending.erase(0, pc::DecodeTerminalKeys(pending, false, keys));
    }
    pending.erase(0, pc::DecodeTerminalKeys(pending, true, keys));
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(Codes(keys), DecodeAll(stream)) << stream;
  }
}

TEST(TerminalKeys, AnyBytesAreUsedUpOnceTheWaitIsOver) {
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245 + 12345;
      uint8_t b = static_cast<uint8_t>(seed >> 16);
      // Mostly the bytes escape sequences are made of.
      const char kParts[] = "\x1B[O;~1259AZ^$\xD0";
      bytes += (b & 1) ? kParts[(b >> 1) % (sizeof kParts - 1)] : static_cast<char>(b);
    }
    std::vector<pc::KeyStroke> keys;
    std::size_t used = pc::DecodeTerminalKeys(bytes, false, keys);
    ASSERT_LE(used, bytes.size());
    ASSERT_EQ(pc::DecodeTerminalKeys(bytes.substr(used), true, keys), bytes.size() - used);
  }
}

// When nothing more comes within the wait, a lone Esc is the Esc key, and an
// Esc that began no sequence was Alt with the character after it.
TEST(TerminalKeys, AfterTheWaitEscStandsAlone) {
  EXPECT_EQ(DecodeAll("\x1B"), (std::vector<uint16_t>{0x011B}));
  EXPECT_EQ(DecodeAll("q\x1B"), (std::vector<uint16_t>{0x1071, 0x011B}));
  EXPECT_EQ(DecodeAll("\x1B["), (std::vector<uint16_t>{0x1A00}));
  EXPECT_EQ(DecodeAll("\x1BO"), (std::vector<uint16_t>{0x1800}));
  EXPECT_EQ(DecodeAll("\xE2\x96"), (std::vector<uint16_t>{}));
}

// Pieces of the terminal's bytes arriving at given milliseconds, as over a
// slow link; the keys are taken at every arrival and once all has waited.
struct Arrival {
  int64_t ms;
  const char* bytes;
};

std::vector<uint16_t> KeysOfArrivals(const std::vector<Arrival>& arrivals, int sequence_wait_ms,
                                     int escape_wait_ms = pc::kEscapeDelayMs) {
  pc::KeyBytes input;
  input.sequence_wait_ms = sequence_wait_ms;
  input.escape_wait_ms = escape_wait_ms;
  std::vector<pc::KeyStroke> keys;
  for (const Arrival& a : arrivals) {
    pc::TakeKeys(input, a.ms, false, keys);  // what was complete before these bytes came
    pc::AddKeyBytes(input, a.bytes, a.ms);
    pc::TakeKeys(input, a.ms, false, keys);
  }
  const int64_t end = arrivals.back().ms + pc::KeyBytesDueInMs(input, arrivals.back().ms);
  pc::TakeKeys(input, end, false, keys);
  EXPECT_TRUE(input.pending.empty());
  return Codes(keys);
}

TEST(TerminalKeys, ASequenceSplitOverASlowLinkIsStillOneKey) {
  const struct {
    std::vector<Arrival> arrivals;
    std::vector<uint16_t> codes;
  } cases[] = {
      // The rest of a sequence 100 ms after its first two bytes.
      {{{0, "\x1B["}, {100, "A"}}, {0x4800}},
      {{{0, "\x1B[1"}, {60, "5"}, {120, "~"}}, {0x3F00}},
      {{{0, "\x1BO"}, {140, "P"}}, {0x3B00}},
      {{{0, "\xD0"}, {90, "\xB6"}}, {0x27A6}},
      // Esc alone is the Esc key 100 ms later, whatever follows afterwards.
      {{{0, "\x1B"}, {150, "x"}}, {0x011B, 0x2D78}},
      {{{0, "\x1B"}, {100, "[B"}}, {0x011B, 0x1A5B, 0x3042}},
      // Within 100 ms an Esc begins a sequence, as ssh splits them after the Esc.
      {{{0, "\x1B"}, {5, "[B"}}, {0x5000}},
      {{{0, "\x1B"}, {20, "[A"}}, {0x4800}},
      {{{0, "\x1B"}, {80, "OP"}}, {0x3B00}},
      {{{0, "\x1B"}, {99, "[1;5C"}}, {0x7400}},
      {{{0, "\x1B"}, {60, "["}, {180, "15~"}}, {0x3F00}},
      // ... or Alt with a letter, which no menu takes for the letter itself.
      {{{0, "\x1B"}, {50, "x"}}, {0x2D00}},
      // Past the wait a sequence cut short is Alt with its second byte.
      {{{0, "\x1B["}, {400, "A"}}, {0x1A00, 0x1E41}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOfArrivals(c.arrivals, pc::kSequenceWaitMs), c.codes);
}

TEST(TerminalKeys, TheWaitForTheRestIsASetting) {
  EXPECT_EQ(KeysOfArrivals({{0, "\x1B["}, {400, "A"}}, 500), (std::vector<uint16_t>{0x4800}));
  EXPECT_EQ(KeysOfArrivals({{0, "\x1B["}, {30, "A"}}, 20, 10), (std::vector<uint16_t>{0x1A00, 0x1E41}));
  // A lone Esc keeps its own wait whatever the setting for the rest.
  EXPECT_EQ(KeysOfArrivals({{0, "\x1B"}, {100, "[A"}}, 500), (std::vector<uint16_t>{0x011B, 0x1A5B, 0x1E41}));
  // ESCDELAY sets that one: the Esc key comes when it is over, and the rest
  // of a sequence waits at least as long.
  const struct {
    int escape_delay_ms;
    std::vector<Arrival> arrivals;
    std::vector<uint16_t> codes;
  } delays[] = {
      {0, {{0, "\x1B"}, {1, "[A"}}, {0x011B, 0x1A5B, 0x1E41}},
      {25, {{0, "\x1B"}, {20, "[A"}}, {0x4800}},
      {25, {{0, "\x1B"}, {30, "[A"}}, {0x011B, 0x1A5B, 0x1E41}},
      {1000, {{0, "\x1B"}, {900, "[A"}}, {0x4800}},
      {1000, {{0, "\x1B["}, {900, "A"}}, {0x4800}},
  };
  for (const auto& d : delays)
    EXPECT_EQ(KeysOfArrivals(d.arrivals, pc::kSequenceWaitMs, d.escape_delay_ms), d.codes) << d.escape_delay_ms;
  // The Esc key waits exactly its delay, then comes alone.
  pc::KeyBytes input;
  input.escape_wait_ms = 40;
  std::vector<pc::KeyStroke> keys;
  pc::AddKeyBytes(input, "\x1B", 1000);
  EXPECT_EQ(pc::KeyBytesDueInMs(input, 1000), 40);
  pc::TakeKeys(input, 1039, false, keys);
  EXPECT_TRUE(keys.empty());
  pc::TakeKeys(input, 1040, false, keys);
  EXPECT_EQ(Codes(keys), (std::vector<uint16_t>{0x011B}));

  const struct {
    const char* text;
    bool valid;
    int ms;
  } settings[] = {{"0", true, 0}, {"300", true, 300}, {"5000", true, 5000}, {"5001", false, 0},
                  {"", false, 0}, {"-1", false, 0},   {"10ms", false, 0},   {"99999999999999999999", false, 0}};
  for (const auto& s : settings) {
    int ms = -7;
    EXPECT_EQ(pc::ParseKeyWait(s.text, &ms), s.valid) << s.text;
    EXPECT_EQ(ms, s.valid ? s.ms : -7) << s.text;
  }
}

}  // namespace

// ---- A paste through the user's terminal ----

namespace paste {

// In a pseudo-terminal: the screen shown with READY, then the keys read one
// by one until Enter; their characters go to `out`.
[[noreturn]] void ReadLineInTerminal(const std::string& out) {
  setenv("VD_SCREEN", "terminal", 1);
  pc::SetAdapter(pc::Adapter::kVga);
  pc::ConnectHost();
  pc::StartFrontends("paste");
  uint8_t* cells = pc::TextMemory();
  for (char c : std::string("READY")) *cells++ = static_cast<uint8_t>(c), cells++;
  pc::WaitForInput(0);
  std::string line;
  for (;;) {
    pc::Registers r;
    r.ax = 0x0000;
    pc::Int16(r);
    if (r.ax == 0x1C0D) break;
    line += static_cast<char>(r.al());
  }
  pc::CloseFrontend();
  testing_support::WriteFile(out, line);
  std::_Exit(0);
}

// Long enough for a slow machine; a reader that waits this long for Enter
// has lost it.
constexpr int kSilenceMs = 10000;

// Runs the reader and types `input` into its terminal at once, as a paste
// comes, once READY is shown; answers its request for the cursor's place.
void TypeIntoReader(const std::string& input, const std::string& out) {
  int master = -1;
  const pid_t child = testing_support::ForkInTerminal(80, 25, &master);
  ASSERT_GE(child, 0);
  if (child == 0) ReadLineInTerminal(out);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string shown;
  std::string to_send;
  bool ready = false;
  for (;;) {
    pollfd p = {master, static_cast<short>(POLLIN | (to_send.empty() ? 0 : POLLOUT)), 0};
    const int polled = poll(&p, 1, kSilenceMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      ADD_FAILURE() << "the reader still waits: a key was lost";
      kill(child, SIGKILL);
      break;
    }
    if (polled < 0) break;
    if (p.revents & POLLOUT) {
      const ssize_t n = write(master, to_send.data(), to_send.size());
      if (n > 0) to_send.erase(0, static_cast<std::size_t>(n));
    }
    if (p.revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0 && errno == EAGAIN) continue;
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
      if (!ready && shown.find("READY") != std::string::npos) {
        ready = true;
        to_send = input;
      }
      if (shown.size() >= 4 && shown.find("\x1B[6n") != std::string::npos) {
        shown.erase(0, shown.find("\x1B[6n") + 4);
        to_send += "\x1B[1;1R";
      }
    }
  }
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace paste

// A paste reaches the program whole and in order, however much faster it
// comes than the program takes it: the BIOS buffer's fifteen keys and the
// keys that wait in the host beyond them, and a paste longer than those,
// which waits in the terminal meanwhile. Bracketed, its brackets are no keys.
TEST(TerminalPaste, EveryKeyOfAPasteArrivesInOrder) {
  const struct {
    std::size_t length;
    bool bracketed;
    const char* text;  // repeated to the length
  } cases[] = {
      {1, false, "a"},     {15, false, "abc/"},         {16, false, "abc/"},  {70, false, "/home/user/drawing"},
      {70, true, "name"},  {40, false, "путь/Файл-"},   {1000, false, "0123456789"},
      {pc::kTypedKeysHeld + 2000, false, "xyz"},
  };
  for (const auto& c : cases) {
    // The text's characters, each one key: as sent, and as the program reads it.
    const std::string text(c.text);
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t from = at;
      pc::DecodeUtf8(text, at);
      characters.push_back(text.substr(from, at - from));
    }
    std::string cp866;
    ASSERT_TRUE(pc::Utf8ToCp866(text, cp866));
    std::string utf8, expected;
    for (std::size_t i = 0; i < c.length; ++i) {
      utf8 += characters[i % characters.size()];
      expected += cp866[i % cp866.size()];
    }
    const std::string input = (c.bracketed ? "\x1B[200~" + utf8 + "\x1B[201~" : utf8) + "\r";
    testing_support::ScratchDir scratch;
    const std::string out = scratch / "line";
    paste::TypeIntoReader(input, out);
    const std::string got = testing_support::ReadFile(out);
    EXPECT_EQ(got.size(), expected.size()) << c.length << " " << c.text;
    EXPECT_EQ(got, expected) << c.length << " " << c.text;
  }
}
