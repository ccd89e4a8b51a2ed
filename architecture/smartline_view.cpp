// Drawing, picking, editing with grips and the transforms of a smart line.
#include "architecture/smartline.h"

#include "curves/figures/curveview.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/radiusdata.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "geometry/textfunc.h"
#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "sketch/constraint.h"
#include "sketch/constraint_kinds.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Start value of the nearest-distance searches here. A result still equal to it means nothing was
// hit, and since the searches compare with less-than, any ordinary distance replaces it.
constexpr double kNothing = 1e15;

// Writes the characters without the terminating zero, so successive calls join into one text. A
// null file is skipped.
void WriteText(CMemFile* file, const CString& text)
{
    if (file) file->Write(text.GetString(), static_cast<UINT>(std::strlen(text.GetString())));
}

// The grips of a line follow its knots after every move of one of them.
BYTE RefreshGripsAfterMove(CSelectPrim& /*prim*/, const CPoint3d& /*dir*/, double /*dist*/)
{
    // The callback ignores the moved grip it is told about and has the active document update all
    // its grips, since one moved knot can shift others through the solve.
    if (CVexoDoc* doc = GetActiveDocumentForFigures()) doc->UpdateGrips();
    return 1;
}

}  // namespace

// ---- Drawing ---------------------------------------------------------------------------------

void CSmartLine::Draw3D(CView3d* view)
{
    // Draws only in the line pass. The other passes, and a line without segments, leave before any
    // GL state is touched.
    if (!CurveIsLinePass() || m_Links.empty()) return;
    // The mirror copy is made on first drawing, not when the constraint is added. If the axis is
    // unusable, MakeMirrorCopy deletes the constraint, so the same failure and its message do not
    // come back with every redraw.
    if (!m_Mirror && FindMirrorConstraint()) MakeMirrorCopy();
    // Lighting is remembered and put back at the end. Width and stipple are not remembered: they
    // are simply set to 1 and off, which is the state the next figure finds.
    const bool lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    // The stored width is one less than the drawn one, so 0 gives a 1 pixel line and 3 gives 4.
    // The thin flag overrides it with 1.
    glLineWidth((m_Flags & FIG_THIN_LINE) ? 1.0f : static_cast<float>(m_LineWidth) + 1.0f);
    // Style -1 is a solid line and needs no stipple. For the others the low 16 bits of the style
    // are the stipple pattern itself.
    if (m_LineStyle != -1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(CurveLineTypeFactor(m_LineStyle), static_cast<GLushort>(m_LineStyle));
    }
    COLORREF colour = CFigure::m_Color;
    // Inverts the three colour bytes and masks off the fourth, so 0x0000FF becomes 0xFFFF00. Only
    // the fillets are given this colour below; the segments go by their own m_highlight, which
    // Highlight sets together with the flag.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
    for (const CLinkLine* l : m_Links) l->Draw3D(view);
    for (const CFillet& f : m_Fillets) f.DrawGL(view, colour);
    // The copy runs this same method, so afterwards the width may be back at 1 and the stipple
    // off. Anything that needs this line's width or style has to be drawn before this call.
    if (m_Mirror) m_Mirror->Draw3D(view);
    // While the line is edited its knots show, so the grips have a place.
    if (m_Editing && !CurveShowKnots(view))
        for (const CLinkLine* l : m_Links)
            for (int i = 0; i < l->m_num; ++i) CurveDrawPoint(view, l->PointXYZ(i), kLinkKnotColor, 4.0f);
    if (m_Marked) DrawDimensions(view);
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    if (lit) glEnable(GL_LIGHTING);
}

// The figure flag governs the fillets and m_highlight the segments, so both must change together
// or the line would be drawn half highlighted. Unhighlight undoes the same pair.
void CSmartLine::Highlight()
{
    m_Flags |= FIG_HIGHLIGHTED;
    for (CLinkLine* l : m_Links) l->m_highlight = 1;
}

void CSmartLine::Unhighlight()
{
    m_Flags &= ~FIG_HIGHLIGHTED;
    for (CLinkLine* l : m_Links) l->m_highlight = 0;
}

// Each segment keeps a colour of its own, so a change on the figure has to be passed down. The
// mirror copy holds clones of the segments and is rebuilt to pick the colour up.
void CSmartLine::SetColor(COLORREF color)
{
    CFigure::m_Color = color;
    for (CLinkLine* l : m_Links) l->m_color = color;
    RebuildMirrorCopy();
}

void CSmartLine::SetAttributes(const CFigureAttributes& attributes)
{
    CContour::SetAttributes(attributes);
    // The base call may have changed the figure's colour; this hands the current one to the
    // segments and the mirror copy, so it must come second.
    SetColor(CFigure::m_Color);
}

// Constraints and dimensions carry a part id too and have to follow the line into its new part.
void CSmartLine::SetPartID(CPartID id)
{
    CFigure::SetPartID(id);
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) c->SetPartID(id);
}

// The mark makes Draw3D show the dimensions. It is set even without a view; only the arrow at the
// start of the line needs one.
void CSmartLine::MarkInView(CView3d* view)
{
    m_Marked = 1;
    CPoint3d p, dir;
    if (view && GetStart(p, dir) == 0) CurveAddArrow(view, p, dir, 0xFFFF, true);
}

