#include "app/document/TransformCommands.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/Line2DBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/boxes/Zoom2DBox.h"
#include "app/boxes/ZoomBox.h"
#include "app/document/MoveFrame3d.h"
#include "app/shell/OptionSystem.h"
#include "architecture/house_queries.h"
#include "architecture/dormer.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/move_limits.h"
#include "geometry/plane.h"
#include "geometry/selectprim.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "platform/wnd.h"
#include "solids/solid.h"
#include "surfaces/surface.h"
#include "surfaces/surfrecords.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_ENTER_AXIS = 177;      // "Введите Ось Вращения, пожалуйста."
constexpr UINT IDS_TURN_OBJECT = 198;     // "Вращайте объект, пожалуйста!"
constexpr UINT IDS_MIRROR_PLANE = 199;    // "Введите, пожалуйста зеркальную плоскость."
constexpr UINT IDS_TURN_DRAG = 287;       // "Вращайте объект, пожалуйста."
constexpr UINT IDS_MOVE_OBJECT = 283;     // "Двигайте объект, пожалуйста."
constexpr UINT IDS_ENTER_ANCHOR = 178;    // "Введите пожалуйста Точку привязки."
constexpr UINT IDS_SCALE_OBJECT = 202;    // "Масштабируйте объект, пожалуйста."
constexpr UINT IDS_MIRROR_LINE = 200;     // "Введите, пожалуйста Линию симметрии."
constexpr UINT IDS_BAD_PLANE = 383;       // "Плохая плоскость!"

// The model point under the cursor of the last press or of the last drag
// step of a 3D view.
bool DownPoint(void* view, CPoint3d& out)
{
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    if (!picker) return false;
    out = picker->GetCursorPoint();
    return true;
}

bool MovePoint(void* view, CPoint3d& out)
{
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    if (!picker) return false;
    out = picker->ClientToWorld(picker->m_MovePos[0], picker->m_MovePos[1]);
    return true;
}

int DownKeys(void* view)
{
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    return picker ? picker->m_DownFlags : 0;
}

std::vector<CFigure*> Selected(CVexoDoc* doc)
{
    std::vector<CFigure*> out;
    doc->GetSelectedFigures(out);
    return out;
}

// Records the selection's move or rotation as one undo step (the frame of
// the first selected figure before the change). Without a first selected
// figure the command ends and the selection is emptied: false.
bool RecordTransform(CVexoDoc* doc)
{
    CFigure* first = doc->GetSelectedFigure(0);
    if (!first) {
        doc->end_scan();
        doc->FreeSelected();
        return false;
    }
    CSystemCoord frame;
    first->GetSystemCoord(frame);
    doc->WriteUndoTransform(&doc->m_Selection, frame);
    return true;
}

