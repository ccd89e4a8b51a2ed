// Replacing the document's local coordinate system. Figures hold their
// geometry in the local system, so a new system re-expresses every figure:
// each keeps its place in the world while its numbers change.
#include "document/group.h"
#include "document/vexodoc.h"

#include <vector>

void CVexoDoc::SetSystemCoord(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int refit)
{
    // Groups hold no geometry of their own: their members are figures of
    // the lists and move as such.
    std::vector<CFigure*> figures;
    const int count = GetNumFigure(0);
    figures.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CFigure* f = Get_Figure_by_index(i);
        if (f && !f->IsKindOf(RUNTIME_CLASS(CGroup))) figures.push_back(f);
    }
    CSystemCoord old;
    GetSystemCoord(old);
    // All out of the old system first, then all into the new one.
    for (CFigure* f : figures) f->FromCS(old);
    for (CFigure* f : figures) f->GeometryToCS(o, X, Y, Z);
    m_LocalCS.Axes().SetSystem(CSystemCoord(o, X, Y, Z));
    if (CView3d* view = GetView3d()) GetInteractionHooks().RecentreView(view, refit != 0);
}

void CVexoDoc::SetCSFromFigure(CFigure* figure)
{
    if (!figure) return;
    CPoint3d o, X, Y, Z;
    GetSystemCoordAxes(o, X, Y, Z);
    WriteUndoView(o, X, Y, Z);
    figure->GetFrame(o, X, Y, Z);
    SetSystemCoord(o, X, Y, Z, 1);
}
