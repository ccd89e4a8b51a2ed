// Number text that does not follow the user's locale: material files and
// reports always write and read "." as the decimal point.
#pragma once

#include "platform/cstring.h"

namespace vexo_materials {

// printf-style formatting in the "C" locale.
CString FormatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The C library's text-to-double in the "C" locale; text that is no
// number, and infinities or NaN, read as 0.
double ParseDoubleC(const char* text);
// A number read from a file, narrowed to the float a record keeps: a value
// beyond the float range (which would become an infinity) reads as 0, as
// other numbers the record cannot use do.
float FloatOrZero(double value);
// ParseDoubleC narrowed the same way.
float ParseFloatC(const char* text);
// The whole token as a finite number within the float range, in the "C"
// locale; false for anything else (the readers that refuse damaged files
// use it).
bool ParseWholeFloatC(const char* text, float& out);

}  // namespace vexo_materials