// A copy of the figure where it stands, added to the document: the whole
// top group for a grouped figure, a clone with a new id otherwise. Null
// when it cannot be made.
CFigure* CopyInPlace(CVexoDoc* doc, CFigure* figure)
{
    if (auto* group = dynamic_cast<CGroup*>(figure)) return doc->CopyGroup(group);
    if (figure->m_Flags & FIG_GROUPED) {
        CGroup* top = figure->GetTopGroup();
        if (!top) {
            figure->m_Flags &= ~static_cast<DWORD>(FIG_GROUPED);
            return nullptr;
        }
        return doc->CopyGroup(top);
    }
    CFigure* copy = figure->Clone(FALSE);
    if (!copy) return nullptr;
    if (doc->AddFigure(copy) != 0) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Ctrl at the press with exactly one figure selected leaves a copy where
// the figure stands (its own undo step); the figure itself is moved.
void CopyForCtrl(CVexoDoc* doc, void* view)
{
    if (!(DownKeys(view) & MK_CONTROL) || doc->GetNumSelection() != 1) return;
    CFigure* figure = doc->GetSelectedFigure(0);
    if (!figure) return;
    figure->Unhighlight();
    if (CFigure* copy = CopyInPlace(doc, figure)) {
        copy->Unhighlight();
        doc->WriteUndo(copy, UNDO_ADDED);
    }
    figure->Highlight();
}

void RotateSelection(CVexoDoc* doc, const CPoint3d& a, const CPoint3d& b, double angle)
{
    for (CFigure* f : Selected(doc)) f->Rotate(a, b, angle);
}

// After a change the input is over ("Готово." in the status bar).
void FinishChange(CVexoDoc* doc)
{
    doc->end_scan();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

// A new document holds its grid and axes, which no command here takes.
bool HasPickableFigure(CVexoDoc* doc)
{
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (f && f->IsInMask(MASK_PICK) && !(f->m_Flags & FIG_HIDDEN)) return true;
    }
    return false;
}

bool PlaneMode(CVexoDoc* doc)
{
    CView3d* view = doc->GetView3d();
    return view && view->m_PlaneMode != 0;
}

// ---- Move by a direction and a distance ------------------------------------

struct MoveVectorState {
    int step = 1;
    CPoint3d dir{1, 0, 0};
    double dist = 0.0;
};
MoveVectorState g_Move;

void MoveVectorWork(int flag, CVexoDoc* doc, void* argument, bool plane)
{
    WorkFunction self = plane ? &WorkMoveVector2D : &WorkMoveVector;
    if (!doc) return;
    auto showBox = [&] {
        g_Move.step = 2;
        if (plane) ShowDirMoveBox2D(&g_Move.dir, &g_Move.dist, doc, self);
        else ShowDirMoveBox(&g_Move.dir, &g_Move.dist, doc, self);
    };
    if (flag & 0xFFFF) {
        g_Move.step = 1;
        if (doc->GetNumSelection() > 0) {
            doc->end_scan();
            showBox();
        }
        return;
    }
    if (g_Move.step == 1) {
        // A rubber band that ended with a selection, or a click to pick.
        if (doc->GetNumSelection() == 0) {
            if (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
            CopyForCtrl(doc, argument);
        }
        doc->end_scan();
        showBox();
        return;
    }
    g_Move.step = 1;
    if (!RecordTransform(doc)) return;
    for (CFigure* f : Selected(doc)) f->Move(g_Move.dir, g_Move.dist);
    FinishChange(doc);
}

// ---- Rotation about the vertical through a point by a typed angle ---------

struct RotateAngleState {
    int step = 1;
    CPoint3d centre{0, 0, 0};
    char text[CRotateBox::kMaxText + 1] = "90  0  0";
};
RotateAngleState g_RotateAngle;

void AskCentre(CVexoDoc* doc)
{
    doc->end_scan();
    g_RotateAngle.step = 2;
    ShowPoint2DBox(&g_RotateAngle.centre, doc, &WorkRotatePointAngle, 1);
    SetStatusTextId(IDS_ENTER_AXIS);
}

// ---- Rotation about a line by a typed angle --------------------------------

struct RotateAxisState {
    int step = 1;
    CPoint3d point{0, 0, 0};
    CPoint3d dir{1, 0, 0};
    char text[CRotateBox::kMaxText + 1] = "90  0  0";
};
RotateAxisState g_RotateAxis;

void AskAxisLine(CVexoDoc* doc)
{
    doc->end_scan();
    g_RotateAxis.step = 2;
    ShowLineBox(&g_RotateAxis.point, &g_RotateAxis.dir, doc, &WorkRotateAxisAngle);
    SetStatusTextId(IDS_ENTER_AXIS);
}

// ---- Scaling by typed factors ----------------------------------------------

struct ScaleFactorsState {
    int step = 1;
    CPoint3d centre{0, 0, 0};
    CString text = "2.0";
};
ScaleFactorsState g_ScaleFactors;

void AskScaleCentre(CVexoDoc* doc)
{
    doc->end_scan();
    g_ScaleFactors.step = 2;
    ShowPoint3dBox(&g_ScaleFactors.centre, doc, &WorkScaleFactors);
    SetStatusTextId(IDS_ENTER_ANCHOR);
}

// The factors of the text: up to three expressions split at blanks; a
// missing or zero factor takes the one before it. False for an empty text.
bool ParseFactors(CVexoDoc* doc, const CString& text, double& kx, double& ky, double& kz)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : std::string(text.GetString()) + ' ') {
        if (c == ' ' || c == '\t') {
            if (!token.empty() && tokens.size() < 3) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (tokens.empty()) return false;
    kx = doc->EvalExpression(tokens[0].c_str());
    ky = tokens.size() > 1 ? doc->EvalExpression(tokens[1].c_str()) : 0.0;
    kz = tokens.size() > 2 ? doc->EvalExpression(tokens[2].c_str()) : 0.0;
    if (ky == 0.0) ky = kx;
    if (kz == 0.0) kz = ky;
    return true;
}

// ---- Rotation by 90 degrees -----------------------------------------------

void Rotate90Selection(CVexoDoc* doc)
{
    CBoundBox all;
    for (CFigure* f : Selected(doc)) {
        CBoundBox b;
        f->GetBoundBox(b);
        if (b.IsEmpty()) continue;
        all.AddPoint(CPoint3d(b.XMin, b.YMin, b.ZMin));
        all.AddPoint(CPoint3d(b.XMax, b.YMax, b.ZMax));
    }
    if (all.IsEmpty()) {
        doc->FreeSelected();
        return;
    }
    const CPoint3d m((all.XMin + all.XMax) / 2, (all.YMin + all.YMax) / 2, (all.ZMin + all.ZMax) / 2);
    if (!RecordTransform(doc)) return;
    RotateSelection(doc, m, m + CPoint3d(0, 0, 100), doc->m_RotateStep);
    FinishChange(doc);
}

// ---- Dragging -------------------------------------------------------------

struct DragState {
    CPoint3d last;
    int axisLock = 0;  // 0 free, 1 undecided, 2 horizontal, 3 vertical
    bool horizontalOnly = false;
    bool dormers = false;  // the selection is dormers only: one undo group
    // The boxes of the other visible figures, taken at the press: what a
    // drag with "Контроль пересечений" on stops at.
    CArray<CBoundBox*> obstacles;
    ~DragState() { ClearObstacles(); }
    void ClearObstacles()
    {
        for (CBoundBox* b : obstacles) delete b;
        obstacles.RemoveAll();
    }
};
DragState g_Drag;

bool CollisionControlOn() { return g_OptionSystem.m_ModellPage.m_bCheckIntersections != 0; }

// The visible figures that are neither moved nor highlighted give their
// boxes as obstacles.
void CollectObstacles(CVexoDoc* doc)
{
    g_Drag.ClearObstacles();
    CArray<CFigure*> visible, others;
    doc->GetVisibleFigures(visible);
    const std::vector<CFigure*> moving = Selected(doc);
    for (CFigure* f : visible)
        if (f && !(f->m_Flags & FIG_HIGHLIGHTED) && std::find(moving.begin(), moving.end(), f) == moving.end())
            others.Add(f);
    CollectBoundBoxes(others, g_Drag.obstacles);
}

// The end of one drag step pulled back so that the moved figures' box stops
// at the first obstacle in its way.
void LimitByObstacles(CVexoDoc* doc, CPoint3d& p)
{
    if (!CollisionControlOn() || g_Drag.obstacles.GetSize() == 0) return;
    CArray<CFigure*> moving;
    for (CFigure* f : Selected(doc)) moving.Add(f);
    CBoundBox box;
    GetFiguresBoundBox(moving, box);
    box.MoveBetween(g_Drag.last, p);
    LimitMoveByBoxes(g_Drag.obstacles, box, g_Drag.last, p);
}

// Whether every selected figure is a dormer.
bool OnlyDormers(CVexoDoc* doc)
{
    const std::vector<CFigure*> figures = Selected(doc);
    for (CFigure* f : figures)
        if (!dynamic_cast<CSmartDormer*>(f)) return false;
    return !figures.empty();
}

void MoveRestart(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    // A moved dormer goes back onto its roof facet, and the roof's opening
    // follows it.
    SelectedDormersToRoof(doc);
    if (g_Drag.dormers) {
        doc->EndUndoGroup();
        g_Drag.dormers = false;
    }
    doc->FreeSelected();
    doc->RedrawActiveView();
    doc->MouseMoveById(g_Drag.horizontalOnly ? &WorkMoveHorizontal : &WorkMoveDrag, IDS_MOVE_OBJECT, nullptr);
}

void DragMoveWork(int flag, CVexoDoc* doc, void* view, bool horizontal)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    if (!picker) return;
    if (picker->m_ViewMode != view3d::kModeCommandDrag) {
        // The press that starts the drag.
        if (doc->GetNumSelection() == 0 && doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) {
            doc->end_scan();
            return;
        }
        CopyForCtrl(doc, view);
        g_Drag.horizontalOnly = horizontal;
        g_Drag.axisLock = !horizontal && (DownKeys(view) & MK_SHIFT) ? 1 : 0;
        if (!horizontal) CollectObstacles(doc);
        else g_Drag.ClearObstacles();
        DownPoint(view, g_Drag.last);
        // Dormers are recorded with their members and roof slabs, so that
        // the move and their re-placing at its end are one undo step.
        g_Drag.dormers = OnlyDormers(doc);
        if (g_Drag.dormers) {
            doc->BeginUndoGroup();
            for (CFigure* f : Selected(doc)) static_cast<CSmartDormer*>(f)->CollectUndo();
        } else if (!RecordTransform(doc)) {
            return;
        }
        doc->m_DragEndCallback = &MoveRestart;
        return;
    }
    CPoint3d p;
    if (!MovePoint(view, p)) return;
    if (horizontal) p.y = g_Drag.last.y;
    if (g_Drag.axisLock == 1) g_Drag.axisLock = std::fabs(p.y - g_Drag.last.y) < std::fabs(p.x - g_Drag.last.x) ? 2 : 3;
    if (g_Drag.axisLock == 2) p.y = g_Drag.last.y;
    if (g_Drag.axisLock == 3) p.x = g_Drag.last.x;
    if (!horizontal) LimitByObstacles(doc, p);
    for (CFigure* f : Selected(doc)) f->MoveTo(g_Drag.last, p);
    g_Drag.last = p;
    picker->Redraw();
}

// ---- Rotation by dragging -------------------------------------------------

struct RotateDragState {
    int step = 1;
    CPoint3d centre{0, 0, 0};  // the vertical variant's centre, from the box
    CPoint3d axisA, axisB;     // the axis of the running drag
    CPoint3d last;
};
RotateDragState g_RotateDrag;

void EndRotateVertical(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->FreeSelected();
    doc->RedrawActiveView();
    doc->MouseInputById(&WorkRotateVertical, IDS_PICK_OBJECT, nullptr);
}

void EndRotateScreen(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->FreeSelected();
    doc->RedrawActiveView();
    doc->MouseInputById(&WorkRotateScreen, IDS_PICK_OBJECT, nullptr);
}

}  // namespace

