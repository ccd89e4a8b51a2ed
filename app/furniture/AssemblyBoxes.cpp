/*
 * Runs the assembly generators from their dialogs: a command fetches its box, shows it, and on OK
 * lets the box build figures in the document inside one undo step. Each box inherits both the
 * dialog and the generator, so the data exchange writes the typed values straight into the fields
 * of the generator. The boxes are created on first use and owned by file-level pointers until they
 * are dropped together.
 */
#include "app/furniture/AssemblyBoxes.h"

#include "app/boxes/MaterialChooser.h"
#include "app/boxes/ValueBoxes.h"
#include "document/group.h"
#include "document/vexodoc.h"
#include "materials/material_sort.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {
// Null until the matching Get function is first called, and null again after DropAssemblyBoxes.
std::unique_ptr<CKarkasBox> g_KarkasBox;
std::unique_ptr<CSkeletonBox> g_SkeletonBox;
std::unique_ptr<CKassetaBox> g_KassetaBox;
std::unique_ptr<COtkosyBox> g_OtkosyBox;

// The order fixes the meaning of m_Type, because DDX_CBIndex stores the position: 0 is the first
// item, 2 the last.
const char* const kFrameTypes[] = {"Плоская", "Объемная", "Банерная"};

// Runs the generator as one undo step; the view is zoomed to what it made.
template <typename Build>
int BuildGroup(CVexoDoc* doc, Build build)
{
    // The undo group is closed before the result is looked at, so a generator that returns null
    // does not leave it open.
    doc->BeginUndoGroup();
    CGroup* group = build();
    doc->EndUndoGroup();
    if (!group) return 1;
    if (CView3d* view = doc->GetView3d()) view->ZoomToFigure(group);
    doc->RedrawActiveView();
    return 0;
}
}  // namespace

void CKarkasBox::DoDataExchange(CDataExchange* dx)
{
    // The fields come from CRack. The same list serves both directions, controls to fields and
    // fields to controls, so a value missing here would be neither read nor shown.
    DDX_Text(dx, IDC_BASE_LENGTH, m_BaseLength);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_BACK_OFFSET, m_BackOffset);
    DDX_Text(dx, IDC_HOLE_STEP, m_HoleStep);
    DDX_Text(dx, IDC_POST_SECTION, m_PostSection);
    DDX_Text(dx, IDC_POST_WALL, m_PostWall);
    DDX_Text(dx, IDC_POST_PRICE, m_PostPrice);
    DDX_Text(dx, IDC_TIE_PRICE, m_TiePrice);
    DDX_Text(dx, IDC_POST_MATERIAL, m_PostMaterial);
    DDX_Text(dx, IDC_TIE_MATERIAL, m_TieMaterial);
    DDX_Text(dx, IDC_TIE_SECTION, m_TieSection);
    DDX_Text(dx, IDC_TIE_WALL, m_TieWall);
}

bool CKarkasBox::OnInitDialog()
{
    const bool done = CDialog::OnInitDialog();
    // Without a construction-material chooser the buttons have nothing to
    // offer.
    const bool chooser = HasConstructionMaterialChooser();
    for (UINT id : {IDC_PICK_POST, IDC_PICK_TIE}) {
        SetDialogButtonImage(this, id, IDB_MATERIAL_CHOOSER);
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(chooser);
    }
    return done;
}

void CKarkasBox::OnButton(UINT id)
{
    if (id == IDC_PICK_POST || id == IDC_PICK_TIE) {
        PickMaterial(id == IDC_PICK_POST);
        return;
    }
    CDialog::OnButton(id);
}

void CKarkasBox::PickMaterial(bool posts)
{
    // What the user typed so far stays when the choice is refused.
    UpdateData(true);
    CMaterialSort grade;
    switch (ChooseConstructionMaterial(grade)) {
    case MaterialPick::Cancelled: return;
    case MaterialPick::NoneChosen: ErrorBox("Material Not Foud!"); return;
    case MaterialPick::Chosen: break;
    }
    // The controls are refreshed only when TakeMaterial accepted the grade. The refresh rewrites
    // the exchanged controls, so without the UpdateData(true) above it would replace typed text
    // with old values.
    if (TakeMaterial(grade, posts) == 0) UpdateData(false);
}

void CSkeletonBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_FRAME_A, m_FrameA);
    DDX_Text(dx, IDC_POST_A, m_PostA);
    DDX_Text(dx, IDC_FRAME_B, m_FrameB);
    DDX_Text(dx, IDC_POST_B, m_PostB);
    DDX_Text(dx, IDC_STEP, m_PostStep);
    DDX_Check(dx, IDC_CONSTANT, m_ConstantStep);
    DDX_Text(dx, IDC_DEPTH, m_Depth);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
}

bool CSkeletonBox::OnInitDialog()
{
    // The list is filled before the base call, whose data exchange selects item m_Type; an empty
    // list could not take the selection. It is cleared first because the same box object is opened
    // again and again.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : kFrameTypes) combo->AddString(item);
    }
    return CDialog::OnInitDialog();
}

void CKassetaBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_BOTTOM_FOLD, m_BottomFold);
    DDX_Text(dx, IDC_BOTTOM_FLANGE, m_BottomFlange);
    DDX_Text(dx, IDC_LEFT_FOLD, m_LeftFold);
    DDX_Text(dx, IDC_LEFT_FLANGE, m_LeftFlange);
    DDX_Text(dx, IDC_RIGHT_FOLD, m_RightFold);
    DDX_Text(dx, IDC_RIGHT_FLANGE, m_RightFlange);
    DDX_Text(dx, IDC_TOP_FOLD, m_TopFold);
    DDX_Text(dx, IDC_TOP_FLANGE, m_TopFlange);
}

void COtkosyBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_SHELF1, m_Shelf1);
    DDX_Text(dx, IDC_SHELF2, m_Shelf2);
    DDX_Text(dx, IDC_LENGTH, m_RevealLength);
    DDX_Text(dx, IDC_WIDTH1, m_Width1);
    DDX_Text(dx, IDC_WIDTH2, m_Width2);
}

CKarkasBox* GetKarkasBox()
{
    // The box stays owned by the file-level pointer, so callers must not delete it, and the
    // pointer they get is dead after DropAssemblyBoxes.
    if (!g_KarkasBox) g_KarkasBox = std::make_unique<CKarkasBox>();
    return g_KarkasBox.get();
}

CSkeletonBox* GetSkeletonBox()
{
    if (!g_SkeletonBox) g_SkeletonBox = std::make_unique<CSkeletonBox>();
    return g_SkeletonBox.get();
}

CKassetaBox* GetKassetaBox()
{
    if (!g_KassetaBox) g_KassetaBox = std::make_unique<CKassetaBox>();
    return g_KassetaBox.get();
}

COtkosyBox* GetOtkosyBox()
{
    if (!g_OtkosyBox) g_OtkosyBox = std::make_unique<COtkosyBox>();
    return g_OtkosyBox.get();
}

void DropAssemblyBoxes()
{
    // A later Get call builds a new box with default values, so the last entries are lost here.
    g_KarkasBox.reset();
    g_SkeletonBox.reset();
    g_KassetaBox.reset();
    g_OtkosyBox.reset();
}

int CmdFurnitureRack(CVexoDoc* doc)
{
    if (!doc) return 1;
    CKarkasBox* box = GetKarkasBox();
    if (RunModalBox(*box) != IDOK) return 1;
    doc->BeginUndoGroup();
    // Generate gives a status here, not a group, so BuildGroup does not fit. The view is fitted to
    // the whole scene instead, also when the status is a failure.
    const int failed = box->Generate(doc);
    doc->EndUndoGroup();
    if (CView3d* view = doc->GetView3d()) view->FitToScene();
    doc->RedrawActiveView();
    return failed;
}

int CmdFurnitureFramePosts(CVexoDoc* doc)
{
    // The dialog opens even without a document; nothing is built then.
    CSkeletonBox* box = GetSkeletonBox();
    if (RunModalBox(*box) != IDOK || !doc) return 1;
    return BuildGroup(doc, [&] { return box->Generate(doc); });
}

int CmdFurnitureCassette(CVexoDoc* doc)
{
    if (!doc) return 1;
    CKassetaBox* box = GetKassetaBox();
    if (RunModalBox(*box) != IDOK) return 1;
    return BuildGroup(doc, [&] { return box->Generate(doc); });
}

int CmdFurnitureReveal(CVexoDoc* doc)
{
    if (!doc) return 1;
    COtkosyBox* box = GetOtkosyBox();
    if (RunModalBox(*box) != IDOK) return 1;
    return BuildGroup(doc, [&] { return box->Generate(doc); });
}
