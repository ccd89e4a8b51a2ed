/*
 * Implements the window dialogs and the commands that build a free-standing window or set one into
 * a wall. A CParamDataWindow record carries the settings: a box reads it, the user edits, and the
 * box writes it back, with width, height and distance kept as document parameters that the record
 * names by id. The wall command goes from a click through a dragged marker to the dialog and then
 * SetWindowIntoWall, which either completes one undo step or takes everything back. Both palette
 * commands share one lasting box, while the editors use fresh ones.
 */
#include "app/architecture/WindowBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "architecture/house_queries.h"
#include "architecture/door.h"
#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "architecture/window.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "document/part.h"
#include "solids/solid.h"
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "view3d/core/camera.h"
#include "view3d/core/picker.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr UINT IDS_NO_DOCUMENT = 296;

CVexoDoc* ActiveDoc() { return GetActiveVexoDoc(false); }

// The wall the record names, or null.
CSmartWall* WallOf(CVexoDoc* doc, const CParamDataWindow* data)
{
    // The lookup is given the address of a local copy, because the record itself is const here.
    CSelectPrim ref = data->m_Wall;
    return dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&ref));
}

}  // namespace

// ---- CWindowBox -----------------------------------------------------------------------------------

CWindowBox::CWindowBox(CWnd* parent) : CDialog(IDD, parent) {}

void CWindowBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
}

void CWindowBox::ReadParam(CParamDataWindow* data, CFigure* owner)
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return (void)InfoBoxId(IDS_NO_DOCUMENT);
    if (!data) return (void)InfoBox("CParamDataWindow==NULL\nCWindowBox::ReadParam");
    if (!owner) return (void)InfoBox("CFigure==NULL\nCWindowBox::ReadParam");
    // Both parameters are looked up before any field is assigned, so a missing one leaves the
    // box's texts as they were.
    CParametr* width = doc->GetParamById(owner->m_PartID, data->m_IdWidth);
    if (!width) return (void)ErrorBox("Width==NULL");
    CParametr* height = doc->GetParamById(owner->m_PartID, data->m_IdHeight);
    if (!height) return (void)ErrorBox("Height==NULL");
    m_WidthName = width->GetName();
    m_Width = width->GetExpression();
    m_HeightName = height->GetName();
    m_Height = height->GetExpression();
}

void CWindowBox::WriteParam(CParamDataWindow* data, CFigure* owner)
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return (void)InfoBoxId(IDS_NO_DOCUMENT);
    if (!data) return (void)InfoBox("CParamDataWindow==NULL\nCWindowBox::WriteParam");
    if (!owner) return (void)InfoBox("CFigure==NULL\nCWindowBox::WriteParam");
    CParametr* width = doc->GetParamById(owner->m_PartID, data->m_IdWidth);
    if (!width) return (void)ErrorBox("Width==NULL");
    CParametr* height = doc->GetParamById(owner->m_PartID, data->m_IdHeight);
    if (!height) return (void)ErrorBox("Height==NULL");
    // The existing parameters are changed in place, so the ids held in the record remain valid
    // even when the names change.
    width->SetExpression(m_Width, doc->GetParamOwner(width));
    width->SetName(m_WidthName);
    height->SetExpression(m_Height, doc->GetParamOwner(height));
    height->SetName(m_HeightName);
}

// ---- CWindowWallBox --------------------------------------------------------------------------------

CWindowWallBox::CWindowWallBox(CWnd* parent) : CDialog(IDD, parent) {}

void CWindowWallBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISTANCE, m_Distance);
    DDX_Text(dx, IDC_SILL, m_Sill);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_Text(dx, IDC_VERT_BARS, m_VertBars);
    // The counts are later narrowed to WORD in WriteParam; the limit of 250 keeps that lossless.
    DDV_MinMaxInt(dx, m_VertBars, 0, 250);
    DDX_Text(dx, IDC_HOR_BARS, m_HorBars);
    DDV_MinMaxInt(dx, m_HorBars, 0, 250);
    DDX_Text(dx, IDC_FRAME_THICK, m_FrameThick);
    DDX_Text(dx, IDC_FRAME_WIDTH, m_FrameWidth);
    DDX_Text(dx, IDC_COEF, m_Coef);
    DDX_Check(dx, IDC_FLIP, m_Flip);
}

