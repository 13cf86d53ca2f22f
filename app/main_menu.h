// The main menu: start-up, the menu passes and the farewell.
#pragma once

// The whole session on the current console: colours, introduction, menu until 0, farewell.
// End of input escapes it as EndOfInput.
void main_menu_session();

// The texts about numkit itself that stand where a maker's personal lines would.
extern const char* const kNameLine;
extern const char* const kContactLine;
extern const char* const kGroupLine;
extern const char* const kSignatureLine;
extern const char* const kInstitutionLine;
extern const char* const kAuthorLine;
