/*
 * Draws menus from tables and looks keys up in the same rows, with run_menu looping over both
 * until the leaving row is chosen.
 */
#include "console/menu_table.h"

#include "console/console.h"
#include "console/progress.h"

namespace {

void draw_lines(std::span<const MenuLine> lines) {
    for (const MenuLine& line : lines) {
        print_text(line.text);
        if (line.wait_after) wait_ms(line.wait_after);
    }
}

}  // namespace

void draw_menu(const Menu& menu) {
    draw_lines(menu.head);
    for (const MenuItem& item : menu.items) {
        print_text(item.label);
        if (item.wait_after) wait_ms(item.wait_after);
    }
    draw_lines(menu.foot);
}

// The first row wins if two share a key; the result points into the menu's own table.
const MenuItem* menu_item(const Menu& menu, int key) {
    for (const MenuItem& item : menu.items)
        if (item.key == key) return &item;
    return nullptr;
}

void run_menu(const Menu& menu) {
    for (;;) {
        clear_screen();
        flush_input();
        draw_menu(menu);
        const MenuItem* item = menu_item(menu, read_key());
        // An unknown key gives a null item, which passes both tests and redraws.
        if (item && !item->run) return;
        if (item) run_screen(item->run);
    }
}
