#pragma once

// Main menu item 5: stability by the Hurwitz criterion.
void hurwitz_screen();
