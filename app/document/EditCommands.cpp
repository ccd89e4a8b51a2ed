/*
 * Colours figures, builds rectangles and polygons, and draws plan frames. Except for the boundary
 * frame, which runs at once, a command that needs a click or a point starts an input mode and goes
 * on in its Work function. There, nonzero low 16 bits of flag mean the call carries no finished
 * pick: the picking functions ignore it, and the rectangle and polygon open their point box.
 * Points arrive through file-level variables, sizes through modal boxes whose accepted values are
 * remembered. A new figure belongs to this code until AddFigure returns 0.
 */
#include "app/document/EditCommands.h"
#include "document/selection.h"

#include "app/boxes/ColorBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/RectangleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/PolygonBox.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <vector>

namespace {

constexpr UINT kPromptPickObject = 105;  // "Укажите объект, пожалуйста."
constexpr UINT kPromptAnchor = 178; // "Введите пожалуйста Точку привязки."
// Every figure type but the grid and the point figures.
constexpr DWORD kPickMask = 0x1FE7FFFF;
constexpr COLORREF kRectangleColor = 0xFF8000;

void HasFigures(CVexoDoc* doc, CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); }

// The colour dialog opened on `initial`; the figures take the chosen colour
// with one undo step of their old attributes. False on Cancel.
bool ApplyColor(CVexoDoc* doc, const std::vector<CFigure*>& figures, COLORREF initial)
{
    CColorBox box(initial);
    if (box.DoModal() != IDOK) return false;
    CUndoRedo* undo = doc->GetUndo();
    // All figures are handed to the undo object before the first colour changes. Merging the two
    // loops would be safe only while no figure's colour affects another, so keep recording and
    // changing apart.
    for (CFigure* f : figures) f->Accept(undo);
    for (CFigure* f : figures) f->SetColor(box.GetColor());
    if (undo) undo->WriteUndoAttributes();
    return true;
}

// A closed five-point polyline at z = 0 around the plan extent. Extents and
// points are both read in the document's current system, which every
// figure (the new one too) is expressed in.
CLineFig* AddPlanFrame(CVexoDoc* doc, double x0, double x1, double y0, double y1)
{
    // The first corner is repeated as the fifth point to close the outline: x 0 to 4 and y 0 to 3
    // give (0,0), (4,0), (4,3), (0,3), (0,0).
    CPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    auto* frame = new CLineFig(pts, 5);
    // Nonzero means the document refused the frame, so it must be deleted here. After 0 the
    // document owns it, and callers only borrow the returned pointer.
    if (doc->AddFigure(frame) != 0) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// The size box's values, kept for the program's run so that the next
// rectangle starts from the last one.
struct RectangleValues {
    CString text = "10";
    int anchor = CRectangleBox::ANCHOR_CORNER;
    BOOL axisX = 0;
    BOOL axisY = 0;
};
// One set of values serves all documents. It is made at the first call and changes only after the
// size box is accepted.
RectangleValues& LastRectangle()
{
    static RectangleValues values;
    return values;
}
// The point box is given this variable's address and stays open after RectangleWork returns, so a
// local variable there would be gone before the point is used.
CPoint3d g_RectangleAnchor;

// The polygon box's values, kept likewise.
struct PolygonValues {
    BOOL axes = 0;
    CString length = "30";
    CString sides = "5";
    int mode = CManyCornerBox::LENGTH_EDGE;
};
PolygonValues& LastPolygon()
{
    static PolygonValues values;
    return values;
}
CPoint3d g_PolygonCentre;

}  // namespace

// ---- Colour ------------------------------------------------------------------

void ColorPickWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc || (flag & 0xFFFF)) return;
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    CFigure* figure = doc->PickFigure(view, kPickMask);
    if (!figure) return;  // nothing under the cursor: keep waiting
    // Only a hit ends the scan, and it does so before the dialog opens. Cancel in the dialog
    // therefore ends the command instead of going back to picking.
    doc->end_scan();
    if (ApplyColor(doc, {figure}, figure->m_Color)) doc->RedrawActiveView();
}

int CmdColor(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdColor);
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    if (selected.empty()) return doc->MouseInputById(&ColorPickWork, kPromptPickObject, nullptr);
    // The selection box goes out of the way; the selection stays.
    doc->m_Selection.CloseWindow();
    // The dialog starts from the colour of the last figure in the list. Cancel keeps the
    // selection, so the command can be run again on the same figures.
    if (ApplyColor(doc, selected, selected.back()->m_Color)) {
        doc->FreeSelected();
        doc->RedrawActiveView();
    }
    return 0;
}

// ---- Rectangle ---------------------------------------------------------------

void RectangleWork(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    // The function serves two phases. Nonzero low bits open the point box with this same function
    // as its callback; zero low bits mean the point is ready. A flag of 0x10000, for example, has
    // a zero low half and goes to the second phase.
    if (flag & 0xFFFF) {
        ShowPoint2DBox(&g_RectangleAnchor, doc, &RectangleWork, 1);
        SetStatusTextId(kPromptAnchor);
        return;
    }
    CancelPoint2DBox();
    doc->end_scan();
    RectangleValues& last = LastRectangle();
    CRectangleBox box(last.text, last.anchor);
    box.m_AxisX = last.axisX;
    box.m_AxisY = last.axisY;
    // Cancel returns before anything is stored, so the next box opens on the values last accepted.
    if (RunModalBox(box) != IDOK) return;
    last.text = box.m_Text;
    last.anchor = box.m_Anchor;
    last.axisX = box.m_AxisX;
    last.axisY = box.m_AxisY;
    // A null result only skips the colouring; the redraw and the clearing of the view's
    // temporaries still run.
    if (CLineFig* rect = box.BuildRectangle(doc, g_RectangleAnchor)) rect->SetColor(kRectangleColor);
    doc->RedrawActiveView();
    doc->ClearViewTemporaries();
}

