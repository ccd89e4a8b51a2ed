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
// anything outside 0.0003..10 (or not a number), gives the default 0.02.
constexpr double kMinTolerance = 0.0003, kMaxTolerance = 10.0;
float ToleranceFromText(const char* text);

// The integer a text begins with (blanks and a sign allowed), 0 when there
// is none; numbers past the int range stop at its ends.
int LeadingInt(const char* text);

// ---- Values read back at start-up, held to their ranges.
// A stored value the program cannot use (not a number, or outside the range
// the options dialog and the views work with) gives the default, and one
// line in the log names the section, the entry and what it held. A missing
// entry gives the default silently.

// Where those lines go: standard error unless a test or the shell sets
// another function (nullptr restores standard error).
using LogFunction = void (*)(const char* line);
void SetLog(LogFunction log);
// The log line for a stored value that is not used: what it is instead
// (e.g. "outside 1..100") and what is used in its place.
void ReportUnused(const char* section, const char* entry, const char* text, const char* why, const char* used);

// Both read the number a text begins with, as the program does when it
// uses the value (blanks before it allowed, what follows it ignored).
// An integer in low..high.
int CheckedInt(const char* section, const char* entry, const char* text, int low, int high, int fallback);
// A decimal number with a point in low..high; an option that keeps its
// text gets the text to keep: `text` or `fallback`.
const char* CheckedNumberText(const char* section, const char* entry, const char* text, double low, double high,
                              const char* fallback);
// True when the window's normal rectangle can be reached on the desktop
// (the union of the screens): at least 100 by 50 pixels of it on the
// desktop, its title strip not above the desktop's top.
bool PlacementOnDesktop(const CRect& normal, const CRect& desktop);

}  // namespace settings
