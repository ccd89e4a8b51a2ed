#include "app/architecture/RoofBoxes.h"

#include "app/boxes/Point2DBox.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "platform/messages.h"
#include "architecture/house_queries.h"
#include "architecture/paramdata.h"
#include "architecture/smartroof.h"
#include "document/command_protocol.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "solids/solid.h"
#include "surfaces/surface.h"
#include "surfaces/surfrecords.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

std::unique_ptr<CRoofBox> g_RoofBox;
std::unique_ptr<CRoofBox2> g_RoofBox2;
std::unique_ptr<CRoof3Box> g_Roof3Box;
CRoofByPoints g_RoofByPoints;
std::unique_ptr<CDormerDataBox> g_DormerBox;
std::unique_ptr<CDormerDataBox> g_DormerEditBox;
struct DormerPick {
    int step = 1;
    CFigureRef solid;
    CFigureRef roof;
} g_DormerPick;
CPoint3d g_RoofPoint;

// What was just built is shown whole.
void ShowBuilt(CVexoDoc* doc)
{
    if (CView3d* view = doc->GetView3d()) view->FitToScene();
    doc->RedrawActiveView();
}

}  // namespace

// ---- CRoofBox -----------------------------------------------------------------------------------

CRoofBox::CRoofBox(CWnd* parent) : CDialog(IDD, parent) {}

void CRoofBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_ANGLE2, m_Angle2);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_EXTEND, m_Extend);
    DDX_Text(dx, IDC_EXTEND2, m_Extend2);
    DDX_Text(dx, IDC_T2, m_T2);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Check(dx, IDC_ALONG_X, m_AlongX);
    // The type last: choosing it in the combo reads the texts back, which
    // must be in their edits by then.
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
}

bool CRoofBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : {"2-х скатная", "Мансардная"}) combo->AddString(item);
    }
    const bool r = CDialog::OnInitDialog();
    ShowTypeControls();
    return r;
}

void CRoofBox::OnControlChange(UINT id)
{
    if (id != IDC_TYPE) return;
    UpdateData(true);
    ShowTypeControls();
}

int CRoofBox::ShowTypeControls()
{
    CWnd* gable = GetDlgItem(IDC_PICTURE_GABLE);
    CWnd* mansard = GetDlgItem(IDC_PICTURE_MANSARD);
    if (!gable || !mansard) return 0;
    int type = m_Type;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) type = combo->GetCurSel();
    const bool isMansard = type == kMansard;
    gable->ShowWindow(isMansard ? SW_HIDE : SW_SHOW);
    mansard->ShowWindow(isMansard ? SW_SHOW : SW_HIDE);
    for (UINT id : {IDC_HEIGHT_LABEL, IDC_HEIGHT, IDC_ANGLE2, IDC_ANGLE2_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(isMansard ? SW_SHOW : SW_HIDE);
    RedrawWindow();
    return 1;
}

// ---- CRoofBox2 ----------------------------------------------------------------------------------

CRoofBox2::CRoofBox2(CWnd* parent) : CDialog(IDD, parent) {}

void CRoofBox2::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Check(dx, IDC_LEFT, m_LeftSide);
    DDX_Check(dx, IDC_RIGHT, m_RightSide);
    DDX_Check(dx, IDC_ALONG_X, m_AlongX);
    DDX_Check(dx, IDC_ANGLE_CONSTANT, m_AngleConstant);
}

// ---- CRoof3Box -----------------------------------------------------------------------------------

CRoof3Box::CRoof3Box(CWnd* parent) : CDialog(IDD, parent) {}

void CRoof3Box::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
}

bool CRoof3Box::OnInitDialog()
{
    const bool r = CDialog::OnInitDialog();
    if (CWnd* offset = GetDlgItem(IDC_OFFSET)) offset->EnableWindow(false);
    return r;
}

// ---- CDormerDataBox ------------------------------------------------------------------------------

CDormerDataBox::CDormerDataBox(CWnd* parent) : CDialog(IDD, parent) {}

void CDormerDataBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_SHED_ANGLE, m_ShedAngle);
    DDX_Text(dx, IDC_E1, m_E1);
    DDX_Text(dx, IDC_E2, m_E2);
    DDX_Text(dx, IDC_THICK_WALL, m_ThickWall);
    DDX_Text(dx, IDC_THICK_ROOF, m_ThickRoof);
    // The kind last (see CRoofBox).
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
}

bool CDormerDataBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : {"Тип1", "Тип2", "Тип3"}) combo->AddString(item);
    }
    CDialog::OnInitDialog();
    ShowTypeControls();
    return true;
}

