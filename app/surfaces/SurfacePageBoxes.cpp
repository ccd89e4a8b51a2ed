/*
 * Collects a surface's search window, offset, extrapolation and flip as texts and control states,
 * and turns them into a numeric record on request. The flip box is handled apart from the other
 * buttons: it reads the controls and redraws the normal's arrow at the view's cursor point.
 */
#include "app/surfaces/SurfacePageBoxes.h"

#include "app/shell/MainFrm.h"
#include "platform/cstring.h"
#include "surfaces/surface.h"
#include "view3d/window/View3d.h"

#include <cstdlib>

CSurfaceBox::CSurfaceBox(CSurface* surface, CWnd* parent) : CDialog(IDD, parent), m_Surface(surface)
{
    // The upper limits start at the surface's m_np and m_nl, or 0 without a surface. Padding such
    // as " 5" does no harm, as atof skips leading blanks.
    m_STo = FormatString("%2d", surface ? surface->m_np : 0);
    m_TTo = FormatString("%2d", surface ? surface->m_nl : 0);
}

void CSurfaceBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_EXTRAPOLATION, m_Extrapolation);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
    DDX_Text(dx, IDC_S_FROM, m_SFrom);
    DDX_Text(dx, IDC_S_TO, m_STo);
    DDX_Text(dx, IDC_T_FROM, m_TFrom);
    DDX_Text(dx, IDC_T_TO, m_TTo);
    DDX_Check(dx, IDC_FLIP, m_Flip);
}

void CSurfaceBox::OnButton(UINT id)
{
    if (id == IDC_FLIP) {
        OnFlipNormals();
        return;
    }
    CDialog::OnButton(id);
}

// Reads the members, not the controls, so UpdateData(true) must have run first. The default radio
// index 2 gives code 3.
void CSurfaceBox::GetParams(SParamRange& out) const
{
    out.sFrom = std::atof(m_SFrom.GetString());
    out.tFrom = std::atof(m_TFrom.GetString());
    out.sTo = std::atof(m_STo.GetString());
    out.tTo = std::atof(m_TTo.GetString());
    out.offset = std::atof(m_Offset.GetString());
    out.flip = m_Flip ? 1 : 0;
    out.code = static_cast<short>(m_Extrapolation + 1);
}

void CSurfaceBox::OnFlipNormals()
{
    CView3d* view = m_View;
    if (!view) {
        CMainFrame* frame = GetMainFrame();
        if (!frame) return;
        view = frame->GetActiveView3d();
    }
    UpdateData(true);
    if (!view || !m_Surface) return;
    CFaceHit hit;
    // A nonzero result means no face point to draw from; leaving here keeps the earlier arrow.
    if (m_Surface->GetFace().PickVertexInView(view->GetCursorViewPoint(), view, hit)) return;
    const CPoint3d dir = m_Flip ? hit.D * -1.0 : hit.D;
    // The arrow drawn before goes; one arrow stays.
    view->RemoveLastTempLine();
    view->AddDirectionArrow(hit.P, dir, 0xFFFF);
    view->Redraw();
}
