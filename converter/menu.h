// The main menu with its four submenus, the function keys that act from every
// menu, and the settings dialogs of the plot-file submenu.
#pragma once

// The selected item of each menu; they survive closing and reopening a menu.
struct MenuSelectionsRecord {
  int main = 0;
  int plot_file = 4;
  int display = 0;
  int hard_copy = 1;
  int exit = 1;
};
extern MenuSelectionsRecord MenuSelections;

// Starts the menus afresh: the selections at their first values (the main
// menu on its plot-file item when the drawing has been checked), nothing to
// run, the main frame still to draw, and the function keys installed.
void StartMenus();
// One round of the main loop: the menu drawn, the item chosen in the last
// round run, and a key read.
void MainMenuRound();
// StartMenus, then rounds until the program ends.
[[noreturn]] void MainMenu();

// The key reader behind every menu, installed as the kit's HotKeys: shows
// the status line on row 25 and acts on F2, F3, F5, F8, F9 and F10. Returns a
// character, or an extended key's scan code times 256.
int MenuHotKeys();

// The items of the main menu, as run from it (0 to 6).
void RunMainItem(int item);
