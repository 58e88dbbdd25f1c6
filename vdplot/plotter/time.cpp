#include "vdplot/plotter/time.h"

#include "vdplot/model/output.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/motion.h"

namespace vdplot {

double EstimatedSeconds(const Figures& f, const PlotSettings& s) {
  if (f.plotter_seconds >= 0) return f.plotter_seconds;
  return f.down_mm / s.draw_speed + f.up_mm / s.travel_speed +
         static_cast<double>(f.strokes) * s.lift_time;
}

bool EstimatePlot(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                  double* seconds) {
  std::unique_ptr<PlotterWriter> writer = MakeWriter(settings, pens);
  PlotTimer timer(settings);
  TextOut text;
  writer->Begin(&text);
  std::size_t begin = text.Size();
  PlotCommand c;
  int r;
  while ((r = reader->Next(&c)) == 1) {
    text.Clear();
    writer->Command(c, &text);
    timer.Add(c, text.Size() + begin);
    begin = 0;
  }
  *seconds = timer.Seconds();
  return r == 0;
}

}  // namespace vdplot