bool CWindowWallBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : {"Прямоугольное 1", "Прямоугольное 2", "Прямоугольное 3", "Прямоугольное 4",
                                 "Прямоугольное 5", "Радиусное 1", "Радиусное 2"})
            combo->AddString(item);
    }
    // The base call selects the type by index, so the list above must already be filled.
    CDialog::OnInitDialog();
    ShowPreview();
    return true;
}

void CWindowWallBox::OnControlChange(UINT id)
{
    if (id != IDC_TYPE) return;
    // Only the type is read. A full UpdateData(true) would also run the range checks on bar counts
    // that may be half typed.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) m_Type = combo->GetCurSel();
    ShowPreview();
}

void CWindowWallBox::ShowPreview()
{
    // Another index keeps the last picture.
    if (m_Type < 0 || m_Type >= 7) return;
    // The seven pictures have consecutive ids in the order of the type list: type 2 shows
    // IDC_PREVIEW_FIRST + 2 and hides the other six. A new type needs its picture, its list item
    // and a higher limit together.
    for (int i = 0; i < 7; ++i)
        if (CWnd* w = GetDlgItem(IDC_PREVIEW_FIRST + i)) w->ShowWindow(i == m_Type ? SW_SHOW : SW_HIDE);
}

// The reading shared by ReadParam and ReadParamSizes; false tells them to stop. Width and height
// parameters may be missing, as for a new window: the box then keeps its own expressions and takes
// new names. The distance parameter must already exist, so callers add it before they read.
bool CWindowWallBox::ReadSizes(CParamDataWindow* data, CFigure* owner, const char* operation)
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return InfoBoxId(IDS_NO_DOCUMENT), false;
    if (!data) return InfoBox(FormatString("CParamDataWindow==NULL\n%s", operation)), false;
    if (!owner) return InfoBox(FormatString("CFigure==NULL\n%s", operation)), false;
    CString newWidth, newHeight;
    NewOpeningParamNames(owner, newWidth, newHeight);
    if (CParametr* width = doc->GetParamById(owner->m_PartID, data->m_IdWidth)) {
        m_WidthName = width->GetName();
        m_Width = width->GetExpression();
    } else {
        m_WidthName = newWidth;
    }
    if (CParametr* height = doc->GetParamById(owner->m_PartID, data->m_IdHeight)) {
        m_HeightName = height->GetName();
        m_Height = height->GetExpression();
    } else {
        m_HeightName = newHeight;
    }
    CParametr* dist = doc->GetParamById(owner->m_PartID, data->m_IdDist);
    if (!dist) return ErrorBox("pDist==NULL"), false;
    m_Distance = dist->GetExpression();
    return true;
}

void CWindowWallBox::ReadParam(CParamDataWindow* data, CFigure* owner)
{
    if (!ReadSizes(data, owner, "CWindowWallBox::ReadParam")) return;
    m_Sill = FormatString("%6.2f", data->m_SillLevel);
    // The record counts types from 1 and the list from 0, so type 1 is index 0; WriteParam adds
    // the 1 back.
    m_Type = data->m_WindowType - 1;
    m_HorBars = data->m_WinCounts[kWinHorBars];
    m_VertBars = data->m_WinCounts[kWinVertBars];
    m_FrameThick = FormatString("%5.1f", data->m_WinValues[kWinFrameThick]);
    m_FrameWidth = FormatString("%5.1f", data->m_WinValues[kWinFrameWidth]);
    m_Coef = FormatString("%5.2f", data->m_WinValues[kWinCoef]);
    m_Flip = data->m_Flip ? TRUE : FALSE;
}

