// The screen on FLTK: the main window with its menu bar, dialogs, boxes and the
// file dialog. Texts turn from CP1251 into UTF-8 here and back. Built as a
// module of its own that vdshower loads when it opens its window
// (screen_loader.cpp); it calls back into the window system in the program.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "winsys/cp1251.h"
#include "winsys/screen.h"

namespace winsys {
namespace {

// Shows the window system's windows, menus and dialogs as FLTK widgets and hands back what the
// person does. FltkScreen finds the MainWindow for a window handle; that window holds a menu bar
// above a client area, which copies the pixels the window system has painted. Keys, menu picks and
// closing a main window come back as posted messages, while dialog widgets call the window system
// directly with the Dialog kept in their window. State stays in the window system, so widgets are
// refreshed from it after each reported change. VdRunOnFltk must set up the label type and key
// handler before the program runs.
constexpr int kFontSize = 13;
// The first label type number FLTK leaves to programs. It draws properly only once VdRunOnFltk has
// registered the two functions below for it.
const Fl_Labeltype kMenuLabel = FL_FREE_LABELTYPE;

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// Menu item labels: the text, and after a tab the accelerator hint set to the
// right; a gutter at the left holds the check mark. "\x01" first marks checked.
constexpr int kGutter = 18;
void DrawMenuLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align) {
  const char* text = label->value ? label->value : "";
  // AddItem puts this mark in front of the text of a checked item; it is skipped before drawing.
  bool checked = text[0] == '\x01';
  if (checked) ++text;
  fl_font(label->font, label->size);
  fl_color(label->color);
  if (checked) fl_draw("\xE2\x9C\x93", x, y, kGutter, h, FL_ALIGN_CENTER);
  const char* tab = std::strchr(text, '\t');
  std::string left = tab ? std::string(text, tab) : std::string(text);
  fl_draw(left.c_str(), x + kGutter, y, w - kGutter, h, FL_ALIGN_LEFT);
  if (tab) fl_draw(tab + 1, x, y, w - 4, h, FL_ALIGN_RIGHT);
}

void MeasureMenuLabel(const Fl_Label* label, int& w, int& h) {
  const char* text = label->value ? label->value : "";
  if (text[0] == '\x01') ++text;
  fl_font(label->font, label->size);
  const char* tab = std::strchr(text, '\t');
  std::string left = tab ? std::string(text, tab) : std::string(text);
  // Has to match what DrawMenuLabel lays out. A text 60 wide with a hint 40 wide needs 18 + 60 +
  // 30 + 40 = 148 pixels; without a hint it needs 18 + 60 + 8 = 86.
  w = kGutter + static_cast<int>(fl_width(left.c_str())) + (tab ? 30 + static_cast<int>(fl_width(tab + 1)) : 8);
  h = fl_height();
}

std::unique_ptr<Fl_RGB_Image> IconImage(const IconResource* icon) {
  // Being static, the store keeps the pixels for as long as an icon may still be drawn.
  static std::deque<std::vector<uint8_t>> pixels;  // images do not own their data
  pixels.push_back(IconPixels(*icon));
  return std::make_unique<Fl_RGB_Image>(pixels.back().data(), 32, 32, 4);
}

// Virtual key of an FLTK key, or 0 for keys left to FLTK (menus, mnemonics).
int VirtualKey(int key, bool control) {
  // The keys run in the same order on both sides: F3 is FL_F + 3 and becomes VK_F1 + 2.
  if (key >= FL_F + 1 && key <= FL_F + 12) return VK_F1 + (key - FL_F - 1);
  if (key == FL_Insert) return VK_INSERT;
  // FLTK reports letters in lower case, virtual keys are capitals: Ctrl with 'o' gives 'O'. A
  // letter without Ctrl gives 0 and stays with FLTK.
  if (control && key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return 0;
}

// Works on the event FLTK is handling now. True means the key was posted, and the caller must then
// treat the event as used.
bool PostKey(HWND hwnd) {
  bool control = Fl::event_state(FL_CTRL);
  int vk = VirtualKey(Fl::event_key(), control);
  if (!vk || !hwnd) return false;
  // The modifiers travel in lParam, where TranslateAccelerator compares them with those an
  // accelerator names.
  LPARAM held = (control ? kKeyControl : 0) | (Fl::event_state(FL_SHIFT) ? kKeyShift : 0) |
                (Fl::event_state(FL_ALT) ? kKeyAlt : 0);
  PostMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), held);
  return true;
}