void CSmartLine::Unmark()
{
    // A line being edited keeps its mark, so its dimensions stay visible until EndEdit.
    if (!m_Editing) m_Marked = 0;
}

void CSmartLine::EditProperties()
{
    // Both flags are set before the redraw at the end, because Draw3D reads them to show the
    // dimensions and the knots.
    m_Marked = 1;
    m_Editing = 1;
    PlaceGrips();
    StartSketchEditor(this);
    if (CVexoDoc* doc = GetDocument()) doc->RedrawActiveView();
}

void CSmartLine::EndEdit()
{
    // The editing flag has to be cleared first, as Unmark does nothing while it is set.
    m_Editing = 0;
    Unmark();
}

void CSmartLine::PlaceGrips()
{
    CVexoDoc* doc = GetDocument();
    // A line that belongs to no document yet puts its grips into the active one; without either
    // there is nowhere to put them.
    if (!doc) doc = GetActiveDocumentForFigures();
    if (!doc) return;
    // The document's earlier grips go first, so calling this again replaces the grips instead of
    // doubling them.
    doc->ClearGrips();
    CLinkGripRequest request;
    request.chained = RefreshGripsAfterMove;
    request.prim.SetFigure(static_cast<const CFigure*>(this));
    request.user = this;
    // A knot shared by two segments gets one grip: the end of the earlier.
    for (size_t i = 0; i < m_Links.size(); ++i) {
        CLinkLine* l = m_Links[i];
        // Every segment gets a fresh copy of the request, so nothing AddGrips changes in it can
        // reach the next segment.
        CLinkGripRequest one = request;
        l->AddGrips(one);
    }
}

// ---- Transforms ---------------------------------------------------------------------------------

void CSmartLine::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    // Figure, segments, fillets and mirror copy each hold coordinates of their own, so all four
    // must change system together. GeometryFromCS walks the same four in the opposite direction; a
    // part added to one belongs in the other.
    CFigure::GeometryToCS(o, X, Y, Z);
    for (CLinkLine* l : m_Links) l->PointsToCS(o, X, Y, Z);
    for (CFillet& f : m_Fillets) f.ToLocalAxes(o, X, Y, Z);
    if (m_Mirror) m_Mirror->GeometryToCS(o, X, Y, Z);
}

void CSmartLine::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    for (CLinkLine* l : m_Links) l->PointsFromCS(o, X, Y, Z);
    for (CFillet& f : m_Fillets) f.ToWorldAxes(o, X, Y, Z);
    if (m_Mirror) m_Mirror->GeometryFromCS(o, X, Y, Z);
}

void CSmartLine::Move(const CPoint3d& dir, double t)
{
    // The mirror copy is shifted along with the line, not rebuilt, so the constraint's axis is not
    // consulted here.
    CFigure::Move(dir, t);
    for (CLinkLine* l : m_Links) l->Move(dir, t);
    for (CFillet& f : m_Fillets) f.Move(dir, t);
    if (m_Mirror) m_Mirror->Move(dir, t);
}

void CSmartLine::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    for (CLinkLine* l : m_Links) l->Scale(c, kx, ky, kz);
    for (CFillet& f : m_Fillets) f.ScaleAbout(c, kx, ky, kz);
    if (m_Mirror) m_Mirror->Scale(c, kx, ky, kz);
    // Scaling changes the shape of the segments, so they are brought up to date with To2D at once.
    // Move does not do this. The mirror copy has already done it in its own Scale.
    AfterTransform();
}

void CSmartLine::MirrorLocalZ()
{
    // Dimensions measure in the line's plane, which a mirror turns over.
    ClearDimensions();
    CFigure::MirrorLocalZ();
    for (CLinkLine* l : m_Links) l->MirrorLocalZ();
}

// To be called once the segments' points have changed, as Scale and the two merging methods do. It
// reaches the mirror copy as well.
void CSmartLine::AfterTransform()
{
    for (CLinkLine* l : m_Links) l->To2D();
    if (m_Mirror) m_Mirror->AfterTransform();
}

void CSmartLine::BeforeTransform()
{
    for (CLinkLine* l : m_Links) l->BeforeOwnerTransform();
}

void CSmartLine::EndTransform()
{
    for (CLinkLine* l : m_Links) l->AfterOwnerTransform();
}

int CSmartLine::RefreshForView(CView3d* view)
{
    // The size of a pixel in this view is the tolerance handed to the segments, so their
    // refinement follows the zoom.
    const double scale = CurvePixelSize(view);
    for (CLinkLine* l : m_Links) l->RefreshForTolerance(scale);
    return 0;
}

BOOL CSmartLine::PushPartLevel(WORD level)
{
    // A failure is remembered but does not stop the loops, so every condition gets the level even
    // when an earlier one refused it.
    BOOL failed = CFigure::PushPartLevel(level);
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list)
            if (c->PushPartLevel(level) != 0) failed = TRUE;
    return failed;
}

