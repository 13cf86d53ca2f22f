#pragma once

#include "signal/sequence.h"

// Main menu item 8: circular and segmented convolution.
void convolution_menu();

// Item 1: the circular convolution of two whole sequences, for any number of points.
void full_convolution_screen();
// Item 2: a long sequence convolved segment by segment, the results overlap-added.
void segmented_convolution_screen();

// Shared by both screens.
extern const char* const kGraphicsNote;
// A sequence of a length read (all zero): negative lengths and lengths beyond memory are
// refused and read again.
Sequence sequence_of_typed_length();
// count samples read into values, as one list (console/number_entry.h).
void read_samples(double* values, int count);
