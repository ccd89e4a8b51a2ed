// The material editor's preview window: a frame without decoration
// (CFrameMaterial) whose only view (CViewMaterial) draws the active
// document's materials as a grid of domes through OpenGL. A click chooses
// the material to edit, a double click renames it, the wheel scrolls by
// rows. The editor tells the view where the document is and what to do
// with a chosen material; the view knows nothing of the editor.
#pragma once

#include "platform/frame.h"
#include "view3d/core/material_preview.h"

#include <functional>

class CMaterial;
class CVexoDoc;

class CViewMaterial : public CGLView {
    DECLARE_DYNCREATE(CViewMaterial)
public:
    CViewMaterial() = default;

    // The document whose materials are shown (null: only the grid).
    std::function<CVexoDoc*()> m_GetDocument;
    // A click chose this material (null: an empty cell).
    std::function<void(CMaterial*)> m_OnChoose;
    // A double click asks for a new name of this material.
    std::function<void(CMaterial*)> m_OnRename;

    // Renders the preview again.
    void Redraw() { CGLView::Redraw(); }
    // The chosen cell and the first row back to 0 (the editor shown again).
    void ResetCells()
    {
        m_Preview.Reset();
        Redraw();
    }

    void OnDrawGL() override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    bool OnMouseWheel(UINT flags, short delta, CPoint p) override;

    CMaterialPreview m_Preview;

private:
    CVexoDoc* Document() const { return m_GetDocument ? m_GetDocument() : nullptr; }
};

// The frame of the preview: a plain child window of the editor that holds
// the view over its whole area.
class CFrameMaterial : public CWnd {
    DECLARE_DYNAMIC(CFrameMaterial)
public:
    // Makes the frame at `rect` in the parent and the view inside it.
    bool CreateIn(CWnd* parent, const CRect& rect);
    void OnSize(int cx, int cy) override;
    CViewMaterial m_View;
};