void CSmartLine::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CContour::CheckReferences(doc, told);
    if (!doc) return;
    // The sketch owns its conditions, so the owner a damaged reference
    // lost is known; a mirror's reference names its axis instead.
    int number = 0;
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) {
            // The count runs on from constraints to dimensions and includes the skipped ones. With
            // three constraints the first dimension is reported as condition 4.
            ++number;
            // An ID of 0 names no figure, so there is nothing to look up.
            if (c->GetKind() == CONSTR_MIRROR || c->m_Prim.ID == 0) continue;
            if (doc->GetFigure(c->m_Prim.PartID, c->m_Prim.ID)) continue;
            // The message prints the lost ID and therefore has to be built before SetFigure
            // overwrites it.
            told.push_back(FormatString("%s: condition %d names sketch %u, which is not in the document; it is given "
                                        "back to this sketch",
                                        DescribeFigureForLog(*this).GetString(), number,
                                        static_cast<unsigned>(c->m_Prim.ID))
                               .GetString());
            c->SetFigure(this);
        }
}

// Any value other than 1 becomes 1, and 1 becomes 0, so a stray value is normalised by the first
// toggle.
void CSmartLine::ToggleDirection() { m_dir = m_dir != 1 ? 1 : 0; }

// ---- Distances and bounds -------------------------------------------------------------------------

double CSmartLine::DistanceXY(const CPoint3d& p)
{
    // The smaller of the distances to the segments and to the fillet arcs. The mirror copy does
    // not take part, and an empty line gives kNothing.
    double best = kNothing;
    for (const CLinkLine* l : m_Links) best = std::min(best, l->DistanceXY(p));
    for (const CFillet& f : m_Fillets) best = std::min(best, f.Distance2D(p));
    return best;
}

double CSmartLine::DistanceInView(const CPoint3d& p, CView3d* view)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (const CLinkLine* l : m_Links) best = std::min(best, l->DistanceInView(p, proj));
    // Fillet arcs are measured with a chord of a fifth of a pixel: a pixel size of 2 gives 0.4. If
    // the view yields no positive pixel size, 0.1 stands in, so the chord is never zero or
    // negative.
    const double chord = CurvePixelSize(view) / 5.0;
    for (const CFillet& f : m_Fillets) best = std::min(best, f.ScreenDistance(p, proj, chord > 0 ? chord : 0.1));
    return best;
}

void CSmartLine::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The box starts inside out so that the first segment sets all six limits. With no segments it
    // stays that way, with each minimum above its maximum, and callers can tell an empty line by
    // that. Only the segments are measured.
    box.XMin = box.YMin = box.ZMin = 1e15;
    box.XMax = box.YMax = box.ZMax = -1e15;
    for (const CLinkLine* l : m_Links) {
        CBoundBox one;
        l->GetBoundBoxCS(X, Y, Z, one);
        box.XMin = std::min(box.XMin, one.XMin);
        box.YMin = std::min(box.YMin, one.YMin);
        box.ZMin = std::min(box.ZMin, one.ZMin);
        box.XMax = std::max(box.XMax, one.XMax);
        box.YMax = std::max(box.YMax, one.YMax);
        box.ZMax = std::max(box.ZMax, one.ZMax);
    }
}

BOOL CSmartLine::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // One segment meeting the box is enough, so the search stops at the first.
    for (const CLinkLine* l : m_Links)
        if (l->IntersectsBox(a, b)) return 1;
    return 0;
}

BOOL CSmartLine::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    for (const CLinkLine* l : m_Links)
        if (l->IsInsideRect(a, b, view)) return 1;
    return 0;
}

void CSmartLine::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    // The segment is chosen by its XY distance and only that one projects the point. Without
    // segments the caller gets p back unchanged.
    out = p;
    const CLinkLine* nearest = nullptr;
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        const double d = l->DistanceToXY(p.x, p.y);
        if (d < best) {
            best = d;
            nearest = l;
        }
    }
    if (nearest) nearest->ProjectPoint(p, out);
}

// ---- Picks --------------------------------------------------------------------------------------------

namespace {

// The straight-line picks skip these two types, because GetLine describes what was picked by two
// end points alone.
bool IsCurved(const CLinkLine* l) { return l->GetType() == LINK_ARC || l->GetType() == LINK_BEZIER; }

}  // namespace

double CSmartLine::PickLine(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->Index = 0;
    // The first segment is entered beforehand, so prim names a segment even when all of them are
    // curved. Only the returned distance tells a hit from that default: it is then still kNothing.
    prim->SubIndex = m_Links.front()->m_id;
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        if (IsCurved(l)) continue;
        const double d = l->DistanceXY(p);
        if (d < best) {
            best = d;
            prim->SubIndex = l->m_id;
        }
    }
    return best;
}

double CSmartLine::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->Index = 0;
    // The sub-figure mark is cleared because prim may come from an earlier pick; the rest goes as
    // in PickLine, but with distances measured in the view.
    prim->IsSubFigure = 0;
    prim->SubIndex = m_Links.front()->m_id;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        if (IsCurved(l)) continue;
        const double d = l->DistanceInView(p, proj);
        if (d < best) {
            best = d;
            prim->SubIndex = l->m_id;
        }
    }
    return best;
}

// Resolves what the line picks wrote: SubIndex is a segment id, not a position in the list, so it
// still finds its segment after others are removed. An id that is gone returns 1.
int CSmartLine::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    if (!prim) return 1;
    const CLinkLine* l = GetLinkById(prim->SubIndex);
    if (!l) return 1;
    a = GetLinkStartPoint(l);
    b = GetLinkEndPoint(l);
    return 0;
}

