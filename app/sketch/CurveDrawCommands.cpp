/*
 * Turns curves into polylines within a typed tolerance and draws free-hand polylines with the
 * mouse. Conversion works at once on the selection, or else on one picked curve after another;
 * either way the new polyline is added to the document before the old curve is taken out. A
 * free-hand stroke is a small state machine: the first call adds a one-point line, later moves
 * append to it, and the release callback closes the stroke and arms the next. The tolerance text
 * and the stroke state are shared by all documents.
 */
#include "app/sketch/CurveDrawCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "document/command_protocol.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_PICK_CURVE = 266;  // "Укажите Кривую (Ctrl- не удалять ее после)."
constexpr UINT IDS_DRAW_LINE = 286;   // "Рисуйте, пожалуйста линию."
// Polylines, circles, cubic splines, conics and sketches (types 3 to 7).
constexpr DWORD kMaskCurves = 124;
// Successive free-hand points closer than this are one.
constexpr double kFreehandStep = 0.01;

// Kept as text, not as a number, because the box offers it again and the document evaluates it as
// an expression.
CString g_ToleranceText = "0.03";

// The tolerance box on the kept text; false on Cancel or for a tolerance
// that is not above 0 (said so).
bool AskTolerance(CVexoDoc* doc, double& tolerance)
{
    SetStatusText("Введите, пожалуйста допуск.");
    CValueBox box(g_ToleranceText.GetString());
    if (RunModalBox(box) != IDOK) return false;
    // Stored before the check, so a refused entry is offered again for correction.
    g_ToleranceText = box.m_Text;
    tolerance = doc->EvalExpression(g_ToleranceText.GetString());
    // Written as a negation so that a NaN is refused too.
    if (!(tolerance > 0)) {
        ErrorBox("dopusk<=0!");
        return false;
    }
    return true;
}

// A new polyline of the figure's approximation on its layer and in its
// colour; null when the figure has none.
CLineFig* PolylineOf(CFigure* f, double tolerance)
{
    // Owned here, so the approximation is freed on every return. The layer is not set here;
    // callers do that once AddFigure has taken the line.
    std::unique_ptr<CLine> L(f->Approximate(tolerance));
    if (!L || L->np() < 2) return nullptr;
    auto* line = new (std::nothrow) CLineFig(L.get());
    if (line) line->SetColor(f->m_Color);
    return line;
}

// Every selected curve replaced by its polyline, one step for all.
void SelectedToPolylines(CVexoDoc* doc)
{
    double tolerance = 0;
    if (!AskTolerance(doc, tolerance)) return;
    std::vector<CFigure*> selected;
    // A separate list of pointers, so removing figures in the loop does not disturb the iteration.
    doc->GetSelectedFigures(selected);
    int changes = 0;
    for (CFigure* f : selected) {
        // Type n is bit n-1 of the mask: 124 is 4+8+16+32+64, bits 2 to 6, hence types 3 to 7.
        // Other selected figures stay as they are.
        if (!f || !IsFigureTypeInMask(f->m_Type, kMaskCurves)) continue;
        CLineFig* line = PolylineOf(f, tolerance);
        if (!line) continue;
        if (doc->AddFigure(line, 1) != 0) {
            // The document did not take the line, so it is still ours to delete. The loop stops,
            // but curves already replaced stay replaced: if the second of three fails, the first
            // still gets its undo step below.
            delete line;
            break;
        }
        line->SetLayer(f->m_Layer);
        f->Unhighlight();
        doc->UndoCollectDeleted(f);
        doc->RemoveFigure(f);
        doc->UndoCollectAdded(line);
        changes += 2;
    }
    // With no curve replaced, no group is closed and no empty undo step appears.
    if (changes) doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

void WorkToPolyline(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    // Ctrl is taken from the flags of the mouse press, before the tolerance box opens, so the key
    // need not be held while typing.
    const bool keep = view && (view->m_DownFlags & MK_CONTROL) != 0;
    doc->end_scan();
    CFigure* f = doc->PickFigure(view, kMaskCurves);
    if (!f) return;
    double tolerance = 0;
    if (!AskTolerance(doc, tolerance)) return;
    CLineFig* line = PolylineOf(f, tolerance);
    if (!line) return;
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return;
    }
    line->SetLayer(f->m_Layer);
    if (keep) {
        doc->WriteUndo(line, UNDO_ADDED);
    } else {
        f->Unhighlight();
        // Both changes form one step, so a single undo brings the curve back and removes the
        // polyline. It is written while the curve still exists, before DeleteFigure.
        doc->WriteUndoPair(line, UNDO_ADDED, f, UNDO_REMOVED);
        doc->DeleteFigure(f);
    }
    doc->RedrawActiveView();
    // Only a finished conversion arms the next pick; a miss or a cancelled tolerance ends the
    // command.
    doc->MouseInputById(&WorkToPolyline, IDS_PICK_CURVE, nullptr);
}

