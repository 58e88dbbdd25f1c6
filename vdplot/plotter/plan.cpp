/*
 * Settles a send in advance: one full read of the drawing yields its figures and identity, then
 * file pens are mapped to plotter pens and the first command to send is found. ReadWholePlot comes
 * first, since PlanPens and FindStart both work from the figures it fills. FindStart replays the
 * drawing through a second reader, because the pen and position at the start depend on the
 * commands before it. A step that fails returns its kind of SendFailure and puts the reason in
 * *error.
 */
#include "vdplot/plotter/plan.h"

#include <algorithm>
#include <cstdio>

#include "vdplot/model/output.h"
#include "vdplot/plotter/journal.h"

namespace vdplot {

namespace {

std::string PenList(const std::vector<int32_t>& pens) {
  std::string list;
  for (int32_t p : pens) list += (list.empty() ? "" : " ") + std::to_string(p);
  return list;
}

// The start of stroke `from` (1 the first).
SendStart StrokeStart(PlotReader* reader, uint64_t from) {
  PenState state;
  Figures f;
  PlotCommand c;
  uint64_t index = 0;
  while (reader->Next(&c) == 1) {
    // Tested before Track, so state and f still tell of the place before this command. For `from`
    // 3 it is a draw begun while two strokes are counted.
    if (c.op == PlotOp::kDraw && !state.drawing && f.strokes + 1 == from)
      return SendStart{index, state.pen, state.x, state.y, f.strokes};
    Track(c, &state, &f);
    ++index;
  }
  // The plot ended first. Asking for stroke 6 of 5 gives stroke 5 here, and 5 + 1 < 6 is false, so
  // FindStart also needs the command index to see that nothing is left.
  SendStart end;
  end.command = index;
  end.stroke = f.strokes;
  return end;
}

// The place after command `done` (counted from 1).
SendStart AfterCommand(PlotReader* reader, uint64_t done) {
  PenState state;
  Figures f;
  PlotCommand c;
  // With `done` 7 the commands 0 to 6 are replayed, and 7 is then the index of the first one to
  // send.
  for (uint64_t index = 0; index < done && reader->Next(&c) == 1; ++index) Track(c, &state, &f);
  return SendStart{done, state.pen, state.x, state.y, f.strokes};
}

void SayWhereItGoesOn(const SendStart& start, const Figures& total) {
  TextOut where;
  where.PutMm(start.x, true);
  where.PutChar(',');
  where.PutMm(start.y, true);
  std::fprintf(stderr, "vdplot send: going on from stroke %llu of %llu, the pen raised to %s mm\n",
               static_cast<unsigned long long>(start.stroke + 1),
               static_cast<unsigned long long>(total.strokes), std::string(where.View()).c_str());
}

}  // namespace

SendFailure ReadWholePlot(const InputSource& drawing, Figures* total, uint64_t* identity,
                          std::string* error) {
  PlotReader reader;
  if (!drawing.OpenReader(&reader, error)) return SendFailure::kInput;
  PlotIdentity id;
  PenState state;
  PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) {
    Measure(c, &state, total);
    id.Add(c);
  }
  // By now total holds the figures of the commands before the bad line; identity is written only
  // after a full read.
  if (r < 0) {
    *error = reader.Error();
    return SendFailure::kInput;
  }
  *identity = id.Value();
  return SendFailure::kNone;
}

SendFailure PlanPens(const PlotSettings& settings, const Figures& total, bool policy_given,
                     PenPlan* plan, std::string* error) {
  const bool hpgl = settings.language == Language::kHpgl;
  plan->by_hand = !hpgl;
  if (hpgl) {
    std::vector<int32_t> beyond;
    for (int32_t p : total.pens) {
      int32_t pen = plan->pens[static_cast<std::size_t>(p)];
      if (pen > settings.pen_count) beyond.push_back(pen);
    }
    if (!beyond.empty() && !policy_given) {
      *error = "the plot uses plotter pens " + PenList(beyond) + ", the plotter holds " +
               std::to_string(settings.pen_count) + ": map them with --pens (such as " +
               std::to_string(beyond[0]) +
               ":1) or ask for a pause at each pen change with --pen-change wait";
      return SendFailure::kCommandLine;
    }
    if (!beyond.empty()) {
      plan->by_hand = true;
      // The whole table is folded, used pens or not: with 8 pens held, 9 becomes 1 and 16 becomes
      // 8. pen_count must not be 0 here.
      for (int32_t& p : plan->pens)
        if (p > settings.pen_count) p = (p - 1) % settings.pen_count + 1;
    }
  }
  // The first pen goes in before the start: a hand is needed only where
  // the plotter's pen really changes.
  std::vector<int32_t> used;
  for (int32_t p : total.pens) {
    int32_t pen = plan->pens[static_cast<std::size_t>(p)];
    if (std::find(used.begin(), used.end(), pen) == used.end()) used.push_back(pen);
  }
  plan->first = used.empty() ? -1 : used[0];
  plan->needs_hand = plan->by_hand && used.size() > 1;
  return SendFailure::kNone;
}

SendFailure FindStart(const InputSource& drawing, const std::string& journal_path, bool resume,
                      uint64_t from_stroke, const Figures& total, SendStart* start,
                      std::string* error) {
  if (!resume && from_stroke == 0) return SendFailure::kNone;
  PlotReader skip;
  if (!drawing.OpenReader(&skip, error)) return SendFailure::kInput;
  if (resume) {
    Journal journal;
    if (!ReadJournal(journal_path, &journal, error)) return SendFailure::kCommandLine;
    if (journal.done) {
      *error = "this plot was sent to its end: nothing to resume";
      return SendFailure::kCommandLine;
    }
    *start = AfterCommand(&skip, journal.command);
    if (journal.cut) {  // the line cut there goes on from where the plotter stopped
      // Pen, stroke and command stay those of the replay; only the position changes.
      start->x = journal.cut_x;
      start->y = journal.cut_y;
    }
  } else {
    *start = StrokeStart(&skip, from_stroke);
    if (start->stroke + 1 < from_stroke || start->command >= total.lines) {
      *error = "the plot has " + std::to_string(total.strokes) + " strokes";
      return SendFailure::kCommandLine;
    }
  }
  SayWhereItGoesOn(*start, total);
  return SendFailure::kNone;
}

}  // namespace vdplot