double CSmartLine::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        int index = 0;
        const double d = l->NearestPoint(p, index);
        // Neighbouring segments share a knot, and the margin leaves it with the earlier one. If
        // both report 0.5, the second fails because 0.500001 is not below 0.5, and rounding noise
        // cannot switch the choice either.
        if (d + 1e-6 < best) {
            best = d;
            prim->SubIndex = l->m_id;
            prim->Index = index;
            prim->Kind = 10;
        }
    }
    for (size_t k = 0; k < m_Fillets.size(); ++k) {
        int index = 0;
        const double d = m_Fillets[k].PickPoint2D(p, index);
        if (d + 1e-6 < best) {
            best = d;
            // For a fillet SubIndex is the position in m_Fillets, not an id. Kind 12 is what tells
            // GetPoint to read it that way, so the two must be written together.
            prim->SubIndex = static_cast<int>(k);
            prim->Index = index;
            prim->Kind = 12;
        }
    }
    // The mirror copy comes last and must beat the best distance of the line's own knots; at equal
    // distance the original wins.
    return MirrorKnotCloser(best, prim, [&](CSmartLine* mirror, CSelectPrim* other) {
        return mirror->PickPoint(p, other);
    });
}

double CSmartLine::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->IsSubFigure = 0;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        int index = 0;
        const double d = l->PickPointInView(p, proj, index);
        if (d + 1e-6 < best) {
            best = d;
            prim->SubIndex = l->m_id;
            prim->Index = index;
            prim->Kind = 10;
        }
    }
    // In the view the fillets' points can be picked only while knots are shown. PickPoint and
    // PickPointInDraftView try them regardless.
    if (CurveShowKnots(view))
        for (size_t k = 0; k < m_Fillets.size(); ++k) {
            int index = 0;
            const double d = m_Fillets[k].PickPointScreen(p, proj, index);
            if (d + 1e-6 < best) {
                best = d;
                prim->SubIndex = static_cast<int>(k);
                prim->Index = index;
                prim->Kind = 12;
            }
        }
    return MirrorKnotCloser(best, prim, [&](CSmartLine* mirror, CSelectPrim* other) {
        return mirror->PickPointInView(p, view, other);
    });
}

// The reverse of the knot picks: Kind decides which list SubIndex refers to. Returns 1 when prim
// is null or its segment or fillet no longer exists.
int CSmartLine::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    switch (prim->Kind) {
    case 10:
    case 30: {
        const CLinkLine* l = GetLinkById(prim->SubIndex);
        return l ? l->CopyPoint(prim->Index, out) : 1;
    }
    // Here SubIndex is a position among the fillets, as PickPoint stores it.
    case 12: {
        const CFillet* f = CLinkSketch::GetFillet(prim->SubIndex);
        return f ? f->GetPoint(prim, out) : 1;
    }
    // MirrorKnotCloser turns 12 into 13 for a fillet of the copy, so the position is looked up in
    // the copy's list. Without a copy the call fails with 1.
    case 13: {
        const CFillet* f = m_Mirror ? m_Mirror->CLinkSketch::GetFillet(prim->SubIndex) : nullptr;
        return f ? f->GetPoint(prim, out) : 1;
    }
    default: {
        // The other kinds name a knot of the mirror copy.
        const CLinkLine* l = m_Mirror ? m_Mirror->GetLinkById(prim->SubIndex) : nullptr;
        return l ? l->CopyPoint(prim->Index, out) : 1;
    }
    }
}

// ---- Text -------------------------------------------------------------------------------------------------


void CSmartLine::AppendDescription(const char* title, CMemFile* file)
{
    if (!file) return;
    const char* crlf = "\r\n";
    WriteText(file, FormatString("Параметрическая линия!%s", crlf));
    // The base class writes its part between the heading and the fillet count, so the order of the
    // calls is the order of the text.
    CFigure::AppendDescription(title, file);
    WriteText(file, FormatString("Число скруглений=%d%s", GetFilletCount(), crlf));
}

