/*
 * Passes a figure to whichever editor function is installed, and turns typed text into a number,
 * writing the caller's value only on success.
 */
#include "curves/figures/curve_dialogs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
CurveEditFn g_Editor = nullptr;
}  // namespace

void SetCurveEditor(CurveEditFn editor) { g_Editor = editor; }

bool CurveEditFigure(CFigure* figure)
{
    if (!g_Editor || !figure) return false;
    g_Editor(figure);
    return true;
}

bool ReadPlainNumber(const char* text, double& value)
{
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    value = v;
    return true;
}
