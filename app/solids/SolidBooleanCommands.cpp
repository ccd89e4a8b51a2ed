// The solid page's Boolean and cutting commands.
//
// Between clicks a command remembers what it picked by reference, not by
// pointer: a figure that left the document in the meantime (an undo, another
// command) is simply not found again and the command starts over.
#include "app/solids/SolidBooleanCommands.h"

#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT IDS_PICK_SOLID = 265;   // "Укажите, пожалуйста Тело."
constexpr UINT IDS_PICK_SKETCH = 425;  // "Укажите Эскиз, пожалуйста"
constexpr DWORD kMaskSolid = 0x10000;
constexpr DWORD kMaskFreeSurface = 0x800;
constexpr DWORD kMaskSketchOrPolyline = 0x44;
constexpr DWORD kMaskPointSources = 0x1FE7FFFF;
constexpr COLORREF kArrowColour = 0xFFFF;

CView3d* ViewOf(CVexoDoc* doc, void* view) { return view ? static_cast<CView3d*>(view) : doc->GetView3d(); }

// A command that picks a solid first and then something else.
struct SolidPickState {
    int step = 1;
    CFigureRef solid;
};

// Flag 1 starts the command again; its first click keeps the solid under
// the cursor (a miss waits for the next click) and shows the second
// prompt when one is given. True when the click is the second pick's.
bool IsSecondPick(SolidPickState& s, int flag, CVexoDoc* doc, void* view, UINT secondPrompt)
{
    if (flag & 0xFFFF) {
        s.step = 1;
        s.solid.Reset();
        return false;
    }
    if (!view) return false;
    if (s.step == 1) {
        auto* solid = dynamic_cast<CSolid*>(doc->PickFigure(ViewOf(doc, view), kMaskSolid));
        if (!solid) return false;
        s.solid.Set(solid);
        s.step = 2;
        if (secondPrompt) SetStatusTextId(secondPrompt);
        return false;
    }
    return true;
}

// ---- Subtract and Unite ---------------------------------------------------------------

SolidPickState g_Subtract, g_Unite;

void WorkBoolean(SolidPickState& s, int subtract, int flag, CVexoDoc* doc, void* view)
{
    // The prompt stays after the target: the next click picks the tool.
    if (!doc || !IsSecondPick(s, flag, doc, view, 0)) return;
    auto* target = dynamic_cast<CSolid*>(s.solid.Get(doc));
    if (!target) {
        s.step = 1;
        return;
    }
    auto* tool = dynamic_cast<CSolid*>(doc->FindFigure2(target, ViewOf(doc, view), kMaskSolid));
    if (!tool || tool == target) return;
    s.step = 1;
    doc->end_scan();
    // The target's state before and the tool as it was: one undo step that
    // gives both back.
    doc->WriteUndoPair(target, 0, tool, 1);
    auto* copy = static_cast<CSolid*>(tool->Clone(TRUE));
    if (!copy) {
        doc->DropLastUndo();
        return;
    }
    const int failed = subtract ? target->Subtract(copy, 0) : target->Unite(copy, 0);
    if (failed) {
        // The operation put the target back; the undo step goes too.
        delete copy;
        doc->DropLastUndo();
        doc->RedrawActiveView();
        return;
    }
    if (CView3d* v = ViewOf(doc, view)) target->RefreshForView(v);
    doc->RemoveFigure(tool);
    delete tool;
    doc->RedrawActiveView();
}

// ---- Trim by a plane ------------------------------------------------------------------------

struct TrimPlaneState {
    int step = 1;
    CPlane plane{1, 0, 0, 0};
};
TrimPlaneState g_TrimPlane;

void TrimSelectedByPlane(CVexoDoc* doc, const CPoint3d& keep)
{
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    bool changed = false;
    for (CFigure* f : selected) {
        auto* solid = dynamic_cast<CSolid*>(f);
        if (!solid) continue;
        std::unique_ptr<CFigure> before(solid->Clone(TRUE));
        if (!before) continue;
        CPoint3d point = keep;
        CPlane plane = g_TrimPlane.plane;
        if (solid->TrimByPlane(&plane, &point, 0)) continue;
        doc->UndoCollectChanged(before.release());
        changed = true;
        if (CView3d* v = doc->GetView3d()) solid->RefreshForView(v);
    }
    doc->FreeSelected();
    if (changed) doc->EndUndoGroup();
    doc->RedrawActiveView();
}

// ---- Trim by a surface and cut by a sketch --------------------------------------------------

SolidPickState g_TrimSurface, g_CutSketch;

BOOL g_CutReverse = 0;

}  // namespace

int CmdSolidSubtract(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidSubtract, IDS_PICK_SOLID, nullptr);
}

int CmdSolidUnite(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidUnite, IDS_PICK_SOLID, nullptr);
}

