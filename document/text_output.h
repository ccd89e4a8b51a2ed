// What figures need of a 3D view's text output, supplied by the view code at
// start-up so that figures stay free of windows and fonts: text at the
// current raster position (axis letters, point labels) and the name label of
// a figure at a world point.
#pragma once

#include "platform/types.h"

class CView3d;
class CWnd;
class CPoint3d;

struct FigureTextHooks {
    // Text (UTF-8) at the current raster position in the view's bitmap font,
    // in the current colour.
    void (*drawText)(CView3d* view, const char* utf8) = nullptr;
    // A name label over the view: its top-left corner at the client
    // position of the world point, in the colour; a text of several lines
    // ('\n' between them) is set line under line at the font's spacing.
    void (*drawLabel)(CWnd* window, const char* utf8, const CPoint3d& world, COLORREF color) = nullptr;
    // A label centred on the client position of `at`, standing just above
    // the screen line from `at` towards `towards` (just under it when
    // `below`) and turned with it so that it reads from left to right
    // (bottom to top when upright); level when the two project onto one
    // pixel.
    void (*drawLabelAlong)(CWnd* window, const char* utf8, const CPoint3d& at, const CPoint3d& towards,
                           COLORREF color, bool below) = nullptr;
    // The size in pixels of the label drawLabel would set for the text:
    // its widest line and its lines' height; false while no view draws.
    bool (*measureLabel)(const char* utf8, int& width, int& height) = nullptr;
};

void SetFigureTextHooks(const FigureTextHooks& hooks);
const FigureTextHooks& GetFigureTextHooks();

// The hooks' calls; nothing when no view installed them.
void DrawViewText(CView3d* view, const char* utf8);
void DrawNameLabel(CWnd* window, const char* utf8, const CPoint3d& world, COLORREF color);
void DrawNameLabelAlong(CWnd* window, const char* utf8, const CPoint3d& at, const CPoint3d& towards, COLORREF color,
                        bool below = false);
bool MeasureNameLabel(const char* utf8, int& width, int& height);