int CmdRectangle(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRectangle);
    // The prompt is blank here because RectangleWork sets the anchor prompt itself when it opens
    // the point box.
    return doc->mouse_input(&RectangleWork, " ", nullptr);
}

// ---- Regular polygon ----------------------------------------------------------

void PolygonWork(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        ShowPoint2DBox(&g_PolygonCentre, doc, &PolygonWork, 1);
        SetStatusTextId(kPromptAnchor);
        return;
    }
    // Second phase: the point box and the scan are both finished before the modal box runs, and
    // g_PolygonCentre holds the point by then.
    CancelPoint2DBox();
    doc->end_scan();
    PolygonValues& last = LastPolygon();
    CManyCornerBox box;
    box.m_Axes = last.axes;
    box.m_Length = last.length;
    box.m_Sides = last.sides;
    box.m_Mode = last.mode;
    if (RunModalBox(box) != IDOK) return;
    last.axes = box.m_Axes;
    last.length = box.m_Length;
    last.sides = box.m_Sides;
    last.mode = box.m_Mode;
    std::vector<CLineFig*> built;
    if (!box.BuildPolygon(g_PolygonCentre, built)) return;
    bool added = false;
    for (size_t i = 0; i < built.size(); ++i) {
        // The figures are handed over one by one. If three were built and the second is refused, i
        // is 1: the second and third are deleted, while the first stays in the document and in the
        // undo step.
        if (doc->AddFigure(built[i]) != 0) {
            // A refused figure ends the command: it and the rest are dropped.
            for (size_t k = i; k < built.size(); ++k) delete built[k];
            break;
        }
        doc->UndoCollectAdded(built[i]);
        added = true;
    }
    // Writes one step for all the accepted figures, and none when the very first was refused.
    if (added) doc->WriteUndoCollected();
    doc->RedrawActiveView();
    doc->ClearViewTemporaries();
}

int CmdPolygon(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPolygon);
    return doc->mouse_input(&PolygonWork, " ", nullptr);
}

// ---- Frames ------------------------------------------------------------------

void ExtentFrameWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc || (flag & 0xFFFF)) return;
    auto* view = static_cast<CView3d*>(argument);
    // The scan ends before the pick is tried, so a click that misses also finishes the command.
    // ColorPickWork, in contrast, keeps waiting after a miss.
    doc->end_scan();
    CFigure* figure = view ? doc->PickFigure(view, kPickMask) : nullptr;
    if (!figure) return;
    CBoundBox box;
    figure->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    // Refuses a box whose minimum lies above its maximum. Equal values pass: XMin = XMax = 5 gives
    // a frame folded into a line.
    if (box.XMin > box.XMax || box.YMin > box.YMax) return;
    if (CLineFig* frame = AddPlanFrame(doc, box.XMin, box.XMax, box.YMin, box.YMax)) {
        doc->WriteUndo(frame, 2);
        doc->RedrawActiveView();
    }
}

int CmdExtentFrame(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdExtentFrame);
    return doc->MouseInputById(&ExtentFrameWork, kPromptPickObject, nullptr);
}

CFigure* MakeBoundaryFrame(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    double x0, x1, y0, y1;
    // The four values are uninitialised until this call fills them, so they may be read only after
    // it returns true.
    if (!PlanExtentOfSelectionOrScene(doc, x0, x1, y0, y1)) return nullptr;
    CLineFig* frame = AddPlanFrame(doc, x0, x1, y0, y1);
    if (!frame) return nullptr;
    frame->m_Name = "Boundary frame";
    doc->WriteUndo(frame, 2);
    doc->RedrawActiveView();
    return frame;
}

int CmdBoundaryFrame(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdBoundaryFrame);
    // The result is dropped on purpose of the return code: 0 means the command ran, even when
    // there was no extent to frame, and 1 means only that there was no document.
    MakeBoundaryFrame(doc);
    return 0;
}

// ---- Registration ------------------------------------------------------------

void RegisterEditCommands(CVexoDoc* doc)
{
    // kColor stands for the whole set. Once it is registered a repeated call returns here, so no
    // handler is added twice.
    if (!doc || doc->HasCommand(cmd::kColor)) return;
    InstallRectangleSizeEditor();
    // The handlers keep the plain document pointer, so they must not be called after the document
    // is gone.
    auto hasFigures = [doc](CCmdUI* ui) { HasFigures(doc, ui); };
    doc->OnCommand(cmd::kColor, [doc] { CmdColor(doc); });
    doc->OnUpdateCommand(cmd::kColor, hasFigures);
    doc->OnCommand(cmd::kRectangle, [doc] { CmdRectangle(doc); });
    doc->OnCommand(cmd::kPolygon, [doc] { CmdPolygon(doc); });
    doc->OnCommand(cmd::kExtentFrame, [doc] { CmdExtentFrame(doc); });
    doc->OnUpdateCommand(cmd::kExtentFrame, hasFigures);
    doc->OnCommand(cmd::kBoundaryFrame, [doc] { CmdBoundaryFrame(doc); });
    doc->OnUpdateCommand(cmd::kBoundaryFrame, hasFigures);
}