void WorkSolidSubtract(int flag, CVexoDoc* doc, void* view) { WorkBoolean(g_Subtract, 1, flag, doc, view); }

void WorkSolidUnite(int flag, CVexoDoc* doc, void* view) { WorkBoolean(g_Unite, 0, flag, doc, view); }

int CmdSolidTrimPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidTrimPlane, IDS_PICK_SOLID, nullptr);
}

void WorkSolidTrimPlane(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TrimPlaneState& s = g_TrimPlane;
    auto askPlane = [&] {
        s.step = 2;
        ShowPlaneBox(&s.plane, doc, &WorkSolidTrimPlane);
    };
    if (flag & 0xFFFF) {
        s.step = 1;
        if (doc->GetNumSelection() > 0) askPlane();
        return;
    }
    switch (s.step) {
    case 1:
        // Each click selects the solid under it until one is found.
        if (view && doc->SelectFigure(ViewOf(doc, view), kMaskSolid) == 0) askPlane();
        return;
    case 2:
        // The plane box confirmed the plane.
        if (view) return;
        s.step = 3;
        doc->SetMouseInput(&WorkSolidTrimPlane, "Input point to keep, please!");
        return;
    default:
        break;
    }
    if (!view || (flag & 0xFFFF)) return;
    s.step = 1;
    doc->end_scan();
    CSelectPrim prim;
    CPoint3d keep;
    if (doc->PickPoint(ViewOf(doc, view), &prim, kMaskPointSources) ||
        doc->GetPointOfPrim(&prim, &keep)) {
        doc->FreeSelected();
        doc->RedrawActiveView();
        return;
    }
    TrimSelectedByPlane(doc, keep);
}

int CmdSolidTrimSurface(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidTrimSurface, IDS_PICK_SOLID, nullptr);
}

void WorkSolidTrimSurface(int flag, CVexoDoc* doc, void* view)
{
    SolidPickState& s = g_TrimSurface;
    if (!doc || !IsSecondPick(s, flag, doc, view, 0)) return;
    s.step = 1;
    auto* solid = dynamic_cast<CSolid*>(s.solid.Get(doc));
    if (!solid) return;
    auto* surface = dynamic_cast<CFreeSurface*>(doc->PickFigure(ViewOf(doc, view), kMaskFreeSurface));
    if (!surface) return;
    doc->end_scan();
    doc->WriteUndo(solid, 0);
    if (solid->TrimBySurface(static_cast<CSurface*>(surface), 0, 0)) {
        doc->DropLastUndo();
    } else if (CView3d* v = ViewOf(doc, view)) {
        solid->RefreshForView(v);
    }
    doc->RedrawActiveView();
}

int CmdSolidCutSketch(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidCutSketch, IDS_PICK_SOLID, nullptr);
}

void WorkSolidCutSketch(int flag, CVexoDoc* doc, void* view)
{
    SolidPickState& s = g_CutSketch;
    if (!doc || !IsSecondPick(s, flag, doc, view, IDS_PICK_SKETCH)) return;
    s.step = 1;
    doc->end_scan();
    auto* solid = dynamic_cast<CSolid*>(s.solid.Get(doc));
    if (!solid) return;
    auto* sketch = dynamic_cast<CContour*>(doc->PickFigure(ViewOf(doc, view), kMaskSketchOrPolyline));
    if (!sketch) return;
    SetStatusText("Уажите направление обрезки");
    // The arrow shows the side cut away: square to the first stretch of the
    // outline, in the sketch's plane.
    CPlane plane;
    sketch->GetPlane(plane);
    CPoint3d n = plane.Normal();
    n.Normalize();
    CReversDirBox box;
    box.m_Reverse = g_CutReverse;
    CView3d* v = ViewOf(doc, view);
    std::unique_ptr<CLine> outline(sketch->Approximate(0.1));
    if (outline && outline->np() >= 2) {
        const CPoint3d a = outline->GetPoint(0)[0], b = outline->GetPoint(0)[1];
        CPoint3d t = b - a;
        if (t.Normalize() == 0) {
            CPoint3d side = t.Cross(n) * -1.0;
            side.Normalize();
            const CPoint3d q = (a + b) * 0.5;
            box.SetDirections(q, side);
            if (v) v->AddDirectionArrow(q, side, kArrowColour);
        }
    }
    doc->RedrawActiveView();
    const INT_PTR answer = RunModalBox(box);
    if (v) v->ClearTemporaries();
    if (answer != IDOK) {
        doc->RedrawActiveView();
        return;
    }
    g_CutReverse = box.m_Reverse;
    doc->WriteUndo(solid, 0);
    if (solid->CutBySketch(sketch, box.m_Reverse ? 1 : 0, 0)) {
        doc->DropLastUndo();
    } else if (v) {
        solid->RefreshForView(v);
    }
    doc->RedrawActiveView();
}
