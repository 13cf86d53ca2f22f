// One number of an entry (console/number_entry.h), read as read_double reads it.
#pragma once

#include <cstdint>

// Reads one double as read_double does, but once: false when what stands there was refused
// (the rest of its line dropped). The refusal then says where the entry is typed again from:
// restart_row -1 adds nothing, 0 "from the first number", k >= 1 "from the first number of
// row k".
bool read_entry_double(double& value, std::int64_t restart_row);