void CDormerDataBox::OnControlChange(UINT id)
{
    if (id != IDC_TYPE) return;
    UpdateData(true);
    ShowTypeControls();
}

int CDormerDataBox::ShowTypeControls()
{
    CWnd* angle = GetDlgItem(IDC_ANGLE);
    CWnd* shed = GetDlgItem(IDC_SHED_ANGLE);
    CWnd* label = GetDlgItem(IDC_HEIGHT_LABEL);
    CWnd* height = GetDlgItem(IDC_HEIGHT);
    if (!angle || !shed || !label || !height) return 0;
    int type = m_Type;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) type = combo->GetCurSel();
    for (int i = 0; i < 3; ++i)
        if (CWnd* picture = GetDlgItem(IDC_PICTURE_FIRST + static_cast<UINT>(i)))
            picture->ShowWindow(i == type ? SW_SHOW : SW_HIDE);
    angle->ShowWindow(type == 2 ? SW_HIDE : SW_SHOW);
    shed->ShowWindow(type == 2 ? SW_SHOW : SW_HIDE);
    label->ShowWindow(type == 0 ? SW_HIDE : SW_SHOW);
    height->ShowWindow(type == 0 ? SW_HIDE : SW_SHOW);
    RedrawWindow();
    return 1;
}

bool CDormerDataBox::SetDormer(CSmartDormer* dormer)
{
    if (dormer) m_Dormer.Set(dormer);
    else m_Dormer.Reset();
    return dormer != nullptr;
}

void CDormerDataBox::Apply()
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    auto* dormer = doc ? dynamic_cast<CSmartDormer*>(m_Dormer.Get(doc)) : nullptr;
    // The undo keeps the dormer as it was before the values were read.
    std::unique_ptr<CFigure> before(dormer ? dormer->Clone(TRUE) : nullptr);
    // Values refused, or a footprint they would take off the slope, leave
    // the dormer as it stands.
    if (dormer && dormer->ChangeValues(*this)) {
        CCommandParams params(doc);
        doc->BeginUndoGroup();
        doc->UndoCollectChanged(before.release());
        dormer->Build(true);
        params.ToUndoGroup();
        doc->EndUndoGroup();
    }
    if (doc) doc->RedrawActiveView();
}

void CDormerDataBox::OnButton(UINT id)
{
    if (id != IDC_APPLY) return;
    UpdateData(true);
    Apply();
}

void CDormerDataBox::OnOK()
{
    if (!UpdateData(true)) return;
    CDialog::OnOK();
    if (m_ApplyOnOk) Apply();
}

// ---- The palette's commands ---------------------------------------------------------------------

CRoofBox* GetRoofBox()
{
    if (!g_RoofBox) g_RoofBox = std::make_unique<CRoofBox>();
    return g_RoofBox.get();
}

CRoofBox2* GetRoofBox2()
{
    if (!g_RoofBox2) g_RoofBox2 = std::make_unique<CRoofBox2>();
    return g_RoofBox2.get();
}

CRoof3Box* GetRoof3Box()
{
    if (!g_Roof3Box) g_Roof3Box = std::make_unique<CRoof3Box>();
    return g_Roof3Box.get();
}

CRoofByPoints& RoofByPointsState() { return g_RoofByPoints; }

CDormerDataBox* GetDormerBox()
{
    if (!g_DormerBox) {
        g_DormerBox = std::make_unique<CDormerDataBox>();
        g_DormerBox->m_ApplyOnOk = false;
    }
    return g_DormerBox.get();
}

CDormerDataBox* GetDormerEditBox()
{
    if (!g_DormerEditBox) g_DormerEditBox = std::make_unique<CDormerDataBox>();
    return g_DormerEditBox.get();
}

namespace {

// The dormer's Properties and parameters: the editing dialog on the dormer,
// its values rebuilding it on OK or Apply.
void EditDormer(CSmartDormer& dormer, bool)
{
    SetStatusTextId(183);
    CDormerDataBox* box = GetDormerEditBox();
    box->SetDormer(&dormer);
    box->m_Type = dormer.m_Type;
    box->m_Width = FormatString("%g", dormer.m_Width);
    box->m_Height = FormatString("%g", dormer.m_Height);
    box->m_Angle = FormatString("%g", dormer.m_SlopeAngle);
    box->m_ShedAngle = FormatString("%g", dormer.m_ShedAngle);
    box->m_E1 = FormatString("%g", dormer.m_E1);
    box->m_E2 = FormatString("%g", dormer.m_E2);
    box->m_ThickWall = FormatString("%g", dormer.m_ThickWall);
    box->m_ThickRoof = FormatString("%g", dormer.m_ThickRoof);
    RunModalBox(*box);
}

}  // namespace

