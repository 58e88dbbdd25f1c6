// Menus, accelerators, icons and cursors from the program's resource tables.
#include <cstring>
#include <memory>
#include <utility>

#include "winsys/cp1251.h"
#include "winsys/screen.h"

namespace winsys {

// Turns the program's resource tables into live objects and then serves them. Icon digits become
// RGBA pixels, a flat run of menu entries becomes a tree of items, and accelerator entries are
// copied into tables that outlive the call. Later changes to a menu search that tree by command
// id, and the window that owns the menu is redrawn through the current screen. Key presses join
// the two: a matching accelerator asks the menu for the state of its command before sending it.
const COLORREF kIconPalette[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
};

// Each row must hold at least 32 hex digits, one palette index per pixel.
std::vector<uint8_t> IconPixels(const IconResource& icon) {
  constexpr int kSide = 32;
  auto digit = [&](int x, int y) {
    char c = icon.rows[y][x];
    // The mask keeps the index inside the 16 colours and makes lower case work too: 'a' gives 97 -
    // 65 + 10 = 42, and 42 & 15 is 10.
    return (c >= 'A' ? c - 'A' + 10 : c - '0') & 15;
  };
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      COLORREF c = kIconPalette[digit(x, y)];
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      p[0] = static_cast<uint8_t>(GetRValue(c));
      p[1] = static_cast<uint8_t>(GetGValue(c));
      p[2] = static_cast<uint8_t>(GetBValue(c));
      p[3] = 255;
    }
  // Fill the background from every edge pixel of its colour.
  const int background = digit(0, 0);
  // A stack of pixels still to visit. Background colour enclosed by other colours is not reached
  // from the edges and stays opaque.
  std::vector<std::pair<int, int>> todo;
  for (int i = 0; i < kSide; ++i)
    for (auto [x, y] : {std::pair{i, 0}, {i, kSide - 1}, {0, i}, {kSide - 1, i}}) todo.push_back({x, y});
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // The bounds are tested first because digit() reads the row without checking.
    if (x < 0 || y < 0 || x >= kSide || y >= kSide || digit(x, y) != background) continue;
    uint8_t& alpha = rgba[(y * kSide + x) * 4 + 3];
    // A zero alpha doubles as the visited mark; without it neighbours would push each other for
    // ever.
    if (alpha == 0) continue;
    alpha = 0;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return rgba;
}

// Cursors are told apart by address, so these two objects are the identities that LoadCursor hands
// out.
const Cursor kArrowCursor{0}, kWaitCursor{1};

static bool SameName(LPCSTR a, LPCSTR b) { return a && b && std::strcmp(a, b) == 0; }

// Reads entries up to the kEnd that closes this level.
static void ReadMenuLevel(const MenuResource*& e, std::vector<MenuItem>& items) {
  for (; e->entry != MenuEntry::kEnd; ++e) {
    MenuItem item;
    item.id = e->id;
    item.text = e->text ? Translated(e->text) : "";
    item.checked = e->flags & MF_CHECKED;
    item.grayed = e->flags & (MF_GRAYED | MF_DISABLED);
    if (e->entry == MenuEntry::kSeparator) item.separator = true;
    if (e->entry == MenuEntry::kPopup) {
      item.popup = true;
      // The position is shared by reference: the inner call stops on the popup's own kEnd, and the
      // loop's ++e then steps past it to the next entry of this level.
      ++e;
      ReadMenuLevel(e, item.items);
    }
    items.push_back(std::move(item));
  }
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  if (!instance) return nullptr;
  for (const NamedMenu& m : instance->menus) {
    if (!SameName(m.name, name)) continue;
    // Each successful call builds a separate menu, so checks and greying in one do not show in
    // another.
    auto* menu = new Menu;
    const MenuResource* e = m.entries;
    ReadMenuLevel(e, menu->items);
    return menu;
  }
  return nullptr;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  if (!instance) return nullptr;
  // The tables are held by pointer, so a handle stays valid while the vector grows.
  static std::vector<std::unique_ptr<AcceleratorTable>> loaded;
  for (const NamedAccelerators& a : instance->accelerators) {
    if (!SameName(a.name, name)) continue;
    loaded.push_back(std::make_unique<AcceleratorTable>());
    loaded.back()->entries.assign(a.entries, a.entries + a.count);
    return loaded.back().get();
  }
  return nullptr;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) return nullptr;
  for (const IconResource* icon : instance->icons)
    if (SameName(icon->name, name)) return new Icon{icon};
  return nullptr;
}

