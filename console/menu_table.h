// Menus as tables: the lines around the items, and one {key, label, run} row an item, drawn
// and looked up the same way by every menu.
#pragma once

#include <span>

// The line above and below every menu's items.
constexpr char kMenuBorder[] = "\t\t - - - - - - - - - - - - - - - - - - - - - -\n";

struct MenuLine {
    const char* text;
    int wait_after = 0;  // ms after the line is drawn (the main menu is drawn line by line)
};

struct MenuItem {
    int key;
    const char* label;  // the item's line as drawn
    void (*run)();      // nullptr: the item that leaves the menu
    int wait_after = 0;
};

struct Menu {
    std::span<const MenuLine> head;  // the border and the title
    std::span<const MenuItem> items;
    std::span<const MenuLine> foot;  // the border, notes and the prompt, last
};

// The head, the items' labels and the foot, in that order, each followed by its wait.
void draw_menu(const Menu& menu);

// The item chosen by key, or nullptr when no item has it.
const MenuItem* menu_item(const Menu& menu, int key);

// A sub-menu: cleared, the input flushed and drawn, one key read; the leaving item returns,
// an item runs its screen (run_screen) and any other key draws the menu again.
void run_menu(const Menu& menu);
