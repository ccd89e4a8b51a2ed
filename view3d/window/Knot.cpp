/*
 * Keeps point markers tied to figure primitives and manages the list of them that a 3D view draws.
 * A knot stores the primitive's identity and a cached position, which Refresh looks up again
 * through the active document. The view owns the knots added to it and deletes them on removal or
 * clearing.
 */
#include "view3d/window/Knot.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <GL/gl.h>

#include <algorithm>

int CKnot::s_Made = 0;

// Kind is left out of the comparison, so primitives differing only in Kind count as the same.
bool IsSameKnot(const CSelectPrim& a, const CSelectPrim& b)
{
    return a.ID == b.ID && a.PartID == b.PartID && a.Index == b.Index && a.SubIndex == b.SubIndex &&
           a.SubKind == b.SubKind;
}

CKnot::CKnot(const CPoint3d& p) : m_Point(p) {}

CKnot::CKnot(const CSelectPrim& prim, short tag, COLORREF colour) : m_Tag(tag), m_Colour(colour)
{
    m_Prim.ID = prim.ID;
    m_Prim.PartID = prim.PartID;
    m_Prim.Index = prim.Index;
    m_Prim.SubIndex = prim.SubIndex;
    m_Prim.SubKind = prim.SubKind;
    m_Prim.Kind = prim.Kind;
    // The number is taken even if the position lookup below fails.
    m_Number = ++s_Made;
    if (!GetActiveDocumentForFigures()) {
        InfoBoxId(IDS_NO_ACTIVE_DOC);
        return;
    }
    Refresh();
}

// On failure the previous m_Point is kept. GetPoint signals success with 0.
bool CKnot::Refresh()
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    CFigure* figure = doc ? doc->GetFigureOfPrim(&m_Prim) : nullptr;
    CPoint3d p;
    if (!figure || figure->GetPoint(&m_Prim, p) != 0) return false;
    m_Point = p;
    return true;
}

void CKnot::Draw(CView3d* view) const
{
    if (!view) return;
    glDisable(GL_LIGHTING);
    view->DrawMarker(m_Point, kMarkerColour);
    // Lighting is switched on regardless of its state before the call.
    glEnable(GL_LIGHTING);
}

// ---- The view's markers ---------------------------------------------------------

int CView3d::AddTempKnot(CKnot* knot)
{
    if (!knot) {
        ErrorBox("BAD Figure to Add Document!");
        return 1;
    }
    m_TempKnots.push_back(knot);
    return 0;
}

int CView3d::RemoveTempKnot(const CSelectPrim& prim)
{
    auto it = std::find_if(m_TempKnots.begin(), m_TempKnots.end(),
                           [&prim](const CKnot* k) { return IsSameKnot(k->m_Prim, prim); });
    // Only the first match is removed; 1 means none was found.
    if (it == m_TempKnots.end()) return 1;
    delete *it;
    m_TempKnots.erase(it);
    return 0;
}

void CView3d::ClearTempKnots()
{
    for (CKnot* k : m_TempKnots) delete k;
    m_TempKnots.clear();
}

void CView3d::DrawTempKnots()
{
    for (const CKnot* k : m_TempKnots) k->Draw(this);
}
