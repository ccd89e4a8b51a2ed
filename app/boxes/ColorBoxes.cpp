/*
 * Lists the named colours and turns the chosen one into a material. FillList stores the address of
 * each table entry with its row, and TakeColor reads it back, on a double click with delivery and
 * on OK without.
 */
#include "app/boxes/ColorBoxes.h"

#include "materials/named_colors.h"

IMPLEMENT_DYNAMIC(CColorBox, CColorDialog)
IMPLEMENT_DYNAMIC(CColorMaterialBox, CDialog)

CColorMaterialBox::CColorMaterialBox(CWnd* owner) : CDialog(IDD, owner) {}

bool CColorMaterialBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    return true;
}

void CColorMaterialBox::FillList()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COLOR_LIST));
    if (!list) return;
    list->ResetContent();
    // Each entry shows its colour beside its name, 30 pixels high.
    list->SetItemHeight(30);
    const NamedColor* table = GetNamedColors();
    for (int i = 0; i < kNamedColorCount; ++i) {
        const int at = list->AddString(table[i].Name);
        // The row comes from AddString, not from i, so the data stays with its name wherever the
        // list puts it.
        list->SetItemData(at, reinterpret_cast<DWORD_PTR>(&table[i]));
        const DWORD rgb = table[i].Rgb;
        // The table keeps red in the high byte: 0xFF8000 becomes RGB(255, 128, 0).
        list->SetItemSwatch(at, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
}

bool CColorMaterialBox::TakeColor(bool deliver)
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COLOR_LIST));
    if (!list) return false;
    const int at = list->GetCurSel();
    if (at < 0) return false;
    const auto* entry = reinterpret_cast<const NamedColor*>(list->GetItemData(at));
    if (!entry) return false;
    m_ColorName = entry->Name;
    m_ColorRef = RGB((entry->Rgb >> 16) & 0xFF, (entry->Rgb >> 8) & 0xFF, entry->Rgb & 0xFF);
    ApplyNamedColor(m_Material, *entry);
    m_Chosen = true;
    if (deliver && m_Deliver) m_Deliver(m_Material);
    return true;
}

void CColorMaterialBox::OnListDblClk(UINT id)
{
    if (id == IDC_COLOR_LIST) TakeColor(true);
}

void CColorMaterialBox::OnOK()
{
    // The result is ignored: OK without a selected row still closes the box, and an earlier choice
    // stays in force.
    TakeColor(false);
    CDialog::OnOK();
}
