/*
 * Turns measured figures and an estimated time into either an aligned text table or one JSON
 * object. Both forms append to the caller's string without clearing it, and share the same number
 * formatting, so a value reads alike in each. In text, the step rows come from a separate call
 * made after the figures; in JSON they must be passed in with the figures, because they sit inside
 * the same object.
 */
#include "vdplot/cli/stats_text.h"

#include <cstdio>

#include "vdplot/model/output.h"
#include "vdplot/plotter/motion.h"

namespace vdplot {

namespace {

// The pen's lift and drop, as the time model counts them.
double LiftSeconds(const PlotSettings& s) {
  PenMoves m = PenMoveSeconds(s);
  return m.up_s + m.down_s;
}

}  // namespace

namespace {

// Also formats seconds and speeds, so these too carry three decimals.
std::string Mm(double v) {
  TextOut t;
  t.PutFixed(v, 3);
  return std::string(t.View());
}

std::string Micro(int64_t v) {
  TextOut t;
  t.PutMm(v, true);
  return std::string(t.View());
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned matters: where char is signed, byte 0xC3 would be -61 and fall into the
  // control-character branch.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // The escape needs seven bytes with its terminator: backslash, u, four digits and the null.
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

void WriteFiguresText(const std::string& name, const Figures& f, double seconds,
                      const PlotSettings& s, std::string* out) {
  std::string pens;
  for (int32_t p : f.pens) pens += (pens.empty() ? "" : " ") + std::to_string(p);
  // Values start at column 15: "bounding box" has 12 characters and gets 3 spaces. A label must
  // not exceed 15, since the unsigned subtraction would wrap to a huge count.
  auto row = [&](const char* label, const std::string& value) {
    *out += label;
    *out += std::string(15 - std::string(label).size(), ' ');
    *out += value + "\n";
  };
  row("file", Visible(name));
  row("lines", std::to_string(f.lines));
  row("points", std::to_string(f.points));
  row("strokes", std::to_string(f.strokes));
  row("pen changes", std::to_string(f.pen_changes));
  row("pens used", pens.empty() ? "none" : pens);
  row("pen down", Mm(f.down_mm) + " mm");
  row("pen up", Mm(f.up_mm) + " mm");
  if (f.any_drawn) {
    // Each maximum is widened to 64 bits before subtracting, so a span from -2000000000 to
    // 2000000000 gives 4000000000 instead of overflowing 32 bits.
    row("bounding box", Micro(f.x_min) + "," + Micro(f.y_min) + " to " + Micro(f.x_max) + "," +
                            Micro(f.y_max) + " mm (" + Micro(int64_t{f.x_max} - f.x_min) + " x " +
                            Micro(int64_t{f.y_max} - f.y_min) + " mm)");
  } else {
    row("bounding box", "none (nothing drawn)");
  }
  std::string plotter = std::string(LanguageName(s.language));
  if (s.language == Language::kHpgl) plotter += " at " + std::to_string(s.baud) + " baud";
  row("time", FormatDuration(seconds) + " (" + plotter + ", drawing " + Mm(s.draw_speed) +
                  " mm/s, travel " + Mm(s.travel_speed) + " mm/s, " + Mm(LiftSeconds(s)) +
                  " s a pen lift)");
}

void WriteFiguresJson(const std::string& name, const Figures& f, double seconds,
                      const PlotSettings& s, std::string* out, const std::vector<StepEffect>& steps) {
  std::string pens;
  // With no pens the string stays empty and the array prints as [], where the text table says
  // "none".
  for (int32_t p : f.pens) pens += (pens.empty() ? "" : ", ") + std::to_string(p);
  *out += "{\n";
  *out += "  \"file\": " + JsonString(name) + ",\n";
  *out += "  \"lines\": " + std::to_string(f.lines) + ",\n";
  *out += "  \"points\": " + std::to_string(f.points) + ",\n";
  *out += "  \"strokes\": " + std::to_string(f.strokes) + ",\n";
  *out += "  \"pen_changes\": " + std::to_string(f.pen_changes) + ",\n";
  *out += "  \"pens\": [" + pens + "],\n";
  *out += "  \"pen_down_mm\": " + Mm(f.down_mm) + ",\n";
  *out += "  \"pen_up_mm\": " + Mm(f.up_mm) + ",\n";
  // The key is written either way, with null when nothing was drawn, so a consumer can rely on its
  // presence.
  if (f.any_drawn) {
    *out += "  \"bounding_box_mm\": {\"x_min\": " + Micro(f.x_min) + ", \"y_min\": " +
            Micro(f.y_min) + ", \"x_max\": " + Micro(f.x_max) + ", \"y_max\": " +
            Micro(f.y_max) + "},\n";
  } else {
    *out += "  \"bounding_box_mm\": null,\n";
  }
  *out += "  \"time_s\": " + Mm(seconds) + ",\n";
  *out += "  \"draw_speed_mm_s\": " + Mm(s.draw_speed) + ",\n";
  *out += "  \"travel_speed_mm_s\": " + Mm(s.travel_speed) + ",\n";
  *out += "  \"lift_time_s\": " + Mm(LiftSeconds(s)) + (steps.empty() ? "\n" : ",\n");
  // This test must agree with the one that chose the comma after lift_time_s, or the object would
  // be malformed.
  if (!steps.empty()) {
    *out += "  \"steps\": [\n";
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const StepEffect& e = steps[k];
      *out += "    {\"step\": " + JsonString(e.step) + ", \"strokes_before\": " + std::to_string(e.strokes_before) +
              ", \"strokes_after\": " + std::to_string(e.strokes_after) + ", \"pen_down_before_mm\": " +
              Mm(e.length_before_mm) + ", \"pen_down_after_mm\": " + Mm(e.length_after_mm) + "}" +
              (k + 1 < steps.size() ? ",\n" : "\n");
    }
    *out += "  ]\n";
  }
  *out += "}\n";
}

void WriteStepsText(const std::vector<StepEffect>& steps, std::string* out) {
  for (const StepEffect& e : steps) {
    // Step names vary in length, so the padding is guarded: a four-letter name makes a 9-character
    // label and gets 6 spaces, while a label of 15 or more gets one.
    std::string label = "step " + e.step;
    *out += label + std::string(label.size() < 15 ? 15 - label.size() : 1, ' ');
    *out += "strokes " + std::to_string(e.strokes_before) + " -> " + std::to_string(e.strokes_after) +
            ", pen down " + Mm(e.length_before_mm) + " -> " + Mm(e.length_after_mm) + " mm\n";
  }
}

}  // namespace vdplot
