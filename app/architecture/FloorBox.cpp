#include "app/architecture/FloorBox.h"

#include "app/architecture/WallBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "architecture/house_queries.h"
#include "architecture/storey.h"
#include "document/floor.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "view3d/core/camera.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <map>

namespace {

constexpr UINT IDS_PICK_LINE = 176;    // "Укажите Линию, пожалуйста"
constexpr UINT IDS_FIRST_POINT = 242;  // "Введите, пожалуйста Начальную точку."
constexpr UINT IDS_NEXT_POINT = 243;   // "Введите, пожалуйста следующую точку. Esc-прекратить."
constexpr DWORD kMaskLines = 0x44;     // polylines and smart lines
constexpr DWORD kMaskGroups = 0x1000000;

std::map<CVexoDoc*, std::unique_ptr<CFloorBox>>& Panels()
{
    static std::map<CVexoDoc*, std::unique_ptr<CFloorBox>> panels;
    return panels;
}

CArray<CFloor*> FloorsOf(CVexoDoc* doc)
{
    CArray<CFloor*> floors;
    if (doc) doc->GetFloors(floors);
    return floors;
}

double Number(const CString& text) { return std::atof(text.GetString()); }

void FirstPointArrived(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) return;
    if (CFloorBox* panel = GetFloorBox(doc)) panel->StartChain(static_cast<CView3d*>(view));
}

void NextPointArrived(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) return;
    if (CFloorBox* panel = GetFloorBox(doc)) panel->AddWallPoint(static_cast<CView3d*>(view));
}

// Esc while the next point of a chain is asked: the walls drawn so far stay
// and are finished.
void ChainCancelled(int, CVexoDoc* doc, void*)
{
    if (CFloorBox* panel = GetFloorBox(doc)) panel->EndChain();
}

// A copy of every wall of the storey, as it stands, into the undo group
// being collected.
void CollectStoreyWalls(CVexoDoc* doc, CFloor& floor)
{
    const CRuntimeClass* wallClass = CRuntimeClass::FromName("CSmartWall");
    if (!wallClass) return;
    for (INT_PTR i = 0; i < floor.m_Figures.GetSize(); ++i) {
        auto* f = static_cast<CFigure*>(floor.m_Figures[i]);
        if (f && f->IsKindOf(wallClass))
            if (CFigure* copy = f->Clone(TRUE)) doc->UndoCollectChanged(copy);
    }
}

void WallFromLineClick(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CFigure* line = doc->PickFigure(static_cast<CView3d*>(view), kMaskLines);
    CFloorBox* panel = GetFloorBox(doc);
    if (!line || !panel) return;
    const StoreyWallModel* model = GetStoreyWallModel();
    CFloor* floor = panel->GetCurrentFloor();
    if (!model || !model->wallsFromLine || !floor) return;
    CWallBox box;
    if (RunModalBox(box) != IDOK) return;
    // The walls made along the line are one undo step, with the storey's
    // walls as they stood (the new ones may join them).
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    CollectStoreyWalls(doc, *floor);
    const int made = model->wallsFromLine(*floor, doc, line, Number(box.m_Height), Number(box.m_Thickness), box.m_Side);
    if (made == 0) params.ToUndoGroup();
    else params.PutBack();
    doc->EndUndoGroup();
    if (made != 0) {
        doc->DropLastUndo();
        return;
    }
    doc->RedrawActiveView();
}

void ArcClick(int flag, CVexoDoc* doc, void* view)
{
    CFloorBox* panel = GetFloorBox(doc);
    if (!panel) return;
    if (flag & 0xFFFF) {
        panel->m_ArcWall = nullptr;
        return;
    }
    auto* v = static_cast<CView3d*>(view);
    if (!panel->m_ArcWall) {
        CFigure* wall = doc->PickFigure(v, kMaskGroups);
        if (!wall || !wall->IsKindOf(CRuntimeClass::FromName("CSmartWall"))) return;
        panel->m_ArcWall = wall;
        panel->m_ArcPick = doc->m_PickPoint;
        SetStatusText("Insert midle point, please");
        return;
    }
    // Taken before the input ends: ending it starts the command afresh.
    CFigure* wall = panel->m_ArcWall;
    const CPoint3d picked = panel->m_ArcPick;
    panel->m_ArcWall = nullptr;
    doc->end_scan();
    const StoreyWallModel* model = GetStoreyWallModel();
    if (!model || !model->segmentToArc) return;
    const CPoint3d through = v ? v->GetCursorPoint() : doc->m_PickPoint;
    doc->WriteUndo(wall, 0);
    if (model->segmentToArc(doc, wall, picked, through) != 0) doc->DropLastUndo();
    if (CFloor* floor = panel->GetCurrentFloor()) {
        doc->ClearGrips();
        floor->BeginWallMode(0);
        if (model->setEditing) model->setEditing(*floor, doc, true);
    }
    doc->RedrawActiveView();
}

