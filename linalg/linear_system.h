#pragma once

// Main menu item 3: A x = b by Gauss-Jordan elimination.
void linear_system_screen();
