#include "vdplot/write/exports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vdplot {

bool HpglPenTable(const std::string& text, PenTable* table, std::string* error) {
  if (!ParsePenTable(text, table, error)) return false;
  bool names_zero = false;
  // The table names pen 0 when a pair starts with it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool starts = i == 0 || text[i - 1] == ' ' || text[i - 1] == ',' || text[i - 1] == '\t';
    if (starts && text.compare(i, 2, "0:") == 0) names_zero = true;
  }
  if (!names_zero) (*table)[0] = 1;
  return true;
}

// ---- HP-GL ----

namespace {

// Room for a point's line of any export.
constexpr std::size_t kPointRoom = 2 * kMaxNumber + 8;

char* WriteText(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// "x,y" in plotter units.
char* WriteHpglPoint(char* p, const PlotCommand& c) {
  p = WriteInt(p, HpglUnits(c.x));
  *p++ = ',';
  return WriteInt(p, HpglUnits(c.y));
}

// "X12.5 Y3" in millimetres.
char* WriteGcodePoint(char* p, const PlotCommand& c) {
  *p++ = 'X';
  p = WriteMm(p, c.x, true);
  p = WriteText(p, " Y");
  return WriteMm(p, c.y, true);
}

}  // namespace

void HpglWriter::Begin(TextOut* out) { out->Put("IN;\n"); }

void HpglWriter::ClosePd(TextOut* out) {
  if (pd_points_ == 0 && !pd_bare_) return;
  out->Put(";\n");
  pd_points_ = 0;
  pd_bare_ = false;
}

void HpglWriter::SelectPen(int32_t pen, TextOut* out) {
  if (pen == pen_) return;
  ClosePd(out);
  out->Put("SP");
  out->PutInt(pen);
  out->Put(";\n");
  pen_ = pen;
  down_ = false;  // the plotter lifts the pen to change it
}

void HpglWriter::Command(const PlotCommand& c, TextOut* out) {
  constexpr int kPointsPerPd = 32;  // keeps instructions short for small plotter buffers
  switch (c.op) {
    case PlotOp::kScale:
      return;
    case PlotOp::kPen:
      SelectPen(pens_[static_cast<std::size_t>(c.pen)], out);
      return;
    case PlotOp::kMove: {
      bool same = placed_ && HpglUnits(c.x) == ux_ && HpglUnits(c.y) == uy_;
      if (same && !down_) return;  // already there, pen up
      ClosePd(out);
      if (same) {
        out->Put("PU;\n");
      } else {
        char* p = WriteHpglPoint(WriteText(out->Reserve(kPointRoom), "PU"), c);
        out->Advance(WriteText(p, ";\n"));
      }
      down_ = false;
      break;
    }
    case PlotOp::kDraw:
      if (pen_ < 0) SelectPen(pens_[1], out);  // lines before any SP take pen 1
      // A point where the pen already draws adds nothing; one that lowers it is a dot.
      bool same = placed_ && HpglUnits(c.x) == ux_ && HpglUnits(c.y) == uy_;
      if (same && down_) return;
      if (same) {  // lowered where it stands: "PD;" draws the dot, a line from here needs no point
        out->Put("PD");
        pd_bare_ = down_ = true;
        return;
      }
      if (pd_points_ == kPointsPerPd) ClosePd(out);
      using namespace std::string_view_literals;
      const std::string_view lead = pd_points_ != 0 ? ","sv : pd_bare_ ? ""sv : "PD"sv;
      pd_bare_ = false;
      char* p = WriteText(out->Reserve(kPointRoom), lead);
      out->Advance(WriteHpglPoint(p, c));
      ++pd_points_;
      down_ = true;
      break;
  }
  placed_ = true;
  ux_ = HpglUnits(c.x);
  uy_ = HpglUnits(c.y);
}

void HpglWriter::Lift(TextOut* out) {
  ClosePd(out);
  if (down_) out->Put("PU;\n");
  down_ = false;
}

void HpglWriter::Pen(bool down, TextOut* out) {
  ClosePd(out);
  out->Put(down ? "PD;\n" : "PU;\n");
  down_ = down;
}

void HpglWriter::End(TextOut* out) {
  ClosePd(out);
  out->Put("PU;\nSP0;\n");
  pen_ = 0;  // put away: the next plot selects its pen again
  down_ = false;
}

// ---- G-code ----

void GcodeWriter::Begin(TextOut* out) {
  out->Put("(vdplot: G-code for a pen plotter)\nG21\nG90\n");
  out->Put(settings_.pen_up);
  out->PutChar('\n');
}

void GcodeWriter::Raise(TextOut* out) {
  if (!down_) return;
  out->Put(settings_.pen_up);
  out->PutChar('\n');
  down_ = false;
}

void GcodeWriter::SelectPen(int32_t pen, TextOut* out) {
  if (pen == pen_) return;
  Raise(out);
  if (pen_ >= 0 && pauses_ == kPauseAtChanges) {
    out->Put("M0 (pen ");
    out->PutInt(pen);
    out->Put(")\n");
  }
  pen_ = pen;
}

void GcodeWriter::Command(const PlotCommand& c, TextOut* out) {
  switch (c.op) {
    case PlotOp::kScale:
      return;
    case PlotOp::kPen:
      SelectPen(pens_[static_cast<std::size_t>(c.pen)], out);
      return;
    case PlotOp::kMove: {
      Raise(out);
      if (placed_ && c.x == x_ && c.y == y_) return;
      char* p = WriteGcodePoint(WriteText(out->Reserve(kPointRoom), "G0 "), c);
      *p++ = '\n';
      out->Advance(p);
      break;
    }
    case PlotOp::kDraw:
      if (pen_ < 0) SelectPen(pens_[1], out);  // lines before any SP take pen 1
      if (down_ && c.x == x_ && c.y == y_) return;
      if (!down_) {
        out->Put(settings_.pen_down);
        out->PutChar('\n');
        down_ = true;
        feed_set_ = false;  // the pen-down line may set a feed of its own
      }
      out->Advance(WriteGcodePoint(WriteText(out->Reserve(kPointRoom), "G1 "), c));
      if (!feed_set_) {
        out->Put(" F");
        out->PutInt(GcodeFeed(settings_));
        feed_set_ = true;
      }
      out->PutChar('\n');
      break;
  }
  placed_ = true;
  x_ = c.x;
  y_ = c.y;
}

void GcodeWriter::Pen(bool down, TextOut* out) {
  out->Put(down ? settings_.pen_down : settings_.pen_up);
  out->PutChar('\n');
  down_ = down;
}

void GcodeWriter::End(TextOut* out) {
  Raise(out);
  out->Put("G0 X0 Y0\nM2\n");
}

bool ExportWithWriter(PlotReader* reader, PlotterWriter* writer, OutputFile* out,
                      std::string* error) {
  TextOut text;
  writer->Begin(&text);
  PlotCommand c;
  int r;
  while ((r = reader->Next(&c)) == 1) {
    writer->Command(c, &text);
    if (!out->DrainIfFull(&text)) break;
  }
  if (r < 0) {
    *error = reader->Error();
    return false;
  }
  writer->End(&text);
  if (r == 1 || !out->Drain(&text) || !out->Commit()) {
    *error = out->Error();
    return false;
  }
  return true;
}

// ---- SVG ----

namespace {

// A word of a spool that begins a path; no coordinate is ever INT32_MIN.
constexpr int32_t kPathStart = INT32_MIN;
// Words kept in memory by all pens' spools together, shared out evenly
// (vectors may hold up to twice their share); the rest goes to files.
constexpr std::size_t kSpoolBudget = 1 << 20;
constexpr std::size_t kReadBackWords = 1 << 14;

// One pen's paths as x, y pairs of micrometres, (kPathStart, 0) before each
// path, kept until the sheet is known: in memory, and beyond its share of
// the budget in a temporary file.
struct Spool {
  std::vector<int32_t> words;
  std::FILE* file = nullptr;
  ~Spool() {
    if (file != nullptr) std::fclose(file);
  }
  bool Add(int32_t x, int32_t y, std::size_t share) {
    words.push_back(x);
    words.push_back(y);
    return words.size() < share || Flush();
  }
  // Keeps to a smaller share: what is beyond it goes to the file, and memory
  // of more than twice the share is given back.
  bool Shrink(std::size_t share) {
    bool ok = words.size() < share || Flush();
    if (words.capacity() > 2 * share) std::vector<int32_t>(words).swap(words);
    return ok;
  }
  bool Flush() {
    if (words.empty()) return true;
    if (file == nullptr) file = std::tmpfile();
    bool ok = file != nullptr && std::fwrite(words.data(), sizeof(int32_t), words.size(), file) == words.size();
    words.clear();
    return ok;
  }
  // The paths as SVG, y turned on the sheet's height.
  bool WritePaths(int64_t height, OutputFile* out, TextOut* t) {
    bool open = false;
    int points = 0;  // in the open path
    auto put = [&](const int32_t* w, std::size_t n) {
      for (std::size_t i = 0; i + 1 < n; i += 2) {
        if (w[i] == kPathStart) {
          t->Put(open ? "\"/>\n<path d=\"M" : "<path d=\"M");
          open = true;
          points = 0;
          continue;
        }
        char* p = t->Reserve(kPointRoom);
        if (points > 0) *p++ = points == 1 ? 'L' : ' ';
        p = WriteMm(p, w[i]);
        *p++ = ' ';
        t->Advance(WriteMm(p, height - w[i + 1]));
        ++points;
      }
      return out->DrainIfFull(t);
    };
    if (file != nullptr) {
      if (std::fflush(file) != 0) return false;
      std::rewind(file);
      std::vector<int32_t> chunk(kReadBackWords);
      std::size_t n;
      while ((n = std::fread(chunk.data(), sizeof(int32_t), chunk.size(), file)) > 0)
        if (!put(chunk.data(), n)) return false;
      if (std::ferror(file) != 0) return false;
    }
    if (!put(words.data(), words.size())) return false;
    if (open) t->Put("\"/>\n");
    return true;
  }
};

void PutHex(TextOut* out, uint32_t rgb) {
  static const char kHex[] = "0123456789abcdef";
  out->PutChar('#');
  for (int shift = 20; shift >= 0; shift -= 4) out->PutChar(kHex[(rgb >> shift) & 15]);
}

}  // namespace

bool ExportSvg(PlotReader* reader, const Sheet* given_sheet, const PenLook& look, OutputFile* out,
               std::string* error) {
  std::vector<std::unique_ptr<Spool>> spools(kMaxPen + 1);
  Figures figures;
  PenState state;
  PlotCommand c;
  int r;
  bool spooled = true;
  std::size_t pens_spooled = 0, share = kSpoolBudget;
  while ((r = reader->Next(&c)) == 1) {
    if (c.op == PlotOp::kDraw) {
      std::unique_ptr<Spool>& spool = spools[static_cast<std::size_t>(DrawingPen(state))];
      if (!spool) {
        share = kSpoolBudget / ++pens_spooled;
        for (std::unique_ptr<Spool>& other : spools)
          if (other) spooled = other->Shrink(share) && spooled;
        spool = std::make_unique<Spool>();
      }
      if (!state.drawing)
        spooled = spool->Add(kPathStart, 0, share) && spool->Add(state.x, state.y, share) && spooled;
      spooled = spool->Add(c.x, c.y, share) && spooled;
    }
    Track(c, &state, &figures);
  }
  if (r < 0) {
    *error = reader->Error();
    return false;
  }
  const Sheet sheet = given_sheet != nullptr ? *given_sheet : SheetFor(figures);

  TextOut t;
  t.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\"\n"
        "     width=\"");
  t.PutMm(sheet.width, true);
  t.Put("mm\" height=\"");
  t.PutMm(sheet.height, true);
  t.Put("mm\" viewBox=\"0 0 ");
  t.PutMm(sheet.width, true);
  t.PutChar(' ');
  t.PutMm(sheet.height, true);
  t.Put("\">\n");
  for (int32_t pen : figures.pens) {
    t.Put("<g inkscape:groupmode=\"layer\" id=\"pen");
    t.PutInt(pen);
    t.Put("\" inkscape:label=\"pen ");
    t.PutInt(pen);
    t.Put("\" fill=\"none\" stroke=\"");
    PutHex(&t, PenColour(look, pen));
    t.Put("\" stroke-width=\"");
    t.PutFixed(PenWidth(look, pen), 3);
    t.Put("\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n");
    if (!spooled || !spools[static_cast<std::size_t>(pen)]->WritePaths(sheet.height, out, &t)) {
      spooled = false;
      break;
    }
    t.Put("</g>\n");
  }
  t.Put("</svg>\n");
  if (!spooled) {
    *error = out->Error().empty() ? "cannot keep the layers in a temporary file" : out->Error();
    return false;
  }
  if (!out->Drain(&t) || !out->Commit()) {
    *error = out->Error();
    return false;
  }
  return true;
}

}  // namespace vdplot