void CSmartLine::AppendInfo(CMemFile* file)
{
    if (!file) return;
    const char* crlf = "\r\n";
    WriteText(file, FormatString("%s%s", LoadResString(1124).GetString(), crlf));
    CFigure::AppendInfo(file);
    WriteText(file, FormatString("%s= %5.2f%s", LoadResString(338).GetString(), GetLength(), crlf));
    if (m_Closed) {
        // The area is in square millimetres and is divided by a million for square metres: 2500000
        // is written as 2500000.00 and 2.5000. An open line gets no area entry.
        const double area = GetArea2D();
        WriteText(file, FormatString("Площадь = %5.2f мм.кв. %5.4f м.кв.  %s", area, area / 1000000.0, crlf));
    }
    WriteText(file, FormatString("%s=%d%s", LoadResString(1125).GetString(), GetLinkCount(), crlf));
    WriteText(file, FormatString("%s=%d%s", LoadResString(1126).GetString(), GetFilletCount(), crlf));
    if (!m_Dimens.empty()) WriteText(file, FormatString("Num Dimension=%d%s", static_cast<int>(m_Dimens.size()), crlf));
    if (!m_Constraints.empty())
        WriteText(file, FormatString("Num Constraint=%d%s", static_cast<int>(m_Constraints.size()), crlf));
    if (m_Closed) WriteText(file, FormatString("Is Closed%s", crlf));
    WriteText(file, m_dir == 1 ? FormatString("m_dir=LEFT_DIR%s", crlf) : FormatString("m_dir=RIGHT_DIR%s", crlf));
    WriteText(file, FormatString("count_clock=%d%s", GetWinding(), crlf));
    CBoundBox box;
    // With unit axes the differences of the limits are plain extents along X and Y of the current
    // system. The Z extent is not written.
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    const CString extent = LoadResString(339);
    WriteText(file, FormatString("%s X= %5.2f%s", extent.GetString(), box.XMax - box.XMin, crlf));
    WriteText(file, FormatString("%s Y= %5.2f%s", extent.GetString(), box.YMax - box.YMin, crlf));
    for (const CFillet& f : m_Fillets)
        WriteText(file, FormatString("Fillet R=%s nl=%d np=%d %s", f.m_RadiusText.GetString(), static_cast<int>(f.m_Segment),
                                     f.m_Point, crlf));
    for (CLinkLine* l : m_Links) l->AppendInfo(file);
}

int CSmartLine::GetWinding()
{
    // 1 when the line runs clockwise seen from its plane's +Z, else 0: the
    // sign of the area it encloses in its own frame (negative clockwise).
    // An open line is taken as closed by the chord from its end back to its
    // start; a line that encloses nothing counts as not clockwise. Outside
    // plane mode the points are in the document's current system, which
    // may look at the plane from the other side.
    if (m_Links.empty()) return 0;
    // Curved segments are reduced to a polyline within the model tolerance, so the area below is
    // that of the polygon. The pointer owns it and frees it on every return.
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line || line->np() < 3) return 0;
    CSystemCoord frame, doc;
    GetOwnerFrame(frame);
    GetDocumentFrame(doc);
    if (!m_PlaneMode) {
        // Goes from the document's system to the line's own by way of world coordinates, so these
        // two calls cannot be swapped.
        line->FromCS(doc);
        line->ToCS(frame);
    }
    const int n = line->np();
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint3d& a = *line->GetPoint(i);
        const CPoint3d& b = *line->GetPoint((i + 1) % n);
        // Sums twice the signed area; the modulo in b adds the closing edge. The points (0,0),
        // (0,1), (1,1) give 0, -1 and 0, in total -1, so the line is clockwise and the result is
        // 1.
        twice += a.x * b.y - b.x * a.y;
    }
    return twice < 0.0 ? 1 : 0;
}

void CSmartLine::WriteInfo(CString title, std::FILE* file)
{
    std::FILE* out = file;
    // Without a file from the caller the text is appended to the debug dump, and that file is
    // closed at the end. A file passed in stays open for its owner.
    if (!out) {
        const std::string path = GetDebugDumpFile();
        out = std::fopen(path.c_str(), "a+");
        if (!out) return;
    }
    std::fprintf(out, "%s\n", title.GetString());
    std::fprintf(out, "ID=%ld\n", static_cast<long>(m_ID));
    if (!m_Name.IsEmpty()) std::fprintf(out, "name=%s\n", m_Name.GetString());
    if (!m_Constraints.empty()) std::fprintf(out, "Num Constraint=%d\n", static_cast<int>(m_Constraints.size()));
    for (CConstraint* c : m_Constraints) {
        // The count above covers all constraints, but only kinds 10 and 11 get a line of their
        // own.
        if (c->GetKind() == 11) std::fprintf(out, "CONSTR_NODE_LINKED  Num pnt =%d\n", c->m_Prim.Index);
        else if (c->GetKind() == 10) std::fprintf(out, "CONSTR_TOUCH  Num pnt =%d\n", c->m_Prim.Index);
    }
    for (size_t i = 0; i < m_Links.size(); ++i)
        m_Links[i]->Dump(FormatString("Link %d", static_cast<int>(i) + 1).GetString(), out);
    if (!file) std::fclose(out);
}

int CSmartLine::WriteDXFText(std::string& out)
{
    // A hidden or empty line is no error: it returns 0 and leaves out untouched. WriteDXF
    // recognises this by the empty text and writes nothing.
    if (IsHidden() || m_Links.empty()) return 0;
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line) return 1;
    return line->WriteDXF(out, static_cast<int>(m_Layer), CurveLineTypeName(m_LineStyle), m_LineWidth);
}

int CSmartLine::WriteDXF(CDxfFile* file)
{
    // Checked before the file, so a hidden line succeeds even when no file is given.
    if (IsHidden()) return 0;
    if (!file) return 1;
    std::string text;
    if (WriteDXFText(text)) return 1;
    if (text.empty()) return 0;
    return CurveWriteDxf(file, text.c_str());
}

// ---- 2D views -----------------------------------------------------------------------------------------------

