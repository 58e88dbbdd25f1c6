// Modal dialogs from templates, and their controls.
#include <algorithm>
#include <cstring>

#include "winsys/cp1251.h"
#include "winsys/system.h"

namespace winsys {

// Runs modal dialogs whose state lives in one Dialog inside DialogBox. A template is found by id
// and scaled to pixels, handles are made for the dialog and its controls, and the dialog procedure
// gets WM_INITDIALOG before the screen's loop starts. The item functions turn a handle back into
// that Dialog and a control; the setters change it and notify the screen through ControlChanged.
// Typing and presses reach the procedure as WM_COMMAND through SendDialogCommand, which goes quiet
// once EndDialog has set the ended flag.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, int id) {
  if (!instance) return nullptr;
  for (const DialogTemplate* t : instance->dialogs)
    if (t->id == id) return t;
  return nullptr;
}

// Adding half the divisor rounds to the nearest pixel: 7 units with base 6 per 4 give (42 + 2) / 4
// = 11.
static int UnitsToPixels(int units, int base, int per) { return (units * base + per / 2) / per; }

static Dialog BuildDialog(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc) {
  Dialog d;
  d.source = &t;
  d.instance = instance;
  d.owner = owner;
  d.proc = proc;
  d.caption = t.caption ? Translated(t.caption) : "";
  DialogBaseUnits base = CurrentScreen().DialogUnits(t);
  d.x = UnitsToPixels(t.x, base.char_width, 4);
  d.y = UnitsToPixels(t.y, base.char_height, 8);
  d.width = UnitsToPixels(t.cx, base.char_width, 4);
  d.height = UnitsToPixels(t.cy, base.char_height, 8);
  for (const ControlTemplate& c : t.controls) {
    Control control{c.kind, c.id, c.text ? Translated(c.text) : "", true, 0,
                    UnitsToPixels(c.x, base.char_width, 4), UnitsToPixels(c.y, base.char_height, 8),
                    UnitsToPixels(c.cx, base.char_width, 4), UnitsToPixels(c.cy, base.char_height, 8),
                    c.style};
    // An edit control starts empty even when its template carries a text.
    if (c.kind == ControlKind::kEdit) control.text.clear();
    d.controls.push_back(control);
  }
  return d;
}

int DialogBox(HINSTANCE instance, int template_id, HWND owner, DLGPROC proc) {
  const DialogTemplate* t = FindDialogTemplate(instance, template_id);
  if (!t || !proc) return -1;
  Dialog d = BuildDialog(*t, instance, owner, proc);
  // Index -1 means the dialog itself, the others are positions in d.controls. The handles are made
  // before the procedure runs, so that WM_INITDIALOG can already use GetDlgItem, and are deleted
  // before the local d goes away.
  HWND hdlg = NewDialogWindow(&d, -1);
  for (size_t i = 0; i < d.controls.size(); ++i) NewDialogWindow(&d, static_cast<int>(i));
  proc(hdlg, WM_INITDIALOG, 0, 0);
  // A procedure that ends the dialog during WM_INITDIALOG never enters the loop.
  if (!d.ended) CurrentScreen().RunDialog(d);
  DeleteDialogWindows(&d);
  return d.result;
}

BOOL EndDialog(HWND dialog, int result) {
  Dialog* d = DialogOf(dialog);
  if (!d) return FALSE;
  // Only marks the dialog; DialogBox deletes the windows after RunDialog returns. A second call
  // replaces the result.
  d->ended = true;
  d->result = result;
  return TRUE;
}

static Control* FindControl(Dialog& d, int id) {
  for (Control& c : d.controls)
    if (c.id == id) return &c;
  return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  Dialog* d = DialogOf(dialog);
  if (!d) return nullptr;
  for (size_t i = 0; i < d->controls.size(); ++i)
    if (d->controls[i].id == id) return ControlWindow(d, static_cast<int>(i));
  return nullptr;
}

void SendDialogCommand(Dialog& d, int id, UINT notification) {
  if (d.ended) return;
  d.proc(DialogWindow(&d), WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, notification));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  Dialog* d = DialogOf(dialog);
  Control* c = d ? FindControl(*d, id) : nullptr;
  if (!c) return 0;
  if (msg == EM_LIMITTEXT && c->kind == ControlKind::kEdit) {
    // A stored 0 means no limit. The limit acts on later typing in ControlTyped; text already
    // there is not cut.
    c->limit = wParam == 0 ? 0 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFE));
    CurrentScreen().ControlChanged(*d, *c);
    return 1;
  }
  return 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  Dialog* d = DialogOf(dialog);
  Control* c = d ? FindControl(*d, id) : nullptr;
  if (!c) return FALSE;
  c->text = text ? text : "";
  CurrentScreen().ControlChanged(*d, *c);
  // Sent after the text is stored, so the procedure reads the new one. Setting an edit's text from
  // its own EN_CHANGE comes back here again.
  if (c->kind == ControlKind::kEdit) SendDialogCommand(*d, id, EN_CHANGE);
  return TRUE;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  Dialog* d = DialogOf(dialog);
  Control* c = d ? FindControl(*d, id) : nullptr;
  if (!buffer || size <= 0) return 0;
  // Emptied before the control is checked, so an unknown id still leaves a terminated string.
  buffer[0] = '\0';
  if (!c) return 0;
  size_t n = std::min(c->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, c->text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Dialog* d = nullptr;
  Control* c = ControlOf(hwnd, &d);
  if (!c) return FALSE;
  // The result tells the earlier state, not success: TRUE means the control was disabled before.
  bool was_disabled = !c->enabled;
  c->enabled = enable != 0;
  CurrentScreen().ControlChanged(*d, *c);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Dialog* d = nullptr;
  Control* c = ControlOf(hwnd, &d);
  return c && c->enabled;
}

void ControlTyped(Dialog& d, Control& c, const std::string& cp1251) {
  c.text = c.limit > 0 && cp1251.size() > static_cast<size_t>(c.limit) ? cp1251.substr(0, c.limit) : cp1251;
  SendDialogCommand(d, c.id, EN_CHANGE);
}

void TypeDlgItemText(HWND dialog, int id, const std::string& text) {
  Dialog* d = DialogOf(dialog);
  Control* c = d ? FindControl(*d, id) : nullptr;
  if (c && c->kind == ControlKind::kEdit) ControlTyped(*d, *c, text);
}

void PressDlgButton(HWND dialog, int id) {
  Dialog* d = DialogOf(dialog);
  Control* c = d ? FindControl(*d, id) : nullptr;
  if (c && c->enabled) SendDialogCommand(*d, id, BN_CLICKED);
}

}  // namespace winsys