BOOL DestroyIcon(HICON icon) {
  // Only the small wrapper from LoadIcon goes; the picture belongs to the resource table. A null
  // icon gives FALSE.
  delete icon;
  return icon != nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (SameName(name, IDC_WAIT)) return &kWaitCursor;
  if (SameName(name, IDC_ARROW)) return &kArrowCursor;
  return nullptr;
}

// Menu items.

static MenuItem* FindItem(std::vector<MenuItem>& items, int id) {
  for (MenuItem& item : items) {
    // Popups and separators do not match, whatever their id, but the items inside a popup are
    // searched. The pointer holds only until the list changes.
    if (!item.popup && !item.separator && item.id == id) return &item;
    if (MenuItem* inner = FindItem(item.items, id)) return inner;
  }
  return nullptr;
}

const MenuItem* FindMenuItem(const Menu& m, int id) { return FindItem(const_cast<Menu&>(m).items, id); }

static int StateOf(const MenuItem& item) {
  return (item.checked ? MF_CHECKED : 0) | (item.grayed ? MF_GRAYED : 0);
}

static void Changed(HMENU menu) {
  // A menu not yet attached to a window has no owner, and its change is only recorded.
  if (menu->owner) CurrentScreen().MenuChanged(menu->owner);
}

int GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = menu ? FindItem(menu->items, static_cast<int>(id)) : nullptr;
  return item ? StateOf(*item) : -1;
}

int CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = menu ? FindItem(menu->items, static_cast<int>(id)) : nullptr;
  if (!item) return -1;
  // The old state is taken before it is overwritten, since callers get it back; -1 is kept for an
  // unknown id.
  int previous = item->checked ? MF_CHECKED : MF_UNCHECKED;
  item->checked = flags & MF_CHECKED;
  Changed(menu);
  return previous;
}

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem* item = menu ? FindItem(menu->items, static_cast<int>(id)) : nullptr;
  if (!item) return -1;
  int previous = item->grayed ? MF_GRAYED : MF_ENABLED;
  item->grayed = flags & (MF_GRAYED | MF_DISABLED);
  Changed(menu);
  return previous;
}

static bool EraseItem(std::vector<MenuItem>& items, int id) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].popup && !items[i].separator && items[i].id == id) {
      items.erase(items.begin() + static_cast<long>(i));
      // Stops at once: the erase has shifted the items behind this one.
      return true;
    }
    if (EraseItem(items[i].items, id)) return true;
  }
  return false;
}

BOOL DeleteMenu(HMENU menu, UINT id, UINT flags) {
  if (!menu || !EraseItem(menu->items, static_cast<int>(id))) return FALSE;
  Changed(menu);
  return TRUE;
}

// Accelerators: a key turns into its command whether or not a menu is open;
// a command whose menu item is greyed is not sent.
// An accelerator fires only with exactly the modifiers it names.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
  if (!table || !msg || msg->message != WM_KEYDOWN) return 0;
  auto held = [&](LPARAM key) { return (msg->lParam & key) != 0; };
  for (const AcceleratorResource& a : table->entries) {
    if (a.key != static_cast<int>(msg->wParam) || ((a.flags & FCONTROL) != 0) != held(kKeyControl) ||
        ((a.flags & FSHIFT) != 0) != held(kKeyShift) || ((a.flags & FALT) != 0) != held(kKeyAlt))
      continue;
    HMENU menu = GetMenu(hwnd);
    // A command without a menu item yields -1 and is still sent.
    int state = menu ? GetMenuState(menu, static_cast<UINT>(a.command), MF_BYCOMMAND) : -1;
    if (state >= 0 && (state & MF_GRAYED)) return 1;
    // The high word of lParam is 1 here, while a menu pick on the FLTK screen passes 0.
    SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(a.command), MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}

}  // namespace winsys