void CSmartLine::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    // Without a device only this line's own drawing is skipped; the mirror copy below still gets
    // its turn and opens a device from dc itself.
    if (device) {
        COLORREF colour = CFigure::m_Color;
        if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
        const int pen = device->SelectPen(m_LineStyle, m_LineWidth, colour);
        for (const CLinkLine* l : m_Links) l->Draw2D(device.get(), x0, y0, k, k);
        for (const CFillet& f : m_Fillets) f.DrawGDI(device.get(), x0, y0, k);
        // The former pen is put back before the copy draws, since the copy selects its own pen in
        // the same way.
        device->RestorePen(pen);
    }
    if (m_Mirror) m_Mirror->Draw2D(view, dc, x0, y0, k, k2);
    if (!device || !CurveDrawKnots2D(view)) return;
    const double limit = GetLength() / 10.0;
    for (const CLinkLine* l : m_Links)
        for (int i = 0; i < l->m_num; ++i)
            CurveDrawKnot2D(view, device.get(), l->PointXYZ(i), x0, y0, k, limit, CFigure::m_Color, 0);
}

double CSmartLine::DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame)
{
    // DistanceXYToLinks measures at scale 1, whereas the draft picks below pass the frame's own
    // scale. The two results can be compared only when that scale is 1.
    return frame ? DistanceXYToLinks(*frame, p) : kNothing;
}

double CSmartLine::PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    if (!prim || !frame || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->Index = 0;
    prim->SubIndex = m_Links.front()->m_id;
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        // Same search as PickLine, including the first segment as the default, but through the
        // model, sheet, offset and scale of the frame.
        if (IsCurved(l)) continue;
        const double d = l->DistanceProbe(p, frame->m_Model, frame->m_Sheet, frame->m_Offset, frame->m_Scale);
        if (d < best) {
            best = d;
            prim->SubIndex = l->m_id;
        }
    }
    return best;
}

double CSmartLine::PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    if (!prim || !frame || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        int index = 0;
        const double d =
            l->PickPointProbe(p, frame->m_Model, frame->m_Sheet, frame->m_Offset, frame->m_Scale, index);
        if (d + 1e-6 < best) {
            best = d;
            prim->SubIndex = l->m_id;
            prim->Index = index;
            prim->Kind = 10;
        }
    }
    for (size_t k = 0; k < m_Fillets.size(); ++k) {
        int index = 0;
        // Fillet points compete with the segment knots found above under the same margin, so a
        // segment's knot wins a tie.
        const double d = m_Fillets[k].PickPointPlaced(p, *frame, index);
        if (d + 1e-6 < best) {
            best = d;
            prim->SubIndex = static_cast<int>(k);
            prim->Index = index;
            prim->Kind = 12;
        }
    }
    return MirrorKnotCloser(best, prim, [&](CSmartLine* mirror, CSelectPrim* other) {
        return mirror->PickPointInDraftView(p, frame, other);
    });
}

// ---- Knots, segments and radii --------------------------------------------------------------------------------

int CSmartLine::GetSegmentKnots(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second)
{
    // The pair is the given knot and the one after it in the same segment: index 2 gives 2 and 3.
    // The upper end is not checked, so prim should not name the last knot. A null prim leaves both
    // untouched.
    return NextPrim(prim, first, second);
}