double AngleAboutAxis(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, const CPoint3d& q)
{
    CPoint3d s = b - a;
    if (s.Normalize() != 0) return 0.0;
    auto dot = [](const CPoint3d& x, const CPoint3d& y) { return x.x * y.x + x.y * y.y + x.z * y.z; };
    const CPoint3d f = a + s * dot(p - a, s);
    // q is seen in the plane through p square to the axis.
    const CPoint3d qs = q - s * dot(q - p, s);
    CPoint3d u = p - f;
    CPoint3d v = qs - f;
    if (u.Normalize() != 0 || v.Normalize() != 0) return 0.0;
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, dot(u, v))));
    return dot(u.Cross(v), s) >= 0 ? angle : -angle;
}

namespace {

// Steps 3 and 4 of both drag rotations: the press starts the drag (one undo
// step for the whole of it), each move turns the selection.
void RotateDragSteps(CVexoDoc* doc, void* view, WorkFunction self, WorkFunction end)
{
    RotateDragState& s = g_RotateDrag;
    if (s.step == 3) {
        if (!view || !DownPoint(view, s.last)) return;
        s.step = 4;
        if (!RecordTransform(doc)) return;
        doc->m_DragEndCallback = end;
        doc->SetMouseMoveById(self, IDS_TURN_DRAG);
        return;
    }
    CPoint3d q;
    if (!view || !MovePoint(view, q)) return;
    const double angle = AngleAboutAxis(s.axisA, s.axisB, s.last, q);
    if (angle != 0.0) RotateSelection(doc, s.axisA, s.axisB, angle);
    s.last = q;
    if (CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view))) picker->Redraw();
}

