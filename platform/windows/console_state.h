// The Windows console's state and its plain writes: what the console, its input, its status
// line and the handlers of its ends (console_events.cpp) share. Plain values, set before a
// handler is installed, so the handlers may use them from any thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace windows_console {

constexpr DWORD kCtrlCExit = 0xC000013A;  // the status Ctrl-C ends a console program with

extern HANDLE in_handle;
extern HANDLE out_handle;
extern bool in_console;
extern bool out_console;
extern WORD original_attributes;
extern bool have_original_attributes;
extern volatile LONG colours_set;
extern volatile LONG at_line_start;
extern volatile LONG output_failed;
// Set by the control handler: 1 once it lets an event end numkit, counting up each time a
// computation takes Ctrl-C instead.
extern volatile LONG console_event_ends;
extern volatile LONG console_events_taken;

inline bool interactive() { return in_console && out_console; }

// UTF-8 to UTF-16, and UTF-16 appended to out in code page cp.
std::wstring widen(std::string_view text);
void append_narrow(std::string& out, const wchar_t* w, int n, UINT cp);
// UTF-16 to the console.
void console_write(const wchar_t* w, std::size_t n);
// Raw bytes to the redirected output. False, with nothing more written, once it failed.
bool file_write(const char* p, std::size_t n);
// What every exit leaves behind: the original colours for later text and the cursor on a
// fresh line. Called from the control handler's thread too, so it takes no lock.
void restore_console_raw();
// The console control handler (console_events.cpp); a pause hands it the Ctrl-C it read.
BOOL WINAPI on_console_event(DWORD event);

// The input (console_input.cpp): whether a line can be read without waiting, and the next
// piece of it appended to in, UTF-8; false at its end.
bool input_ready();
bool read_console_input(std::string& in, wchar_t& high_surrogate);
bool read_redirected_input(std::string& in, UINT cp);

}  // namespace windows_console
