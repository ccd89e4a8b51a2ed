// Drawing, picking, editing with grips and the transforms of a smart line.
#include "architecture/smartline.h"

#include "curves/figures/curveview.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"
#include "platform/file.h"
#include "sketch/constraint.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kNothing = 1e15;

void WriteText(CMemFile* file, const CString& text)
{
    if (file) file->Write(text.GetString(), static_cast<UINT>(std::strlen(text.GetString())));
}

// The grips of a line follow its knots after every move of one of them.
BYTE RefreshGripsAfterMove(CSelectPrim& /*prim*/, const CPoint3d& /*dir*/, double /*dist*/)
{
    if (CVexoDoc* doc = GetActiveDocumentForFigures()) doc->UpdateGrips();
    return 1;
}

}  // namespace

// ---- Drawing ---------------------------------------------------------------------------------

void CSmartLine::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass() || m_Links.empty()) return;
    const bool lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glLineWidth((m_Flags & FIG_THIN_LINE) ? 1.0f : static_cast<float>(m_LineWidth) + 1.0f);
    if (m_LineStyle != -1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(CurveLineTypeFactor(m_LineStyle), static_cast<GLushort>(m_LineStyle));
    }
    COLORREF colour = CFigure::m_Color;
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
    for (const CLinkLine* l : m_Links) l->Draw3D(view);
    for (const CFillet& f : m_Fillets) f.DrawGL(view, colour);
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

void CSmartLine::SetColor(COLORREF color)
{
    CFigure::m_Color = color;
    for (CLinkLine* l : m_Links) l->m_color = color;
}

void CSmartLine::SetPartID(CPartID id)
{
    CFigure::SetPartID(id);
    for (auto* list : {&m_Constraints, &m_Dimens})
        for (CConstraint* c : *list) c->SetPartID(id);
}

void CSmartLine::MarkInView(CView3d* view)
{
    m_Marked = 1;
    CPoint3d p, dir;
    if (view && GetStart(p, dir) == 0) CurveAddArrow(view, p, dir, 0xFFFF, true);
}

void CSmartLine::Unmark()
{
    if (!m_Editing) m_Marked = 0;
}

void CSmartLine::EditProperties()
{
    m_Marked = 1;
    m_Editing = 1;
    PlaceGrips();
    StartSketchEditor(this);
    if (CVexoDoc* doc = GetDocument()) doc->RedrawActiveView();
}

void CSmartLine::EndEdit()
{
    m_Editing = 0;
    Unmark();
}

void CSmartLine::PlaceGrips()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) doc = GetActiveDocumentForFigures();
    if (!doc) return;
    doc->ClearGrips();
    CLinkGripRequest request;
    request.chained = RefreshGripsAfterMove;
    request.prim.SetFigure(static_cast<const CFigure*>(this));
    request.user = this;
    // A knot shared by two segments gets one grip: the end of the earlier.
    for (size_t i = 0; i < m_Links.size(); ++i) {
        CLinkLine* l = m_Links[i];
        CLinkGripRequest one = request;
        l->AddGrips(one);
    }
}

// ---- Transforms ---------------------------------------------------------------------------------

void CSmartLine::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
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
    AfterTransform();
}

void CSmartLine::AfterTransform()
{
    for (CLinkLine* l : m_Links) l->To2D();
    if (m_Mirror) m_Mirror->AfterTransform();
}

// ---- Distances and bounds -------------------------------------------------------------------------

double CSmartLine::DistanceXY(const CPoint3d& p)
{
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
    const double chord = CurvePixelSize(view) / 5.0;
    for (const CFillet& f : m_Fillets) best = std::min(best, f.ScreenDistance(p, proj, chord > 0 ? chord : 0.1));
    return best;
}

void CSmartLine::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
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

bool IsCurved(const CLinkLine* l) { return l->GetType() == LINK_ARC || l->GetType() == LINK_BEZIER; }

}  // namespace

double CSmartLine::PickLine(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim || m_Links.empty()) return kNothing;
    prim->SetFigure(static_cast<const CFigure*>(this));
    prim->Index = 0;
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
            prim->SubIndex = static_cast<int>(k);
            prim->Index = index;
            prim->Kind = 12;
        }
    }
    return best;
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
    return best;
}

int CSmartLine::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    switch (prim->Kind) {
    case 10:
    case 30: {
        const CLinkLine* l = GetLinkById(prim->SubIndex);
        return l ? l->CopyPoint(prim->Index, out) : 1;
    }
    case 11: {
        const CLinkLine* l = GetLinkById(prim->SubIndex);
        return l ? (l->GetMidPoint(out), 0) : 1;
    }
    case 12: {
        const CFillet* f = CLinkSketch::GetFillet(prim->SubIndex);
        return f ? f->GetPoint(prim, out) : 1;
    }
    default:
        return 1;
    }
}

// ---- Text -------------------------------------------------------------------------------------------------

void CSmartLine::AppendInfo(CMemFile* file)
{
    if (!file) return;
    const char* crlf = "\r\n";
    WriteText(file, FormatString("%s%s", m_Name.GetString(), crlf));
    WriteText(file, FormatString("Links=%d Fillets=%d Closed=%d%s", GetLinkCount(), GetFilletCount(),
                                 m_Closed ? 1 : 0, crlf));
    WriteText(file, FormatString("Length=%.3f%s", GetLength(), crlf));
    for (CLinkLine* l : m_Links) l->AppendInfo(file);
}