// ---- Scaling by dragging ----------------------------------------------------

struct ScaleDragState {
    int step = 1;
    CPoint3d centre{0, 0, 0};
    CPoint3d last;
    double total = 1.0;  // the product of the drag's factors
};
ScaleDragState g_ScaleDrag;

// The whole drag is one undo step, written at the release with the product
// of its factors.
void EndScaleDrag(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    const ScaleDragState& s = g_ScaleDrag;
    if (doc->GetNumSelection() > 0) doc->WriteUndoScale(&doc->m_Selection, s.centre, s.total, s.total, s.total);
    doc->FreeSelected();
    doc->RedrawActiveView();
}

// ---- Mirror copies ---------------------------------------------------------

CPlane g_MirrorPlane(1, 0, 0, 0);

// ---- Copies dragged with the mouse ------------------------------------------

struct CopyDragState {
    int step = 1;
    CPoint3d last;
    std::vector<CFigureRef> copies;
};
CopyDragState g_CopyDrag;

// Mirrored copies of the selected figures in the plane, collected as one
// undo step; the selection is emptied once every figure is copied. A copy
// that cannot be made stops the run, keeping the copies made so far.
void MirrorCopySelection(CVexoDoc* doc, const CPlane& plane)
{
    for (CFigure* f : Selected(doc)) {
        f->Unhighlight();
        CFigure* copy = CopyInPlace(doc, f);
        f->Highlight();
        if (!copy) {
            if (f->m_Flags & FIG_GROUPED) continue;  // a member whose group is gone
            doc->WriteUndoCollected();
            return;
        }
        copy->Mirror(plane);
        // A copy with a construction history keeps the mirror as its last
        // step, so rebuilding it does not put it back where the source is.
        if (copy->GetNumFunctions() > 0) copy->AddMirrorFunction(plane);
        copy->Unhighlight();
        doc->UndoCollectAdded(copy);
    }
    doc->FreeSelected();
    doc->WriteUndoCollected();
    doc->RedrawActiveView();
}

// ---- Plan scaling and mirror copies about a plan line -------------------------

struct Scale2DState {
    int step = 1;
    CPoint3d centre;
};
Scale2DState g_Scale2D;

void AskScale2DCentre(CVexoDoc* doc)
{
    g_Scale2D.step = 2;
    ShowPoint2DBox(&g_Scale2D.centre, doc, &WorkScale2D, 1);
    SetStatusTextId(IDS_ENTER_ANCHOR);
}

struct MirrorLineState {
    int step = 1;
    CPoint3d point{0, 0, 0};
    CPoint3d dir{1, 0, 0};
};
MirrorLineState g_MirrorLine;

void AskMirrorLine(CVexoDoc* doc)
{
    g_MirrorLine.step = 2;
    ShowLine2DBox(&g_MirrorLine.point, &g_MirrorLine.dir, doc, &WorkMirrorCopyLine);
    SetStatusTextId(IDS_MIRROR_LINE);
}

void EndCopyDrag(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->FreeSelected();
    g_CopyDrag.copies.clear();
    g_CopyDrag.step = 1;
    doc->RedrawActiveView();
}

}  // namespace

void WorkMoveVector(int flag, CVexoDoc* doc, void* argument) { MoveVectorWork(flag, doc, argument, false); }
void WorkMoveVector2D(int flag, CVexoDoc* doc, void* argument) { MoveVectorWork(flag, doc, argument, true); }

void WorkRotatePointAngle(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    RotateAngleState& s = g_RotateAngle;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) AskCentre(doc);
        return;
    }
    switch (s.step) {
    case 1:
        if (doc->GetNumSelection() == 0 &&
            (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0))
            return;
        AskCentre(doc);
        return;
    case 2:
        s.step = 3;
        if (CView3d* view = doc->GetView3d()) view->AddRotationArrow(s.centre, CPoint3d(0, 0, 1));
        ShowRotateBox(s.text, doc, &WorkRotatePointAngle);
        return;
    default: {
        s.step = 1;
        doc->ClearViewTemporaries();
        const double angle = DmsTextToRadians(s.text);
        if (doc->GetNumSelection() == 0) return;
        if (!RecordTransform(doc)) return;
        RotateSelection(doc, s.centre, s.centre + CPoint3d(0, 0, 100), angle);
        FinishChange(doc);
    }
    }
}

