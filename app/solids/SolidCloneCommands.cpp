/*
 * Lets the user pick a solid in the 3D view and then copies, rounds, moves or rotates it. A Cmd
 * function starts the mouse input; its Work function does the job, called by the click and, for
 * clone, move and rotate, again by the boxes it shows, with the state number telling these calls
 * apart. The boxes are given addresses inside g_Memory, and the next call reads the values from
 * there. The undo record of a changed solid has to be written before the change. A call with a
 * nonzero low word in flag does no work.
 */
#include "app/solids/SolidCloneCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/curveview.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/clone.h"
#include "solids/paramdata.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr UINT IDS_PICK_SOLID = 265;  // "Укажите, пожалуйста Тело."
constexpr DWORD kMaskSolid = 0x10000;

// Has to live for the whole run: the boxes hold pointers into it after the Work function that
// showed them has returned.
SolidCloneMemory g_Memory;

// A solid remembered between clicks by its identity.
struct SolidRef {
    CPartID part;
    DWORD id = 0;
    void Take(const CFigure* f)
    {
        part = f->m_PartID;
        id = f->m_ID;
    }
    CSolid* Get(CVexoDoc* doc) const { return doc ? dynamic_cast<CSolid*>(doc->GetFigure(part, id)) : nullptr; }
};

// State 1 waits for the pick and 2 for the first box. State 3 means "use the selection" in the
// move command and "the angle box has answered" in the rotate command.
struct CommandState {
    int state = 1;
    SolidRef solid;
};

CommandState g_Clone, g_Fillet, g_Move, g_Rotate;
std::unique_ptr<CValueBox> g_FilletBox;

// The argument must be a CView3d or null, since the cast is unchecked; null falls back to the
// document's 3D view. Gives null when the picked figure is no solid.
CSolid* PickSolid(CVexoDoc* doc, void* argument)
{
    auto* view = static_cast<CView3d*>(argument);
    return dynamic_cast<CSolid*>(doc->PickFigure(view ? view : doc->GetView3d(), kMaskSolid));
}

// Records the change of the solid, adds its "Move" step and moves it.
void MoveRecorded(CVexoDoc* doc, CSolid* solid, const CPoint3d& dir, double t, bool collect)
{
    // With collect the copy joins an undo group that the caller must close with EndUndoGroup;
    // without it WriteUndo records this one solid. Both come before the step is added, so undo
    // takes back the step and the movement together.
    if (collect) {
        if (CFigure* copy = solid->Clone(TRUE)) doc->UndoCollectChanged(copy);
    } else {
        doc->WriteUndo(solid, UNDO_CHANGED);
    }
    solid->AddMoveFunction(dir, t);
    solid->Move(dir, t);
}

}  // namespace

SolidCloneMemory& GetSolidCloneMemory() { return g_Memory; }

CValueBox& SolidFilletRadiusBox()
{
    if (!g_FilletBox) g_FilletBox = std::make_unique<CValueBox>("10");
    return *g_FilletBox;
}

double SolidRotationAngle(const char* text)
{
    char* tokens[257] = {};
    const int n = SplitTokens(text ? text : "", tokens, " \t", 256);
    // Null, empty or blank text gives no token and so no rotation.
    if (n < 1) return 0.0;
    const double degrees = std::atof(tokens[0]);
    const int minutes = n > 1 ? std::atoi(tokens[1]) : 0;
    const int seconds = n > 2 ? std::atoi(tokens[2]) : 0;
    // The sign is read from the character, not the number: "-0 30 0" gives degrees of -0.0, which
    // is not less than zero, so a numeric test would lose the minus.
    const bool negative = tokens[0][0] == '-';
    return DmsToRadians(degrees, minutes, seconds, negative);
}

// ---- Clone ---------------------------------------------------------------------------------

int CmdSolidClone(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidClone, IDS_PICK_SOLID, nullptr);
}

void WorkSolidClone(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Clone.state = 1;
        return;
    }
    if (g_Clone.state == 1) {
        doc->end_scan();
        CSolid* solid = PickSolid(doc, argument);
        if (!solid) return;
        g_Clone.solid.Take(solid);
        // Set before the box is shown, because the box calls this same function back and must find
        // state 2.
        g_Clone.state = 2;
        ShowDirMoveBox(&g_Memory.cloneDir, &g_Memory.cloneDist, doc, &WorkSolidClone);
        return;
    }
    // Reset first, so that the early returns below also leave the command ready for a new pick.
    g_Clone.state = 1;
    CSolid* source = g_Clone.solid.Get(doc);
    if (!source) return;
    // A clone of a clone is a copy of it: the same source, its own frame.
    CSolid* made = nullptr;
    if (auto* clone = dynamic_cast<CClone*>(source)) made = dynamic_cast<CSolid*>(clone->Clone(FALSE));
    else made = new CClone(*source);
    if (!made) return;
    // Until AddFigure succeeds the new solid belongs to this function, which must delete it on
    // failure; afterwards the document holds it.
    if (doc->AddFigure(made, 1) != 0) {
        delete made;
        return;
    }
    doc->WriteUndo(made, UNDO_ADDED);
    // Needs no undo record of its own: undoing the addition removes the clone wherever it stands.
    made->Move(g_Memory.cloneDir, g_Memory.cloneDist);
    doc->RedrawActiveView();
}

// ---- Fillet ----------------------------------------------------------------------------------

int CmdSolidFillet(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidFillet, IDS_PICK_SOLID, nullptr);
}

