/*
 * Helpers for dialogs and views: they turn typed text into a number, move the focus, drop views
 * that are no longer live, and split a vector into direction and length. They keep no state of
 * their own.
 */
#include "app/boxes/BoxInput.h"

#include "curves/pointlist/line.h"
#include "document/command_protocol.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "view3d/window/View3d.h"

#include <string>

// Blanks at both ends go first, then a plain number is tried before an expression. "12,5*2"
// reaches the evaluator as "12.5*2", so a comma cannot separate arguments.
double EvalTypedValue(CVexoDoc* doc, const char* text)
{
    if (!text) return 0.0;
    std::string t(text);
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return 0.0;
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    double value = 0.0;
    if (ParseNumber(t.c_str(), value)) return value;
    if (!doc) return 0.0;
    // The expression grammar has no use for a comma: users type numbers the
    // way their locale writes them.
    for (char& c : t)
        if (c == ',') c = '.';
    return doc->EvalExpression(t.c_str());
}

void FocusEditSelectAll(CDialog* box, UINT editId)
{
    if (!box) return;
    if (CWnd* edit = box->GetDlgItem(editId)) {
        edit->SetFocus();
        // The cast is unchecked, so editId must name an edit control.
        static_cast<CEdit*>(edit)->SetSel(0, -1);
    }
}

CView3d* LiveView3d(CView3d* view) { return view && CView3d::IsLive(view) ? view : nullptr; }

double UnitAndLength(const CPoint3d& v, CPoint3d& unit)
{
    const double length = v.Length();
    // The true length is returned even when the unit vector is zeroed.
    unit = length < 1e-6 ? CPoint3d() : v * (1.0 / length);
    return length;
}

void AddKnotMarker(CView3d* view, const CPoint3d& p)
{
    if (!LiveView3d(view)) return;
    CPoint3d X, Y, Z;
    view->GetViewAxes(X, Y, Z);
    // Each arm spans a quarter of m_MarkSize: 8 gives arms 2 long.
    const double half = view->m_MarkSize / 8;
    for (const CPoint3d& axis : {X, Y}) {
        auto* arm = new CLine;
        arm->AddPoint(p - axis * half);
        arm->AddPoint(p + axis * half);
        arm->m_Color = RGB(255, 255, 255);
        view->AddTempLine(arm);
    }
}