void WorkRotateAxisAngle(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    RotateAxisState& s = g_RotateAxis;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) AskAxisLine(doc);
        return;
    }
    switch (s.step) {
    case 1:
        if (!argument) return;
        if (!doc->GetView3d()) {
            doc->end_scan();
            return;
        }
        if (doc->GetNumSelection() == 0 && doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
        AskAxisLine(doc);
        return;
    case 2:
        s.step = 3;
        if (CView3d* view = doc->GetView3d()) view->AddRotationArrow(s.point, s.dir);
        ShowRotateBox(s.text, doc, &WorkRotateAxisAngle);
        return;
    default: {
        s.step = 1;
        doc->ClearViewTemporaries();
        const double angle = DmsTextToRadians(s.text);
        if (doc->GetNumSelection() == 0) return;
        if (!RecordTransform(doc)) return;
        RotateSelection(doc, s.point, s.point + s.dir * 100.0, angle);
        FinishChange(doc);
    }
    }
}

void WorkScaleFactors(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    ScaleFactorsState& s = g_ScaleFactors;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) AskScaleCentre(doc);
        return;
    }
    if (s.step == 1) {
        if (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
        AskScaleCentre(doc);
        return;
    }
    s.step = 1;
    HidePoint3dBox();
    doc->end_scan();
    CZoomBox box(s.text.GetString());
    if (RunModalBox(box) != IDOK) return;
    s.text = box.m_Text;
    double kx = 1, ky = 1, kz = 1;
    if (!ParseFactors(doc, s.text, kx, ky, kz)) return;
    if (doc->GetNumSelection() > 0) doc->WriteUndoScale(&doc->m_Selection, s.centre, kx, ky, kz);
    for (CFigure* f : Selected(doc)) f->Scale(s.centre, kx, ky, kz);
    FinishChange(doc);
}

void WorkRotate90(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc || (flag & 0xFFFF)) return;
    if (doc->GetNumSelection() == 0) {
        // A click in a pick without a selection; nothing found waits.
        if (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
    }
    Rotate90Selection(doc);
    // The next rotation asks for its figures again.
    doc->SelectThenRun(&WorkRotate90, nullptr, MASK_PICK);
}

void WorkMoveDrag(int flag, CVexoDoc* doc, void* view) { DragMoveWork(flag, doc, view, false); }
void WorkMoveHorizontal(int flag, CVexoDoc* doc, void* view) { DragMoveWork(flag, doc, view, true); }

void WorkRotateVertical(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    RotateDragState& s = g_RotateDrag;
    auto askCentre = [&] {
        doc->end_scan();
        s.step = 2;
        ShowPoint2DBox(&s.centre, doc, &WorkRotateVertical, 1);
        SetStatusTextId(IDS_ENTER_AXIS);
    };
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) askCentre();
        return;
    }
    switch (s.step) {
    case 1:
        if (!view || doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) return;
        askCentre();
        return;
    case 2:
        s.step = 3;
        s.axisA = s.centre;
        s.axisB = s.centre + CPoint3d(0, 0, 100);
        doc->SetMouseInputById(&WorkRotateVertical, IDS_TURN_OBJECT);
        return;
    default:
        RotateDragSteps(doc, view, &WorkRotateVertical, &EndRotateVertical);
    }
}

void WorkRotateScreen(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    RotateDragState& s = g_RotateDrag;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) {
            s.step = 2;
            SetStatusTextId(IDS_ENTER_AXIS);
        }
        return;
    }
    switch (s.step) {
    case 1:
        if (!view || doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) return;
        s.step = 2;
        SetStatusTextId(IDS_ENTER_AXIS);
        return;
    case 2: {
        // The line of sight through the clicked point is the axis.
        auto* v3 = static_cast<CView3d*>(view);
        if (!v3 || !GetInteractionHooks().GetPicker(v3)) return;
        v3->GetPickRay(v3->GetCursorViewPoint(), s.axisA, s.axisB);
        GetInteractionHooks().FlashPoint(v3, s.axisA);
        s.step = 3;
        doc->SetMouseInputById(&WorkRotateScreen, IDS_TURN_OBJECT);
        return;
    }
    default:
        RotateDragSteps(doc, view, &WorkRotateScreen, &EndRotateScreen);
    }
}

void WorkScaleDrag(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    ScaleDragState& s = g_ScaleDrag;
    auto askCentre = [&] {
        doc->end_scan();
        s.step = 2;
        ShowPoint3dBox(&s.centre, doc, &WorkScaleDrag);
        SetStatusTextId(IDS_ENTER_ANCHOR);
    };
    if (flag & 0xFFFF) {
        s.step = 1;
        s.total = 1.0;
        if (doc->GetNumSelection() > 0) askCentre();
        return;
    }
    switch (s.step) {
    case 1:
        if (!view || doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) return;
        askCentre();
        return;
    case 2:
        s.step = 3;
        doc->SetMouseInputById(&WorkScaleDrag, IDS_SCALE_OBJECT);
        return;
    case 3:
        // A click takes the start point; the next press drags.
        if (!view || !DownPoint(view, s.last)) return;
        s.step = 4;
        s.total = 1.0;
        doc->m_DragEndCallback = &EndScaleDrag;
        doc->SetMouseMoveById(&WorkScaleDrag, IDS_SCALE_OBJECT);
        return;
    default: {
        auto* v3 = static_cast<CView3d*>(view);
        CPoint3d q;
        if (!v3 || !MovePoint(view, q)) return;
        const double f = v3->DragScaleFactor(s.centre, s.last, q);
        s.total *= f;
        for (CFigure* fig : Selected(doc)) fig->Scale(s.centre, f, f, f);
        s.last = q;
        if (CPickView* picker = GetInteractionHooks().GetPicker(v3)) picker->Redraw();
    }
    }
}