double CSmartLine::PickLink(const CPoint3d& p, CView3d* view, int& index) const
{
    // The result is a position in the list, not an id. It is 0 also when nothing was found, so the
    // caller has to look at the distance first.
    index = 0;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (size_t i = 0; i < m_Links.size(); ++i) {
        const double d = m_Links[i]->DistanceInView(p, proj);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best;
}

double CSmartLine::PickArcInView(const CPoint3d& p, CView3d* view, int& index) const
{
    // Unlike PickLink, a line without arcs gives -1, which PickRadiusInView tests before it uses
    // the position.
    index = -1;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (size_t i = 0; i < m_Links.size(); ++i) {
        if (m_Links[i]->GetType() != LINK_ARC) continue;
        const double d = m_Links[i]->DistanceInView(p, proj);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best;
}

// Looks only at what PickEndInView offers. When nothing is found prim stays as it was, and Kind is
// not written in either case.
double CSmartLine::PickKnotPlaced(const CPoint3d& p, CView3d* view, CSelectPrim& prim) const
{
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = kNothing;
    for (const CLinkLine* l : m_Links) {
        int index = 0;
        const double d = l->PickEndInView(p, proj, index);
        if (d + 1e-6 < best) {
            best = d;
            prim.SetFigure(static_cast<const CFigure*>(this));
            prim.SubIndex = l->m_id;
            prim.Index = index;
        }
    }
    return best;
}

double CSmartLine::FindFillet(const CPoint3d& p, CView3d* view, int& index)
{
    // Stays -1 when the line has no fillets. The chord is chosen as in DistanceInView, so both
    // report the same distance to a given arc.
    index = -1;
    const CViewProjection proj = CViewProjection::OfView(view);
    const double chord = CurvePixelSize(view) / 5.0;
    double best = kNothing;
    for (size_t k = 0; k < m_Fillets.size(); ++k) {
        const double d = m_Fillets[k].ScreenDistance(p, proj, chord > 0 ? chord : 0.1);
        if (d < best) {
            best = d;
            index = static_cast<int>(k);
        }
    }
    return best;
}

double CSmartLine::PickRadius(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    // The answer has two forms: Kind 1 with the fillet's position in Index, or Kind 2 with the arc
    // segment's id in SubIndex. GetRadius and OwnsPrim read it back by the same rule. Kind 1 with
    // Index -1 means nothing was found.
    prim->Kind = 1;
    prim->Index = -1;
    double best = kNothing;
    for (size_t k = 0; k < m_Fillets.size(); ++k) {
        const double d = m_Fillets[k].Distance2D(p);
        if (d < best) {
            best = d;
            prim->Index = static_cast<int>(k);
        }
    }
    for (const CLinkLine* l : m_Links) {
        if (l->GetType() != LINK_ARC) continue;
        const double d = l->DistanceXY(p);
        // An arc must be strictly closer than the best fillet to replace it. Index keeps the
        // fillet's number then, so only Kind says which field counts.
        if (d < best) {
            best = d;
            prim->Kind = 2;
            prim->SubIndex = l->m_id;
        }
    }
    return best;
}

double CSmartLine::PickRadiusInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    // Same result forms as PickRadius, with both distances taken through the frame.
    if (!prim || !frame) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->Kind = 1;
    prim->Index = -1;
    double best = kNothing;
    for (size_t k = 0; k < m_Fillets.size(); ++k) {
        const double d = m_Fillets[k].DistancePlaced(p, *frame);
        if (d < best) {
            best = d;
            prim->Index = static_cast<int>(k);
        }
    }
    for (const CLinkLine* l : m_Links) {
        if (l->GetType() != LINK_ARC) continue;
        const double d = l->DistanceProbe(p, frame->m_Model, frame->m_Sheet, frame->m_Offset, frame->m_Scale);
        if (d < best) {
            best = d;
            prim->Kind = 2;
            prim->SubIndex = l->m_id;
        }
    }
    return best;
}

double CSmartLine::PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    int fillet = -1;
    double best = FindFillet(p, view, fillet);
    prim->Kind = 1;
    prim->Index = fillet;
    int arc = -1;
    const double d = PickArcInView(p, view, arc);
    // The fillet's answer is already in prim, so it is overwritten only by an arc that exists and
    // is nearer. The position is turned into an id because GetRadius looks segments up by id.
    if (arc >= 0 && d < best) {
        best = d;
        prim->Kind = 2;
        prim->SubIndex = m_Links[static_cast<size_t>(arc)]->m_id;
    }
    return best;
}

int CSmartLine::GetRadius(const CSelectPrim* prim, CRadiusData* data)
{
    if (!prim || !data) return 1;
    if (prim->Kind == 1) {
        const CFillet* f = CLinkSketch::GetFillet(prim->Index);
        if (!f) return 1;
        data->m_Center = f->m_Center;
        // The fillet's radius is measured from its centre to its start point, so it is that of the
        // arc as it stands, not the one written in its text.
        data->m_Radius = f->m_Center.DistanceTo(f->m_Start);
        return 0;
    }
    const CLinkLine* l = GetLinkById(prim->SubIndex);
    // Point 1 is read as the centre below, so the segment must be an arc with at least two points.
    if (!l || l->GetType() != LINK_ARC || l->m_num < 2) return 1;
    data->m_Center = l->PointXYZ(1);
    data->m_Radius = l->GetRadius();
    return 0;
}

int CSmartLine::OwnsPrim(const CPoint3d& p, const CSelectPrim* prim)
{
    if (!prim) return 0;
    if (prim->Kind == 1) {
        const CFillet* f = CLinkSketch::GetFillet(prim->Index);
        // A fillet claims the point only when it lies within the angle the arc sweeps; how far
        // away it is plays no part here.
        return f && f->IsInSweep(p) ? 1 : 0;
    }
    // Segments are named by id, as the picks write them.
    const auto* arc = dynamic_cast<const CArc*>(GetLinkById(prim->SubIndex));
    return arc && arc->IsAngleInSpan(p) ? 1 : 0;
}

namespace {

// Collects knots into the caller's array, each once.
class KnotArray : public CLinkKnotSink {
public:
    explicit KnotArray(CArray<CSelectPrim>* out) : m_Out(out) {}
    bool AddKnot(const CSelectPrim& prim, const CPoint3d&) override
    {
        // Knots are compared by reference, not by place, so two knots at the same spot are both
        // kept if they belong to different segments.
        for (INT_PTR i = 0; i < m_Out->GetSize(); ++i)
            if (SameReference(m_Out->GetAt(i), prim)) return false;
        m_Out->Add(prim);
        return true;
    }
    bool RemoveKnot(const CSelectPrim& prim) override
    {
        for (INT_PTR i = 0; i < m_Out->GetSize(); ++i)
            if (SameReference(m_Out->GetAt(i), prim)) {
                // The loop ends with the removal, so the shifted positions are never walked. One
                // match is enough, as AddKnot lets no duplicates in.
                m_Out->RemoveAt(i);
                return true;
            }
        return false;
    }

private:
    // Borrowed from the caller, who must keep the array alive as long as the sink.
    CArray<CSelectPrim>* m_Out;
};

}  // namespace

void CSmartLine::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out) return;
    // The caller's array is not emptied, so knots from several lines can be gathered in one. Those
    // already in it are not added again.
    KnotArray sink(out);
    CollectKnots(a, b, view, &sink);
}

