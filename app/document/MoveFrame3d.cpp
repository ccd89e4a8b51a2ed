#include "app/document/MoveFrame3d.h"

#include "app/shell/OptionSystem.h"
#include "architecture/dormer.h"
#include "document/figure.h"
#include "document/pick_view.h"
#include "document/selection.h"
#include "document/vexodoc.h"
#include "drafting/move_frame.h"
#include "furniture/move_limits.h"
#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "platform/wnd.h"
#include "view3d/core/picker.h"
#include "view3d/window/View3d.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// One frame for the program: it lives while one document's command runs,
// and every command ends (hiding it) before another document's starts.
struct Frame3d {
    CVexoDoc* doc = nullptr;
    CContainer box;
    // The framed figures by reference: an undo or a deletion while the
    // frame is shown leaves a reference that simply no longer resolves.
    std::vector<CSelectPrim> prims;
    int keys = 0;
    int axisLock = 0;  // 0 free, 1 undecided, 2 along x (y kept), 3 along y (x kept)
    // The running drag moves dormers only: they, their parts and their
    // roofs' slabs are one undo step with their seating back on the roof.
    bool dormers = false;
    CPoint3d last;
    CArray<CBoundBox*> obstacles;

    void ClearObstacles()
    {
        for (CBoundBox* b : obstacles) delete b;
        obstacles.RemoveAll();
    }
    ~Frame3d() { ClearObstacles(); }
    // The figures the references name now, into the box's list.
    bool Resolve()
    {
        box.m_Figures.clear();
        if (!doc) return false;
        for (CSelectPrim& p : prims)
            if (CFigure* f = doc->GetFigureOfPrim(&p)) box.m_Figures.push_back(f);
        return !box.m_Figures.empty();
    }
    void Hide()
    {
        // A drag of dormers cut short still closes its undo step.
        if (dormers && doc) doc->EndUndoGroup();
        dormers = false;
        box.Clear();
        prims.clear();
        ClearObstacles();
        doc = nullptr;
    }
};

Frame3d g_Frame;

bool Shown(const CVexoDoc* doc) { return doc && g_Frame.doc == doc && g_Frame.box.IsShown(); }

CPoint3d CursorAtMove(const CPickView* picker) { return picker->ClientToWorld(picker->m_MovePos[0], picker->m_MovePos[1]); }

// The axis runs along the line of sight through the centre.
void AxisAlongSight(CPickView* picker)
{
    auto* view = dynamic_cast<CView3dPicker*>(picker);
    if (!view) return;
    int x = 0, y = 0;
    view->WorldToScreen(g_Frame.box.m_Centre, x, y);
    CPoint3d p0, p1;
    view->GetPickRay(view->ScreenToViewPoint(x, y), p0, p1);
    CPoint3d dir = p1 - p0;
    if (dir.Normalize() != 0) return;
    g_Frame.box.m_AxisPoint = g_Frame.box.m_Centre + dir * 100.0;
}

// The drag about to change the figures is one undo step: their state as
// it is now, by the frame of the first one.
void RecordDrag(CVexoDoc* doc)
{
    CSelection taken(doc);
    for (CFigure* f : g_Frame.box.m_Figures) taken.AddFigure(f);
    CSystemCoord frame;
    g_Frame.box.m_Figures.front()->GetSystemCoord(frame);
    doc->WriteUndoTransform(&taken, frame);
    taken.FreeSelected();
}

void CollectObstacles(CVexoDoc* doc)
{
    g_Frame.ClearObstacles();
    if (g_OptionSystem.m_ModellPage.m_bCheckIntersections == 0) return;
    CArray<CFigure*> visible, others;
    doc->GetVisibleFigures(visible);
    const std::vector<CFigure*>& moving = g_Frame.box.m_Figures;
    for (CFigure* f : visible)
        if (f && !(f->m_Flags & FIG_HIGHLIGHTED) && std::find(moving.begin(), moving.end(), f) == moving.end())
            others.Add(f);
    CollectBoundBoxes(others, g_Frame.obstacles);
}

void Press(CVexoDoc* doc, CPickView* picker)
{
    if (!g_Frame.Resolve()) {
        doc->end_scan();
        return;
    }
    g_Frame.keys = picker->m_DownFlags;
    const bool ctrl = (g_Frame.keys & MK_CONTROL) != 0, shift = (g_Frame.keys & MK_SHIFT) != 0;
    g_Frame.axisLock = shift && !ctrl ? 1 : 0;
    g_Frame.last = picker->GetCursorPoint();
    AxisAlongSight(picker);
    // Moving the centre changes no figure.
    g_Frame.dormers = !(ctrl && shift) && std::all_of(g_Frame.box.m_Figures.begin(), g_Frame.box.m_Figures.end(),
                                                      [](CFigure* f) { return dynamic_cast<CSmartDormer*>(f); });
    if (g_Frame.dormers) {
        doc->BeginUndoGroup();
        for (CFigure* f : g_Frame.box.m_Figures) static_cast<CSmartDormer*>(f)->CollectUndo();
    } else if (!(ctrl && shift)) {
        RecordDrag(doc);
    }
    CollectObstacles(doc);
    g_Frame.box.m_Dragging = 1;
}

