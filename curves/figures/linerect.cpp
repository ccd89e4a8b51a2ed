/*
 * Keeps a rectangle as a closed five-vertex polyline together with a stored width and height. The
 * corner setter writes vertices and size together, while the property edit lets an installed
 * callback change the figure and then reads the size back from the vertices. Copying and archiving
 * let the polyline base do its part first and then carry the two sizes. A cut dissolves the
 * rectangle into a plain polyline handed to the caller.
 */
#include "curves/figures/linerect.h"

#include "document/command_protocol.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CLineRect, CLineFig, VERSIONABLE_SCHEMA | 1)

namespace {
RectangleSizeEditor g_SizeEditor = nullptr;
constexpr UINT IDS_EDIT_PARAMETERS = 183;  // "Редактируйте, пожалуйста параметры."
}  // namespace

void SetRectangleSizeEditor(RectangleSizeEditor editor) { g_SizeEditor = editor; }

CLineRect::CLineRect() = default;

CLineRect::CLineRect(const CPoint3d& corner, double width, double height)
    : CLineFig(corner, width, height), m_Width(width), m_Height(height)
{
}

CLineRect::CLineRect(const CPoint3d& a, const CPoint3d& b) : CLineFig(5) { SetCorners(a, b); }

CLineRect::CLineRect(const CLineRect& src) : CLineFig(src), m_Width(src.m_Width), m_Height(src.m_Height) {}

void CLineRect::SetCorners(const CPoint3d& a, const CPoint3d& b)
{
    // A non-zero result from Resize ends the call before any vertex or size is written here.
    if (m_n != 5 && CLine::Resize(5)) return;
    // Sorting makes both sides non-negative whichever diagonal is given: (5, 1) and (2, 7) give x
    // 2 to 5 and y 1 to 7, so width 3 and height 6.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    m_Points[0] = CPoint3d(x0, y0, 0);
    m_Points[1] = CPoint3d(x1, y0, 0);
    m_Points[2] = CPoint3d(x1, y1, 0);
    m_Points[3] = CPoint3d(x0, y1, 0);
    m_Points[4] = m_Points[0];
    m_Width = x1 - x0;
    m_Height = y1 - y0;
    UpdateFillets();
}

void CLineRect::TakeSizeFromVertices()
{
    // Vertex 2 is read below; with fewer than three vertices the stored size stays.
    if (m_n < 3) return;
    m_Width = m_Points[1].x - m_Points[0].x;
    m_Height = m_Points[2].y - m_Points[0].y;
}

void CLineRect::Serialize(CArchive& ar)
{
    CLineFig::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Width << m_Height;
        return;
    }
    ar >> m_Width >> m_Height;
}

CFigure* CLineRect::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CLineRect(*this);
    // A copy whose vertex count differs from its source counts as a failed allocation too;
    // deleting null is harmless.
    if (!copy || (m_n > 0 && copy->m_n != m_n)) {
        delete copy;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CLineRect::CopyFrom(const CFigure* src)
{
    if (CLineFig::CopyFrom(src)) return 1;
    if (const auto* r = dynamic_cast<const CLineRect*>(src)) {
        m_Width = r->m_Width;
        m_Height = r->m_Height;
    }
    return 0;
}

void CLineRect::EditProperties()
{
    const CModalEditPrompt prompt(IDS_EDIT_PARAMETERS);
    if (!g_SizeEditor) return;
    const CString text = FormatString("%6.2f  %6.2f", m_Width, m_Height);
    if (g_SizeEditor(this, text.GetString())) TakeSizeFromVertices();
}

CFigure* CLineRect::CutPieceAt(const CSelectPrim* prim, const CPoint3d& p)
{
    CFigure* piece = CLineFig::CutPieceAt(prim, p);
    CVexoDoc* doc = m_pDoc;
    if (piece && doc) {
        // Zero means the document took the piece, so only then is it recorded for undo; otherwise
        // it is deleted here.
        if (doc->AddFigure(piece, 1) == 0) doc->UndoCollectAdded(piece);
        else {
            delete piece;
        }
    } else {
        delete piece;
    }
    // What is left of the rectangle goes on as a plain polyline.
    auto* plain = new (std::nothrow) CLineFig(static_cast<const CLine*>(this));
    // Contour and fillets must be copied before the steps below collapse this rectangle and clear
    // its fillets.
    if (plain) {
        plain->CopyContour(this);
        plain->m_ID = 0;
        for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) plain->AddFillet(m_Fillets[i]);
    }
    // The polyline's cut has already recorded the rectangle as it was, so
    // undo gives it back whole; recording it deleted as well would bring it
    // back twice.
    if (m_n >= 2) {
        // Both remaining vertices become the old vertex 1, which leaves a contour of zero length.
        const CPoint3d v1 = m_Points[1];
        CLine::Resize(2);
        m_Points[0] = v1;
        m_Points[1] = v1;
    }
    m_Fillets.RemoveAll();
    return plain;
}
