/*
 * Changes the document's local coordinate system from typed points, a picked figure or fixed world
 * axes. Commands that need points start a work function with flag 1; it opens the point box and
 * returns, and the box calls the same function back with flag 0 once the point is written. Between
 * these calls the points, the step and the document live in file-level variables, so a new start
 * replaces a run in progress. New axes are handed to the document in world coordinates, after the
 * old system has been recorded for undo.
 */
#include "app/document/LocalSystemCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

namespace {

constexpr UINT IDS_ENTER_ORIGIN = 255;   // "Введите пожалуйста Точку Начала Системы Координат."
constexpr UINT IDS_ENTER_X_POINT = 256;  // "Введите пожалуйста Точку на оси X."
constexpr UINT IDS_ENTER_XY_POINT = 257; // "Введите пожалуйста Точку, определяющую плоскость XY."
constexpr UINT IDS_POINTS_COLLINEAR = 374;

// The three-point command's state between the calls of its work function:
// the points as the box wrote them, the step and the document it runs in.
CPoint3d g_Points[3];
// Index of the next point to ask for. It starts at 1 because the starting call itself asks for
// point 0, and it reaches 3 when the last box has been shown.
int g_Step = 1;
CVexoDoc* g_PointsDoc = nullptr;

// The origin command's point and document.
CPoint3d g_NewOrigin;
CVexoDoc* g_OriginDoc = nullptr;

// The axis-length text, remembered while the program runs.
CString& AxisLengthText()
{
    // The text is kept as typed, not as a number, so an expression is offered again in the same
    // form.
    static CString text = "50";
    return text;
}

// Records the current system and the camera as one undo step.
void RecordSystem(CVexoDoc* doc, CPoint3d& o, CPoint3d& X, CPoint3d& Y, CPoint3d& Z)
{
    // Also hands the current axes back to the caller, who needs them for converting points. Must
    // run before SetSystemCoord, or undo would record the new system.
    doc->GetSystemCoordAxes(o, X, Y, Z);
    doc->WriteUndoView(o, X, Y, Z);
}

}  // namespace

// Runs in four calls: the start asks for the origin, the callback at step 1 asks for the X point,
// the one at step 2 for the XY point, and the one at step 3 builds the system.
void WorkSetCSBy3Points(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        g_Step = 1;
        g_PointsDoc = doc;
        if (!doc) return;
        // The box gets the address of static storage because the point is written after this
        // function has returned; a local variable would be gone by then.
        ShowPoint3dBox(&g_Points[0], doc, &WorkSetCSBy3Points);
        SetStatusTextId(IDS_ENTER_ORIGIN);
        return;
    }
    CVexoDoc* target = doc ? doc : g_PointsDoc;
    if (!target) return;
    if (g_Step == 1 || g_Step == 2) {
        ShowPoint3dBox(&g_Points[g_Step], target, &WorkSetCSBy3Points);
        SetStatusTextId(g_Step == 1 ? IDS_ENTER_X_POINT : IDS_ENTER_XY_POINT);
        ++g_Step;
        return;
    }
    // The points were given in the system current until now.
    CPoint3d o, X, Y, Z;
    target->GetSystemCoordAxes(o, X, Y, Z);
    CPoint3d p[3] = {g_Points[0], g_Points[1], g_Points[2]};
    // SetSystemCoord takes world coordinates. If the current origin is (10, 0, 0) with axes
    // parallel to the world's, a typed (5, 0, 0) becomes (15, 0, 0).
    for (CPoint3d& q : p) q.ToWorldAxes(o, X, Y, Z);
    CPoint3d nx, ny, nz;
    g_Step = 1;
    if (FrameFrom3Points(p[0], p[1], p[2], nx, ny, nz) != 0) {
        // Nothing changed, so nothing is recorded.
        ErrorBoxId(IDS_POINTS_COLLINEAR);
        return;
    }
    // RecordSystem is not used here because it would write the undo step before the collinearity
    // test.
    target->WriteUndoView(o, X, Y, Z);
    target->SetSystemCoord(p[0], nx, ny, nz, 1);
}

void WorkMoveCSOrigin(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        g_OriginDoc = doc;
        if (!doc) return;
        ShowPoint3dBox(&g_NewOrigin, doc, &WorkMoveCSOrigin);
        SetStatusTextId(IDS_ENTER_ORIGIN);
        return;
    }
    CVexoDoc* target = doc ? doc : g_OriginDoc;
    if (!target) return;
    CPoint3d o, X, Y, Z;
    RecordSystem(target, o, X, Y, Z);
    // Converts a copy, so the buffer the box fills keeps the coordinates as they were entered.
    CPoint3d origin = g_NewOrigin;
    origin.ToWorldAxes(o, X, Y, Z);
    target->SetSystemCoord(origin, X, Y, Z, 1);
}

