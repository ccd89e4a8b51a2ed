/*
 * Forwards the figures' text drawing and measuring to a table of function pointers that the view
 * code installs, and does nothing, or returns false when measuring, while an entry is null.
 */
#include "document/text_output.h"

namespace {
FigureTextHooks& Hooks()
{
    // Built on the first call, so hooks can be installed during static initialisation.
    // SetFigureTextHooks replaces the whole table, including entries left null.
    static FigureTextHooks hooks;
    return hooks;
}
}  // namespace

void SetFigureTextHooks(const FigureTextHooks& hooks) { Hooks() = hooks; }
const FigureTextHooks& GetFigureTextHooks() { return Hooks(); }

void DrawViewText(CView3d* view, const char* utf8)
{
    if (Hooks().drawText && utf8) Hooks().drawText(view, utf8);
}

void DrawNameLabel(CWnd* window, const char* utf8, const CPoint3d& world, COLORREF color)
{
    if (Hooks().drawLabel && utf8 && *utf8) Hooks().drawLabel(window, utf8, world, color);
}

void DrawNameLabelAlong(CWnd* window, const char* utf8, const CPoint3d& at, const CPoint3d& towards, COLORREF color,
                        bool below)
{
    if (Hooks().drawLabelAlong && utf8 && *utf8) Hooks().drawLabelAlong(window, utf8, at, towards, color, below);
}

bool MeasureNameLabel(const char* utf8, int& width, int& height)
{
    return Hooks().measureLabel && utf8 && Hooks().measureLabel(utf8, width, height);
}
