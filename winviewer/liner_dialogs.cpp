// vdshower's dialogs: the about box, the pen width dialog and the box that
// tells the screen and the file.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "winsys/cp1251.h"
#include "winviewer/liner.h"

using namespace winsys;
using liner::Format;

// Runs the modal dialogs and builds the information box. OpHand opens the pen width dialog;
// OPHANDPROC follows the typing in t_lin_tmp and moves the number to options.t_lin only on OK, so
// cancelling leaves the width as it was. ReadWidth and FieldText turn the field's text into that
// number. help_file only reads the viewer's state and puts it into one message box.
BOOL ABOUT(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(hDlg, 1);
      return 1;
    case WM_CLOSE:
    case WM_DESTROY:
      EndDialog(hDlg, 1);
      return 1;
    default:
      return 0;
  }
}

// DialogBox returns after OPHANDPROC has called EndDialog, so a caller that repaints next already
// sees the accepted width.
void OpHand(ViewerState& v) { DialogBox(v.frame.hInst, IDD_PENWIDTH, v.frame.hWnd, OPHANDPROC); }

namespace {

// "%d": blanks skipped, a sign, digits; false when no digit comes. A number
// beyond 16 bits reads as the nearest 16-bit value, never as a wrapped one.
bool ReadWidth(const std::string& text, int16_t& value) {
  const char* s = text.c_str();
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  const char* digits = s + (*s == '+' || *s == '-');
  // strtol alone gives 0 both for "0" and for text without digits; this check tells them apart and
  // leaves value untouched when no number can be read.
  if (*digits < '0' || *digits > '9') return false;
  errno = 0;
  long v = std::strtol(s, nullptr, 10);
  // The clamp must come before the cast: 65636 becomes 32767, plainly too wide, where a bare cast
  // would give a plausible 100.
  value = static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
  return true;
}

std::string FieldText(HWND hDlg) {
  char text[25];
  GetDlgItemText(hDlg, IDC_PENWIDTH, text, sizeof text);
  return text;
}

}  // namespace

BOOL OPHANDPROC(HWND hDlg, UINT iMessage, WPARAM wParam, LPARAM lParam) {
  ViewerState& v = TheViewer();
  int16_t& t_lin = v.options.t_lin;
  int16_t& t_lin_tmp = v.pen_entry.t_lin_tmp;
  switch (iMessage) {
    case WM_INITDIALOG:
      t_lin_tmp = t_lin;
      SendDlgItemMessage(hDlg, IDC_PENWIDTH, EM_LIMITTEXT, 25, 0);
      SetDlgItemText(hDlg, IDC_PENWIDTH, std::to_string(t_lin).c_str());
      return 1;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_PENWIDTH:
          if (HIWORD(lParam) == EN_CHANGE) {
            // Unreadable text becomes -1, so an empty field disables OK just as 0 or 201 does.
            if (!ReadWidth(FieldText(hDlg), t_lin_tmp)) t_lin_tmp = -1;
            EnableWindow(GetDlgItem(hDlg, IDOK), t_lin_tmp >= 1 && t_lin_tmp <= 200);
          }
          return 1;
        case IDOK:
          // If the text can't be read, t_lin_tmp keeps its last value; after a failed edit that is
          // -1, which the next line raises to 1. A typed 250 ends as 200.
          ReadWidth(FieldText(hDlg), t_lin_tmp);
          if (t_lin_tmp <= 0) t_lin_tmp = 1;
          if (t_lin_tmp > 200) t_lin_tmp = 200;
          t_lin = t_lin_tmp;
          SetDlgItemText(hDlg, IDC_PENWIDTH, std::to_string(t_lin).c_str());
          EndDialog(hDlg, 1);
          return 1;
        case IDCANCEL:
          EndDialog(hDlg, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void help_file(HWND hwnd, const ViewerState& v) {
  const FrameState& frame = v.frame;
  const LoadedFile& file = v.file;
  char line[200];
  std::snprintf(line, sizeof line,
                Translated(CP1251_STR("   СВОЙСТВА ЭКРАНА\n\nРазмеры внутренней области окна - %d*%d\nAspect ratio - %d*%d\n")),
                static_cast<int16_t>(frame.cxClient), static_cast<int16_t>(frame.cyClient), frame.aspx, frame.aspy);
  std::string buf = line, buftit;
  if (file.FileSize == 0 || file.f_ymax == 0) {
    buf += Translated(CP1251_STR("\n   НЕТ ОТКРЫТОГО ФАЙЛА"));
    buftit = Translated(CP1251_STR("О файле"));
  } else {
    // The area is that of the last repaint, and it is told only while the proportional option is
    // on.
    if (v.options.propor) {
      std::snprintf(line, sizeof line, Translated(CP1251_STR("Размер изображенного рисунка - %d*%d\n")),
                    static_cast<int16_t>(v.area.dx), static_cast<int16_t>(v.area.dy));
      buf += line;
    }
    // Names go through Format, which returns a std::string, so their length isn't bound by the 200
    // bytes of line.
    buftit = Format(Translated(CP1251_STR("О файле %s")), file.nameoffile);
    buf += Format(Translated(CP1251_STR("\n\n   СВОЙСТВА ФАЙЛА\n\nСистема создавшая файл - %s\n")), file.f_program);
    buf += Format(Translated(CP1251_STR("Имя рисунка - %s\n")), file.f_name_r);
    std::snprintf(line, sizeof line, Translated(CP1251_STR("Длина файла - %ld\nКоличество цветов - %d\nЧисло команд - %ld")),
                  static_cast<long>(file.FileSize), file.f_num_color, static_cast<long>(file.f_numcom));
    buf += line;
  }
  MessageBox(hwnd, buf.c_str(), buftit.c_str(), MB_ICONASTERISK | MB_OK);
}
