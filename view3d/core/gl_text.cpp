/*
 * Draws labels with a bitmap font whose glyphs are compiled into display lists. UTF-8 text is
 * turned into single CP1251 bytes, and each byte picks a glyph, either as a display list or as
 * stored pixels when the text is turned. The figures reach this through hooks that read the
 * current font and camera from two globals. CTextOutputScope sets those globals for its lifetime,
 * so label drawing needs the hooks installed, a built font and a live scope.
 */
#include "view3d/core/gl_text.h"

#include "document/figure.h"
#include "document/text_output.h"
#include "document/vexodoc.h"
#include "platform/codepage.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/picker.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Borrowed pointers, so the font and camera must outlive the scope that set them. While they are
// null the drawing hooks do nothing and measureLabel returns false.
const CGLBitmapFont* g_Font = nullptr;
const CView3dPicker* g_Camera = nullptr;

// Far outside any window, but still an int.
int ClampToPixels(double v)
{
    // Converting a NaN or an out-of-range double to int is undefined, so both are dealt with
    // before the cast. For example, 2.5e9 becomes 1000000.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// Length of the UTF-8 sequence a lead byte opens; 0 for a byte that cannot
// open one.
size_t SequenceLength(unsigned char lead)
{
    // Only the bit pattern of the lead is tested: 0xD0 & 0xE0 gives 0xC0, hence 2. Continuation
    // bytes 0x80 to 0xBF match no case and give 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

bool BlockIsFree(GLuint base)
{
    for (int i = 0; i < view3d::kFontListCount; ++i)
        if (glIsList(base + static_cast<GLuint>(i))) return false;
    return true;
}

}  // namespace

std::string FontBytes(const char* utf8)
{
    std::string out;
    if (!utf8) return out;
    const std::string_view text(utf8);
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        bool whole = n != 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        std::string one;
        // A valid character that CP1251 lacks becomes a single '?', and its whole sequence is
        // skipped.
        if (TryUtf8ToCp1251(text.substr(i, n), one) && one.size() == 1) out += one;
        else out += '?';
        i += n;
    }
    return out;
}

bool CGLBitmapFont::Create(const std::vector<CGlyphBitmap>& glyphs)
{
    // Cleared first, so that after a refusal the drawing methods return at once. Call Destroy
    // before building again, because the list base it deletes from is reset here.
    m_Built = false;
    m_ListBase = view3d::kFontListBase;
    if (glyphs.size() < static_cast<size_t>(view3d::kFontListCount)) return false;
    // Names another font or a figure already holds are left alone.
    while (!BlockIsFree(m_ListBase)) {
        // Leaves room for the step and for the whole block after it, so list names cannot wrap
        // past UINT_MAX.
        if (m_ListBase > UINT_MAX - 2u * view3d::kFontListCount) return false;
        m_ListBase += view3d::kFontListCount;
    }
    // glBitmap reads its bits under the caller's unpack settings; these calls fix them to
    // byte-aligned rows with the highest bit leftmost.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    m_Ascent = 0;
    m_Descent = 0;
    for (int i = 0; i < view3d::kFontListCount; ++i) {
        const CGlyphBitmap& g = glyphs[static_cast<size_t>(i)];
        // A glyph without usable pixels, such as a space, still gets a list, with an empty bitmap
        // that only moves the pen by its advance.
        const bool ink = g.width > 0 && g.height > 0 &&
                         g.bits.size() >= static_cast<size_t>(g.RowBytes()) * static_cast<size_t>(g.height);
        glNewList(m_ListBase + static_cast<GLuint>(i), GL_COMPILE);
        glBitmap(ink ? g.width : 0, ink ? g.height : 0, g.xorig, g.yorig, g.advance, 0.0f,
                 ink ? g.bits.data() : nullptr);
        glEndList();
        if (ink) {
            // yorig counts the rows below the baseline: a glyph 12 high with yorig 3 gives ascent
            // 9 and descent 3.
            m_Ascent = std::max(m_Ascent, g.height - static_cast<int>(g.yorig));
            m_Descent = std::max(m_Descent, static_cast<int>(g.yorig));
        }
    }
    glPopClientAttrib();
    // The lists took their own copy of the bits when compiled; this copy serves TextWidth and
    // DrawTextTurned.
    m_Glyphs.assign(glyphs.begin(), glyphs.begin() + view3d::kFontListCount);
    m_Built = true;
    return true;
}

void CGLBitmapFont::Destroy()
{
    // Display lists belong to a context, so the one used in Create, or one sharing its lists, must
    // be current.
    if (m_Built) glDeleteLists(m_ListBase, view3d::kFontListCount);
    m_Built = false;
    m_Glyphs.clear();
}

