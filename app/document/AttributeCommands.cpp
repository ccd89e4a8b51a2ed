/*
 * Carries out the document's commands on figure names, zooming, Z flattening and clean-up.
 * RegisterAttributeCommands ties command ids to Cmd functions, which either act at once or hand a
 * Work function to the document's mouse input. The name show, name hide and flatten commands work
 * on the selection if there is one and wait for a click otherwise. Undo data is written before a
 * figure is changed, so it holds the old state; deleting invisible figures writes none. The label
 * drag keeps its progress between calls in file-level variables, so only one drag can be under
 * way.
 */
#include "app/document/AttributeCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "curves/figures/contour.h"
#include "document/figure.h"
#include "document/lightsrc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <vector>

namespace {

constexpr UINT IDS_MOVE_NAME = 285;  // "Укажите и двигайте имя, пожалуйста."
constexpr UINT IDS_PICK_LINE = 176;  // "Укажите Линию, пожалуйста"
constexpr DWORD MASK_CURVES = 0x7C;  // polylines, circles, splines, conics, sketches

// The name label being dragged and the last point the drag reached.
int g_NameMoveState = 1;
// Not owned. It is set by the call that picks the figure and stays set until the next start call
// clears it.
CFigure* g_NameMoveFigure = nullptr;
CPoint3d g_NameMovePoint;

// Sets or clears the name flag of a figure with one undo step that puts the
// old flags back.
void SetNameShown(CVexoDoc* doc, CFigure* figure, bool on)
{
    // Both undo calls must come before the flag changes, or the step would record the new flags.
    doc->GetUndo()->UndoCollectAttributes(figure);
    doc->GetUndo()->WriteUndoAttributes();
    if (on) figure->m_Flags |= FIG_SHOW_NAME;
    else figure->m_Flags &= ~FIG_SHOW_NAME;
}

// With a selection every selected figure changes at once (one undo step);
// without, a click is awaited.
int NameFlagCommand(CVexoDoc* doc, bool on, WorkFunction work)
{
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    if (figures.empty()) return doc->MouseInputById(work, IDS_PICK_OBJECT, nullptr);
    // All figures are collected first and written once, which makes the whole selection a single
    // undo step; the flags change in a second pass.
    for (CFigure* f : figures) doc->GetUndo()->UndoCollectAttributes(f);
    doc->GetUndo()->WriteUndoAttributes();
    for (CFigure* f : figures) {
        if (on) f->m_Flags |= FIG_SHOW_NAME;
        else f->m_Flags &= ~FIG_SHOW_NAME;
    }
    doc->FreeSelected();
    doc->RedrawActiveView();
    return 0;
}

void NameFlagClick(CVexoDoc* doc, void* view, bool on)
{
    if (!doc || !view) return;
    // Called before the pick, so it runs for a miss as well as for a hit.
    doc->end_scan();
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (figure) SetNameShown(doc, figure, on);
    doc->RedrawActiveView();
}

}  // namespace

void WorkNameEdit(int flag, CVexoDoc* doc, void* view)
{
    // Only the low 16 bits tell a start call from a click: flag 1 returns here, while flag 0 goes
    // on to the pick.
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    CNameBox box(figure->m_Name.GetString());
    if (RunModalBox(box) != IDOK) return;
    // Written only after the box is confirmed, so a cancelled edit leaves no undo step.
    doc->WriteUndo(figure, 0);
    figure->m_Name = box.m_Text;
    doc->RedrawActiveView();
}

void WorkNameShow(int flag, CVexoDoc* doc, void* view)
{
    if (!(flag & 0xFFFF)) NameFlagClick(doc, view, true);
}

void WorkNameHide(int flag, CVexoDoc* doc, void* view)
{
    if (!(flag & 0xFFFF)) NameFlagClick(doc, view, false);
}

void WorkNameMove(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) {
        // A start call rearms the pick and drops the figure of the previous drag.
        g_NameMoveState = 1;
        g_NameMoveFigure = nullptr;
        return;
    }
    if (!doc || !view) return;
    auto* v = static_cast<CView3d*>(view);
    if (g_NameMoveState == 1) {
        // The state advances before the pick. After a miss, further calls skip this branch and
        // stop at the null check below it.
        g_NameMoveState = 2;
        g_NameMoveFigure = doc->PickFigure(v, MASK_PICK);
        if (!g_NameMoveFigure) {
            doc->end_scan();
            return;
        }
        // The label point is made valid before it moves, so that the first
        // drawing after the drag does not put it back at its default place.
        CFigure* f = g_NameMoveFigure;
        if (!(f->m_Flags & FIG_LABEL_VALID)) {
            f->GetLabelPoint(f->m_LabelPoint);
            f->m_Flags |= FIG_LABEL_VALID;
        }
        // Written once per drag, not per mouse step, so one undo takes back the whole movement.
        doc->WriteUndo(f, 0);
        g_NameMovePoint = v->GetCursorPoint();
        return;
    }
    if (!g_NameMoveFigure) return;
    const CPoint3d p = v->ClientToWorld(v->m_MovePos[0], v->m_MovePos[1]);
    // Adds only the movement since the last call, so the label keeps its offset from the cursor.
    // If x goes from 10 to 13 to 18, the steps add 3 and then 5, 8 in all.
    g_NameMoveFigure->m_LabelPoint += p - g_NameMovePoint;
    g_NameMovePoint = p;
    doc->RedrawActiveView();
}

