// How the VD core tells the program that runs it how long work goes: vdpen's
// shell shows its waiting window and progress bar, a batch run a progress
// line, others nothing. Every hook does nothing unless it is overridden.
#pragma once
#include <cstdint>
#include <string>

struct WorkReport {
  virtual ~WorkReport() = default;
  // Before the first file of the work is opened; `name` is the file (CP866).
  virtual void begin(const std::string& name) {}
  // The files are open: the work itself starts.
  virtual void started() {}
  // `done` of `total` (bytes, or steps).
  virtual void progress(int32_t total, int32_t done) {}
  // The work itself is over, before its files are closed.
  virtual void finished() {}
  // After its files are closed, whatever the outcome.
  virtual void end() {}
};
