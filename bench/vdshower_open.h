// vdshower on the headless screen with a drawing loaded, for the benchmarks.
#pragma once
#include "winsys/screen.h"
#include "winsys/winsys.h"
#include "winviewer/liner.h"

// Its window, or nullptr when the drawing did not load.
inline winsys::HWND OpenViewerOn(const char* drawing) {
  winsys::HeadlessScreen().print_boxes = true;
  ViewerState& v = TheViewer();
  InitApplication(&kVdShowerModule);
  v.frame.cmd_line = drawing;
  if (!InitInstance(&kVdShowerModule, 1) || v.file.FileSize == 0) return nullptr;
  return v.frame.hWnd;
}
