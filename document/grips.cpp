// The document's grip list: drag handles that editing figures place on
// their points. The grips themselves (drawing, hit test, drag) are the 3D
// view's; the document owns them, offers them button presses and makes them
// re-read their points.
#include "document/command_protocol.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"

void CVexoDoc::AddGrip(CDragHandle* grip)
{
    if (grip) m_Grips.push_back(grip);
}

void CVexoDoc::ClearGrips()
{
    // Detach the list first: a grip's destructor must not see itself listed.
    std::vector<CDragHandle*> grips;
    grips.swap(m_Grips);
    for (CDragHandle* g : grips) delete g;
}

bool CVexoDoc::TryGrips(CView3d* view, int keyFlags, int x, int y)
{
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return false;
    for (CDragHandle* g : m_Grips)
        if (g->HitTest(picker, keyFlags, x, y)) {
            g->Drag(picker, keyFlags, x, y);
            return true;
        }
    return false;
}

bool CVexoDoc::HitGrip(CView3d* view, int keyFlags, int x, int y)
{
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return false;
    for (CDragHandle* g : m_Grips)
        if (g->HitTest(picker, keyFlags, x, y)) return true;
    return false;
}

void CVexoDoc::DrawGrips(const CPickView* view)
{
    if (!view) return;
    for (CDragHandle* g : m_Grips) g->Draw3D(view);
}

void CVexoDoc::UpdateGrips()
{
    if (m_Grips.empty()) return;
    for (CDragHandle* g : m_Grips) g->UpdateFromPick(this);
    RedrawActiveView();
}
