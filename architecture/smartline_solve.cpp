// Re-solving a smart line against its constraints, and the knot move.
#include "architecture/smartline.h"

#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"

// Solves inside plane mode and leaves it on both paths. An empty line or a failed solve returns 1.
// RefreshClosed runs even after a failed solve, but touching sketches and fillets are updated only
// after a good one.
int CSmartLine::UpdateByParams()
{
    CSystemCoord frame;
    EnterPlaneMode(frame);
    ClearSolveFlags();
    if (m_Links.empty()) {
        LeavePlaneMode();
        return 1;
    }
    const int solved = CLinkSketch::Solve(&frame);
    LeavePlaneMode();
    RefreshClosed();
    if (solved != 0) return 1;
    // Sketches whose ends touch this one follow it.
    if (CVexoDoc* doc = GetDocument()) doc->NotifySketches(this);
    return ApplyAllFillets();
}

// Unlike UpdateByParams, this neither switches plane mode nor touches the fillets, so MoveKnot can
// call it while it already holds plane mode.
int CSmartLine::SolveLine()
{
    CSystemCoord frame;
    GetOwnerFrame(frame);
    ClearSolveFlags();
    if (m_Links.empty()) return 1;
    return CLinkSketch::Solve(&frame) != 0 ? 1 : 0;
}

int CSmartLine::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* /*view*/)
{
    if (!prim || prim->Kind != 10) return 0;
    CLinkLine* link = GetLinkById(prim->SubIndex);
    if (!link || prim->Index < 0 || prim->Index >= link->m_num) return 1;
    const bool wasPlane = m_PlaneMode != 0;
    double s = p.x, t = p.y;
    // In plane mode x and y of p already serve as plane coordinates; otherwise p is converted
    // first.
    if (!wasPlane) PointTo2D(p, s, t);
    CSystemCoord frame;
    EnterPlaneMode(frame);
    const CPoint3d q(s, t, 0.0);
    int r = 0;
    if (link->SetPoint(prim->Index, q, 0) != 0) {
        r = 1;
    } else {
        // The neighbours that share the knot follow it before the solve.
        if (prim->Index == link->m_num - 1)
            if (CLinkLine* next = GetNextLink(link); next && next != link) next->SetPoint(0, q, 0);
        if (prim->Index == 0)
            if (CLinkLine* prev = GetPrevLink(link); prev && prev != link) prev->SetEndPoint(q, 0);
        r = SolveLine();
    }
    // Plane mode that was on before the call stays on for the caller.
    if (!wasPlane) LeavePlaneMode();
    ApplyAllFillets();
    RefreshClosed();
    if (CVexoDoc* doc = GetDocument()) doc->NotifySketches(this);
    return r;
}
