/*
 * Rewrites the strokes of a command list in memory: drops short ones, turns closed ones to a
 * nearer start, or repeats them. ChangeStrokes gathers each run of draws with the point it starts
 * from, passes it to KeepLong, Reloop or Repeat, and writes the result back with the moves it
 * needs. Other commands keep their order between the strokes.
 */
#include "vdplot/operate/lines.h"

#include <cmath>
#include <cstddef>

namespace vdplot {

namespace {

struct Point {
  int32_t x = 0, y = 0;
};
bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }

double Distance(Point a, Point b) {
  // Widened before subtracting, because the difference of two int32_t values can overflow.
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// What an operation makes of one stroke: its points (the first where the pen
// goes down), given where the stroke before it ended; none drops it.
using StrokeChange = std::vector<Point> (*)(const std::vector<Point>& stroke, Point last_end, double arg);

// Whether a draw follows before the next move: a stroke that would start
// where the pen was left.
bool DrawComesNext(const std::vector<PlotCommand>& commands, std::size_t i) {
  for (; i < commands.size(); ++i) {
    if (commands[i].op == PlotOp::kDraw) return true;
    if (commands[i].op == PlotOp::kMove) return false;
  }
  return false;
}

void MoveTo(Point p, std::vector<PlotCommand>* out) {
  // Only the last of several moves in a row matters, so the one just written is replaced.
  if (!out->empty() && out->back().op == PlotOp::kMove) out->pop_back();
  out->push_back({PlotOp::kMove, 0, p.x, p.y});
}

void ChangeStrokes(StrokeChange change, double arg, std::vector<PlotCommand>* commands) {
  const std::vector<PlotCommand>& in = *commands;
  std::vector<PlotCommand> out;
  out.reserve(in.size());
  // They part when a stroke is dropped or ends elsewhere than it did in the input.
  Point at, pen;  // where the input's pen and the output's pen stand
  Point last_end;  // where the output's last stroke ended
  std::vector<Point> stroke;
  for (std::size_t i = 0; i < in.size();) {
    if (in[i].op != PlotOp::kDraw) {
      out.push_back(in[i]);
      if (in[i].op == PlotOp::kMove) at = pen = {in[i].x, in[i].y};
      ++i;
      continue;
    }
    // Draws name only their end points, so the start comes from where the input's pen stood.
    stroke.assign(1, at);
    for (; i < in.size() && in[i].op == PlotOp::kDraw; ++i) stroke.push_back({in[i].x, in[i].y});
    at = stroke.back();
    std::vector<Point> made = change(stroke, last_end, arg);
    if (!made.empty()) {
      if (!(made.front() == pen)) MoveTo(made.front(), &out);
      for (std::size_t k = 1; k < made.size(); ++k) out.push_back({PlotOp::kDraw, 0, made[k].x, made[k].y});
      pen = last_end = made.back();
    }
    // A draw after a pen command has no move of its own and relies on the input's position. If
    // (0,0)-(100,0) is dropped and the next pen draws on to (100,500), a move to (100,0) is put
    // in, or that line would start at the wrong point.
    if (!(pen == at) && DrawComesNext(in, i)) {
      MoveTo(at, &out);
      pen = at;
    }
  }
  commands->swap(out);
}

double Length(const std::vector<Point>& s) {
  double length = 0;
  for (std::size_t i = 1; i < s.size(); ++i) length += Distance(s[i - 1], s[i]);
  return length;
}

std::vector<Point> KeepLong(const std::vector<Point>& stroke, Point, double min_um) {
  // A stroke of exactly the minimum length stays.
  return Length(stroke) < min_um ? std::vector<Point>() : stroke;
}

bool Closed(const std::vector<Point>& s) { return s.size() > 2 && s.front() == s.back(); }

std::vector<Point> Reloop(const std::vector<Point>& stroke, Point last_end, double) {
  if (!Closed(stroke)) return stroke;
  std::size_t best = 0;
  // The last point repeats the first and is left out; on a tie the earlier point wins.
  for (std::size_t k = 1; k + 1 < stroke.size(); ++k)
    if (Distance(stroke[k], last_end) < Distance(stroke[best], last_end)) best = k;
  // The doubled closing point is taken out and the new start repeated at the end: A B C D A with
  // best 2 becomes C D A B C.
  std::vector<Point> out(stroke.begin() + static_cast<std::ptrdiff_t>(best), stroke.end() - 1);
  out.insert(out.end(), stroke.begin(), stroke.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  return out;
}

std::vector<Point> Repeat(const std::vector<Point>& stroke, Point, double passes) {
  std::vector<Point> out = stroke;
  const bool closed = stroke.front() == stroke.back();
  for (int pass = 1; pass < static_cast<int>(passes); ++pass) {
    // Each pass skips its first point, where the pen already is. Closed strokes go round again the
    // same way, open ones turn back every other pass: A B in three passes gives A B A B.
    if (closed)
      out.insert(out.end(), stroke.begin() + 1, stroke.end());
    else if (pass % 2 == 1)
      out.insert(out.end(), stroke.rbegin() + 1, stroke.rend());
    else
      out.insert(out.end(), stroke.begin() + 1, stroke.end());
  }
  return out;
}

// A move straight after another: the first one leads nowhere.
void DropIdleMoves(std::vector<PlotCommand>* commands) {
  std::vector<PlotCommand>& c = *commands;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i].op == PlotOp::kMove && i + 1 < c.size() && c[i + 1].op == PlotOp::kMove) continue;
    // Compacts in place; `kept` never passes `i`, so no command is overwritten before it is read.
    c[kept++] = c[i];
  }
  c.resize(kept);
}

}  // namespace

void DropShortStrokes(double min_mm, std::vector<PlotCommand>* commands) {
  if (!(min_mm > 0)) return;
  ChangeStrokes(KeepLong, min_mm * 1000, commands);
  // A dropped stroke leaves its move behind, often right before the next one.
  DropIdleMoves(commands);
}

void ReloopStrokes(std::vector<PlotCommand>* commands) { ChangeStrokes(Reloop, 0, commands); }

void MultipassStrokes(int passes, std::vector<PlotCommand>* commands) {
  if (passes > 1) ChangeStrokes(Repeat, passes, commands);
}

}  // namespace vdplot