class ClientArea : public Fl_Widget {
 public:
  ClientArea(int x, int y, int w, int h, HWND hwnd) : Fl_Widget(x, y, w, h), hwnd_(hwnd) {}
  void draw() override {
    // Painting comes before the surface is fetched, so that the copy below shows the new contents.
    if (WindowNeedsPaint(hwnd_)) PaintNow(hwnd_);
    const Surface& s = WindowSurface(hwnd_);
    // Grey shows wherever the widget is larger than the surface.
    fl_rectf(x(), y(), w(), h(), 128, 128, 128);
    int width = std::min(s.width, w()), height = std::min(s.height, h());
    // The row step is that of the whole surface even when less is drawn: a surface 640 wide in a
    // widget 600 wide draws 600 pixels a row but steps 1920 bytes.
    if (width > 0 && height > 0) fl_draw_image(s.rgb.data(), x(), y(), width, height, 3, s.width * 3);
  }

 private:
  HWND hwnd_;
};

// The frame of one window: the menu bar on top and the client area under it. FLTK deletes both
// children along with the window.
class MainWindow : public Fl_Double_Window {
 public:
  MainWindow(HWND hwnd, int w, int h)
      : Fl_Double_Window(w, h + GetSystemMetrics(SM_CYMENU)), hwnd_(hwnd) {
    int bar_height = GetSystemMetrics(SM_CYMENU);
    bar = new Fl_Menu_Bar(0, 0, w, bar_height);
    bar->textsize(kFontSize);
    client = new ClientArea(0, bar_height, w, h, hwnd);
    // The client area takes up all change in size, so the menu bar keeps its height.
    resizable(client);
    size_range(1, bar_height + 1);
    end();
    callback(Closed, this);
  }
  int handle(int event) override {
    // Accelerator keys are taken before FLTK's own widgets see them; the rest go the usual way.
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && PostKey(hwnd_)) return 1;
    return Fl_Double_Window::handle(event);
  }
  void resize(int x, int y, int w, int h) override {
    // The base class lays out the children first, so the client size compared below is already the
    // new one.
    Fl_Double_Window::resize(x, y, w, h);
    int cw = 0, ch = 0;
    WindowClientSize(hwnd_, cw, ch);
    // Moves come through here too, and sizes the window system already knows; only a real
    // difference is reported.
    if (client->w() != cw || client->h() != ch) ClientResized(hwnd_, client->w(), client->h());
  }
  void RebuildMenu() {
    const Menu* menu = WindowMenu(hwnd_);
    if (!menu) return;
    std::vector<Fl_Menu_Item> fresh;
    std::deque<std::string> texts;
    for (const MenuItem& top : menu->items) AddItem(top, true, fresh, texts);
    // An item without text ends the top level, as AddItem ends each popup.
    fresh.push_back(Fl_Menu_Item{});
    // Only the states change after the first build: update them in place, so an
    // open menu keeps valid items.
    if (fresh.size() == items_.size() && texts == texts_) {
      // Greying is held in the flags. A check mark is part of the text, so checking an item goes
      // through the branch below instead.
      for (size_t k = 0; k < items_.size(); ++k) items_[k].flags = fresh[k].flags;
    } else {
      items_ = std::move(fresh);
      texts_ = std::move(texts);
      size_t t = 0;
      // Texts were collected in item order and end markers have none, so one counter pairs them. A
      // File popup with Open and Exit makes five items, two of them end markers, and three texts.
      for (Fl_Menu_Item& item : items_)
        if (item.text) item.text = texts_[t++].c_str();
      // The bar uses this array in place and makes no copy, so items_ and texts_ have to live on
      // unchanged while it is shown.
      bar->menu(items_.data());
    }
    bar->redraw();
  }
  ClientArea* client;
  Fl_Menu_Bar* bar;
  HWND hwnd() const { return hwnd_; }

 private:
  static void Closed(Fl_Widget*, void* data) {
    // FLTK runs the close callback for Escape as well; that key must not close the main window.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    // The window stays open here: the program decides on WM_CLOSE, and WindowDestroyed takes the
    // widget away.
    PostMessage(static_cast<MainWindow*>(data)->hwnd_, WM_CLOSE, 0, 0);
  }
  static void Picked(Fl_Widget* w, void* data) {
    auto* window = static_cast<MainWindow*>(w->window());
    // AddItem stored the command id itself in the data pointer, so it is turned back into a
    // number, not followed.
    PostMessage(window->hwnd_, WM_COMMAND, static_cast<WPARAM>(reinterpret_cast<intptr_t>(data)), 0);
  }
  void AddItem(const MenuItem& m, bool top, std::vector<Fl_Menu_Item>& out, std::deque<std::string>& texts) {
    if (m.separator) {
      // FLTK has no separator item, only a line under an item, so the flag goes on the entry
      // before. A separator ahead of all entries is dropped.
      if (!out.empty()) out.back().flags |= FL_MENU_DIVIDER;
      return;
    }
    // Exactly one text is added for each item with a label, which RebuildMenu relies on. Top
    // entries get no mark, as their normal label type would not strip it.
    texts.push_back((m.checked && !top ? "\x01" : "") + Utf8(m.text));
    Fl_Menu_Item item{};
    item.text = "";  // set to the kept text afterwards
    item.labeltype_ = top ? FL_NORMAL_LABEL : kMenuLabel;
    item.labelsize_ = kFontSize;
    item.labelcolor_ = FL_FOREGROUND_COLOR;
    item.flags = (m.grayed ? FL_MENU_INACTIVE : 0) | (m.popup ? FL_SUBMENU : 0);
    if (!m.popup) {
      item.callback_ = Picked;
      item.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(m.id));
    }
    out.push_back(item);
    if (m.popup) {
      for (const MenuItem& inner : m.items) AddItem(inner, false, out, texts);
      // Closes the popup's level; without it the following entries would land inside the popup.
      out.push_back(Fl_Menu_Item{});
    }
  }
  HWND hwnd_;
  std::vector<Fl_Menu_Item> items_;
  std::deque<std::string> texts_;
};

