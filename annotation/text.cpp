/*
 * A line of text in the plan, held as an anchor, a height, an angle in tenths of a degree and an
 * end point. Draw2D measures the text with the selected font and writes the end point back, so
 * picking, the frame and the bounding box rest on the last drawing; before it a newly made text
 * has both points in one place. The end is kept unturned, and FrameCorners applies the angle for
 * the knot frame and for DistanceXY. The text can also leave as DXF entities or be turned into
 * outline polylines, and its properties are edited through a callback that the application
 * registers.
 */
#include "annotation/text.h"

#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "document/text_output.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <cmath>
#include <new>
#include <numbers>

IMPLEMENT_SERIAL(CText, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr int kLogPixelsY = 90;
constexpr int kDashed = 1;

// Null until SetTextEditor is called; EditProperties then changes nothing.
TextEditor g_TextEditor = nullptr;

// A text frame's corner turned about the vertical through the anchor.
CPoint3d Turned(const CPoint3d& anchor, const CPoint3d& p, int angle)
{
    CPoint3d q = p;
    // The axis is vertical through the anchor, the 100 serving only to give it a direction. Tenths
    // of a degree become radians: 900 · pi / 1800 is pi / 2.
    if (angle != 0) q.RotateAboutLine(anchor, anchor + CPoint3d(0, 0, 100), angle * std::numbers::pi / 1800.0);
    return q;
}

// Points of a glyph piece from the pen's place, the end included.
void Flatten(double fx, double fy, const CGlyphContour::Piece& piece, std::vector<CPoint3d>& out)
{
    if (piece.degree <= 1) {
        out.emplace_back(piece.x, piece.y, 0.0);
        return;
    }
    constexpr int kSteps = 8;
    // Counting starts at 1 because the pen's place is already in the list; the last step has t = 1
    // and so lands on the end of the piece.
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1.0 - t;
        double x, y;
        if (piece.degree == 2) {
            x = u * u * fx + 2 * u * t * piece.c1x + t * t * piece.x;
            y = u * u * fy + 2 * u * t * piece.c1y + t * t * piece.y;
        } else {
            x = u * u * u * fx + 3 * u * u * t * piece.c1x + 3 * u * t * t * piece.c2x + t * t * t * piece.x;
            y = u * u * u * fy + 3 * u * u * t * piece.c1y + 3 * u * t * t * piece.c2y + t * t * t * piece.y;
        }
        out.emplace_back(x, y, 0.0);
    }
}

// The next character of a UTF-8 text (one to four bytes).
CString NextChar(const char*& p)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    // The lead byte gives the length: 0xD0 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three. A
    // stray byte counts as one character, so the pointer moves on and callers' loops end. The copy
    // below also stops at the terminator, should the text break off inside a character.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    CString s;
    for (int i = 0; i < n && *p; ++i) s += *p++;
    return s;
}

}  // namespace

CText::CText() : CFigure(FIG_TYPE_TEXT, kDefaultColor), m_FontName(GetDraftOptions().fontName) {}

// The end point starts at the anchor, so the frame has no size until Draw2D has measured the text.
CText::CText(const CString& text, const CPoint3d& point, int height, int angle)
    : CFigure(FIG_TYPE_TEXT, kDefaultColor), m_Point(point), m_PointEnd(point),
      m_fHeight(static_cast<float>(height)), m_nAngle(angle), m_Text(text), m_FontName(GetDraftOptions().fontName)
{
    m_Name = FormatString("Text %d", static_cast<int>(m_ID));
}

CText::CText(const CText& src) : CFigure(FIG_TYPE_TEXT, src.m_Color)
{
    CFigure::CopyFrom(&src);
    m_Name = src.m_Name;
    m_Text = src.m_Text;
    m_Point = src.m_Point;
    m_PointEnd = src.m_PointEnd;
    m_FontName = src.m_FontName;
    m_fHeight = src.m_fHeight;
    m_nAngle = src.m_nAngle;
    m_nFlags = src.m_nFlags;
    m_nReserved = src.m_nReserved;
}

void CText::Serialize(CArchive& ar)
{
    // The base part comes first, and the reading list below must match the writing list in order
    // and type. The three integers travel as LONG, which is why reading goes through locals.
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Text << m_Point.x << m_Point.y << m_Point.z << m_PointEnd.x << m_PointEnd.y << m_PointEnd.z
           << m_FontName << m_fHeight << static_cast<LONG>(m_nAngle) << static_cast<LONG>(m_nFlags)
           << static_cast<LONG>(m_nReserved) << m_bReserved1 << m_bReserved2 << m_fReserved;
        return;
    }
    LONG angle = 0, flags = 0, reserved = 0;
    ar >> m_Text >> m_Point.x >> m_Point.y >> m_Point.z >> m_PointEnd.x >> m_PointEnd.y >> m_PointEnd.z >>
        m_FontName >> m_fHeight >> angle >> flags >> reserved >> m_bReserved1 >> m_bReserved2 >> m_fReserved;
    m_nAngle = angle;
    m_nFlags = flags;
    m_nReserved = reserved;
}

