// Values the program reads back from its settings file. The file is text
// anyone may edit, so each reader takes any text and gives a value the
// program can use, or says it has none.
#pragma once

#include "platform/wnd.h"

namespace settings {

// The main window's placement as it stores it:
// "flags,show,-1,-1,-1,-1,left,top,right,bottom". False when the text is not
// ten integers or the normal rectangle is no sensible window (each side 100
// to 20000 pixels); maximised when the flags or the show state say so.
bool ParsePlacement(const char* text, CRect& normal, bool& maximised);

// A tolerance: a decimal number with a point whatever the locale, reading
// up to the first character that does not belong to it. Unreadable text, or
// anything below 0.0003 (or not a number), gives the default 0.02.
float ToleranceFromText(const char* text);

// The integer a text begins with (blanks and a sign allowed), 0 when there
// is none; numbers past the int range stop at its ends.
int LeadingInt(const char* text);

}  // namespace settings