// The screen the window system calls. It must outlive every call made through CurrentScreen.
struct FltkScreen : Screen {
  std::vector<std::pair<HWND, MainWindow*>> windows;
  // Windows and icon boxes keep plain pointers to these images, so they are held as long as the
  // screen.
  std::vector<std::unique_ptr<Fl_RGB_Image>> images;

  MainWindow* Of(HWND hwnd) {
    for (auto& [h, w] : windows)
      if (h == hwnd) return w;
    return nullptr;
  }
  int FullScreenHeight() override {
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    return h - GetSystemMetrics(SM_CYCAPTION);
  }
  DialogBaseUnits DialogUnits(const DialogTemplate&) override {
    fl_font(FL_HELVETICA, kFontSize);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The average width of the 52 letters, rounded to the nearest pixel: a total of 390 gives (390
    // + 26) / 52 = 8.
    int width = static_cast<int>(fl_width(alphabet) + 26) / 52;
    return {std::max(width, 1), std::max(fl_height(), 1)};
  }
  void WindowCreated(HWND hwnd) override {
    int w = 0, h = 0;
    WindowClientSize(hwnd, w, h);
    auto* window = new MainWindow(hwnd, std::max(w, 1), std::max(h, 1));
    window->copy_label(Utf8(GetWindowTitle(hwnd)).c_str());
    if (HICON icon = WindowClassIcon(hwnd); icon && icon->picture) {
      images.push_back(IconImage(icon->picture));
      window->icon(images.back().get());
    }
    windows.emplace_back(hwnd, window);
    window->RebuildMenu();
  }
  void WindowShown(HWND hwnd) override {
    if (MainWindow* w = Of(hwnd)) w->show();
  }
  void WindowDestroyed(HWND hwnd) override {
    MainWindow* w = Of(hwnd);
    if (!w) return;
    w->hide();
    // The deletion is put off until FLTK's event loop, because this may run inside one of the
    // window's own callbacks.
    Fl::delete_widget(w);
    windows.erase(std::remove_if(windows.begin(), windows.end(), [&](auto& p) { return p.first == hwnd; }),
                  windows.end());
  }
  void TitleChanged(HWND hwnd) override {
    if (MainWindow* w = Of(hwnd)) w->copy_label(Utf8(GetWindowTitle(hwnd)).c_str());
  }
  void MenuChanged(HWND hwnd) override {
    if (MainWindow* w = Of(hwnd)) w->RebuildMenu();
  }
  void Painted(HWND hwnd) override {
    // Only asks for a redraw; the pixels are copied when FLTK next draws the client area.
    if (MainWindow* w = Of(hwnd)) w->client->redraw();
  }
  void CursorChanged(HCURSOR c) override {
    for (auto& p : windows) p.second->cursor(c == &kWaitCursor ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // Shows the new cursor at once, since the program may now work for a while without returning
    // to the event loop.
    Fl::flush();
  }
  bool WaitForEvents() override {
    Fl::wait();
    return true;
  }
  bool InputWaiting() override { return Fl::ready() != 0; }
  void PollEvents() override { Fl::check(); }
  void RunDialog(Dialog& d) override;
  void ControlChanged(Dialog& d, Control& c) override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    fl_message_title(Utf8(caption).c_str());
    // FLTK uses one icon widget for all its boxes, so both colours are set each time.
    Fl_Widget* icon = fl_message_icon();
    bool error = type & MB_ICONHAND;
    icon->color(error ? FL_RED : FL_WHITE);
    icon->labelcolor(error ? FL_WHITE : FL_BLUE);
    // Long paths would make the box wider than the screen.
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    fl_font(FL_HELVETICA, kFontSize);
    // Two thirds of the screen less 80 pixels, but at least 200: a screen 1920 wide allows 1200.
    // The font is selected just before because fl_width measures in the current one.
    std::string shown = WrapText(Utf8(text), std::max(w * 2 / 3 - 80, 200),
                                 [](const std::string& piece) { return static_cast<int>(fl_width(piece.c_str())); });
    // The text is passed through "%s", so a percent sign in a path is not taken for a format.
    if (error)
      fl_alert("%s", shown.c_str());
    else
      fl_message("%s", shown.c_str());
    return IDOK;
  }
  void Beep(UINT type) override { fl_beep(FL_BEEP_ERROR); }
  bool AskFileName(const OPENFILENAME& request, std::string& path, uint32_t& filter, uint32_t& error) override;
};

// The room GTK's file chooser takes with its frame.
constexpr int kGtkChooserWidth = 800, kGtkChooserHeight = 660;

// "Vd files (*.vd)" with "*.vd" becomes "Vd files\t*.vd": the chooser adds the
// pattern to the name itself. "*.*" means every file, "*" here. FLTK's own
// chooser puts the pattern right after the name: a blank keeps them apart.
std::string ChooserFilter(const char* pairs, int& count, bool blank_before_pattern) {
  std::string out;
  count = 0;
  // The list is name, pattern, name, pattern, each ended by a zero byte, and an empty name ends
  // it. A null list gives no filters.
  for (const char* p = pairs; p && *p;) {
    std::string name = p;
    p += name.size() + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    std::string suffix = " (" + pattern + ")";
    // The suffix is cut only when something remains before it, so a name is not emptied.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      name.resize(name.size() - suffix.size());
    if (pattern == "*.*") pattern = "*";
    if (count++) out += "\n";
    out += Utf8(name) + (blank_before_pattern ? " \t" : "\t") + pattern;
  }
  return out;
}

bool FltkScreen::AskFileName(const OPENFILENAME& request, std::string& path, uint32_t& filter,
                             uint32_t& error) {
  // GTK's chooser opens at 780 x 618 and cannot be made smaller: on a
  // desktop it does not fit, FLTK's own chooser, which does, stands in.
  int area_x, area_y, area_width, area_height;
  Fl::screen_work_area(area_x, area_y, area_width, area_height);
  const bool gtk = area_width >= kGtkChooserWidth && area_height >= kGtkChooserHeight;
  // Set before the chooser is made, because FLTK picks its implementation from this option.
  Fl::option(Fl::OPTION_FNFC_USES_GTK, gtk);
  Fl_Native_File_Chooser chooser;
  chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
  int count = 0;
  std::string filters = ChooserFilter(request.lpstrFilter, count, !gtk);
  chooser.filter(filters.c_str());
  // The request counts filters from 1, the chooser from 0. An index of 0 falls on the first filter
  // and one too large on the last; without filters the range would be inverted, hence the test.
  if (count > 0) chooser.filter_value(std::clamp<int>(static_cast<int>(request.nFilterIndex) - 1, 0, count - 1));
  // Without a folder the GTK chooser opens on its recent files.
  std::string folder = Utf8(DialogStartFolder(request));
  chooser.directory(folder.c_str());
  std::string preset = Utf8(request.lpstrFile ? request.lpstrFile : "");
  if (!preset.empty()) chooser.preset_file(preset.c_str());
  switch (chooser.show()) {
    case 0:
      path = Utf8ToCp1251(chooser.filename() ? chooser.filename() : "");
      // Back to counting from 1: the second of two filters is 1 here and is returned as 2. Without
      // filters the result is 1.
      filter = static_cast<uint32_t>(std::clamp(chooser.filter_value(), 0, std::max(count - 1, 0)) + 1);
      return true;
    case 1:
      return false;
    default:
      // The error code lets the caller tell a failed chooser from a cancelled one, as both return
      // false.
      error = CDERR_DIALOGFAILURE;
      return false;
  }
}

void ButtonPressed(Fl_Widget* w, void* data) {
  auto* d = static_cast<Dialog*>(w->window()->user_data());
  SendDialogCommand(*d, static_cast<int>(reinterpret_cast<intptr_t>(data)), BN_CLICKED);
}

void FieldChanged(Fl_Widget* w, void* data) {
  auto* d = static_cast<Dialog*>(w->window()->user_data());
  // For fields the data is the position in the control list, not the control id as for buttons.
  // The list must keep its order while the dialog is open.
  Control& c = d->controls[static_cast<size_t>(reinterpret_cast<intptr_t>(data))];
  std::string text = Utf8ToCp1251(static_cast<Fl_Input*>(w)->value());
  if (text != c.text) ControlTyped(*d, c, text);
}

void DialogClosed(Fl_Widget* w, void*) {
  auto* d = static_cast<Dialog*>(w->user_data());
  // Closing the window counts as Cancel and does not hide it; the loop in RunDialog waits for the
  // dialog to be marked as ended.
  SendDialogCommand(*d, IDCANCEL, BN_CLICKED);
}

Fl_Align TextAlign(ControlKind kind) {
  // Centred text adds no side, since FLTK centres when neither left nor right is given.
  Fl_Align side = kind == ControlKind::kLText ? FL_ALIGN_LEFT : kind == ControlKind::kRText ? FL_ALIGN_RIGHT : 0;
  return FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | side;
}

void FltkScreen::RunDialog(Dialog& d) {
  // The new window becomes the current group, so the widgets created below join it and are deleted
  // with it.
  auto window = std::make_unique<Fl_Double_Window>(d.width, d.height);
  window->copy_label(Utf8(d.caption).c_str());
  window->user_data(&d);
  window->callback(DialogClosed, &d);
  d.widget = window.get();
  Fl_Input* first_field = nullptr;
  for (size_t i = 0; i < d.controls.size(); ++i) {
    Control& c = d.controls[i];
    Fl_Widget* w = nullptr;
    switch (c.kind) {
      case ControlKind::kIcon: {
        auto* box = new Fl_Box(c.x, c.y, std::max(c.cx, 32), std::max(c.cy, 32));
        HICON icon = LoadIcon(d.instance, c.text.c_str());
        if (icon) {
          images.push_back(IconImage(icon->picture));
          box->image(images.back().get());
          // The pixels were already copied by IconImage, so the wrapper can go.
          DestroyIcon(icon);
        }
        w = box;
        break;
      }
      case ControlKind::kDefPushButton:
      case ControlKind::kPushButton: {
        Fl_Button* b = c.kind == ControlKind::kDefPushButton ? new Fl_Return_Button(c.x, c.y, c.cx, c.cy)
                                                             : new Fl_Button(c.x, c.y, c.cx, c.cy);
        b->copy_label(Utf8(c.text).c_str());
        b->labelsize(kFontSize);
        b->callback(ButtonPressed, reinterpret_cast<void*>(static_cast<intptr_t>(c.id)));
        w = b;
        break;
      }
      case ControlKind::kCText:
      case ControlKind::kLText:
      case ControlKind::kRText: {
        auto* box = new Fl_Box(c.x, c.y, c.cx, c.cy);
        std::string text = Utf8(c.text);
        box->copy_label(text.c_str());
        box->labelsize(kFontSize);
        box->align(TextAlign(c.kind));
        // A field one line high keeps its text on one line, in a smaller font if need be.
        fl_font(FL_HELVETICA, kFontSize);
        // Less than two lines high counts as one line: with lines of 15 pixels, a field of 29
        // qualifies and one of 30 does not.
        if (c.cy < 2 * fl_height() && text.find('\n') == std::string::npos) {
          box->align(TextAlign(c.kind) & ~FL_ALIGN_WRAP);
          int size = kFontSize;
          // The font is selected again after each step because fl_width measures in the current
          // one. The size goes from 13 down to 8 at the least, even if the text is still too wide.
          for (fl_font(FL_HELVETICA, size); size > 8 && fl_width(text.c_str()) > c.cx; fl_font(FL_HELVETICA, size))
            --size;
          box->labelsize(size);
        }
        w = box;
        break;
      }
      case ControlKind::kEdit: {
        auto* field = new Fl_Input(c.x, c.y - 2, c.cx, c.cy + 4);
        field->textsize(kFontSize);
        field->when(FL_WHEN_CHANGED);
        field->callback(FieldChanged, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        if (!first_field) first_field = field;
        w = field;
        break;
      }
    }
    c.widget = w;
    // Applies the enabled state, limit and text in the same way as later changes do. The widget
    // must be stored first, or the call returns without doing anything.
    ControlChanged(d, c);
  }
  window->end();
  window->set_modal();
  // Where the template places it, from the owner's client area, kept on the screen.
  if (MainWindow* owner = Of(d.owner)) {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh, owner->x(), owner->y());
    // The upper bound is raised to the screen's left edge when the dialog is wider than the
    // screen, as clamp needs an ordered range. On a screen from 0 to 1920, a dialog 400 wide
    // starts at 1520 at most.
    int x = std::clamp(owner->x() + owner->client->x() + d.x, sx, std::max(sx, sx + sw - d.width));
    int y = std::clamp(owner->y() + owner->client->y() + d.y, sy, std::max(sy, sy + sh - d.height));
    window->position(x, y);
  }
  window->show();
  if (first_field) {
    first_field->take_focus();
    // The cursor goes to the end and the mark to the start, so the whole text is selected and
    // typing replaces it.
    first_field->position(first_field->size(), 0);
  }
  while (!d.ended && window->shown()) Fl::wait();
  // The window vanished without an answer, which counts as Cancel.
  if (!d.ended) {
    d.ended = true;
    d.result = IDCANCEL;
  }
  // The widgets die with the window when this returns; with the pointers cleared, a later
  // ControlChanged does nothing.
  for (Control& c : d.controls) c.widget = nullptr;
  window->hide();
  d.widget = nullptr;
}

void FltkScreen::ControlChanged(Dialog& d, Control& c) {
  auto* w = static_cast<Fl_Widget*>(c.widget);
  if (!w) return;
  if (c.enabled) w->activate();
  else w->deactivate();
  if (c.kind == ControlKind::kEdit) {
    auto* field = static_cast<Fl_Input*>(w);
    if (c.limit > 0) field->maximum_size(c.limit);
    std::string text = Utf8(c.text);
    // Setting the value moves the cursor, so a text the person has just typed, already equal, is
    // left alone.
    if (text != field->value()) field->value(text.c_str());
  }
}

}  // namespace

