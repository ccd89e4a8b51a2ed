#include "app/production/MaterialPrepareBox.h"

#include "app/boxes/MaterialChooser.h"
#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "materials/material_sort.h"
#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/profile.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>

namespace {

const char* const kSection = "Material Prepare Box";
// Lines, polylines, arcs, circles and conics: what a blank is drawn with.
constexpr DWORD kMaskCurves = 124;
constexpr UINT IDS_PICK_LINE = 176;  // "Укажите Линию, пожалуйста"
const char* const kBadMaterialSize = "Bad Format of File Material!";

std::unique_ptr<CMaterialPrepareBox> g_Box;

// Pieces of a text between the separators; empty pieces dropped.
std::vector<std::string> SplitAt(const std::string& text, const std::vector<std::string>& separators)
{
    std::vector<std::string> parts;
    std::string piece;
    auto flush = [&] {
        const size_t a = piece.find_first_not_of(" \t");
        if (a != std::string::npos) parts.push_back(piece.substr(a, piece.find_last_not_of(" \t") - a + 1));
        piece.clear();
    };
    for (size_t i = 0; i < text.size();) {
        bool cut = false;
        for (const std::string& s : separators)
            if (text.compare(i, s.size(), s) == 0) {
                flush();
                i += s.size();
                cut = true;
                break;
            }
        if (!cut) piece += text[i++];
    }
    flush();
    return parts;
}

void WorkPickBlank(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    auto* view = static_cast<CView3d*>(argument);
    CFigure* f = doc->PickFigure(view, kMaskCurves);
    if (!f) return;
    doc->end_scan();
    SheetCuttingForFigure(doc, f);
}

}  // namespace

void CMaterialPrepareBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_COUNT, m_Count);
    DDV_MinMaxInt(dx, m_Count, 1, 655555);
    DDX_Text(dx, IDC_MATERIAL, m_Material);
    DDX_Text(dx, IDC_SIZE, m_Size);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_CBIndex(dx, IDC_STANDARD, m_SizeIndex);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
    DDX_Check(dx, IDC_ROTATE, m_Rotate);
    DDX_Text(dx, IDC_PRICE, m_StrCoast);
    DDX_Text(dx, IDC_FORMULA, m_StrCoastPart);
    m_Coast = std::atof(m_StrCoast.GetString());
}

void CMaterialPrepareBox::FillSizes()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_STANDARD));
    if (!combo) return;
    combo->ResetContent();
    for (const std::string& s : m_Sizes) combo->AddString(s.c_str());
    if (m_SizeIndex < 0 || m_SizeIndex >= combo->GetCount()) m_SizeIndex = 0;
}

bool CMaterialPrepareBox::OnInitDialog()
{
    SetDialogButtonImage(this, IDC_MATERIALS, IDB_MATERIAL_CHOOSER);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_STANDARD)); combo && combo->GetCount() == 0) FillSizes();
    return CDialog::OnInitDialog();
}

bool CMaterialPrepareBox::TakeStandardSize(const CString& item)
{
    const std::vector<std::string> parts = SplitAt(item.GetString(), {"x", "X", "х", "Х"});
    if (parts.size() < 2) {
        ErrorBox(kBadMaterialSize);
        return false;
    }
    m_Size = FormatString("%s %s", parts[0].c_str(), parts[1].c_str());
    return true;
}

void CMaterialPrepareBox::OnControlChange(UINT id)
{
    if (id != IDC_STANDARD) return CDialog::OnControlChange(id);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_STANDARD));
    if (!combo || combo->GetCurSel() < 0) return;
    UpdateData(true);
    if (TakeStandardSize(combo->GetLBText(combo->GetCurSel()))) UpdateData(false);
}