CFigure* CText::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CText(*this);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    // The copy constructor has taken over the contents; identity is decided last, by keepId.
    // Callers must be ready for the null returned above.
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CText::CopyFrom(const CFigure* src)
{
    // The type is checked before anything is written, so a source of another kind leaves this text
    // unchanged.
    const auto* t = dynamic_cast<const CText*>(src);
    if (!t) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    if (CFigure::CopyFrom(src) != 0) return 1;
    m_Text = t->m_Text;
    m_Point = t->m_Point;
    m_PointEnd = t->m_PointEnd;
    m_FontName = t->m_FontName;
    m_fHeight = t->m_fHeight;
    m_nAngle = t->m_nAngle;
    m_nFlags = t->m_nFlags;
    m_nReserved = t->m_nReserved;
    return 0;
}

void CText::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    // The negated test refuses NaN as well as zero and negative scales; k is a divisor further
    // down.
    if (!canvas || !(k > 0.0)) return;
    const CPrintOptions& print = GetPrintOptions();
    const CDraftOptions& draft = GetDraftOptions();
    COLORREF colour = print.colorVar == 0 ? RGB(0, 0, 0) : m_Color;
    // Highlighting comes last so that red wins over both the black of the print option and the
    // figure's own colour.
    if (m_Flags & FIG_HIGHLIGHTED) colour = RGB(255, 0, 0);
    const int x = PlanDeviceCoord((m_Point.x + x0) * k), y = PlanDeviceCoord((m_Point.y + y0) * k);
    // The automatic height ignores the zoom, so such a text covers less of the model as k grows.
    // Otherwise height 5 with k2 = 2 gives 20 device units.
    const double h = draft.heightTextDimensAuto == 1 ? draft.sizeDimensText * 10.0 : m_fHeight * k2 * 2.0;
    // Too small or too large a font leaves before measuring, so m_PointEnd keeps the value of an
    // earlier drawing.
    if (!(h >= 2.0 && h <= 800.0)) return;
    int angle = m_nAngle;
    // The sign is turned for real printing only, not for the preview, and just in the local
    // variable: the frame still uses m_nAngle.
    if (canvas->IsPrinting() && !canvas->IsPreview() && print.rotateText == 1) angle = -angle;
    canvas->SetTextColor(colour);
    canvas->SelectFont(m_FontName, static_cast<int>(h), angle);
    // The extent belongs to the font selected in the canvas, so SelectFont has to come first.
    const CSize extent = canvas->GetTextExtent(m_Text);
    m_nExtentX = extent.cx;
    m_nExtentY = extent.cy;
    canvas->TextOutBaseline(x, y, m_Text);
    // Device units go back to model units: an extent of 120 at k = 2 is 60 in the model. The angle
    // is left out here because FrameCorners adds it; turning the end here would turn it twice.
    m_PointEnd.x = m_Point.x + extent.cx / k;
    m_PointEnd.y = m_Point.y + extent.cy / k;
    m_PointEnd.z = m_Point.z;
    if (view && CurveDrawKnots2D(view)) {
        CPoint3d c[4];
        FrameCorners(c);
        CPoint pts[5];
        // The fifth point repeats the first through i % 4, which closes the frame.
        for (int i = 0; i < 5; ++i)
            pts[i] = CPoint(PlanDeviceCoord((c[i % 4].x + x0) * k), PlanDeviceCoord((c[i % 4].y + y0) * k));
        canvas->SelectPen(kDashed, 1, RGB(255, 0, 0), false);
        canvas->Polyline(pts, 5);
    }
    (void)kLogPixelsY;
}

void CText::DrawName(CWnd* window)
{
    if (IsHidden() || m_Text.IsEmpty()) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    DrawNameLabel(window, m_Text, m_Point, colour);
}

void CText::FrameCorners(CPoint3d c[4]) const
{
    // The corners go round the frame, as DistanceToQuad needs neighbours to share an edge. Anchor
    // (0, 0) and end (10, 4) at angle 0 give (0, 0), (10, 0), (10, 4), (0, 4).
    c[0] = m_Point;
    c[1] = Turned(m_Point, CPoint3d(m_PointEnd.x, m_Point.y, m_Point.z), m_nAngle);
    c[2] = Turned(m_Point, m_PointEnd, m_nAngle);
    c[3] = Turned(m_Point, CPoint3d(m_Point.x, m_PointEnd.y, m_PointEnd.z), m_nAngle);
}