void WorkZoomToFigure(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    // The zoom goes to the document's 3D view, which need not be the view that was clicked and may
    // be null.
    if (CView3d* v = doc->GetView3d()) v->ZoomToFigure(figure);
}

void WorkFlattenZ(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    // The cast gives null both for a miss and for a picked figure that is not a CContour.
    auto* curve = DynamicDowncast<CContour>(doc->PickFigure(static_cast<CView3d*>(view), MASK_CURVES));
    if (!curve) return;
    doc->WriteUndo(curve, 0);
    curve->FlattenZ();
    doc->RedrawActiveView();
}

int FlattenSelectedCurvesZ(CVexoDoc* doc)
{
    std::vector<CFigure*> figures;
    doc->GetSelectedFigures(figures);
    int changed = 0;
    doc->BeginUndoGroup();
    for (CFigure* f : figures) {
        auto* curve = DynamicDowncast<CContour>(f);
        if (!curve) continue;
        // The undo group receives a copy made before flattening. Selected figures that are not
        // contours are skipped and not counted, but they lose their selection below like the rest.
        doc->UndoCollectChanged(curve->Clone(TRUE));
        curve->FlattenZ();
        curve->m_Flags &= ~FIG_HIGHLIGHTED;
        ++changed;
    }
    doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
    return changed;
}

int CmdNameEdit(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdNameEdit);
    return doc->MouseInputById(&WorkNameEdit, IDS_PICK_OBJECT, nullptr);
}

int CmdNameShow(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdNameShow);
    return NameFlagCommand(doc, true, &WorkNameShow);
}

int CmdNameHide(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdNameHide);
    return NameFlagCommand(doc, false, &WorkNameHide);
}

int CmdNameMove(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdNameMove);
    return doc->MouseMoveById(&WorkNameMove, IDS_MOVE_NAME, nullptr);
}

int CmdZoomToFigure(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdZoomToFigure);
    return doc->MouseInputById(&WorkZoomToFigure, IDS_PICK_OBJECT, nullptr);
}

int CmdFlattenZ(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdFlattenZ);
    // Any selection rules out the click, even one without curves, in which case nothing is
    // flattened.
    if (doc->GetNumSelection() > 0) {
        FlattenSelectedCurvesZ(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkFlattenZ, IDS_PICK_LINE, nullptr);
}

int CmdDeleteEmptyLayers(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->DeleteEmptyLayers();
    return 0;
}

int CmdDeleteInvisible(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (AfxMessageBox("Вы действительно хотите уалить все невидимое?\t\t\nКоманда отмена недоступна",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // Only the document's own list: figures of parts stay. Light sources
    // are switched off by hiding them, so they are kept.
    for (int i = doc->GetNumFigure(1) - 1; i >= 0; --i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f) {
            doc->RemoveFigureAt(i);
            continue;
        }
        if (DynamicDowncast<CLightSrc>(f) || !f->IsHidden()) continue;
        // Taken off the list before it is deleted, so the list does not keep a dangling pointer.
        doc->RemoveFigureAt(i);
        delete f;
    }
    // Comes after the loop because the removals may have emptied further layers.
    doc->DeleteEmptyLayers();
    doc->RedrawActiveView();
    return 0;
}

void RegisterAttributeCommands(CVexoDoc* doc)
{
    // The name edit id stands for the whole set: if it is already present, nothing is added again.
    if (!doc || doc->HasCommand(cmd::kNameEdit)) return;
    doc->OnCommand(cmd::kNameEdit, [doc] { CmdNameEdit(doc); });
    doc->OnCommand(cmd::kNameShow, [doc] { CmdNameShow(doc); });
    doc->OnCommand(cmd::kNameHide, [doc] { CmdNameHide(doc); });
    doc->OnCommand(cmd::kNameMove, [doc] { CmdNameMove(doc); });
    doc->OnCommand(cmd::kZoomToFigure, [doc] { CmdZoomToFigure(doc); });
    doc->OnCommand(cmd::kFlattenZ, [doc] { CmdFlattenZ(doc); });
    doc->OnUpdateCommand(cmd::kFlattenZ, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
    doc->OnCommand(cmd::kDeleteEmptyLayers, [doc] { CmdDeleteEmptyLayers(doc); });
    doc->OnCommand(cmd::kDeleteInvisible, [doc] { CmdDeleteInvisible(doc); });
}