void WorkSolidFillet(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Fillet.state = 1;
        return;
    }
    doc->end_scan();
    auto* view = static_cast<CView3d*>(argument);
    if (!view) view = doc->GetView3d();
    CSolid* solid = PickSolid(doc, view);
    if (!solid || !view) return;
    CSelectPrim edge;
    edge.SetFigure(solid);
    // A distance of 1e15 or more counts as no edge found. Otherwise the search has left the
    // nearest edge in the selection, which FilletEdges uses below.
    if (solid->FindNearestOnFaces(CurveCursorViewPoint(view), view, edge) >= 1e15) return;
    CValueBox& box = SolidFilletRadiusBox();
    if (RunModalBox(box) != IDOK) return;
    // The parameter is made only after OK, so cancelling the box leaves neither a parameter nor an
    // undo step.
    CParametr* radius = doc->AddParamAutoName(box.m_Text.GetString(), nullptr);
    if (!radius) return;
    // The rounding works on the solid itself; a failure puts the state
    // before it back and takes its undo step away again.
    std::unique_ptr<CFigure> before(solid->Clone(TRUE));
    doc->WriteUndo(solid, UNDO_CHANGED);
    if (solid->FilletEdges(radius, &edge, 0) != 0) {
        if (before) solid->CopyFrom(before.get());
        doc->DropLastUndo();
    }
    if (CView3d* v = doc->GetView3d()) solid->RefreshForView(v);
    doc->RedrawActiveView();
}

// ---- Parametric move ------------------------------------------------------------------------

int CmdSolidMove(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (doc->GetNumSelection() > 0) {
        // With a selection there is nothing to pick, so the box opens at once and its answer goes
        // straight to the branch for state 3.
        g_Move.state = 3;
        ShowDirMoveBox(&g_Memory.moveDir, &g_Memory.moveDist, doc, &WorkSolidMove);
        return 0;
    }
    return doc->MouseInputById(&WorkSolidMove, IDS_PICK_SOLID, nullptr);
}

void WorkSolidMove(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Move.state = 1;
        return;
    }
    if (g_Move.state == 1) {
        doc->end_scan();
        CSolid* solid = PickSolid(doc, argument);
        if (!solid) return;
        g_Move.solid.Take(solid);
        g_Move.state = 2;
        ShowDirMoveBox(&g_Memory.moveDir, &g_Memory.moveDist, doc, &WorkSolidMove);
        return;
    }
    if (g_Move.state == 3) {
        // The selection's solids, with one undo step for them all.
        std::vector<CFigure*> selected;
        doc->GetSelectedFigures(selected);
        int moved = 0;
        for (CFigure* f : selected)
            if (auto* solid = dynamic_cast<CSolid*>(f)) {
                MoveRecorded(doc, solid, g_Memory.moveDir, g_Memory.moveDist, true);
                ++moved;
            }
        // Closes the group that MoveRecorded filled. When the selection held no solids nothing was
        // collected, and no group is closed.
        if (moved) doc->EndUndoGroup();
        doc->FreeSelected();
        doc->RedrawActiveView();
        g_Move.state = 1;
        return;
    }
    CSolid* solid = g_Move.solid.Get(doc);
    if (!solid) return;
    MoveRecorded(doc, solid, g_Memory.moveDir, g_Memory.moveDist, false);
    doc->RedrawActiveView();
}

// ---- Parametric rotate ------------------------------------------------------------------------

int CmdSolidRotate(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidRotate, IDS_PICK_SOLID, nullptr);
}

void WorkSolidRotate(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Rotate.state = 1;
        return;
    }
    if (g_Rotate.state == 1) {
        doc->end_scan();
        if (!doc->GetView3d()) return;
        CSolid* solid = PickSolid(doc, argument);
        if (!solid) return;
        g_Rotate.solid.Take(solid);
        g_Rotate.state = 2;
        ShowLineBox(&g_Memory.axisPoint, &g_Memory.axisDir, doc, &WorkSolidRotate);
        return;
    }
    if (g_Rotate.state == 2) {
        // The axis is now known. The state advances before the angle box opens, and the arrow
        // shows the axis while the angle is typed.
        g_Rotate.state = 3;
        if (CView3d* view = doc->GetView3d()) view->AddRotationArrow(g_Memory.axisPoint, g_Memory.axisDir);
        ShowRotateBox(g_Memory.angleText, doc, &WorkSolidRotate);
        return;
    }
    g_Rotate.state = 1;
    // Comes before the look-up, so the axis arrow goes away even when the solid is no longer
    // found.
    doc->ClearViewTemporaries();
    CSolid* solid = g_Rotate.solid.Get(doc);
    if (!solid) return;
    const double angle = SolidRotationAngle(g_Memory.angleText);
    // Rotate takes the axis as two points, while the recorded step takes a point and a direction.
    // With the default point (0,0,0) and direction (1,0,0) the second point is (100,0,0).
    const CPoint3d second = g_Memory.axisPoint + g_Memory.axisDir * 100.0;
    doc->WriteUndo(solid, UNDO_CHANGED);
    solid->AddRotateFunction(g_Memory.axisPoint, g_Memory.axisDir, angle);
    solid->Rotate(g_Memory.axisPoint, second, angle);
    doc->RedrawActiveView();
}

// ---- Insert --------------------------------------------------------------------------------------

int CmdSolidInsert(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkSolidInsert, IDS_PICK_SOLID, nullptr);
}

void WorkSolidInsert(int flag, CVexoDoc* doc, void* argument)
{
    // This command keeps no state, so a flagged call has nothing to reset.
    if (!doc || (flag & 0xFFFF)) return;
    doc->end_scan();
    PickSolid(doc, argument);
    doc->RedrawActiveView();
}