void CMaterialPrepareBox::OnButton(UINT id)
{
    if (id != IDC_MATERIALS) return CDialog::OnButton(id);
    CMaterialSort chosen;
    const MaterialPick pick = ChooseConstructionMaterial(chosen);
    if (pick == MaterialPick::Cancelled) return;
    if (pick == MaterialPick::NoneChosen) {
        ErrorBox("Material Not Foud!");
        return;
    }
    const CMaterialSort* grade = &chosen;
    UpdateData(true);
    m_Material = grade->m_Name;
    m_Thick = grade->m_Size;
    m_StrCoast = FormatString("%6.4f", static_cast<double>(grade->m_Price));
    m_Coast = grade->m_Price;
    const std::vector<std::string> sizes = SplitAt(grade->m_BlankSize.GetString(), {";"});
    if (sizes.empty()) {
        UpdateData(false);
        ErrorBox(kBadMaterialSize);
        return;
    }
    m_Sizes = sizes;
    m_SizeIndex = 0;
    FillSizes();
    TakeStandardSize(m_Sizes.front().c_str());
    UpdateData(false);
}

void CMaterialPrepareBox::LoadSettings()
{
    CProfile& p = AfxGetProfile();
    m_Material = p.GetProfileString(kSection, "Name", m_Material);
    m_Size = p.GetProfileString(kSection, "Size", m_Size);
    m_Thick = p.GetProfileString(kSection, "Thick", m_Thick);
    m_Offset = p.GetProfileString(kSection, "Offset", m_Offset);
    m_Rotate = p.GetProfileInt(kSection, "Rotate Enable", m_Rotate) != 0;
    m_StrCoast = p.GetProfileString(kSection, "StrCoast", m_StrCoast);
    m_StrCoastPart = p.GetProfileString(kSection, "StrCoastPart", m_StrCoastPart);
    m_Coast = std::atof(m_StrCoast.GetString());
}

void CMaterialPrepareBox::SaveSettings()
{
    CProfile& p = AfxGetProfile();
    p.WriteProfileString(kSection, "Name", m_Material);
    p.WriteProfileString(kSection, "Size", m_Size);
    p.WriteProfileString(kSection, "Thick", m_Thick);
    p.WriteProfileString(kSection, "Offset", m_Offset);
    p.WriteProfileInt(kSection, "Rotate Enable", m_Rotate ? 1 : 0);
    p.WriteProfileString(kSection, "StrCoast", m_StrCoast);
    p.WriteProfileString(kSection, "StrCoastPart", m_StrCoastPart);
}

CSheetCutJob CMaterialPrepareBox::GetJob(double blankWidth, double blankHeight) const
{
    CSheetCutJob job;
    job.blankWidth = blankWidth;
    job.blankHeight = blankHeight;
    job.sheetSize = m_Size.GetString();
    job.material = m_Material.GetString();
    job.allowance = std::atof(m_Offset.GetString());
    job.count = m_Count;
    job.allowTurn = m_Rotate != FALSE;
    job.pricePerM2 = m_Coast;
    job.costFormula = m_StrCoastPart.GetString();
    return job;
}

int CMaterialPrepareBox::LayoutV1(double blankWidth, double blankHeight, CVexoDoc* doc, CSheetCutOutcome* outcome)
{
    if (!doc) return 1;
    const int rc = DrawSheetCutting(doc, GetJob(blankWidth, blankHeight), outcome);
    if (rc != 1)
        if (CView3d* view = doc->GetView3d()) view->FitToScene();
    return rc;
}

CMaterialPrepareBox& MaterialPrepareBox()
{
    if (!g_Box) g_Box = std::make_unique<CMaterialPrepareBox>();
    return *g_Box;
}

void DropMaterialPrepareBox()
{
    g_Box.reset();
}

int SheetCuttingForFigure(CVexoDoc* doc, CFigure* figure)
{
    if (!doc || !figure) return 1;
    CBoundBox extent;
    figure->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), extent);
    CMaterialPrepareBox& box = MaterialPrepareBox();
    box.LoadSettings();
    if (RunModalBox(box) != IDOK) return 1;
    const int rc = box.LayoutV1(extent.XMax - extent.XMin, extent.YMax - extent.YMin, doc);
    box.SaveSettings();
    doc->RedrawActiveView();
    return rc == 1 ? 1 : 0;
}

int CmdSheetCutting(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSheetCutting);
    return doc->MouseInputById(&WorkPickBlank, IDS_PICK_LINE, nullptr);
}
