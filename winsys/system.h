// Window system internals shared by its source files.
#pragma once
#include <string>

#include "winsys/screen.h"

namespace winsys {

HWND NewDialogWindow(Dialog* d, int control);  // control -1: the dialog itself
void DeleteDialogWindows(Dialog* d);
Control* ControlOf(HWND control_handle, Dialog** dialog);
HWND ControlWindow(Dialog* d, int index);
HWND DialogWindow(Dialog* d);
void SetSnapshotPath(const std::string& path);

}  // namespace winsys