// For a window about to be placed: sill, type, bars and frame stay as the box has them instead of
// coming from the new record, so a reused box offers its last settings again.
void CWindowWallBox::ReadParamSizes(CParamDataWindow* data, CFigure* owner)
{
    if (!ReadSizes(data, owner, "CWindowWallBox::ReadParam")) return;
    m_Flip = data->m_Flip ? TRUE : FALSE;
}

// Writes the plain settings first and then the parameters. A null owner ends it after the plain
// settings, which suits the free-standing window, whose size parameters come from
// CreateSizeParams.
void CWindowWallBox::WriteParam(CParamDataWindow* data, CFigure* owner)
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc) return (void)InfoBoxId(IDS_NO_DOCUMENT);
    if (!data) return (void)InfoBox("CParamDataWindow==NULL\nCWindowWallBox::WriteParam");
    data->m_SillLevel = std::atof(m_Sill);
    data->m_WindowType = static_cast<WORD>(m_Type + 1);
    data->m_WinCounts[kWinHorBars] = static_cast<WORD>(m_HorBars);
    data->m_WinCounts[kWinVertBars] = static_cast<WORD>(m_VertBars);
    data->m_WinValues[kWinFrameThick] = static_cast<float>(std::atof(m_FrameThick));
    data->m_WinValues[kWinFrameWidth] = static_cast<float>(std::atof(m_FrameWidth));
    data->m_WinValues[kWinCoef] = static_cast<float>(std::atof(m_Coef));
    CSmartWall* wall = WallOf(doc, data);
    // This must follow the assignment of the typed frame thickness, which it overrides for a thin
    // wall. Without a wall the typed value stands.
    if (wall && wall->GetThickness() < CParamDataWindow::kThinWall)
        data->m_WinValues[kWinFrameThick] = CParamDataWindow::kThinWallFrame;
    if (!owner) return;
    ApplyOpeningParam(owner, data->m_IdWidth, m_WidthName, m_Width);
    ApplyOpeningParam(owner, data->m_IdHeight, m_HeightName, m_Height);
    CParametr* dist = doc->GetParamById(owner->m_PartID, data->m_IdDist);
    if (!dist) return (void)ErrorBox("pDist==NULL");
    // The box has no name field for the distance, so the parameter is passed its own current name
    // and only its expression changes.
    ApplyOpeningParam(owner, data->m_IdDist, dist->GetName(), m_Distance);
    data->m_Flip = m_Flip ? 1 : 0;
}

void CWindowWallBox::CreateSizeParams(CParamDataWindow* data)
{
    CVexoDoc* doc = ActiveDoc();
    if (!doc || !data) return;
    CSmartWall* wall = WallOf(doc, data);
    CParametr* width = doc->AddParam(m_WidthName, m_Width, wall, 1);
    CParametr* height = doc->AddParam(m_HeightName, m_Height, wall, 1);
    // The ids are stored together or not at all, so the record never gets just one of the two from
    // here.
    if (width && height) {
        data->m_IdWidth = width->m_Id;
        data->m_IdHeight = height->m_Id;
    }
}

// ---- Editors --------------------------------------------------------------------------------------

namespace {

// The window steps' record: every setting, applied to the owner's parameters.
int EditWindowRecord(CParamData& record, CFigure* owner)
{
    auto* data = dynamic_cast<CParamDataWindow*>(&record);
    if (!data) return 1;
    // A fresh box, so editing an existing window does not alter the values remembered for the
    // palette commands.
    CWindowWallBox box;
    box.ReadParam(data, owner);
    if (RunModalBox(box) != IDOK) return 1;
    box.WriteParam(data, owner);
    return 0;
}

int EditWindowSizes(CParamDataWindow& data, CWindow1& window)
{
    CWindowBox box;
    // Here the window itself is the owner, so the parameters are looked up in the window's own
    // part.
    box.ReadParam(&data, &window);
    if (RunModalBox(box) != IDOK) return 1;
    box.WriteParam(&data, &window);
    return 0;
}

}  // namespace

