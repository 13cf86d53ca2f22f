#pragma once

// Main menu item 6: the least-squares line.
void statistics_menu();