// "Прямая->Безье": the click names the wall; its nearest axis segment
// becomes a Bezier curve whose control points the wall's grips then drag.
void BezierClick(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CFloorBox* panel = GetFloorBox(doc);
    CFigure* wall = doc->PickFigure(static_cast<CView3d*>(view), kMaskGroups);
    if (!panel || !wall || !wall->IsKindOf(CRuntimeClass::FromName("CSmartWall"))) return;
    const StoreyWallModel* model = GetStoreyWallModel();
    if (!model || !model->segmentToBezier) return;
    doc->WriteUndo(wall, 0);
    if (model->segmentToBezier(doc, wall, doc->m_PickPoint) != 0) doc->DropLastUndo();
    if (CFloor* floor = panel->GetCurrentFloor()) {
        doc->ClearGrips();
        floor->BeginWallMode(0);
        if (model->setEditing) model->setEditing(*floor, doc, true);
    }
    doc->RedrawActiveView();
}

}  // namespace

// ---- CFloorEditBox ---------------------------------------------------------------------------

CFloorEditBox::CFloorEditBox(CFloor* floor, CWnd* parent) : CDialog(IDD, parent), m_Floor(floor)
{
    if (floor) m_CeilingHidden = floor->IsCeilingHidden() ? 1 : 0;
}

void CFloorEditBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDX_Text(dx, IDC_LEVEL, m_Level);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Check(dx, IDC_CEILING_HIDDEN, m_CeilingHidden);
}

void CFloorEditBox::OnButton(UINT id)
{
    if (id == IDC_CEILING_HIDDEN) {
        UpdateData(true);
        if (m_Floor) m_Floor->SetCeilingVisible(!m_CeilingHidden);
        if (CVexoDoc* doc = GetActiveVexoDoc(false)) doc->RedrawActiveView();
        return;
    }
    CDialog::OnButton(id);
}

bool EditFloorProperties(CFloor* floor)
{
    if (!floor) return false;
    CFloorEditBox box(floor);
    box.m_Name = floor->m_Name;
    box.m_Level = FormatString("%6.1f", floor->m_Level);
    box.m_Height = FormatString("%6.1f", floor->m_Height);
    if (RunModalBox(box) != IDOK) return false;
    floor->m_Name = box.m_Name;
    floor->m_Level = Number(box.m_Level);
    floor->m_Height = Number(box.m_Height);
    floor->m_CeilingVisible = box.m_CeilingHidden ? 0 : 1;
    return true;
}

// ---- The panel -------------------------------------------------------------------------------

CFloorBox* GetFloorBox(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    auto& panels = Panels();
    auto it = panels.find(doc);
    if (it != panels.end()) return it->second.get();
    return panels.emplace(doc, std::make_unique<CFloorBox>(doc)).first->second.get();
}

void CommitFloorBox(CVexoDoc* doc)
{
    if (!doc) return;
    auto& panels = Panels();
    auto it = panels.find(doc);
    if (it == panels.end() || !it->second) return;
    CFloorBox* panel = it->second.get();
    if (panel->m_Active && panel->GetSafeHwnd() && panel->IsWindowVisible()) panel->OnOK();
}

CFloorBox* OpenFloorBox(CVexoDoc* doc)
{
    CFloorBox* panel = GetFloorBox(doc);
    if (panel) panel->Open();
    return panel;
}

void DropFloorBox(CVexoDoc* doc) { Panels().erase(doc); }

void FloorBoxCommandEnded(CVexoDoc* doc)
{
    auto& panels = Panels();
    auto it = panels.find(doc);
    if (it != panels.end() && it->second) it->second->CommandEnded();
}

CFloorBox::CFloorBox(CVexoDoc* doc) : CDialog(IDD, nullptr), m_pDoc(doc) {}

CFloorBox::~CFloorBox() = default;

void CFloorBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_CURRENT, m_CurrentFloor);
    DDX_CBIndex(dx, IDC_VISIBLE, m_VisibleFloor);
    DDX_Check(dx, IDC_DIMENSIONS, m_AddDimensions);
}