void InstallWindowEditors()
{
    // Two separate routes: a window step's record opens the full dialog, while a CWindow1 asked
    // for its sizes opens the small one with width and height only.
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataWindow), &EditWindowRecord);
    CWindow1::SetSizeEditor(&EditWindowSizes);
}

// ---- The palette's window commands ---------------------------------------------------------------


namespace {

constexpr UINT IDS_PICK_SOLID = 265;  // "Укажите, пожалуйста Тело."

// The figures a build added go into the open undo group, so that one undo
// takes them away again.
void CollectAdded(CVexoDoc* doc, const std::set<CFigure*>& before)
{
    // New figures are found by comparing with the set taken before the build, so that set must be
    // made first. Figures that were merely changed do not show up here and need
    // UndoCollectChanged.
    for (CFigure* f : AllFigures(doc))
        if (!before.count(f)) doc->UndoCollectAdded(f);
}

// Set by the first window-in-wall command and not cleared here, so later ones keep whatever view
// the user has turned to.
bool g_TopViewShown = false;

}  // namespace

CWindowWallBox& WindowCommandBox()
{
    // Made on the first call and deliberately held by pointer: no destructor runs for it at
    // program exit. The returned reference therefore stays valid for the whole run.
    static CWindowWallBox* box = new CWindowWallBox;
    return *box;
}

int CmdArchitectWindow(CVexoDoc* doc)
{
    if (!doc) return 1;
    CWindowWallBox& box = WindowCommandBox();
    if (RunModalBox(box) != IDOK) return 0;
    auto* data = new CParamDataWindow;
    box.CreateSizeParams(data);
    box.WriteParam(data, nullptr);
    doc->BeginUndoGroup();
    const std::set<CFigure*> before = AllFigures(doc);
    auto* window = new CWindow1;
    data->m_WinWord = 1;
    if (doc->AddFigure(window, 0) != 0) {
        // A refused figure still belongs to this function, as does the record. The group is closed
        // on this path too, so that begin and end stay paired.
        delete window;
        delete data;
        doc->EndUndoGroup();
        return 1;
    }
    window->InitDefaults();
    const bool built = window->Create(data, 0);
    // Create may have taken the record over before it failed. It is deleted only when the window
    // does not hold it, which avoids freeing it twice.
    if (!built && window->Record() != data) delete data;
    // Done for a failed build as well, since the window already stands in the document and undo
    // has to be able to remove it.
    CollectAdded(doc, before);
    doc->EndUndoGroup();
    if (CView3d* view = doc->GetView3d()) window->RefreshForView(view);
    doc->RedrawActiveView();
    return built ? 0 : 1;
}

int CmdArchitectWindowInWall(CVexoDoc* doc)
{
    if (!doc) return 1;
    if (CView3d* view = doc->GetView3d()) {
        if (!g_TopViewShown) {
            view->SetStandardView(view3d::kCmdViewTop);
            g_TopViewShown = true;
        }
        view->Redraw();
    }
    // This only arms the pick; the placing itself happens in WorkArchitectWindowInWall when the
    // user clicks.
    return doc->MouseInputById(&WorkArchitectWindowInWall, IDS_PICK_SOLID, nullptr);
}

bool PicksPlacedWindowOrDoor(CVexoDoc* doc, CView3d* view)
{
    if (!doc || !view) return false;
    constexpr DWORD kAnyFigure = 0x1FE7FFFF;
    CFigure* f = doc->PickFigure(view, kAnyFigure);
    // The pick may return a member deep inside a window or door, so the loop climbs through the
    // enclosing groups. The limit bounds the climb should the groups ever form a ring: with 10
    // figures it stops after 11 steps.
    const int limit = doc->GetNumFigure(0) + 1;
    for (int climbed = 0; f && climbed < limit; ++climbed, f = f->GetGroup())
        if (dynamic_cast<CWindow1*>(f) || dynamic_cast<CDoor*>(f)) return true;
    return false;
}