// An open menu holds the keyboard, and keys that are none of its own come
// here: an accelerator still reaches the main window, and the menu closes so
// that its command runs at once.
int AcceleratorWhileMenuOpen(int event) {
  Fl_Window* menu = Fl::grab();
  if (event != FL_SHORTCUT || !menu) return 0;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    // Menus and dialogs are windows of other classes and are passed over.
    auto* main = dynamic_cast<MainWindow*>(w);
    if (!main || !PostKey(main->hwnd())) continue;
    // The key is replaced only after PostKey has read it. The open menu then sees Escape and
    // closes.
    Fl::e_keysym = FL_Escape;
    menu->handle(FL_KEYBOARD);
    return 1;
  }
  return 0;
}

}  // namespace winsys

// The module's one entry, found by name when vdshower loads it: the FLTK
// screen set up and the program run on it.
extern "C" int VdRunOnFltk(int argc, char** argv, winsys::HINSTANCE instance, winsys::WinMainFunction entry) {
  using namespace winsys;
  // The window class ties the windows to the desktop entry (StartupWMClass).
  const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
  // The program name without its folders: "/opt/bin/app" gives "app".
  static std::string window_class = argc > 0 ? (slash ? slash + 1 : argv[0]) : "vdshower";
  Fl_Window::default_xclass(window_class.c_str());
  // Opens the display early, so that text can be measured before the first window is shown.
  fl_open_display();
  Fl::set_labeltype(kMenuLabel, DrawMenuLabel, MeasureMenuLabel);
  Fl::visual(FL_RGB);
  fl_message_hotspot(0);
  fl_message_font(FL_HELVETICA, kFontSize);
  fl_close = "OK";
  Fl::add_handler(AcceleratorWhileMenuOpen);
  FltkScreen screen;
  int status = RunProgramOn(&screen, argc, argv, instance, entry);
  // The screen is a local object, so the window system has to let go of it before this function
  // returns.
  SetScreen(nullptr);
  return status;
}