bool CFloorBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDialogButtonImage(this, IDC_NEW_WALL, 584);
    SetWindowToolTip(GetDlgItem(IDC_NEW_WALL), LoadResString(519));
    for (UINT id : {IDC_CURRENT, IDC_VISIBLE, IDC_NEW_FLOOR, IDC_PROPERTIES, IDC_DIMENSIONS, IDC_WALL_FROM_LINE,
                    IDC_WALL_PARAMS, IDC_TO_ARC, IDC_TO_BEZIER})
        SetWindowToolTip(GetDlgItem(id), "CFloorBox");
    // A wall's axis segment made a Bezier curve is shaped by its control
    // point grips, so the button is offered.
    if (CWnd* bezier = GetDlgItem(IDC_TO_BEZIER)) bezier->ShowWindow(SW_SHOW);
    return true;
}

CFloor* CFloorBox::GetCurrentFloor()
{
    CArray<CFloor*> floors = FloorsOf(m_pDoc);
    if (floors.IsEmpty()) {
        ErrorBox("No Active floor!");
        return nullptr;
    }
    return m_CurrentFloor >= 0 && m_CurrentFloor < floors.GetSize() ? floors[m_CurrentFloor] : nullptr;
}

CFloor* CFloorBox::GetVisibleFloor()
{
    CArray<CFloor*> floors = FloorsOf(m_pDoc);
    if (floors.IsEmpty()) {
        ErrorBox("No Active floor!");
        return nullptr;
    }
    return m_VisibleFloor >= 0 && m_VisibleFloor < floors.GetSize() ? floors[m_VisibleFloor] : nullptr;
}

void CFloorBox::FillCombos()
{
    CArray<CFloor*> floors = FloorsOf(m_pDoc);
    for (UINT id : {IDC_CURRENT, IDC_VISIBLE}) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
        if (!combo) continue;
        combo->ResetContent();
        for (CFloor* f : floors) combo->AddString(FormatString(" %s ", f->m_Name.GetString()));
    }
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CURRENT))) c->SetCurSel(m_CurrentFloor);
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_VISIBLE))) c->SetCurSel(m_VisibleFloor);
}

void CFloorBox::Open()
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    if (CMainFrame* frame = GetMainFrame()) frame->SetFloorModule();
    m_StepAtOpen = doc->GetUndo() && doc->GetUndo()->GetNumSteps() > 0
                       ? doc->GetUndo()->GetStep(doc->GetUndo()->GetNumSteps() - 1)
                       : nullptr;
    const StoreyWallModel* model = GetStoreyWallModel();
    for (CFloor* f : FloorsOf(doc)) {
        f->m_WasHidden = f->IsHidden() ? 1 : 0;
        f->EndWallMode();
        if (model && model->setEditing) model->setEditing(*f, doc, false);
    }
    CView3d* view = doc->GetView3d();
    if (!view) return;
    view->EnterPlaneMode();
    view->SetStandardView(view3d::kCmdViewTop);
    FillCombos();
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_VISIBLE))) c->SetCurSel(m_CurrentFloor);
    ShowWindow(SW_SHOW);
    if (CFloor* current = GetCurrentFloor()) {
        current->BeginWallMode(1);
        if (model && model->setEditing) model->setEditing(*current, doc, true);
    }
    m_Active = 1;
    doc->RedrawActiveView();
}

void CFloorBox::OnOK() { Close(); }

void CFloorBox::OnCancel() { Close(); }

void CFloorBox::Close()
{
    ShowWindow(SW_HIDE);
    m_Active = 0;
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    doc->end_scan();
    FinishWallInput();
    const StoreyWallModel* model = GetStoreyWallModel();
    CUndoRedo* undo = doc->GetUndo();
    const bool stepsMade = undo && undo->GetNumSteps() > 0 && undo->GetStep(undo->GetNumSteps() - 1) != m_StepAtOpen;
    for (CFloor* f : FloorsOf(doc)) {
        f->EndWallMode();
        if (model && model->setEditing) model->setEditing(*f, doc, false);
        // The walls' grips belong to the editing; they go with it.
        ClearGripsAndUpdateFloor(doc, f);
        UpdateSlabsCollecting(*f, doc);
        // The ceiling shows as its storey's properties say.
        f->SetCeilingVisible(f->m_CeilingVisible != 0);
        f->RestoreVisibility();
    }
    // The slabs the walls drawn here gained or lost belong to the panel's
    // last step: its undo takes the walls back, and their slabs with them.
    // Without a step of the panel (a storey of an older file whose slabs
    // are fitted anew) they are a step of their own.
    if (undo && !doc->m_UndoCollecting && undo->HasCollected()) {
        if (!stepsMade || !undo->JoinLastGroupStep()) doc->EndUndoGroup();
    }
    doc->ClearGrips();
    if (CView3d* view = doc->GetView3d()) view->LeavePlaneMode();
    doc->RedrawActiveView();
    if (CMainFrame* frame = GetMainFrame()) frame->RestoreModule();
    CWallBox::HideWindowIfOpen(m_WallBox.get());
}

