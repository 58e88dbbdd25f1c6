// gen_drawing OUTPUT.vd [N [SEED [ties|stretches|short[:D]]]]: writes a deterministic valid drawing
// of N commands (default 1000000) for benchmarks: colour changes through all 16
// colours, moves, connected polylines and runs of characters, on a 640 x 480
// canvas. Another SEED gives another drawing; `ties` puts every point on a
// coarse lattice, with many dots and repeated points, so that many path ends
// lie at equal distances; `stretches` changes colour every few commands, so
// that the drawing holds a colour stretch for every four or five commands;
// `short` draws only lines, each end within D units (default 2000) of the
// last, and no characters, so that the time per line shows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/vdwrite/vdwrite.h"

namespace {

constexpr long kDefaultCommands = 1000000;
constexpr std::size_t kFlushBytes = 1 << 20;
constexpr int kCharacterHeight = 800;  // a cell on a 480-line canvas

struct Generator {
  std::FILE* out = nullptr;
  vdwrite::Drawing buffer;
  long remaining = 0;
  uint32_t random_state = 12345;
  int colour_changes = 0;
  bool ties = false;
  bool stretches = false;
  int short_reach = 0;  // `short`: the largest distance from one end to the next
  bool failed = false;
};

// xorshift32: the same drawing on every machine.
uint32_t NextRandom(Generator& g) {
  uint32_t x = g.random_state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return g.random_state = x;
}

int RandomIn(Generator& g, int low, int high) {
  return low + static_cast<int>(NextRandom(g) % static_cast<uint32_t>(high - low + 1));
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void Flush(Generator& g) {
  if (g.buffer.bytes.empty()) return;
  std::size_t size = g.buffer.bytes.size();
  if (std::fwrite(g.buffer.bytes.data(), 1, size, g.out) != size) g.failed = true;
  g.buffer.bytes.clear();
}

// Every command goes through here, so that exactly N are written.
bool HasRoom(Generator& g) {
  if (g.remaining == 0) return false;
  --g.remaining;
  if (g.buffer.bytes.size() >= kFlushBytes) Flush(g);
  return true;
}

// The lattice of the ties drawings: 10 by 11 points.
constexpr int kLatticeX = 3200, kLatticeY = 2400;

int LatticeX(Generator& g) { return RandomIn(g, 0, 9) * kLatticeX; }
int LatticeY(Generator& g) { return RandomIn(g, 0, 10) * kLatticeY; }

// Lattice polylines: steps of one lattice cell or none, so that dots (a line
// to where the pen stands) and points met again are common.
void LatticePolyline(Generator& g) {
  int x = LatticeX(g), y = LatticeY(g);
  if (!HasRoom(g)) return;
  vdwrite::Move(g.buffer, x, y);
  for (int segments = RandomIn(g, 1, 6); segments > 0 && HasRoom(g); --segments) {
    x = Clamp(x + RandomIn(g, -1, 1) * kLatticeX, 0, 9 * kLatticeX);
    y = Clamp(y + RandomIn(g, -1, 1) * kLatticeY, 0, 10 * kLatticeY);
    vdwrite::Line(g.buffer, x, y);
  }
}

// 7 is prime to 16: the first 16 changes use every colour once.
void ChangeColour(Generator& g) {
  if (HasRoom(g)) vdwrite::Colour(g.buffer, (g.colour_changes++ * 7 + 4) % vdwrite::kColours);
}

// An end within the reach of (x, y), uniform over the disc, kept on the canvas.
void ShortStep(Generator& g, int& x, int& y) {
  int r = g.short_reach, dx, dy;
  do {
    dx = RandomIn(g, -r, r);
    dy = RandomIn(g, -r, r);
  } while (int64_t{dx} * dx + int64_t{dy} * dy > int64_t{r} * r);
  x = Clamp(x + dx, 0, vdwrite::kMaxLineX);
  y = Clamp(y + dy, 0, vdwrite::kMaxY);
}

void ShortPolyline(Generator& g) {
  int x = RandomIn(g, 0, vdwrite::kMaxLineX);
  int y = RandomIn(g, 0, vdwrite::kMaxY);
  if (!HasRoom(g)) return;
  vdwrite::Move(g.buffer, x, y);
  for (int segments = RandomIn(g, 1, 40); segments > 0 && HasRoom(g); --segments) {
    ShortStep(g, x, y);
    vdwrite::Line(g.buffer, x, y);
  }
}

void Polyline(Generator& g) {
  if (g.ties) return LatticePolyline(g);
  if (g.short_reach > 0) return ShortPolyline(g);
  int x = RandomIn(g, 0, vdwrite::kMaxLineX);
  int y = RandomIn(g, 0, vdwrite::kMaxY);
  if (!HasRoom(g)) return;
  vdwrite::Move(g.buffer, x, y);
  int step = RandomIn(g, 50, 1500);
  for (int segments = RandomIn(g, 1, g.stretches ? 4 : 40); segments > 0 && HasRoom(g); --segments) {
    x = Clamp(x + RandomIn(g, -step, step), 0, vdwrite::kMaxLineX);
    y = Clamp(y + RandomIn(g, -step, step), 0, vdwrite::kMaxY);
    vdwrite::Line(g.buffer, x, y);
  }
}

void CharacterRun(Generator& g) {
  int length = RandomIn(g, 1, 24);
  int x = RandomIn(g, 0, vdwrite::kMaxX - (length - 1) * vdwrite::kCellWidth);
  int y = RandomIn(g, 0, vdwrite::kMaxY - kCharacterHeight);
  if (g.ties) {
    x = x / kLatticeX * kLatticeX;
    y = y / kLatticeY * kLatticeY;
  }
  for (int i = 0; i < length && HasRoom(g); ++i)
    vdwrite::Character(g.buffer, x + i * vdwrite::kCellWidth, y, RandomIn(g, 33, 255));
}

void Generate(Generator& g) {
  vdwrite::NewHeader(g.buffer, 479, 2, "GENDRAW", "benchmark");
  ChangeColour(g);
  while (g.remaining > 0) {
    int choice = RandomIn(g, 0, 99);
    if (choice < (g.stretches ? 60 : 8)) {
      ChangeColour(g);
    } else if (choice < 80 || g.short_reach > 0) {
      Polyline(g);
    } else {
      CharacterRun(g);
    }
  }
  Flush(g);
}

bool ParseCount(const char* text, long& count) {
  char* end = nullptr;
  count = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && count > 0;
}

// ties, stretches, short or short:D.
bool ParseMode(const std::string& mode, Generator& g) {
  g.ties = mode == "ties";
  g.stretches = mode == "stretches";
  if (mode == "short") g.short_reach = 2000;
  long reach = 0;
  if (mode.compare(0, 6, "short:") == 0 && ParseCount(mode.c_str() + 6, reach) && reach <= 32000)
    g.short_reach = static_cast<int>(reach);
  return g.ties || g.stretches || g.short_reach > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Generator g;
  g.remaining = kDefaultCommands;
  long seed = 0;
  bool usage = argc < 2 || argc > 5 || (argc >= 3 && !ParseCount(argv[2], g.remaining)) ||
               (argc >= 4 && !ParseCount(argv[3], seed)) || (argc == 5 && !ParseMode(argv[4], g));
  if (usage) {
    std::fprintf(stderr, "usage: gen_drawing OUTPUT.vd [COMMANDS [SEED [ties|stretches|short[:D]]]]\n");
    return 1;
  }
  if (seed != 0) g.random_state = static_cast<uint32_t>(seed);
  g.out = std::fopen(argv[1], "wb");
  if (!g.out) {
    std::fprintf(stderr, "gen_drawing: cannot create %s\n", argv[1]);
    return 1;
  }
  Generate(g);
  if (std::fclose(g.out) != 0 || g.failed) {
    std::fprintf(stderr, "gen_drawing: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
