#include "app/boxes/SmartLineBox.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/wnd.h"
#include "view3d/core/camera.h"
#include "view3d/core/picker.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <new>
#include <sstream>

namespace {

constexpr double kSamePoint = 0.001;

CPickView* Picker(CView3d* view) { return GetInteractionHooks().GetPicker(view); }

}  // namespace

void CAngleBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Text);
    DDV_MaxChars(dx, m_Text, kMaxText);
    DDX_Radio(dx, IDC_AXIS_X, m_Axis);
}

bool CAngleBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusEditSelectAll(this, IDC_ANGLE);
    return false;
}

double CAngleBox::AngleToX() const
{
    double parts[3] = {0, 0, 0};
    std::istringstream in(m_Text.GetString());
    for (double& v : parts)
        if (!(in >> v)) break;
    // Minutes and seconds count whole; they follow the degrees' sign.
    const double minutes = std::trunc(parts[1]) / 60.0 + std::trunc(parts[2]) / 3600.0;
    const double degrees = parts[0] < 0 ? parts[0] - minutes : parts[0] + minutes;
    const double angle = degrees * M_PI / 180.0;
    return m_Axis == AXIS_Y ? M_PI / 2 - angle : angle;
}

CSmartLineBox::CSmartLineBox() : CDialog(IDD, nullptr) {}

void CSmartLineBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_MODE_AUTO, m_Mode);
    DDX_Check(dx, IDC_FIXED, m_FixedLength);
    DDX_Text(dx, IDC_LENGTH, m_LengthText);
}

void CSmartLineBox::OnControlChange(UINT id)
{
    if (id != IDC_LENGTH) return CDialog::OnControlChange(id);
    // Typing a length other than 0 fixes the next segments to it.
    const CString text = GetDlgItemText(IDC_LENGTH);
    CheckDlgButton(IDC_FIXED, EvalTypedValue(m_pDoc, text.GetString()) != 0 ? 1 : 0);
}

CSmartLine* CSmartLineBox::SmartLine()
{
    if (!m_pDoc || !m_Line.IsSet()) return nullptr;
    return dynamic_cast<CSmartLine*>(m_Line.Get(m_pDoc));
}

void CSmartLineBox::RestartRubberLine()
{
    CView3d* view = m_pDoc ? LiveView3d(m_pDoc->GetView3d()) : nullptr;
    if (view) view->StartRubberLine(&m_LastPoint);
}

bool CSmartLineBox::PickPoint(CView3d* view, CPoint3d& out)
{
    CPickView* picker = Picker(view);
    if (!m_pDoc || !picker) return false;
    int mode = m_Mode;
    if (picker->m_DownFlags & view3d::kKeyShift) mode = MODE_CURSOR;
    if (picker->m_DownFlags & view3d::kKeyControl) mode = MODE_SCAN;
    if (GetKeyState(VK_MENU)) mode = MODE_CROSSING;
    switch (mode) {
    case MODE_AUTO:
        // The snap answers the kind of point it found; without one it
        // leaves the cursor point.
        m_pDoc->SnapPoint(view, &out);
        return true;
    case MODE_CURSOR: out = picker->GetCursorPoint(); return true;
    case MODE_SCAN: {
        CSelectPrim prim;
        return m_pDoc->PickPoint(view, &prim, MASK_ALL_BUT_21) == 0 && m_pDoc->GetPointOfPrim(&prim, &out) == 0;
    }
    case MODE_CROSSING: return m_pDoc->PickIntersectionPoint(view, &out) == 0;
    default: return false;
    }
}

void CSmartLineBox::TakePoint(CView3d* view)
{
    if (!m_pDoc) return;
    if (GetSafeHwnd()) UpdateData(true);
    CPoint3d p;
    if (!PickPoint(view, p)) return;
    p.z = 0;
    if (m_FixedLength) {
        const double length = EvalTypedValue(m_pDoc, m_LengthText.GetString());
        CPoint3d dir;
        if (length > 0 && UnitAndLength(p - m_LastPoint, dir) > 0) p = m_LastPoint + dir * length;
    }
    // A point on the last one (a repeated click, Enter without a move)
    // would only add a zero-length segment.
    if (Distance3d(p, m_LastPoint) < kSamePoint) return;
    m_Point = p;
    AddPoint(m_Point);
    RestartRubberLine();
    if (CView3d* live = LiveView3d(view)) {
        live->ClearTemporaries();
        live->Redraw();
    }
    if (GetSafeHwnd() && IsWindowVisible()) FocusEditSelectAll(this, IDC_LENGTH);
}

void CSmartLineBox::AddPoint(const CPoint3d& p)
{
    if (!m_pDoc) return;
    CSmartLine* line = SmartLine();
    const bool fresh = !line;
    if (fresh) {
        line = new (std::nothrow) CSmartLine();
        if (!line) {
            ErrorBoxId(323);
            return;
        }
    }
    CLinkLine* segment = CSmartLine::MakeStraight(m_LastPoint, p);
    if (!segment || line->AddLink(segment) != 0) {
        // Too short: the last point stays where it was.
        delete segment;
        if (fresh) delete line;
        return;
    }
    line->AfterTransform();
    if (fresh) {
        // The line enters the document with its first segment.
        if (m_pDoc->AddFigure(line) != 0) {
            delete line;
            return;
        }
        m_pDoc->WriteUndo(line, UNDO_ADDED);
        m_Line.Set(line);
    } else {
        m_pDoc->SetModifiedFlag();
    }
    if (const CPoint3d* end = line->GetEndPoint()) m_LastPoint = *end;
}

void CSmartLineBox::Close()
{
    if (CSmartLine* line = SmartLine()) {
        line->Close(1);
        line->AfterTransform();
    }
    EndClosed();
}

void CSmartLineBox::EndClosed()
{
    m_Finished = 1;
    CVexoDoc* doc = m_pDoc;
    OnOK();
    if (!doc) return;
    if (CView3d* view = LiveView3d(doc->GetView3d())) {
        view->ClearTemporaries();
        view->Redraw();
        view->SetFocus();
    }
}

void CSmartLineBox::Back()
{
    CSmartLine* line = SmartLine();
    if (!line) return;
    if (line->GetNumLines() <= 1) {
        // The line was one undo step; both go, and the line is freed here:
        // nothing else holds it once it has left the document.
        m_pDoc->RemoveFigure(line);
        m_pDoc->DropLastUndo();
        m_Line.Reset();
        delete line;
        OnCancel();
        return;
    }
    line->DeleteLink(line->GetNumLines() - 1);
    if (const CPoint3d* end = line->GetEndPoint()) m_LastPoint = *end;
    RestartRubberLine();
    m_pDoc->RedrawActiveView();
}

void CSmartLineBox::AngleToAxis()
{
    CView3d* view = m_pDoc ? LiveView3d(m_pDoc->GetView3d()) : nullptr;
    if (!view) return;
    CAngleBox box(m_AngleText.GetString());
    box.m_Axis = m_AngleAxis;
    if (RunModalBox(box) == IDOK) {
        m_AngleText = box.m_Text;
        m_AngleAxis = box.m_Axis;
        // Until the rubber line restarts at the next point, it keeps this
        // angle; a click in "Авто" that snaps to nothing lands on it.
        view->SetFixedAngle(box.AngleToX());
    }
    if (GetSafeHwnd() && IsWindowVisible()) FocusEditSelectAll(this, IDC_LENGTH);
}
