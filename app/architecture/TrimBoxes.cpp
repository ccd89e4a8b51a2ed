#include "app/architecture/TrimBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <initializer_list>
#include <memory>

namespace {

constexpr UINT IDS_PICK_SKETCH = 281;  // "Укажите, пожалуйста Эскиз."
constexpr DWORD kMaskLines = 0x54;     // polylines, cubic splines, sketches

std::unique_ptr<CSkirtingBoardBox> g_SkirtingBox;
std::unique_ptr<CTileBox> g_TileBox;

void FillCombo(CDialog& box, UINT id, std::initializer_list<const char*> items)
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items) combo->AddString(item);
    }
}

}  // namespace

// ---- CSkirtingBoardBox --------------------------------------------------------------------------

CSkirtingBoardBox::CSkirtingBoardBox(CWnd* parent) : CDialog(IDD, parent) {}

void CSkirtingBoardBox::DoDataExchange(CDataExchange* dx) { DDX_CBIndex(dx, IDC_SECTION, m_Section); }

bool CSkirtingBoardBox::OnInitDialog()
{
    FillCombo(*this, IDC_SECTION, {"Type1", "Type2"});
    return CDialog::OnInitDialog();
}

// ---- CTileBox -----------------------------------------------------------------------------------

CTileBox::CTileBox(CWnd* parent) : CDialog(IDD, parent) {}

void CTileBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_TILE_WIDTH, m_TileWidth);
    DDX_Text(dx, IDC_TILE_LENGTH, m_TileLength);
    DDX_Text(dx, IDC_THICKNESS, m_TileThickness);
    DDX_Text(dx, IDC_GAP, m_Gap);
    DDX_CBIndex(dx, IDC_COLOURS, m_TwoColours);
    DDX_Text(dx, IDC_SURFACE_WIDTH, m_SurfaceWidth);
    DDX_Text(dx, IDC_SURFACE_LENGTH, m_SurfaceLength);
    DDX_Radio(dx, IDC_ONE, m_TileCount);
}

bool CTileBox::OnInitDialog()
{
    FillCombo(*this, IDC_COLOURS, {"1 цвет", "2 цвета"});
    return CDialog::OnInitDialog();
}

// ---- The palette's commands ---------------------------------------------------------------------

CSkirtingBoardBox* GetSkirtingBoardBox()
{
    if (!g_SkirtingBox) g_SkirtingBox = std::make_unique<CSkirtingBoardBox>();
    return g_SkirtingBox.get();
}

CTileBox* GetTileBox()
{
    if (!g_TileBox) g_TileBox = std::make_unique<CTileBox>();
    return g_TileBox.get();
}

void DropTrimBoxes()
{
    g_SkirtingBox.reset();
    g_TileBox.reset();
}

int CmdArchitectSkirting(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkArchitectSkirting, IDS_PICK_SKETCH, nullptr);
}

void WorkArchitectSkirting(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* v = static_cast<CView3d*>(view);
    CFigure* picked = doc->PickFigure(v, kMaskLines);
    if (!picked) return;
    CSkirtingBoardBox* box = GetSkirtingBoardBox();
    // Cancel leaves the picked line as it was.
    if (RunModalBox(*box) != IDOK) return;
    // The line made of a polyline or a spline, the profile sketch and the
    // board are one undo step; a failure ends the step too, so one undo
    // takes back what was done.
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    CSmartLine* guide = CSkirtingBoard::GuideSketch(doc, picked);
    CProfileConstruction* board = guide ? box->Build(doc, guide) : nullptr;
    if (board) board->RefreshForView(v);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

int CmdArchitectTile(CVexoDoc* doc)
{
    if (!doc) return 1;
    CTileBox* box = GetTileBox();
    if (RunModalBox(*box) != IDOK) return 1;
    // Refused sizes, or a surface the user would not fill, leave no empty
    // undo step behind.
    if (!box->Validate()) return 1;
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    const int made = box->Build(doc);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    doc->RedrawActiveView();
    return made > 0 ? 0 : 1;
}