void CSmartLine::AppendLinkPoints(std::vector<CPoint5d*>& out)
{
    for (CLinkLine* l : m_Links) l->AppendPoints(out);
}

// ---- The mirror copy -------------------------------------------------------------------------------------------

CConstraint* CSmartLine::FindMirrorConstraint() const
{
    // The first mirror constraint in the list decides; a second one would have no effect on the
    // copy.
    for (CConstraint* c : m_Constraints)
        if (c->GetKind() == CONSTR_MIRROR) return c;
    return nullptr;
}

int CSmartLine::MakeMirrorCopy()
{
    if (!m_Mirror) {
        m_Mirror = new (std::nothrow) CSmartLine();
        if (!m_Mirror) {
            ErrorBoxId(323);
            return 1;
        }
    }
    // A rebuild that fails because of the axis has already deleted the copy and cleared m_Mirror.
    if (RebuildMirrorCopy() == 0) return 0;
    if (CConstraint* mirror = FindMirrorConstraint()) {
        // The constraint goes too, otherwise the next Draw3D would find it without a copy and
        // start over.
        DeleteConstraint(mirror);
    }
    return 1;
}

// Makes the copy afresh from the current segments. Without a copy it does nothing and returns 0.
// An unusable axis deletes the copy, so callers must not hold on to m_Mirror across this call.
int CSmartLine::RebuildMirrorCopy()
{
    if (!m_Mirror) return 0;
    m_Mirror->DeleteLinksAndFillets();
    auto* mirror = dynamic_cast<CConstraintMirror*>(FindMirrorConstraint());
    // With the constraint gone the copy remains as an empty line, which Draw3D passes over.
    if (!mirror) return 0;
    CPoint3d a, b;
    if (mirror->GetAxisLine(a, b) != 0) {
        delete m_Mirror;
        m_Mirror = nullptr;
        return 1;
    }
    // The axis in the line's plane: the copy is the reflection across it.
    double as = 0, at = 0, bs = 0, bt = 0;
    PointTo2D(a, as, at);
    PointTo2D(b, bs, bt);
    const double len = std::hypot(bs - as, bt - at);
    // An axis that stands upright on the plane, or has no length, shrinks to a point there and
    // gives no direction to reflect across or divide by.
    if (len < 1e-9) {
        delete m_Mirror;
        m_Mirror = nullptr;
        ErrorBoxId(383);
        return 1;
    }
    const double ux = (bs - as) / len, uy = (bt - at) / len;
    CSmartLine& copy = *m_Mirror;
    copy.CopyContour(this);
    copy.m_Flags &= ~FIG_HIGHLIGHTED;
    for (const CLinkLine* l : m_Links) {
        CLinkLine* twin = l->Clone();
        if (!twin) return 1;
        twin->m_owner = &copy;
        // Clones bring the rounding marks along. They are cleared here and set again below for
        // just those corners that have a fillet in the list.
        twin->m_fillet1 = twin->m_fillet2 = 0;
        copy.m_Links.push_back(twin);
        // The twins keep the ids of their originals, so the copied fillets still find their
        // segments. The copy's id counter has to move beyond them to avoid giving one out twice.
        copy.KeepNextIdPast(twin->m_id);
        for (int i = 0; i < twin->m_num; ++i) {
            CPoint5d& r = twin->m_points[i];
            const double ds = r.s - as, dt = r.t - at;
            // The part along the axis is kept and the part across it changes sign. With the axis
            // from (0,0) to (10,0) the point (3,4) has along = 3, so s = 6 - 3 = 3 and t = 0 - 4 =
            // -4.
            const double along = ds * ux + dt * uy;
            r.s = as + 2.0 * along * ux - ds;
            r.t = at + 2.0 * along * uy - dt;
        }
        twin->ToOwnerCS();
        // A reflection turns the sense of rotation over.
        if (auto* arc = dynamic_cast<CArc*>(twin)) arc->ToggleDirection();
        twin->To2D();
    }
    copy.RefreshClosed();
    // The arcs taken over still lie on the original side. ApplyAllFillets has to run after the
    // marks are set, to fit them to the reflected segments.
    copy.m_Fillets = m_Fillets;
    for (const CFillet& f : m_Fillets) {
        CLinkLine* rounded = copy.GetLinkById(f.m_Segment);
        if (rounded) rounded->m_fillet2 = 1;
    }
    copy.ApplyAllFillets();
    return 0;
}

double CSmartLine::MirrorKnotCloser(double best, CSelectPrim* prim,
                                    const std::function<double(CSmartLine*, CSelectPrim*)>& pick)
{
    if (!m_Mirror || !prim) return best;
    // The copy picks into a prim of its own, so the caller's answer survives when the copy is not
    // nearer.
    CSelectPrim other;
    const double d = pick(m_Mirror, &other);
    if (!(d < best)) return best;
    // Only these three fields are taken over, so prim still names this line as its figure. Kinds
    // 11 and 13 then tell GetPoint to look in the copy: its fillet point 12 becomes 13, its
    // segment knot 10 becomes 11.
    prim->SubIndex = other.SubIndex;
    prim->Index = other.Index;
    prim->Kind = other.Kind == 12 ? 13 : 11;
    return d;
}