double CGLBitmapFont::TextWidth(const char* utf8) const
{
    if (!utf8 || m_Glyphs.empty()) return 0.0;
    double w = 0.0;
    // Sums the advances from the stored glyphs without any GL call. Line breaks get no special
    // treatment, so text of several lines has to be split first.
    for (const unsigned char c : FontBytes(utf8)) w += m_Glyphs[c].advance;
    return w;
}

void CGLBitmapFont::DrawTextTurned(double x, double y, double angle, const char* utf8, COLORREF color) const
{
    // Draws squares instead of calling the lists, because glBitmap output ignores rotation. x and
    // y give the pen's start on the baseline in client pixels, and angle is in radians,
    // counter-clockwise on the screen.
    if (!m_Built || m_Glyphs.empty() || !utf8 || !*utf8 || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(angle))
        return;
    GLint vp[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, vp);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, vp[2], 0, vp[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, vp[3] - y, 0.0);
    glRotated(angle * 180.0 / M_PI, 0.0, 0.0, 1.0);
    SetGLColor(color);
    // Each lit pixel of a glyph as a unit square in the turned frame whose
    // origin is the pen on the baseline.
    glBegin(GL_QUADS);
    double pen = 0.0;
    for (const unsigned char c : FontBytes(utf8)) {
        const CGlyphBitmap& g = m_Glyphs[c];
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                if (!g.Pixel(col, row)) continue;
                // Row 0 is the bottom row: with yorig 2 it lies at -2, below the baseline, and row
                // 2 stands on it.
                const double px = pen - g.xorig + col, py = row - g.yorig;
                glVertex2d(px, py);
                glVertex2d(px + 1.0, py);
                glVertex2d(px + 1.0, py + 1.0);
                glVertex2d(px, py + 1.0);
            }
        pen += g.advance;
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

// Finds the pen start for text centred on a and running along the line to b; b gives only the
// direction. A negative gap puts the baseline below the line. For a (100, 100), b (200, 100),
// width 40 and gap 3 the result is (80, 97) at angle 0.
CLabelPlacement PlaceLabelAlong(double ax, double ay, double bx, double by, double width, double gap)
{
    // Upwards on the screen is -y in client pixels: work with y up.
    double ux = bx - ax, uy = ay - by;
    const double len = std::hypot(ux, uy);
    // Written as a negated comparison so that NaN also falls back to horizontal text, as do points
    // less than half a pixel apart.
    if (!(len >= 0.5) || !std::isfinite(len)) {
        ux = 1.0;
        uy = 0.0;
    } else {
        ux /= len;
        uy /= len;
    }
    // Read left to right; an upright line reads upwards.
    if (ux < -1e-12 || (std::fabs(ux) <= 1e-12 && uy < 0.0)) {
        ux = -ux;
        uy = -uy;
    }
    // The left normal of the reading direction points above the text.
    const double nx = -uy, ny = ux;
    CLabelPlacement out;
    out.angle = std::atan2(uy, ux);
    const double sx = -ux * width / 2.0 + nx * gap, sy = -uy * width / 2.0 + ny * gap;
    out.x = ax + sx;
    out.y = ay - sy;
    return out;
}

std::vector<CLabelLine> LayOutLabelLines(const char* utf8, int x, int y, int lineSpacing)
{
    std::vector<CLabelLine> out;
    if (!utf8) return out;
    const std::string_view text(utf8);
    int top = y;
    size_t start = 0;
    // The test allows start to equal the size, where substr still gives a valid empty line; the
    // next start is then past the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Empty lines produce no entry but still use up a line's height: "A\n\nB" at y 10 with
        // spacing 15 puts A at 10 and B at 40.
        if (!line.empty()) out.push_back({x, top, std::string(line)});
        top = ClampToPixels(static_cast<double>(top) + lineSpacing);
        start = end + 1;
    }
    return out;
}

void CGLBitmapFont::DrawText(const char* utf8) const
{
    if (!m_Built || !utf8 || !*utf8) return;
    const std::string bytes = FontBytes(utf8);
    // The caller sets the raster position and colour beforehand. Only the list base is restored,
    // so the raster position stays at the end of the text.
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_ListBase);
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    glPopAttrib();
}