namespace {

// The window of a new dormer: the wall window dialog, kept for dormers.
// Its first use sets the rectangular type and the sizes that suit the
// dormer's kind; later dormers show the last values entered. The first
// kind's width is the narrowest the window builder takes.
bool AskDormerWindow(CSmartDormer& dormer, CParamDataWindow& record, CSolid& wall)
{
    static CWindowWallBox* box = nullptr;
    if (!box) {
        box = new CWindowWallBox;
        box->m_Type = 3;
        const bool small = dormer.m_Type == 0;
        box->m_Height = small ? "400" : "700";
        box->m_Width = small ? "500" : "600";
        box->m_Sill = small ? "150" : dormer.m_Type == 1 ? "500" : "200";
    }
    box->ReadParamSizes(&record, &wall);
    if (RunModalBox(*box) != IDOK) return false;
    box->WriteParam(&record, &wall);
    return true;
}

}  // namespace

void InstallDormerEditor()
{
    CSmartDormer::SetEditor(&EditDormer);
    CSmartDormer::SetWindowAsker(&AskDormerWindow);
}

void DropRoofBoxes()
{
    g_RoofBox.reset();
    g_RoofBox2.reset();
    g_Roof3Box.reset();
    g_DormerBox.reset();
    g_DormerEditBox.reset();
}

int CmdArchitectRoof(CVexoDoc* doc)
{
    if (!doc) return 1;
    CRoofBox* box = GetRoofBox();
    if (RunModalBox(*box) != IDOK) return 1;
    const int built = box->Generate(doc);
    if (built != 1) ShowBuilt(doc);
    return built == 0 ? 0 : 1;
}

int CmdArchitectPortalRoof(CVexoDoc* doc)
{
    if (!doc) return 1;
    CRoofBox2* box = GetRoofBox2();
    if (RunModalBox(*box) != IDOK) return 1;
    const int built = box->Generate(doc);
    if (built != 1) ShowBuilt(doc);
    return built == 0 ? 0 : 1;
}

int CmdArchitectRoofByPoints(CVexoDoc* doc)
{
    if (!doc || !doc->GetView3d()) return 1;
    CRoof3Box* box = GetRoof3Box();
    if (RunModalBox(*box) != IDOK) return 1;
    g_RoofByPoints.Start(TextValue(doc, box->m_Angle), TextValue(doc, box->m_Height));
    // Every point, the top and then the eave corners, comes from the point
    // box, which hands on click after click.
    ShowPoint2DBox(&g_RoofPoint, doc, &WorkArchitectRoofByPoints, 1);
    SetStatusTextId(242);
    return 0;
}

void WorkArchitectRoofByPoints(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    const CRoofByPoints::Result r = g_RoofByPoints.TakePoint(doc, g_RoofPoint);
    switch (g_RoofByPoints.Step()) {
    case 1: SetStatusText("Next Point of Roof"); break;
    case 2: SetStatusText(g_RoofByPoints.m_Planes == 0 ? "2-d Point of Roof" : "3-d Point of Roof"); break;
    default: break;
    }
    if (r == CRoofByPoints::kPlaneLaid) doc->RedrawActiveView();
    // The box asks again (a typed point closes it); clicks keep coming.
    ShowPoint2DBox(&g_RoofPoint, doc, &WorkArchitectRoofByPoints, 1);
}

namespace {

// The face a dormer stands on: of the roof's facet faces under the cursor,
// the one nearest the eye, and the point of it there. A pick in a wireframe
// view goes by the nearest edges and may give the slab's underside or an
// end face, which is no facet's: the dormer would then be trimmed by that
// face and could stand on another slope. Null when no facet face is under
// the cursor.
CSurface* FacetFaceUnderCursor(CSolid& solid, CSmartRoof& roof, CView3d* v, const CPoint3d& cursor,
                               SSurfacePoint& at)
{
    CPoint3d X, Y, toEye;
    v->GetViewAxes(X, Y, toEye);
    CSurface* best = nullptr;
    double nearest = 0;
    for (int i = 0; i < solid.GetSurfaceCount(); ++i) {
        CSurface* face = solid.GetSurface(i);
        const DWORD id = solid.GetSurfaceIdOf(face);
        if (roof.FindFacetPrim(&solid, id).SubKind != static_cast<int>(id)) continue;
        SSurfacePoint hit;
        if (face->PickSurfacePoint(v, cursor, hit) != 0) continue;
        const double depth = toEye.Dot(hit.P);
        if (best && depth <= nearest) continue;
        best = face;
        nearest = depth;
        at = hit;
    }
    return best;
}

}  // namespace