void WorkArchitectWindowInWall(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    CView3d* v = view ? static_cast<CView3d*>(view) : doc->GetView3d();
    if (!v) return;
    // A click on a window or door already there ends the command: the
    // window is not placed twice, and a double click edits it.
    if (PicksPlacedWindowOrDoor(doc, v)) {
        doc->end_scan();
        return;
    }
    auto* solid = dynamic_cast<CSolid*>(doc->PickSolid(v, 1));
    if (!solid) return;  // a click beside every solid: keep waiting
    doc->end_scan();
    // A wall solid back from an undo is found by its wall too.
    CSmartWall* wall = GetWallOfSolid(doc, solid);
    if (!wall) {
        ErrorBox("Указанное тело не стена!\nОкно можно сделать только в стене.");
        return;
    }
    CWindowWallBox& box = WindowCommandBox();
    // The marker is dragged before the dialog opens, so its size comes from the box's current
    // values. If the user then changes the width, the distance already measured is not recomputed
    // from it.
    const double w = doc->EvalExpression(box.m_Width), h = doc->EvalExpression(box.m_Height);
    const double t = wall->GetThickness();
    CSmartLine* axis = wall->GetGener();
    if (!axis || w <= 0.0 || h <= 0.0) return;
    // Starts at 0, so the first segment is used if PickLink leaves the index alone.
    int index = 0;
    axis->PickLink(v->GetCursorViewPoint(), v, index);
    CLinkLine* segment = axis->GetLink(index, 0);
    if (!segment) return;

    // The marker: a box of the window's size standing across the wall,
    // centred on the point of the axis under the cursor.
    auto* marker = new CSolid;
    marker->MakeCellBox(w, t, h);
    marker->SetRenderMode(3);
    // The marker's middle keeps half the window's width from the segment's
    // ends, so that the window stays in the wall.
    const double length = segment->GetLength();
    // Half the window as a fraction of the segment: 1200 on 4000 gives 600 / 4000 = 0.15, so u
    // stays within 0.15 to 0.85. The cap of 0.5 centres a window wider than its segment and keeps
    // clamp's lower bound from passing the upper one; a zero length avoids the division.
    const double margin = length > 0.0 ? std::min(0.5, w / 2.0 / length) : 0.5;
    double u = std::clamp(segment->ParamOfPoint(v->GetCursorPoint()), margin, 1.0 - margin);
    CPoint3d at, next;
    segment->PointAtFraction(u, at);
    // A second point slightly further along gives the local direction, which also works where the
    // segment is curved.
    segment->PointAtFraction(u + 0.0003, next);
    CPoint3d X;
    X.SetUnitDirection(at, next);
    const CPoint3d Z(0, 0, 1);
    // The horizontal direction across the wall: for X = (1, 0, 0) the product with Z is (0, -1,
    // 0).
    CPoint3d Y = X.Cross(Z);
    Y.Normalize();
    marker->GeometryFromCS(at, X, Y, Z);
    const int side = wall->GetAxisSide();
    // Shifts the marker to where the wall's body lies relative to its axis. With t = 400 the shift
    // along Y is 0 for side 1, -200 for side 2 and -400 otherwise.
    marker->Move(Y, side == 1 ? 0.0 : side == 2 ? -t / 2.0 : -t);
    marker->Move(X, -w / 2.0);
    // The same 900 is set as the record's sill level below, so marker and window start at one
    // height.
    marker->Move(Z, wall->GetBaseLevel() + 900.0);
    // Once accepted, the marker is left to the view; the loop below therefore asks the view for it
    // instead of using this pointer.
    if (v->AddTempFigure(marker) != 0) delete marker;
    v->Redraw();

    SetStatusText("Двигайте, пожалуйста, окно вдоль стены");
    int keys = 0, x = 0, y = 0;
    while (!v->TrackInput(view3d::kMsgLButtonUp, keys, x, y)) {
        const double nu = std::clamp(segment->ParamOfPoint(v->GetCursorPoint()), margin, 1.0 - margin);
        CPoint3d to;
        segment->PointAtFraction(nu, to);
        if (CFigure* shown = v->GetLastTempFigure()) shown->MoveTo(at, to);
        // Each move runs from the previous point to the new one, so the start must advance too, or
        // the shifts would add up and the marker would run away from the cursor.
        at = to;
        u = nu;
        v->Redraw();
    }
    // From the marker's centre back to its near edge: 4000 * 0.5 - 1200 / 2 = 1400.
    const double d = segment->GetLength() * u - w / 2.0;

    auto data = std::make_unique<CParamDataWindow>(wall, t, 0, 0, static_cast<WORD>(box.m_Type + 1));
    data->m_SillLevel = 900.0;
    // Made before the distance parameter is added, so that PutBack can remove that parameter on
    // Cancel.
    CCommandParams params(doc);
    CParametr* dist = doc->AddParamAutoName(FormatString("%6.2f", d), solid);
    if (!dist) return;
    data->m_IdDist = dist->m_Id;
    SetStatusText("Параметры окна можно менять");
    box.ReadParamSizes(data.get(), solid);
    const INT_PTR answer = RunModalBox(box);
    // The marker stays visible behind the dialog and is cleared for either answer.
    v->ClearTemporaries();
    if (answer != IDOK) {
        params.PutBack();
        doc->RedrawActiveView();
        return;
    }
    box.WriteParam(data.get(), solid);
    data->m_AxisSegment.SetFigure(static_cast<const CFigure*>(wall));
    // The segment is recorded by its own id, not by the position that PickLink returned.
    data->m_AxisSegment.SubIndex = segment->m_id;
    const int result = SetWindowIntoWall(doc, wall, solid, data.get(), &params);
    doc->RedrawActiveView();
    // After a success the command arms itself again for the next window. Cancel, a failure or a
    // click on a placed window or door ends the series.
    if (result == 0) CmdArchitectWindowInWall(doc);
}

