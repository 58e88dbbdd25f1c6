/*
 * Sends each command through the writer and gives the timer the command with the count of bytes it
 * made. The forms without an output do the same into a scratch buffer, cleared at each call. The
 * order is Begin, Add for each command, then End.
 */
#include "vdplot/plotter/time.h"

#include "vdplot/plotter/drivers.h"

namespace vdplot {

PlotClock::PlotClock(const PlotSettings& settings, const PenTable& pens)
    : writer_(MakeWriter(settings, pens)), timer_(settings) {}

void PlotClock::Begin(TextOut* out) {
  std::size_t before = out->Size();
  writer_->Begin(out);
  begin_bytes_ += out->Size() - before;
}

void PlotClock::Begin() {
  scratch_.Clear();
  Begin(&scratch_);
}

void PlotClock::Add(const PlotCommand& c, TextOut* out) {
  std::size_t before = out->Size();
  writer_->Command(c, out);
  // *out may already hold text, so only its growth counts: from 40 to 52 bytes, after a start of
  // 30, the timer gets 42.
  timer_.Add(c, out->Size() - before + begin_bytes_);
  begin_bytes_ = 0;
}

void PlotClock::Add(const PlotCommand& c) {
  scratch_.Clear();
  Add(c, &scratch_);
}

void PlotClock::End(TextOut* out) {
  std::size_t before = out->Size();
  writer_->End(out);
  // With no command added, the start's bytes are still pending and are counted here.
  timer_.End(writer_->EndsAtOrigin(), out->Size() - before + begin_bytes_);
  begin_bytes_ = 0;
}

void PlotClock::End() {
  scratch_.Clear();
  End(&scratch_);
}

bool EstimatePlot(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                  double* seconds, MachineLimits limits) {
  PlotClock clock(settings, pens);
  clock.UseLimits(limits);
  clock.Begin();
  PlotCommand c;
  int r;
  while ((r = reader->Next(&c)) == 1) clock.Add(c);
  clock.End();
  *seconds = clock.Seconds();
  // A read error leaves r negative; *seconds is set all the same, up to that place.
  return r == 0;
}

MeasureClock::MeasureClock(const PlotSettings& settings, const PenTable& pens, Figures* f)
    : clock_(settings, pens), f_(f) {
  clock_.Begin();
}

bool MeasureAndEstimate(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                        Figures* f, double* seconds) {
  MeasureClock measure(settings, pens, f);
  PlotCommand c;
  int r;
  while ((r = reader->Next(&c)) == 1) measure.Add(c);
  measure.End();
  *seconds = measure.Seconds();
  return r == 0;
}

}  // namespace vdplot