int CmdArchitectDormer(CVexoDoc* doc)
{
    if (!doc || !doc->GetView3d()) return 1;
    return doc->mouse_input(&WorkArchitectDormer, "Укажите крышу", nullptr);
}

void WorkArchitectDormer(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) {
        g_DormerPick.step = 1;
        g_DormerPick.solid.Reset();
        g_DormerPick.roof.Reset();
        return;
    }
    auto* v = static_cast<CView3d*>(view ? view : doc->GetView3d());
    if (!doc || !v) return;
    if (g_DormerPick.step == 1) {
        auto* solid = dynamic_cast<CSolid*>(doc->PickSolid(v, 0));
        if (!solid) return;
        CSmartRoof* roof = GetRoofOfFigure(doc, solid);
        if (!roof) {
            ErrorBox("Указанное тело не Крыша!\nЛюкарну  можно сделать только на Крыше.");
            return;
        }
        g_DormerPick.solid.Set(solid);
        g_DormerPick.roof.Set(roof);
        g_DormerPick.step = 2;
        SetStatusText("Укажите, пожалуйста, точку привязки Люкарны на грани крыши");
        return;
    }
    auto* solid = dynamic_cast<CSolid*>(g_DormerPick.solid.Get(doc));
    auto* roof = dynamic_cast<CSmartRoof*>(g_DormerPick.roof.Get(doc));
    CPickView* picker = GetInteractionHooks().GetPicker(v);
    if (!solid || !roof || !picker) return;
    const CPoint3d cursor = picker->GetCursorViewPoint();
    SSurfacePoint anchor;
    CSurface* face = FacetFaceUnderCursor(*solid, *roof, v, cursor, anchor);
    if (!face) {
        InfoBox("Bad control Point");
        return;
    }
    const int faceId = static_cast<int>(solid->GetSurfaceIdOf(face));
    doc->end_scan();
    g_DormerPick.step = 1;
    const CSelectPrim ref = roof->FindFacetPrim(solid, faceId);
    CDormerDataBox* box = GetDormerBox();
    // The preview: the dormer of the dialog's last values follows the
    // cursor over the face while the button is held.
    CPoint3d at = anchor.P;
    {
        auto preview = std::make_unique<CSmartDormer>();
        preview->m_pDoc = doc;
        // The preview is not judged: the dormer is, where it is let go.
        if (preview->Init(anchor.P, ref, faceId, *box, false)) {
            CSmartDormer* shown = preview.get();
            if (v->AddTempFigure(preview.get()) == 0) preview.release();
            SetStatusText("Двигайте, пожалуйста, люкарну");
            v->Redraw();
            CPoint3d last = anchor.P;
            int keys = 0, x = 0, y = 0;
            while (!v->TrackInput(view3d::kMsgLButtonUp, keys, x, y)) {
                SSurfacePoint under;
                if (face->PickSurfacePoint(v, picker->GetCursorViewPoint(), under) != 0) continue;
                shown->DragAnchor(last, under.P);
                last = under.P;
                v->Redraw();
            }
            at = shown->m_P[0];
        }
    }
    v->ClearTemporaries();
    v->Redraw();
    if (RunModalBox(*box) != IDOK) return;
    auto dormer = std::make_unique<CSmartDormer>();
    dormer->m_pDoc = doc;
    // A refusal of the values or of the place changes nothing.
    if (!dormer->Init(at, ref, faceId, *box)) {
        doc->RedrawActiveView();
        return;
    }
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    const int steps = doc->GetUndo()->GetNumSteps();
    if (!dormer->Build(false) || doc->AddFigure(dormer.get(), 0) != 0) {
        // The parts made before the step that failed go again, and the
        // roof slab and the tables are as they were: the group's step is
        // undone at once.
        params.ToUndoGroup();
        doc->EndUndoGroup();
        if (doc->GetUndo()->GetNumSteps() > steps) doc->GetUndo()->Undo();
        doc->RedrawActiveView();
        return;
    }
    // The dormer placed is its parts: its outline lines were the preview's
    // and are neither drawn nor picked any more.
    dormer.release()->m_Shown = 0;
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}