void WorkMirrorCopyPlane(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    static int step = 1;
    if (flag & 0xFFFF) {
        step = 1;
        if (doc->GetNumSelection() > 0) {
            doc->end_scan();
            step = 2;
            ShowPlaneBox(&g_MirrorPlane, doc, &WorkMirrorCopyPlane);
            SetStatusTextId(IDS_MIRROR_PLANE);
        }
        return;
    }
    if (step == 1) {
        if (!view || doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) return;
        doc->end_scan();
        step = 2;
        ShowPlaneBox(&g_MirrorPlane, doc, &WorkMirrorCopyPlane);
        SetStatusTextId(IDS_MIRROR_PLANE);
        return;
    }
    step = 1;
    // The figures are kept in the document's local system, as is the plane
    // the box gives, so the plane is used as it is.
    MirrorCopySelection(doc, g_MirrorPlane);
}

void WorkCopyDrag(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    CopyDragState& s = g_CopyDrag;
    if (flag & 0xFFFF) {
        s.step = 1;
        s.copies.clear();
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        if (doc->GetNumSelection() == 0 && doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) {
            doc->end_scan();
            return;
        }
        s.step = 2;
        DownPoint(view, s.last);
        std::vector<CFigure*> made;
        for (CFigure* f : Selected(doc)) {
            if (f->m_Type == 27) continue;  // dimensions stay
            f->Unhighlight();
            if (CFigure* copy = CopyInPlace(doc, f)) made.push_back(copy);
        }
        // The copies become the selection while they are dragged, and are
        // recorded as made in one step.
        doc->FreeSelected();
        for (CFigure* c : made) {
            doc->m_Selection.AddFigure(c);
            s.copies.emplace_back(c);
        }
        doc->WriteUndoSelection(&doc->m_Selection);
        doc->m_DragEndCallback = &EndCopyDrag;
        return;
    }
    CPoint3d q;
    if (!MovePoint(view, q)) return;
    for (const CFigureRef& r : s.copies)
        if (CFigure* c = r.Get(doc)) c->MoveTo(s.last, q);
    s.last = q;
    if (CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view))) picker->Redraw();
}

void WorkHideFigure(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    if (figure->m_Flags & FIG_GROUPED) {
        CGroup* top = figure->GetTopGroup();
        if (!top) {
            figure->m_Flags &= ~static_cast<DWORD>(FIG_GROUPED);
            return;
        }
        figure = top;
    }
    figure->Unhighlight();
    figure->Accept(doc->GetUndo());
    figure->Hide();
    doc->GetUndo()->WriteUndoAttributes();
    doc->RedrawActiveView();
}

void WorkScale2D(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    Scale2DState& s = g_Scale2D;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) AskScale2DCentre(doc);
        return;
    }
    if (s.step == 1) {
        if (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
        AskScale2DCentre(doc);
        return;
    }
    s.step = 1;
    doc->end_scan();
    // Made once and kept: its texts stay for the next run.
    static CZoom2DBox* box = new CZoom2DBox;
    box->Attach(doc, s.centre);
    const INT_PTR result = RunModalBox(*box);
    // The centre's mark goes with the box.
    if (CPickView* picker = GetInteractionHooks().GetPicker(doc->GetView3d())) picker->ClearTemporaries();
    if (result == IDCANCEL) return;
    doc->FreeSelected();
    doc->RedrawActiveView();
}

void WorkMirrorCopyLine(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    MirrorLineState& s = g_MirrorLine;
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) AskMirrorLine(doc);
        return;
    }
    if (s.step == 1) {
        if (!argument || doc->SelectFigure(static_cast<CView3d*>(argument), MASK_PICK) != 0) return;
        AskMirrorLine(doc);
        return;
    }
    s.step = 1;
    // The vertical plane through the line: it holds the line's direction
    // and the Z axis. A vertical line (or none) gives no plane.
    CPoint3d normal = s.dir.Cross(CPoint3d(0, 0, 1));
    if (UnitAndLength(normal, normal) < 1e-6) {
        ErrorBoxId(IDS_BAD_PLANE);
        return;
    }
    // As the plane box's planes, the line is in the document's local
    // system, where the figures are kept.
    MirrorCopySelection(doc, CPlane(s.point, normal));
}

// ---- Handlers ---------------------------------------------------------------

int CmdMoveVector(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveVector);
    if (!doc->GetView3d()) return 0;
    return doc->MouseInputById(PlaneMode(doc) ? &WorkMoveVector2D : &WorkMoveVector, IDS_PICK_OBJECT, nullptr);
}

int CmdMoveVectorPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveVectorPlane);
    if (doc->GetNumSelection() > 0) return doc->MouseInputById(&WorkMoveVector2D, IDS_PICK_OBJECT, nullptr);
    return doc->SelectThenRun(&WorkMoveVector2D, nullptr, MASK_PICK);
}

int CmdRotatePointAngle(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotatePointAngle);
    if (doc->GetNumSelection() > 0) return doc->MouseInputById(&WorkRotatePointAngle, IDS_PICK_OBJECT, nullptr);
    return doc->SelectThenRun(&WorkRotatePointAngle, nullptr, MASK_PICK);
}

