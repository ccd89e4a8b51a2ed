// The driving dimensions of a smart line: drawing, picking, removing, and
// the hook that opens the line in the sketch editor.
#include "architecture/smartline.h"

#include "document/vexodoc.h"
#include "sketch/dimens.h"

#include <GL/gl.h>

#include <algorithm>

namespace {
SketchEditorHook g_SketchEditor = nullptr;
}  // namespace

void SetSketchEditorHook(SketchEditorHook hook) { g_SketchEditor = hook; }

void StartSketchEditor(CSmartLine* line)
{
    if (g_SketchEditor && line) g_SketchEditor(line);
}

void CSmartLine::DrawDimensions(CView3d* view)
{
    CVexoDoc* doc = GetDocument();
    for (CConstraint* c : m_Dimens)
        if (auto* d = dynamic_cast<CDimens*>(c)) d->DrawLines3D(view, CFigure::m_Color, doc, m_PartID);
    // The dimensions switch lighting back on; the line restores its own.
    glDisable(GL_LIGHTING);
}

void CSmartLine::DrawName(CWnd* window)
{
    CContour::DrawName(window);
    if (!m_Marked) return;
    CVexoDoc* doc = GetDocument();
    if (!doc) doc = GetActiveDocumentForFigures();
    for (CConstraint* c : m_Dimens)
        if (auto* d = dynamic_cast<CDimens*>(c)) d->DrawLabel(window, CFigure::m_Color, doc, m_PartID);
}

double CSmartLine::PickDimension(const CPoint3d& cursor, CView3d* view, int& index)
{
    index = -1;
    double best = 1e15;
    if (!m_Marked) return best;
    for (size_t k = 0; k < m_Dimens.size(); ++k) {
        auto* d = dynamic_cast<CDimens*>(m_Dimens[k]);
        if (!d) continue;
        const double dist = d->DistanceInView(cursor, view);
        if (dist < best) {
            best = dist;
            index = static_cast<int>(k);
        }
    }
    return best;
}

void CSmartLine::RemeasureFreeDimensions()
{
    for (CConstraint* c : m_Dimens) {
        auto* d = dynamic_cast<CDimensLinear*>(c);
        if (!d || !d->m_Name.IsEmpty()) continue;
        // The dimension line runs parallel to what is measured, between the
        // two measured points' feet: its length is the measure.
        CPoint3d e1, e2;
        if (d->GetDimensionLine(e1, e2, 0.0) == 0) d->m_Value = e1.DistanceTo(e2);
    }
}

int CSmartLine::DeleteDimension(CConstraint* d)
{
    if (!TakeConstraint(d)) return 1;
    delete d;
    return 0;
}