void CGLBitmapFont::DrawTextAtClient(int x, int y, const char* utf8, COLORREF color) const
{
    if (!m_Built || !utf8 || !*utf8) return;
    GLint vp[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, vp);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, vp[2], 0, vp[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Must come before glRasterPos, which captures the current colour for the bitmaps that follow.
    SetGLColor(color);
    // A raster position inside the window, then moved by a bitmap of no
    // pixels: a label that starts left of or below the window still shows
    // its visible part.
    glRasterPos2i(0, 0);
    // y is the top of the text, so the baseline lies one ascent lower: with a viewport 600 high, y
    // 100 and ascent 12 it is at 488 from the bottom.
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(x), static_cast<GLfloat>(vp[3] - y - m_Ascent), nullptr);
    DrawText(utf8);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

int ScaleTextHeightFor(int height, bool quiet, bool fixedHeight, const CView3dPicker& camera)
{
    if (quiet) return height / 4;
    if (fixedHeight) return height;
    // The result shrinks as the view box widens. A box 200 wide on 640 pixels gives u = 1, and
    // height 14 becomes 80; a box of 400 gives 40. A zero pixel width makes u non-finite and
    // returns the height unchanged.
    const double u = (camera.m_ViewBox[1] - camera.m_ViewBox[0]) / (camera.m_Width * 0.3125);
    if (!std::isfinite(u) || u <= 0.0) return height;
    const double scaled = height / (u * 3.5) * 20.0;
    return static_cast<int>(std::clamp(scaled, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void LabelClientPosition(const CView3dPicker& camera, const CPoint3d& world, int& x, int& y)
{
    // Kept as the answer when the point cannot be projected or the view box has no extent.
    x = 300;
    y = 300;
    if (camera.m_Perspective) {
        CPoint3d w;
        if (!camera.Project(world, w) || !std::isfinite(w.x) || !std::isfinite(w.y)) return;
        x = ClampToPixels(w.x);
        y = ClampToPixels(w.y);
        return;
    }
    CPoint3d p = world;
    p.ToViewAxes(camera.m_ViewMatrix);
    const double* r = camera.m_ViewBox;
    const double w = r[1] - r[0], h = r[3] - r[2];
    if (w == 0.0 || h == 0.0) return;
    // With a box of -100..100 by -50..50 on 800 by 400 pixels, view point (50, 25) lands on (600,
    // 100).
    x = ClampToPixels((p.x - r[0]) / w * camera.m_Width);
    y = ClampToPixels(camera.m_Height - camera.m_Height * (p.y - r[2]) / h);
}

// The previous pair is saved before it is replaced, so scopes can nest, provided they end in
// reverse order.
CTextOutputScope::CTextOutputScope(const CGLBitmapFont* font, const CView3dPicker* camera)
    : m_PrevFont(g_Font), m_PrevCamera(g_Camera)
{
    g_Font = font;
    g_Camera = camera;
}

CTextOutputScope::~CTextOutputScope()
{
    g_Font = m_PrevFont;
    g_Camera = m_PrevCamera;
}

void InstallTextOutputHooks()
{
    // The lambdas capture nothing and look up the globals on each call, so changing the font needs
    // no new installation.
    FigureTextHooks hooks;
    hooks.drawText = [](CView3d*, const char* utf8) {
        if (g_Font) g_Font->DrawText(utf8);
    };
    hooks.drawLabel = [](CWnd*, const char* utf8, const CPoint3d& world, COLORREF color) {
        if (!g_Font || !g_Camera) return;
        int x = 300, y = 300;
        LabelClientPosition(*g_Camera, world, x, y);
        for (const CLabelLine& line : LayOutLabelLines(utf8, x, y, g_Font->LineSpacing()))
            g_Font->DrawTextAtClient(line.x, line.y, line.text.c_str(), color);
    };
    hooks.drawLabelAlong = [](CWnd*, const char* utf8, const CPoint3d& at, const CPoint3d& towards,
                              COLORREF color, bool below) {
        if (!g_Font || !g_Camera) return;
        int ax = 300, ay = 300, bx = 300, by = 300;
        LabelClientPosition(*g_Camera, at, ax, ay);
        LabelClientPosition(*g_Camera, towards, bx, by);
        // Three pixels between the line and the text's baseline above it,
        // or between the line and the top of the cells under it.
        const double gap = below ? -(3.0 + g_Font->Ascent()) : 3.0;
        const CLabelPlacement place = PlaceLabelAlong(ax, ay, bx, by, g_Font->TextWidth(utf8), gap);
        g_Font->DrawTextTurned(place.x, place.y, place.angle, utf8, color);
    };
    hooks.measureLabel = [](const char* utf8, int& width, int& height) {
        if (!g_Font) return false;
        const std::vector<CLabelLine> lines = LayOutLabelLines(utf8, 0, 0, g_Font->LineSpacing());
        width = 0;
        for (const CLabelLine& line : lines)
            width = std::max(width, static_cast<int>(std::ceil(g_Font->TextWidth(line.text.c_str()))));
        // Taken from the last line that has text, so blank lines between count and trailing ones
        // do not: offsets 0 and 30 with spacing 15 give 45.
        height = lines.empty() ? 0 : lines.back().y + g_Font->LineSpacing();
        return true;
    };
    SetFigureTextHooks(hooks);
}

void DrawNameLabels(CVexoDoc* doc, CWnd* window, const std::vector<CFigure*>& temporaries, bool showNames)
{
    // Set before the names are drawn and not put back afterwards, so the value stays in force
    // after this call.
    g_bShowNames = showNames;
    if (doc) doc->DrawAllNames(window);
    for (CFigure* f : temporaries)
        if (f) f->DrawName(window);
}