void WorkObjectCS(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    // Nothing under the cursor: the command waits for the next click.
    if (!figure) return;
    doc->end_scan();
    doc->SetCSFromFigure(figure);
    doc->RedrawActiveView();
}

int CmdSetCSBy3Points(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSetCSBy3Points);
    WorkSetCSBy3Points(1, doc, nullptr);
    return 0;
}

int CmdMoveCSOrigin(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveCSOrigin);
    WorkMoveCSOrigin(1, doc, nullptr);
    return 0;
}

int CmdWorldCS(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdWorldCS);
    CPoint3d o, X, Y, Z;
    RecordSystem(doc, o, X, Y, Z);
    doc->SetSystemCoord(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), 1);
    return 0;
}

int CmdObjectCS(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdObjectCS);
    return doc->MouseInputById(&WorkObjectCS, IDS_PICK_OBJECT, nullptr);
}

int CmdToggleLocalCS(CVexoDoc* doc)
{
    if (!doc) return 1;
    // Any value other than 1 counts as off and turns to 1.
    doc->m_ShowLocalCS = doc->m_ShowLocalCS == 1 ? 0 : 1;
    doc->RedrawActiveView();
    return 0;
}

int CmdAxisLength(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAxisLength);
    CDistBox box(AxisLengthText().GetString());
    if (box.DoModal() != IDOK) return 0;
    // Reached on OK alone; Cancel keeps both the remembered text and the axis length.
    AxisLengthText() = box.m_Text;
    doc->SetAxisLength(doc->EvalExpression(box.m_Text.GetString()));
    doc->RedrawActiveView();
    return 0;
}

void ApplyTestCS(CVexoDoc* doc, CFigure* figure, int kind)
{
    if (!doc || !figure || kind < 0 || kind > 3) return;
    CSystemCoord cs;
    // Kinds 0 and 1 use the document's system, 2 and 3 the figure's own; even kinds call FromCS
    // and odd ones ToCS. Kind 3 thus takes the figure into its own frame.
    if (kind < 2) doc->GetSystemCoord(cs);
    else figure->GetSystemCoord(cs);
    doc->WriteUndo(figure, 0);
    if (kind % 2 == 0) figure->FromCS(cs);
    else figure->ToCS(cs);
}

void WorkTestCS(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    // Ending the scan before the pick makes this a one-click command: a miss finishes it too,
    // unlike in WorkObjectCS.
    doc->end_scan();
    CFigure* figure = doc->PickFigure(static_cast<CView3d*>(view), MASK_PICK);
    if (!figure) return;
    static int kind = 0;
    CMskTest box;
    box.m_Kind = kind;
    if (RunModalBox(box) != IDOK) return;
    kind = box.m_Kind;
    ApplyTestCS(doc, figure, kind);
    doc->RedrawActiveView();
}

int CmdTestCS(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdTestCS);
    return doc->mouse_input(&WorkTestCS, "Укажите контур, пожалуйста", nullptr);
}

void RegisterLocalSystemCommands(CVexoDoc* doc)
{
    // One command ID stands for the whole group, so a second call for the same document adds no
    // duplicate handlers.
    if (!doc || doc->HasCommand(cmd::kCSBy3Points)) return;
    doc->OnCommand(cmd::kCSBy3Points, [doc] { CmdSetCSBy3Points(doc); });
    doc->OnCommand(cmd::kMoveCSOrigin, [doc] { CmdMoveCSOrigin(doc); });
    doc->OnCommand(cmd::kWorldCS, [doc] { CmdWorldCS(doc); });
    doc->OnCommand(cmd::kObjectCS, [doc] { CmdObjectCS(doc); });
    doc->OnUpdateCommand(cmd::kObjectCS, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
    doc->OnCommand(cmd::kShowLocalCS, [doc] { CmdToggleLocalCS(doc); });
    doc->OnUpdateCommand(cmd::kShowLocalCS, [doc](CCmdUI* ui) { ui->SetCheck(doc->m_ShowLocalCS == 1 ? 1 : 0); });
    doc->OnCommand(cmd::kAxisLength, [doc] { CmdAxisLength(doc); });
    doc->OnCommand(cmd::kTestCS, [doc] { CmdTestCS(doc); });
}