int CmdRotateAxisAngle(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotateAxisAngle);
    // In the work plane the axis is the vertical through a point of it;
    // otherwise any line of the line box.
    if (PlaneMode(doc)) return doc->MouseInputById(&WorkRotatePointAngle, IDS_PICK_OBJECT, nullptr);
    return doc->MouseInputById(&WorkRotateAxisAngle, IDS_PICK_OBJECT, nullptr);
}

int CmdScaleFactors(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdScaleFactors);
    return doc->MouseInputById(&WorkScaleFactors, IDS_PICK_OBJECT, nullptr);
}

namespace {
int Rotate90(CVexoDoc* doc, double step)
{
    doc->m_RotateStep = step;
    if (doc->GetNumSelection() > 0) {
        WorkRotate90(0, doc, nullptr);
        return 0;
    }
    return doc->SelectThenRun(&WorkRotate90, nullptr, MASK_PICK);
}
}  // namespace

int CmdRotate90Left(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotate90Left);
    return Rotate90(doc, M_PI / 2);
}

int CmdRotate90Right(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotate90Right);
    return Rotate90(doc, -M_PI / 2);
}

int CmdMoveDrag(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveDrag);
    // With figures already selected the frame takes them: it moves, turns
    // and re-centres them drag after drag until the command ends.
    if (doc->GetNumSelection() > 0 && doc->GetView3d() && StartMoveRotate(doc) == 0) return 0;
    return doc->MouseMoveById(&WorkMoveDrag, IDS_MOVE_OBJECT, nullptr);
}

int CmdMoveHorizontal(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveHorizontal);
    return doc->MouseMoveById(&WorkMoveHorizontal, IDS_MOVE_OBJECT, nullptr);
}

int CmdRotateDrag(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotateDrag);
    return doc->MouseInputById(&WorkRotateVertical, IDS_PICK_OBJECT, nullptr);
}

int CmdRotateScreen(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRotateScreen);
    return doc->MouseInputById(PlaneMode(doc) ? &WorkRotateVertical : &WorkRotateScreen, IDS_PICK_OBJECT, nullptr);
}

int CmdScaleDrag(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdScaleDrag);
    return doc->MouseInputById(&WorkScaleDrag, IDS_PICK_OBJECT, nullptr);
}

int CmdMirrorCopyPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMirrorCopyPlane);
    return doc->MouseInputById(&WorkMirrorCopyPlane, IDS_PICK_OBJECT, nullptr);
}

int CmdCopyDrag(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdCopyDrag);
    return doc->MouseMoveById(&WorkCopyDrag, IDS_PICK_OBJECT, nullptr);
}

int CmdScale2D(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdScale2D);
    return doc->MouseInputById(&WorkScale2D, IDS_PICK_OBJECT, nullptr);
}

int CmdMirrorCopyLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMirrorCopyLine);
    return doc->MouseInputById(&WorkMirrorCopyLine, IDS_PICK_OBJECT, nullptr);
}

int CmdHideFigure(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdHideFigure);
    if (doc->GetNumSelection() > 0) {
        // The selection is hidden at once, as one step.
        for (CFigure* f : Selected(doc)) {
            f->Unhighlight();
            f->Accept(doc->GetUndo());
            f->Hide();
        }
        doc->GetUndo()->WriteUndoAttributes();
        FinishChange(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkHideFigure, IDS_PICK_OBJECT, nullptr);
}

int TileFrameOnFace(const CPoint3d& a, const CPoint3d& b, const CPoint3d& normal, CSystemCoord& frame)
{
    const CPoint3d up = a + CPoint3d(0, 0, 100);
    CPoint3d u = b - a, v = up - a;
    if (u.Normalize() || v.Normalize()) return 1;
    CPoint3d w = u.Cross(v);
    if (w.Normalize()) return 1;
    if (w.x * normal.x + w.y * normal.y + w.z * normal.z >= 0) return frame.SetFrom3Points(a, b, up);
    return frame.SetFrom3Points(b, a, b + CPoint3d(0, 0, 100));
}

void ApplyFrameToSelection(CVexoDoc* doc, const CSystemCoord& frame)
{
    if (!doc) return;
    if (CFigure* first = doc->GetSelectedFigure(0)) {
        CSystemCoord before;
        first->GetSystemCoord(before);
        doc->WriteUndoTransform(&doc->m_Selection, before);
        for (CFigure* f : Selected(doc)) f->ResetCS(frame);
    }
    doc->FreeSelected();
    doc->RedrawActiveView();
}

void WorkTileOnWall(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF) || !view) return;
    auto* v = static_cast<CView3d*>(view);
    // A click beside every wall waits for the next one.
    auto* wall = dynamic_cast<CSolid*>(doc->PickSolid(v, 1));
    if (!wall) return;
    doc->end_scan();
    CSurface* face = wall->PickSurface(v);
    if (!face) return;
    face->m_Selected = 0;
    SSurfacePoint a, b;
    if (face->EvaluateFull(1, 1, a, 3) || face->EvaluateFull(2, 1, b, 3)) return;
    CSystemCoord frame;
    if (TileFrameOnFace(a.P, b.P, a.N, frame)) return;
    ApplyFrameToSelection(doc, frame);
}

namespace {

constexpr const char* kPickWall = "Укажите стену";

// The rubber band of the tile placement: once figures are chosen the wall
// is asked for.
void WorkTileSelected(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF)) return;
    if (doc->GetNumSelection() == 0) {
        if (!view || doc->SelectFigure(static_cast<CView3d*>(view), MASK_PICK) != 0) return;
    }
    doc->mouse_input(&WorkTileOnWall, kPickWall, nullptr);
}

}  // namespace