void CFloorBox::OnControlChange(UINT id)
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    if (id == IDC_CURRENT) {
        UpdateData(true);
        m_Previous = nullptr;
        doc->end_scan();
        const StoreyWallModel* model = GetStoreyWallModel();
        for (CFloor* f : FloorsOf(doc)) {
            f->EndWallMode();
            if (model && model->setEditing) model->setEditing(*f, doc, false);
        }
        CFloor* current = GetCurrentFloor();
        if (!current) {
            ErrorBox("CurrentFloor == NULL");
            return;
        }
        m_WallHeight = current->m_Height;
        UpdateData(false);
        doc->ClearGrips();
        current->BeginWallMode(1);
        if (model && model->setEditing) model->setEditing(*current, doc, true);
        // The reference list shows the same storey; the reference storey
        // itself stays the one last chosen there.
        if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_VISIBLE))) c->SetCurSel(m_CurrentFloor);
        doc->RedrawActiveView();
    } else if (id == IDC_VISIBLE) {
        const int current = m_CurrentFloor;
        UpdateData(true);
        m_CurrentFloor = current;
        const StoreyWallModel* model = GetStoreyWallModel();
        for (CFloor* f : FloorsOf(doc)) {
            f->HideWallPlans();
            if (model && model->showPlans) model->showPlans(*f, false);
        }
        CFloor* floor = GetCurrentFloor();
        if (!floor) {
            ErrorBox("CurrentFloor == NULL");
            return;
        }
        // The current storey's walls and those of the reference storey show
        // their plans; only the current ones keep their grips.
        for (CFloor* f : {floor, GetVisibleFloor()}) {
            if (!f) continue;
            f->ShowWallPlans();
            if (model && model->showPlans) model->showPlans(*f, true);
        }
        doc->RedrawActiveView();
    }
}

void CFloorBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_NEW_FLOOR: NewFloor(); return;
    case IDC_PROPERTIES: EditFloorProperties(GetCurrentFloor()); return;
    case IDC_DIMENSIONS: UpdateData(true); return;
    case IDC_WALL_PARAMS: ShowWallBox(m_WallHeight, true); return;
    case IDC_NEW_WALL: NewWall(); return;
    case IDC_WALL_FROM_LINE: WallFromLine(); return;
    case IDC_TO_ARC: SegmentToArc(); return;
    case IDC_TO_BEZIER: SegmentToBezier(); return;
    default: CDialog::OnButton(id);
    }
}

void CFloorBox::NewFloor()
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    const int count = static_cast<int>(FloorsOf(doc).GetSize());
    CFloor* floor = doc->AddFloor(FormatString("Floor-%d", count));
    if (!floor) return;
    if (!EditFloorProperties(floor)) {
        doc->DeletePart(floor->GetPartID());
        return;
    }
    floor->m_WasHidden = floor->IsHidden() ? 1 : 0;
    FillCombos();
}

void CFloorBox::ShowWallBox(double height, bool show)
{
    if (!m_WallBox) m_WallBox = std::make_unique<CWallBox>();
    m_WallBox->ShowModeless(height, show);
}

void CFloorBox::NewWall()
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    CView3d* view = doc->GetView3d();
    if (!view) return;
    view->SetStandardView(view3d::kCmdViewTop);
    ShowWallBox(m_WallHeight, false);
    m_Previous = nullptr;
    ShowPoint2DBox(&m_PrevPoint, doc, &FirstPointArrived, 1);
    SetStatusTextId(IDS_FIRST_POINT);
}

void CFloorBox::StartChain(CView3d* view)
{
    m_Previous = nullptr;
    AskNextPoint(view);
}

void CFloorBox::AskNextPoint(CView3d* view)
{
    ShowPoint2DBox(&m_Point, m_pDoc, &NextPointArrived, 1, &ChainCancelled);
    SetStatusTextId(IDS_NEXT_POINT);
    if (view) view->StartRubberLine(&m_PrevPoint);
}

