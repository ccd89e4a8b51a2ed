// The document's grip list: drag handles that editing figures place on
// their points. The grips themselves (drawing, hit test, drag) are the 3D
// view's; the document owns them, offers them button presses and makes them
// re-read their points.
#include "document/command_protocol.h"
#include "document/vexodoc.h"
#include "view3d/core/grip.h"
#include "view3d/core/picker.h"

namespace {

bool PointOfPrim(CVexoDoc* doc, const CSelectPrim& prim, CPoint3d& out)
{
    return doc && doc->GetPointOfPrim(&prim, &out) == 0;
}

// Grips find their primitives' points through the document.
const bool g_LookupInstalled = (SetGripPointLookup(&PointOfPrim), true);

}  // namespace

void CVexoDoc::AddGrip(CGrip* grip)
{
    if (grip) m_Grips.push_back(grip);
}

void CVexoDoc::ClearGrips()
{
    // Detach the list first: a grip's destructor must not see itself listed.
    std::vector<CGrip*> grips;
    grips.swap(m_Grips);
    for (CGrip* g : grips) delete g;
}

bool CVexoDoc::TryGrips(CView3d* view, int keyFlags, int x, int y)
{
    CView3dPicker* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return false;
    for (CGrip* g : m_Grips)
        if (g->HitTest(picker, keyFlags, x, y)) {
            g->Drag(picker, keyFlags, x, y);
            return true;
        }
    return false;
}

bool CVexoDoc::HitGrip(CView3d* view, int keyFlags, int x, int y)
{
    CView3dPicker* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return false;
    for (CGrip* g : m_Grips)
        if (g->HitTest(picker, keyFlags, x, y)) return true;
    return false;
}

void CVexoDoc::DrawGrips(const CView3dPicker* view)
{
    if (!view) return;
    for (CGrip* g : m_Grips) g->Draw3D(view);
}

void CVexoDoc::UpdateGrips()
{
    if (m_Grips.empty()) return;
    for (CGrip* g : m_Grips) g->UpdateFromPick(this);
    RedrawActiveView();
}