void TakeBackOpening(CVexoDoc* doc, CSolid* solid, const std::set<CFigure*>& before, CCommandParams& params)
{
    // The order matters: the parameters go back first, then the group is closed so that DropLast
    // can discard it as the newest step. The left-over figures are deleted after that, and the
    // solid is rebuilt last, from the restored state.
    params.PutBack();
    doc->EndUndoGroup();
    doc->GetUndo()->DropLast();
    // A group taken out takes its members with it: each left-over figure
    // is looked for again before it goes.
    const std::set<CFigure*> now = AllFigures(doc);
    for (CFigure* f : now) {
        if (before.count(f) || !AllFigures(doc).count(f)) continue;
        if (auto* group = dynamic_cast<CGroup*>(f)) doc->DeleteGroup(group);
        else doc->DeleteFigure(f, 0);
    }
    if (solid) solid->Rebuild(1);
}

// Returns 0 on success, otherwise 1 for a null argument or the code from InsertWindowInWall. The
// caller keeps ownership of data: WorkArchitectWindowInWall holds it in a unique_ptr that frees it
// afterwards.
int SetWindowIntoWall(CVexoDoc* doc, CSmartWall* wall, CSolid* solid, CParamDataWindow* data,
                      CCommandParams* params)
{
    if (!doc || !wall || !solid || !data) return 1;
    // Without the command's own record, the tables as they stand now.
    std::optional<CCommandParams> own;
    if (!params) own.emplace(doc);
    CCommandParams& table = params ? *params : *own;
    doc->BeginUndoGroup();
    const std::set<CFigure*> before = AllFigures(doc);
    // The copies must be taken before the insertion, because undo needs the solid and the wall as
    // they were without the opening.
    doc->UndoCollectChanged(solid->Clone(TRUE));
    doc->UndoCollectChanged(wall->Clone(TRUE));
    const int result = InsertWindowInWall(solid, data, 0);
    CollectAdded(doc, before);
    if (result != 0) {
        // This closes and drops the undo group itself, so the failure path must not reach
        // EndUndoGroup below.
        TakeBackOpening(doc, solid, before, table);
        solid->Tessellate(2.0, 0);
        return result;
    }
    table.ToUndoGroup();
    doc->EndUndoGroup();
    solid->Tessellate(2.0, 0);
    return result;
}