void CFloorBox::AddWallPoint(CView3d* view)
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    CFloor* floor = GetCurrentFloor();
    const StoreyWallModel* model = GetStoreyWallModel();
    if (!floor) return;
    if (!model || !model->startWall || !model->addSegment) {
        SetStatusText("Стены не строятся: нет модели стен");
        return;
    }
    CWallBox* box = m_WallBox.get();
    if (!box) {
        ShowWallBox(m_WallHeight, false);
        box = m_WallBox.get();
    }
    if (box->GetSafeHwnd()) box->UpdateData(true);
    m_WallHeight = Number(box->m_Height);
    if (m_Previous && !ChainWall()) {
        // An undo took the chain's last wall back (and ended the chain): the
        // point starts a new chain rather than a wall hanging off nothing.
        m_PrevPoint = m_Point;
        AskNextPoint(view);
        return;
    }
    // Each wall drawn is one undo step: the storey's walls as they stood
    // (the new wall is joined to the previous one, and its ends may join
    // others) and the new wall itself. Undoing it puts them back; the
    // storey then relinks them and its slabs follow.
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    CollectStoreyWalls(doc, *floor);
    CFigure* wall = model->startWall(*floor, doc, m_WallHeight, Number(box->m_Thickness), box->m_Side);
    const int added = !wall || m_PrevPoint.DistanceTo(m_Point) < 0.0003
                          ? -1
                          : model->addSegment(wall, m_PrevPoint, m_Point, m_AddDimensions != 0);
    if (added >= 0 && model->segmentAdded) model->segmentAdded(*floor, doc, wall, ChainWall());
    if (added >= 0) params.ToUndoGroup();
    else params.PutBack();
    doc->EndUndoGroup();
    if (!wall) {
        doc->DropLastUndo();
        return;
    }
    if (added < 0) {
        // A repeated point ends the chain; only the wall started for it goes
        // (and with it the step, which drew nothing).
        doc->DropLastUndo();
        doc->end_scan();
        FinishWallInput();
        if (model->removeEmptyWalls) model->removeEmptyWalls(*floor);
        doc->RedrawActiveView();
        return;
    }
    doc->UpdateGrips();
    SetChainWall(wall);
    m_PrevPoint = m_Point;
    doc->RedrawActiveView();
    if (added == 1) {
        // Closed or joined: this chain ends, the next one starts.
        FinishWallInput();
        NewWall();
        return;
    }
    AskNextPoint(view);
}

CFigure* CFloorBox::ChainWall()
{
    if (!m_Previous) return nullptr;
    // Looked up by its id: an undo deletes the wall object (or puts a copy
    // in its place), which the stored pointer cannot tell.
    if (!m_pDoc || m_pDoc->GetFigure(m_PreviousPart, m_PreviousId) != m_Previous) m_Previous = nullptr;
    return m_Previous;
}

void CFloorBox::SetChainWall(CFigure* wall)
{
    m_Previous = wall;
    m_PreviousPart = wall ? wall->m_PartID : CPartID();
    m_PreviousId = wall ? wall->m_ID : 0;
}

void CFloorBox::EndChain()
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    if (CView3d* view = doc->GetView3d()) view->EndRubberLine();
    FinishWallInput();
    doc->UpdateGrips();
    doc->RedrawActiveView();
}

bool CFloorBox::ChainAsksPoint() const
{
    const CPoint2DBox* box = GetPoint2DBox();
    return box && m_pDoc && box->m_pDoc == m_pDoc &&
           (box->m_Caller == &NextPointArrived || box->m_Caller == &FirstPointArrived);
}

void CFloorBox::CommandEnded()
{
    // Another command took the point box (or none asks for a point): the
    // chain cannot go on, so its last wall gets its grips and the storey's
    // walls their solids now rather than when the panel closes.
    if (!ChainAsksPoint()) FinishWallInput();
    if (!m_Active && m_pDoc) m_pDoc->ClearGrips();
}

void CFloorBox::FinishWallInput()
{
    const StoreyWallModel* model = GetStoreyWallModel();
    if (CFigure* last = ChainWall(); last && model && model->finishWall) model->finishWall(last);
    m_Previous = nullptr;
    CWallBox::HideWindowIfOpen(m_WallBox.get());
}

void CFloorBox::WallFromLine()
{
    if (m_pDoc) m_pDoc->MouseInputById(&WallFromLineClick, IDS_PICK_LINE, nullptr);
}

void CFloorBox::SegmentToBezier()
{
    if (m_pDoc) m_pDoc->MouseInputById(&BezierClick, IDS_PICK_LINE, nullptr);
}

void CFloorBox::SegmentToArc()
{
    m_ArcWall = nullptr;
    if (m_pDoc) m_pDoc->MouseInputById(&ArcClick, IDS_PICK_LINE, nullptr);
}