void DragStep(CPickView* picker)
{
    if (!g_Frame.Resolve()) return;
    CPoint3d c = CursorAtMove(picker);
    const bool ctrl = (g_Frame.keys & MK_CONTROL) != 0, shift = (g_Frame.keys & MK_SHIFT) != 0;
    if (g_Frame.axisLock == 1)
        g_Frame.axisLock = std::fabs(c.y - g_Frame.last.y) < std::fabs(c.x - g_Frame.last.x) ? 2 : 3;
    if (g_Frame.axisLock == 2) c.y = g_Frame.last.y;
    if (g_Frame.axisLock == 3) c.x = g_Frame.last.x;
    if (ctrl && shift) {
        g_Frame.box.MoveCentre(g_Frame.last, c);
    } else if (ctrl) {
        g_Frame.box.Rotate(g_Frame.last, c);
    } else {
        if (g_Frame.obstacles.GetSize() > 0 && Distance3d(g_Frame.last, c) >= 0.0003) {
            CArray<CFigure*> moving;
            for (CFigure* f : g_Frame.box.m_Figures) moving.Add(f);
            CBoundBox all;
            GetFiguresBoundBox(moving, all);
            all.MoveBetween(g_Frame.last, c);
            LimitMoveByBoxes(g_Frame.obstacles, all, g_Frame.last, c);
        }
        g_Frame.box.MoveBy(g_Frame.last, c);
    }
    g_Frame.last = c;
    picker->Redraw();
}

}  // namespace

void WorkMoveRotate(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !Shown(doc) || !argument) return;
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(argument));
    if (!picker) return;
    if (picker->m_ViewMode != view3d::kModeCommandDrag) Press(doc, picker);
    else DragStep(picker);
}

int StartMoveRotate(CVexoDoc* doc)
{
    if (!doc) return 1;
    HideMoveFrame(g_Frame.doc);
    g_Frame.Hide();
    const CArray<CSelectPrim>& entries = doc->m_Selection.Entries();
    g_Frame.doc = doc;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i)
        if (std::find(g_Frame.prims.begin(), g_Frame.prims.end(), entries[i]) == g_Frame.prims.end())
            g_Frame.prims.push_back(entries[i]);
    doc->FreeSelected();
    std::vector<CFigure*> figures;
    if (g_Frame.Resolve()) figures = g_Frame.box.m_Figures;
    if (figures.empty() || !g_Frame.box.SetFigures(figures)) {
        g_Frame.Hide();
        return 1;
    }
    doc->mouse_move(&WorkMoveRotate, "Move & Rotate", nullptr);
    doc->RedrawActiveView();
    return 0;
}

bool EndContainerDrag(CVexoDoc* doc)
{
    if (!Shown(doc) || !g_Frame.box.m_Dragging) return false;
    g_Frame.box.m_Dragging = 0;
    g_Frame.ClearObstacles();
    // A dormer dragged anywhere goes back onto its roof facet, its opening
    // with it (or back where it stood when that is off the slope), and the
    // frame goes round it again there.
    bool seated = false;
    if (g_Frame.Resolve())
        for (CFigure* f : g_Frame.box.m_Figures)
            if (auto* dormer = dynamic_cast<CSmartDormer*>(f)) {
                dormer->Replace();
                seated = true;
            }
    if (g_Frame.dormers) {
        doc->EndUndoGroup();
        g_Frame.dormers = false;
    }
    if (seated) {
        const std::vector<CFigure*> figures = g_Frame.box.m_Figures;
        g_Frame.box.SetFigures(figures);
    }
    // The frame waits for the next drag.
    doc->mouse_move(&WorkMoveRotate, "Move & Rotate", nullptr);
    doc->RedrawActiveView();
    return true;
}

void HideMoveFrame(CVexoDoc* doc)
{
    if (!Shown(doc)) return;
    g_Frame.Hide();
    doc->RedrawActiveView();
}

const CContainer* GetMoveFrame3d(const CVexoDoc* doc) { return Shown(doc) ? &g_Frame.box : nullptr; }

void DrawMoveFrame3d(CVexoDoc* doc, CView3d* view)
{
    if (!Shown(doc) || !view) return;
    const CContainer& box = g_Frame.box;
    const CPoint3d* c = box.m_Corner;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    // Over the figures it frames, not hidden in them.
    glDisable(GL_DEPTH_TEST);
    glColor3ub(GetRValue(box.m_Color), GetGValue(box.m_Color), GetBValue(box.m_Color));
    for (int base : {0, 4}) {
        glBegin(GL_LINE_STRIP);
        for (int k : {0, 1, 2, 3, 0}) glVertex3d(c[base + k].x, c[base + k].y, c[base + k].z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const auto& [a, b] : {std::pair{0, 4}, {1, 5}, {3, 7}, {2, 6}}) {
        glVertex3d(c[a].x, c[a].y, c[a].z);
        glVertex3d(c[b].x, c[b].y, c[b].z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    for (int k = 0; k < 8; ++k) view->DrawPoint(c[k], 0xFFFF, 6.0f);
    view->DrawPoint(box.m_Centre, 255, 8.0f);
    glPopAttrib();
}
