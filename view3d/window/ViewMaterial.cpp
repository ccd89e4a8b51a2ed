/*
 * Passes paint and mouse events to the preview grid, using the current client size to turn a click
 * into a cell. The document is asked for anew on each event, and the chosen or renamed material
 * goes out through callbacks that may be unset.
 */
#include "view3d/window/ViewMaterial.h"

IMPLEMENT_DYNCREATE(CViewMaterial, CGLView)
IMPLEMENT_DYNAMIC(CFrameMaterial, CWnd)

void CViewMaterial::OnDrawGL()
{
    const CRect r = GetClientRect();
    m_Preview.Render(Document(), r.Width(), r.Height());
}

void CViewMaterial::OnLButtonDown(UINT, CPoint p)
{
    const CRect r = GetClientRect();
    m_Preview.m_Cell = CMaterialPreview::CellAt(p.x, p.y, r.Width(), r.Height());
    Redraw();
    CVexoDoc* doc = Document();
    if (doc && m_OnChoose) m_OnChoose(m_Preview.MaterialOfCell(doc, m_Preview.m_Cell));
}

void CViewMaterial::OnLButtonDblClk(UINT, CPoint p)
{
    const CRect r = GetClientRect();
    // The cell is worked out from this click and leaves the selected cell alone.
    const int cell = CMaterialPreview::CellAt(p.x, p.y, r.Width(), r.Height());
    CMaterial* material = m_Preview.MaterialOfCell(Document(), cell);
    if (material && m_OnRename) m_OnRename(material);
}

bool CViewMaterial::OnMouseWheel(UINT, short delta, CPoint)
{
    m_Preview.Scroll(Document(), delta);
    Redraw();
    return true;
}

bool CFrameMaterial::CreateIn(CWnd* parent, const CRect& rect)
{
    if (!CreateChild(parent, 0, rect)) return false;
    if (!m_View.CreateView(this, nullptr)) return false;
    m_View.MoveWindow(CRect(0, 0, rect.Width(), rect.Height()));
    m_View.ShowWindow(SW_SHOW);
    return true;
}

void CFrameMaterial::OnSize(int cx, int cy)
{
    // A size message can arrive before the inner view has a window.
    if (m_View.GetSafeHwnd()) m_View.MoveWindow(CRect(0, 0, cx, cy));
}