void CText::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    m_Point.ToLocalAxes(o, X, Y, Z);
    m_PointEnd.ToLocalAxes(o, X, Y, Z);
}

void CText::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    m_Point.ToWorldAxes(o, X, Y, Z);
    m_PointEnd.ToWorldAxes(o, X, Y, Z);
}

double DistanceToQuad(const CPoint3d& p, const CPoint3d c[4])
{
    // The point is inside a convex quad when it lies on the same side of all four edges, whichever
    // way the corners run. For corners (0, 0), (10, 0), (10, 4), (0, 4) the point (5, 2) gives 20
    // four times and distance 0; (12, 2) gives 20, then -8, so it is outside and the nearest edge
    // is 2 away.
    int sign = 0;
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
        const CPoint3d& a = c[i];
        const CPoint3d& b = c[(i + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        // A zero means the point is on the line of that edge and says nothing about the side, so
        // it is passed over.
        if (s != 0) {
            if (sign != 0 && s != sign) inside = false;
            sign = s;
        }
    }
    // If no edge gave a sign, the quad has collapsed, as for a text not yet drawn, and the
    // distance to the edges decides.
    if (inside && sign != 0) return 0.0;
    double best = NO_HIT;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, DistPointSegment2d(p.x, p.y, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
    return best;
}

double CText::DistanceXY(const CPoint3d& p)
{
    CPoint3d c[4];
    FrameCorners(c);
    return DistanceToQuad(p, c);
}

void CText::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    for (const CPoint3d* p : {&m_Point, &m_PointEnd}) {
        CPoint3d q = *p;
        q.ToLocalAxes(CPoint3d(0, 0, 0), X, Y, Z);
        box.AddPoint(q);
    }
}

BOOL CText::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // The two corners may come in any order; the limits belong to the box and z is not looked at.
    const auto in = [&](const CPoint3d& p) {
        return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
               p.y <= std::max(a.y, b.y);
    };
    return in(m_Point) || in(m_PointEnd) ? TRUE : FALSE;
}

void CText::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    // Both points take the same step, so the measured size survives the move without a new
    // drawing.
    m_Point += dir * t;
    m_PointEnd += dir * t;
}

void CText::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    // Points this close give no dependable direction, so the text stays where it is.
    if (d < 1e-6) return;
    Move(dir, d);
}

void CText::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    m_Point.ScaleAbout(c, kx, ky, kz);
    m_PointEnd.ScaleAbout(c, kx, ky, kz);
    // The height follows the y factor alone; the scaled end point holds until the next drawing
    // measures the text again.
    m_fHeight = static_cast<float>(m_fHeight * ky);
}

void CText::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    m_Point.z = -m_Point.z;
    m_PointEnd.z = -m_PointEnd.z;
}

void CText::WriteInfo(CString title, std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "Text\n");
    CFigure::WriteInfo(title, file);
}

std::vector<CString> CText::DxfLines()
{
    // A text of no document (a sheet's) has no layer to hide it.
    if (GetDocument() ? IsHidden() : IsHiddenFlag()) return {};
    // A TEXT entity holds one line: a text of several lines is one entity a
    // line, each a line and a half of the height below the one before.
    std::vector<CString> out;
    const std::string all = m_Text.GetString();
    // The integer division drops the tenths, 455 becoming 45 degrees, just as the rotation written
    // below does, so the lines stack at right angles to the written direction.
    const double a = m_nAngle / 10 * M_PI / 180.0;
    const CPoint3d down(std::sin(a), -std::cos(a), 0.0);
    const CPoint3d first = FirstLineBase();
    size_t from = 0;
    // The condition lets an empty text through once, so it still yields one entity. After the last
    // line, from is one past the size and the loop ends.
    for (int line = 0; from <= all.size(); ++line) {
        size_t end = all.find('\n', from);
        if (end == std::string::npos) end = all.size();
        std::string text = all.substr(from, end - from);
        // A line end of two characters leaves a carriage return here, which would break the
        // entity's text value.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        from = end + 1;
        // An empty line gives no entity but is still counted, so the next one keeps its place: in
        // "A\n\nB" with height 4, B is 1.5 · 4 · 2 = 12 below A.
        if (text.empty() && line > 0) continue;
        const CPoint3d at = first + down * (1.5 * m_fHeight * line);
        // The strings go in pairs, a group code and then its value; adding or leaving out a single
        // one would shift all that follow.
        for (const CString& l : std::vector<CString>{"0",
                                                      "TEXT",
                                                      "  8",
                                                      FormatString("%d", static_cast<int>(m_Layer)),
                                                      "  6",
                                                      "CONTINUOUS",
                                                      "  62",
                                                      " 7",
                                                      " 10",
                                                      FormatString("%10.4f", at.x),
                                                      " 20",
                                                      FormatString("%10.4f", at.y),
                                                      " 30",
                                                      FormatString("%10.4f", at.z),
                                                      " 40",
                                                      FormatString("%3.0f", static_cast<double>(m_fHeight)),
                                                      " 50",
                                                      FormatString("%d", m_nAngle / 10),
                                                      "  1",
                                                      CString(text.c_str())})
            out.push_back(l);
    }
    return out;
}

