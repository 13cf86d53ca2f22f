// One number of an entry (console/number_entry.h), read as read_double reads it.
#pragma once

#include <cstdint>
#include <string_view>

// Reads one double as read_double does, but once, from text (what the reader's token_text()
// just gave): false when what stands there was refused (the rest of its line dropped). The
// refusal then says where the entry is typed again from, restart_row(entry) being asked only
// then: -1 adds nothing, 0 "from the first number", k >= 1 "from the first number of row k".
bool read_entry_double(std::string_view text, double& value,
                       std::int64_t (*restart_row)(const void* entry), const void* entry);
