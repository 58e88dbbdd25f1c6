// The plot in the forms today's plotters and their tools take: SVG, HP-GL
// and G-code for GRBL.
#pragma once

#include <string>

#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/palette.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/model/settings.h"

namespace vdplot {

// Turns plot commands into plotter instructions, one instruction a line
// ("\n"), appended to a TextOut; send writes them out line by line.
class PlotterWriter {
 public:
  virtual ~PlotterWriter() = default;
  virtual void Begin(TextOut* out) = 0;
  virtual void Command(const PlotCommand& c, TextOut* out) = 0;
  // Ends what is open and parks the pen raised.
  virtual void End(TextOut* out) = 0;
  // End goes back to the origin too.
  virtual bool EndsAtOrigin() const { return false; }
  // What a stop sends: the instruction being sent ended (when the plotter
  // has taken only part of it, `inside_instruction`), the pen raised and,
  // where the language has it, put away.
  virtual std::string StopText(bool inside_instruction) const = 0;
  // Ends the stroke and raises the pen, for a pause: the next command goes
  // on from there.
  virtual void Lift(TextOut* out) = 0;
  // The pen raised or lowered where it stands, whatever the writer knows of it.
  virtual void Pen(bool down, TextOut* out) = 0;
  // The pen raised and back at the origin.
  virtual void Home(TextOut* out) {
    Lift(out);
    Command(PlotCommand{PlotOp::kMove, 0, 0, 0}, out);
  }
};

// HP-GL in plotter units of 0.025 mm: IN; SPn; PUx,y; PDx,y,...; SP0;
class HpglWriter : public PlotterWriter {
 public:
  explicit HpglWriter(const PenTable& pens) : pens_(pens) {}
  void Begin(TextOut* out) override;
  void Command(const PlotCommand& c, TextOut* out) override;
  void End(TextOut* out) override;
  std::string StopText(bool inside_instruction) const override {
    return inside_instruction ? ";\nPU;\nSP0;\n" : "PU;\nSP0;\n";
  }
  void Lift(TextOut* out) override;
  void Pen(bool down, TextOut* out) override;

 private:
  void ClosePd(TextOut* out);
  void SelectPen(int32_t pen, TextOut* out);
  PenTable pens_;
  int32_t pen_ = -1;
  int pd_points_ = 0;  // points in the open PD instruction, 0: none open
  bool pd_bare_ = false;  // "PD" written with no point yet: the pen lowered where it stood
  bool down_ = false;  // the last PD has not been followed by a PU
  bool placed_ = false;  // ux_, uy_ hold where the pen is, in plotter units
  int32_t ux_ = 0, uy_ = 0;
};

// G-code for GRBL: G21, G90, travel G0, drawing G1, the settings' pen-up and
// pen-down lines. The first pen is put in before the start; at each change
// after it, an export holds with M0 and a comment naming the pen (for
// senders that release it), while send holds in the sender (`kNoPauses`).
class GcodeWriter : public PlotterWriter {
 public:
  enum Pauses { kPauseAtChanges, kNoPauses };
  GcodeWriter(const PlotSettings& settings, const PenTable& pens, Pauses pauses = kPauseAtChanges)
      : settings_(settings), pens_(pens), pauses_(pauses) {}
  void Begin(TextOut* out) override;
  void Command(const PlotCommand& c, TextOut* out) override;
  void End(TextOut* out) override;
  bool EndsAtOrigin() const override { return true; }
  std::string StopText(bool inside_instruction) const override {
    return (inside_instruction ? "\n" : "") + settings_.pen_up + "\n";
  }
  void Lift(TextOut* out) override { Raise(out); }
  void Pen(bool down, TextOut* out) override;

 private:
  void Raise(TextOut* out);
  void SelectPen(int32_t pen, TextOut* out);
  const PlotSettings& settings_;
  PenTable pens_;
  Pauses pauses_;
  int32_t pen_ = -1;
  bool down_ = false;
  bool feed_set_ = false;
  bool placed_ = false;  // x_, y_ hold where the pen is
  int32_t x_ = 0, y_ = 0;
};

// A plotter unit (0.025 mm) from micrometres, rounded to the nearest.
inline int32_t HpglUnits(int32_t micrometres) {
  int64_t m = micrometres;
  return static_cast<int32_t>(m >= 0 ? (m + 12) / 25 : -((12 - m) / 25));
}

// The HP-GL pen table: file pen 0 goes to plotter pen 1 unless the table
// names it, since SP0 in HP-GL means no pen.
bool HpglPenTable(const std::string& text, PenTable* table, std::string* error);

// Whole exports: read `reader` to its end, write `out`. False with *error
// (the reader's "FILE:LINE: ..." or the output's).
bool ExportWithWriter(PlotReader* reader, PlotterWriter* writer, OutputFile* out,
                      std::string* error);
// SVG of what `reader` gives: the sheet given, or measured as it is read;
// one layer per pen.
bool ExportSvg(PlotReader* reader, const Sheet* given_sheet, const PenLook& look, OutputFile* out,
               std::string* error);

}  // namespace vdplot