int CText::WriteDXF(CDxfFile* file)
{
    for (const CString& line : DxfLines()) CurveWriteDxf(file, line + "\n");
    return 0;
}

double CText::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    const double d0 = Distance3d(p, m_Point), d1 = Distance3d(p, m_PointEnd);
    prim->SetFigure(this);
    // Index 0 stands for the anchor and 1 for the end, the code GetPoint reads back. On a tie, as
    // before the first drawing, the anchor wins.
    prim->Index = d1 < d0 ? 1 : 0;
    return std::min(d0, d1);
}

int CText::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    // The index has a meaning only for the figure it was picked on, so a pick of another figure is
    // refused.
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index == 0) out = m_Point;
    else if (prim->Index == 1) out = m_PointEnd;
    else return 1;
    return 0;
}

int CText::ToCurves(CPlanCanvas* canvas, CObArray* result)
{
    if (!canvas || !result) return 1;
    const double h = m_fHeight;
    const double gap = h * 0.2, lift = h * 0.425;
    double advance = 0.0;
    int failed = 0;
    // The caller's array may already hold figures; the final move must start after them.
    const INT_PTR first = result->GetSize();
    for (const char* p = m_Text.GetString(); *p;) {
        const CString ch = NextChar(p);
        std::vector<CGlyphContour> glyph;
        canvas->GlyphOutline(m_FontName, 2000, ch, glyph);
        std::vector<CLineFig*> curves;
        for (const CGlyphContour& contour : glyph) {
            std::vector<CPoint3d> pts{CPoint3d(contour.startX, contour.startY, 0.0)};
            // The pen's place is passed by value, which matters because Flatten appends to the
            // same vector and may move its storage.
            for (const CGlyphContour::Piece& piece : contour.pieces)
                Flatten(pts.back().x, pts.back().y, piece, pts);
            if (pts.size() < 3) continue;
            // An open contour is closed by repeating its first point; one that already ends there
            // gets no double point.
            if (Distance3d(pts.front(), pts.back()) > 0.0) pts.push_back(pts.front());
            auto* line = new CLineFig(pts.data(), static_cast<int>(pts.size()));
            // Outlines asked for at 2000 and scaled by h / 1000 come to 2·h, the same doubling of
            // the height that Draw2D applies.
            line->Scale(CPoint3d(0, 0, 0), h / 1000.0, h / 1000.0, h / 1000.0);
            curves.push_back(line);
        }
        if (curves.empty()) {
            // A blank has no outline and moves on by the height.
            if (ch != " ") failed = 1;
            advance += h;
            continue;
        }
        double xmin = 1e15, xmax = -1e15;
        for (CLineFig* c : curves) {
            CBoundBox box;
            c->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
            xmin = std::min(xmin, box.XMin);
            xmax = std::max(xmax, box.XMax);
        }
        for (CLineFig* c : curves) {
            c->Move(CPoint3d(1, 0, 0), advance);
            c->Move(CPoint3d(0, 1, 0), lift);
            // The array receives raw pointers and nothing here deletes them, so they pass to the
            // caller.
            result->Add(c);
        }
        // The pen moves on by the drawn width and a fifth of the height: with h = 5, a character 3
        // wide advances it by 4.
        advance += std::fabs(xmax - xmin) + gap;
    }
    for (INT_PTR i = first; i < result->GetSize(); ++i)
        if (auto* c = DynamicDowncast<CFigure>(result->GetAt(i))) c->MoveTo(CPoint3d(0, 0, 0), m_Point);
    // A character without an outline, other than a blank, makes the result 1, but the curves of
    // the remaining characters are in the array all the same.
    return failed;
}

CFigure* MakeTextFigure(const char* text, const CPoint3d& point, int height, int angleTenths)
{
    // Null comes back for a null text as well as for a failed allocation; otherwise the caller
    // owns the new figure.
    if (!text) return nullptr;
    return new (std::nothrow) CText(CString(text), point, height, angleTenths);
}

void SetTextEditor(TextEditor editor) { g_TextEditor = editor; }

void CText::EditProperties()
{
    SetStatusTextId(183);
    // The editor's answer tells whether it changed the text; on false the document is not marked
    // as modified. A text without a document can be edited too.
    if (!g_TextEditor || !g_TextEditor(this)) return;
    if (CVexoDoc* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
}