// ---- Free-hand line -------------------------------------------------------------

struct FreehandState {
    // 1 waits for the first point; 2 means the line named by part and id is being drawn.
    int step = 1;
    CPartID part;
    DWORD id = 0;
};
FreehandState g_Freehand;

CLineFig* FreehandLine(CVexoDoc* doc)
{
    // The line is looked up by its ids on each call instead of being kept as a pointer, so if it
    // has left the document the caller gets null and stops.
    return g_Freehand.step == 2 ? DynamicDowncast<CLineFig>(doc->GetFigure(g_Freehand.part, g_Freehand.id)) : nullptr;
}

void WorkFreehand(int flag, CVexoDoc* doc, void* argument);

// After the release: a stroke that never moved leaves nothing behind, and
// the next stroke can start at once.
void FreehandDone(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    if (CLineFig* line = FreehandLine(doc); line && line->np() < 2) {
        // Relies on the line's own undo step still being the newest one.
        doc->DropLastUndo();
        doc->DeleteFigure(line);
        doc->RedrawActiveView();
    }
    g_Freehand = FreehandState();
    doc->MouseMoveById(&WorkFreehand, IDS_DRAW_LINE, nullptr);
}

void WorkFreehand(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Freehand = FreehandState();
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return;
    if (g_Freehand.step == 1) {
        const CPoint3d p = picker->GetCursorPoint();
        auto* line = new (std::nothrow) CLineFig(&p, 1);
        if (!line) return;
        // One point is no line yet: it is added without the emptiness test.
        if (doc->AddFigure(line, 0) != 0) {
            delete line;
            return;
        }
        doc->WriteUndo(line, UNDO_ADDED);
        g_Freehand.step = 2;
        g_Freehand.part = line->m_PartID;
        g_Freehand.id = line->m_ID;
        // Set only once the line exists. After a failure above, the step is still 1 and the next
        // call tries again.
        doc->m_DragEndCallback = &FreehandDone;
        return;
    }
    CLineFig* line = FreehandLine(doc);
    if (!line) return;
    const CPoint3d p = picker->ClientToWorld(picker->m_MovePos[0], picker->m_MovePos[1]);
    line->AddPoint(p);
    // Starts with the third point, so the first two are kept however close they lie.
    if (line->np() > 2) line->RemoveShortSegments(kFreehandStep);
    picker->Redraw();
}

}  // namespace

// The pointer leads into the kept text, so use it before that text changes.
const char* ToPolylineToleranceText() { return g_ToleranceText.GetString(); }
void SetToPolylineToleranceText(const char* text) { g_ToleranceText = text ? text : ""; }

int CmdToPolyline(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdToPolyline);
    // A selection is converted without arming a pick; 0 is returned even if the tolerance box is
    // cancelled.
    if (doc->GetNumSelection() > 0) {
        SelectedToPolylines(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkToPolyline, IDS_PICK_CURVE, nullptr);
}

int CmdFreehandLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdFreehandLine);
    return doc->MouseMoveById(&WorkFreehand, IDS_DRAW_LINE, nullptr);
}

void RegisterCurveDrawCommands(CVexoDoc* doc)
{
    if (!doc) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {cmd::kPanelToPolyline, &CmdToPolyline},
        {cmd::kToPolyline, &CmdToPolyline},
        {cmd::kPanelFreehand, &CmdFreehandLine},
        {cmd::kFreehandLine, &CmdFreehandLine},
    };
    // Each id is tested by itself, so registering again adds only what is absent. The handler is
    // copied into the lambda by name because C++17 does not let a structured binding be captured
    // directly.
    for (const auto& [id, handler] : commands)
        if (!doc->HasCommand(id)) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
}
