#pragma once

// Main menu item 8: circular and segmented convolution.
void convolution_menu();
