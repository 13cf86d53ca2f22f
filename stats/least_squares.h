// The least-squares straight line through n points and its correlation coefficient.
#pragma once

// Main menu item 6: the least-squares line.
void statistics_menu();

// Prints the intercept a, the slope b, the correlation coefficient r and the line
// y = b x + a of the points (x[i], y[i]), then pauses.
void least_squares_fit(int n, const double* x, const double* y);
