// Text in the 3D view's frames: the view's bitmap font as 256 display lists
// (one per Windows-1251 byte), the text output figures reach through their
// text hooks (axis letters at the raster position, name labels at a client
// position), and the zoom-dependent scaling of text heights.
//
// Everything drawing needs a current context; the glyph bitmaps come from the
// platform's font (platform/glyphs.h), so this file needs no toolkit.
#pragma once

#include "platform/glyphs.h"

#include <algorithm>
#include <string>
#include <vector>

class CFigure;
class CPoint3d;
class CVexoDoc;
class CView3dPicker;
class CWnd;

namespace view3d {
// The first display-list name the font tries.
inline constexpr unsigned kFontListBase = 1000;
inline constexpr int kFontListCount = 256;
}  // namespace view3d

class CGLBitmapFont {
public:
    // In the current context: the first block of 256 list names from 1000
    // on (in steps of 256) none of which is a list yet, and one list per
    // glyph. False, and no lists, without 256 glyphs.
    bool Create(const std::vector<CGlyphBitmap>& glyphs);
    // Deletes the lists; the context that made them must be current.
    void Destroy();
    // Forgets the lists when their context is gone.
    void Forget() { m_Built = false; }
    bool IsBuilt() const { return m_Built; }
    unsigned ListBase() const { return m_ListBase; }
    // Pixels from the baseline to the top of the tallest glyph cell.
    int Ascent() const { return m_Ascent; }
    // Pixels from one line's top to the next one's: the tallest cell above
    // the baseline and the deepest below it (at least 1).
    int LineSpacing() const { return std::max(1, m_Ascent + m_Descent); }

    // The text's characters at the current raster position, in the colour
    // the raster position took; nothing without lists. The list base is
    // saved and restored around the call.
    void DrawText(const char* utf8) const;
    // The text with the top-left corner of its first cell at the client
    // pixel (x, y) of the current viewport (y counted from the top), in the
    // colour, over everything (no depth test, no lighting, no texture); the
    // matrices and the state are restored.
    void DrawTextAtClient(int x, int y, const char* utf8, COLORREF color) const;
    // The pen's advance over the text, in pixels.
    double TextWidth(const char* utf8) const;
    // The text turned by an angle (radians, counter-clockwise on the
    // screen) about the start of its baseline at the client point (x, y)
    // (y counted from the top), drawn pixel by pixel as small squares in the
    // colour, over everything; the matrices and the state are restored.
    void DrawTextTurned(double x, double y, double angle, const char* utf8, COLORREF color) const;

private:
    unsigned m_ListBase = view3d::kFontListBase;
    bool m_Built = false;
    // The glyphs the lists were made of, for the turned text.
    std::vector<CGlyphBitmap> m_Glyphs;
    int m_Ascent = 0;
    int m_Descent = 0;
};

// The bytes the font draws for a UTF-8 text: Windows-1251, with '?' for
// every character the code page cannot hold and for bytes that are not UTF-8.
std::string FontBytes(const char* utf8);

// Text height in pixels at the view's zoom: a quarter (integer division) in
// quiet mode; unchanged with the fixed-height option; otherwise
// height / (u x 3.5) x 20 truncated, u = (xmax - xmin) / (width x 0.3125).
// A view without a width or a rectangle keeps the height.
int ScaleTextHeightFor(int height, bool quiet, bool fixedHeight, const CView3dPicker& camera);

// Where a label along a screen line starts: centred on the client point
// (ax, ay), its baseline `gap` pixels above the line towards (bx, by) and
// turned with it, upside-down directions reversed so that it reads left to
// right (an upright line reads upwards). Client pixels, y counted from the
// top; the angle counter-clockwise on the screen, in (-pi/2, pi/2].
struct CLabelPlacement {
    double x = 0.0, y = 0.0;  // start of the baseline
    double angle = 0.0;
};
CLabelPlacement PlaceLabelAlong(double ax, double ay, double bx, double by, double width, double gap);

// A label of several lines over the view: the text split at '\n' (a '\r'
// before it dropped), the first line's top-left corner at the client point
// (x, y) and each next one `lineSpacing` pixels lower. Empty lines keep
// their place but are not listed.
struct CLabelLine {
    int x = 0, y = 0;  // top-left corner, client pixels (y counted from the top)
    std::string text;
};
std::vector<CLabelLine> LayOutLabelLines(const char* utf8, int x, int y, int lineSpacing);

// Client position of a world point for a name label: the camera's
// world-to-screen projection, (300, 300) when it gives nothing.
void LabelClientPosition(const CView3dPicker& camera, const CPoint3d& world, int& x, int& y);

// While one lives, figures' text output draws with this font and camera
// (null font: no text). Scopes nest; the previous one comes back.
class CTextOutputScope {
public:
    CTextOutputScope(const CGLBitmapFont* font, const CView3dPicker* camera);
    ~CTextOutputScope();
    CTextOutputScope(const CTextOutputScope&) = delete;
    CTextOutputScope& operator=(const CTextOutputScope&) = delete;

private:
    const CGLBitmapFont* m_PrevFont;
    const CView3dPicker* m_PrevCamera;
};

// Connects the figures' text hooks to the scope above (once).
void InstallTextOutputHooks();

// A frame's name labels, inside a scope: the drawing option "Name" is
// taken into g_bShowNames; the document's labels (CVexoDoc::DrawAllNames),
// then each temporary figure's.
void DrawNameLabels(CVexoDoc* doc, CWnd* window, const std::vector<CFigure*>& temporaries, bool showNames);