int CmdTileOnWall(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdTileOnWall);
    if (doc->GetNumSelection() > 0) return doc->mouse_input(&WorkTileOnWall, kPickWall, nullptr);
    return doc->SelectThenRun(&WorkTileSelected, nullptr, MASK_PICK);
}

void OrientByTwoVectors(CFigure* figure, const CPoint3d& p1, const CPoint3d& d1, const CPoint3d& p2,
                        const CPoint3d& d2)
{
    if (!figure) return;
    CPoint3d a = d1, b = d2;
    if (a.Normalize() || b.Normalize()) return;
    const double c = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    CPoint3d axis = a.Cross(b);
    // Opposite directions turn half round about any axis across them.
    if (axis.Normalize() && c < 0 && (a.GetPerpendicular(axis) || axis.Normalize())) return;
    if (c < 1.0 - 1e-12) figure->Rotate(p1, p1 + axis * 100.0, std::acos(c));
    figure->MoveTo(p1, p2);
}

namespace {

constexpr UINT IDS_PICK_BODY = 265;    // "Укажите, пожалуйста Тело."
constexpr UINT IDS_FIRST_LINE = 174;   // "Введите, пожалуйста 1-ю прямую."
constexpr UINT IDS_SECOND_LINE = 175;  // "Введите, пожалуйста 2-ю прямую."
constexpr DWORD kMaskSolids = 0x10000;

struct OrientState {
    int step = 1;
    CPartID part{};
    DWORD id = 0;
    CVexoDoc* doc = nullptr;
    CPoint3d p1{0, 0, 0}, d1{1, 0, 0}, p2{0, 0, 0}, d2{1, 0, 0};
};

OrientState& Orient()
{
    static OrientState state;
    return state;
}

}  // namespace

void WorkOrientTwoVectors(int flag, CVexoDoc* doc, void* view)
{
    OrientState& s = Orient();
    if (flag & 0xFFFF) {
        s.step = 1;
        s.id = 0;
        s.doc = doc;
        return;
    }
    CVexoDoc* target = doc ? doc : s.doc;
    if (!target) return;
    if (s.step == 1) {
        if (!view) return;
        CFigure* solid = target->PickFigure(static_cast<CView3d*>(view), kMaskSolids);
        if (!solid) return;
        s.part = solid->m_PartID;
        s.id = solid->m_ID;
        s.doc = target;
        s.step = 2;
        target->end_scan();
        ShowLineBox(&s.p1, &s.d1, target, &WorkOrientTwoVectors);
        SetStatusTextId(IDS_FIRST_LINE);
        return;
    }
    if (s.step == 2) {
        s.step = 3;
        ShowLineBox(&s.p2, &s.d2, target, &WorkOrientTwoVectors);
        SetStatusTextId(IDS_SECOND_LINE);
        return;
    }
    s.step = 1;
    target->end_scan();
    CFigure* figure = s.id ? target->GetFigure(s.part, s.id) : nullptr;
    s.id = 0;
    if (!figure) return;
    target->WriteUndo(figure, 0);
    OrientByTwoVectors(figure, s.p1, s.d1, s.p2, s.d2);
    target->RedrawActiveView();
}

int CmdOrientTwoVectors(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdOrientTwoVectors);
    return doc->MouseInputById(&WorkOrientTwoVectors, IDS_PICK_BODY, nullptr);
}

void RegisterTransformCommands(CVexoDoc* doc)
{
    if (!doc) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kMoveVector, &CmdMoveVector},        {cmd::kMoveVectorPlane, &CmdMoveVectorPlane},
        {cmd::kRotatePointAngle, &CmdRotatePointAngle}, {cmd::kRotateAxisAngle, &CmdRotateAxisAngle},
        {cmd::kRotate90Left, &CmdRotate90Left},    {cmd::kRotate90Right, &CmdRotate90Right},
        {cmd::kMoveDrag, &CmdMoveDrag},            {cmd::kMoveDrag2, &CmdMoveDrag},
        {cmd::kMoveHorizontal, &CmdMoveHorizontal}, {cmd::kRotateDrag, &CmdRotateDrag},
        {cmd::kRotateScreen, &CmdRotateScreen},      {cmd::kMirrorCopyPlane, &CmdMirrorCopyPlane},
        {cmd::kCopyDrag, &CmdCopyDrag},            {cmd::kScaleDrag, &CmdScaleDrag}, {cmd::kScaleFactors, &CmdScaleFactors},            {cmd::kHideFigure, &CmdHideFigure},
        {cmd::kScale2D, &CmdScale2D},              {cmd::kMirrorCopyLine, &CmdMirrorCopyLine},
        {cmd::kTileOnWall, &CmdTileOnWall},        {cmd::kOrientTwoVectors, &CmdOrientTwoVectors},
    };
    for (const auto& c : commands) {
        // Once per document; an entry another area already answers keeps
        // its handler.
        if (doc->HasCommand(c.id)) continue;
        auto handler = c.handler;
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
        // They act on figures: enabled only when one can be picked.
        doc->OnUpdateCommand(c.id, [doc](CCmdUI* ui) { ui->Enable(HasPickableFigure(doc)); });
    }
}
