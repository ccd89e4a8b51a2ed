/*
 * Runs the sheet dialog and carries its values into a new or an existing CDraft. The dialog holds
 * the scale as a list index, a rounded text and an exact number; SetScale and OnControlChange set
 * all three together, and ScaleValue decides whether the text or the number counts. CmdNewDraft
 * and EditDraft read the box only after IDOK, by which time OnOK has moved the controls into the
 * members and refused a zero scale.
 */
#include "app/drafting/DraftBox.h"

#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Views.h"
#include "document/draft.h"
#include "document/vexodoc.h"
#include "drafting/draft_scale.h"
#include "platform/messages.h"

#include <cstdlib>

namespace {

// The position in this list is the number stored in a sheet's m_Format, so reordering would change
// what existing values mean. OnInitDialog passes the count as a literal 5.
const char* const kFormats[] = {"A4 210x297", "A3 297x420", "A2 420x594", "A1 594x841", "A0 841x1189"};
const char* const kStampKinds[] = {"1-й лист", "2-й лист"};

void Fill(CDialog& box, UINT id, const char* const* items, int count)
{
    auto* combo = static_cast<CComboBox*>(box.GetDlgItem(id));
    // A list that already has items is left alone, so nothing is added twice.
    if (!combo || combo->GetCount() != 0) return;
    for (int i = 0; i < count; ++i) combo->AddString(items[i]);
}

}  // namespace

CDraftBox::CDraftBox(CWnd* parent) : CDialog(IDD, parent) {}

bool CDraftBox::OnInitDialog()
{
    // The lists are filled before the base class call, because an index can be selected only in a
    // list that has its items.
    Fill(*this, IDC_FORMAT, kFormats, 5);
    Fill(*this, IDC_STAMP_KIND, kStampKinds, 2);
    int count = 0;
    const CDraftScaleItem* items = DraftScaleItems(count);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCALE_LIST)); combo && combo->GetCount() == 0)
        for (int i = 0; i < count; ++i) combo->AddString(items[i].text);
    return CDialog::OnInitDialog();
}

void CDraftBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDX_CBIndex(dx, IDC_FORMAT, m_Format);
    DDX_Radio(dx, IDC_PORTRAIT, m_Orientation);
    DDX_CBIndex(dx, IDC_STAMP_KIND, m_StampKind);
    DDX_Check(dx, IDC_SHOW_STAMP, m_ShowStamp);
    DDX_CBIndex(dx, IDC_SCALE_LIST, m_ScaleItem);
    DDX_Text(dx, IDC_SCALE, m_ScaleText);
}

void CDraftBox::SetScale(double s)
{
    m_ScaleValue = s;
    m_ScaleItem = FindDraftScaleItem(s);
    m_ScaleText = FormatDraftScale(s);
    // Before the window exists only the members are set; they reach the controls when the dialog
    // opens.
    if (m_hWnd) {
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCALE_LIST))) combo->SetCurSel(m_ScaleItem);
        SetDlgItemText(IDC_SCALE, m_ScaleText);
    }
}

double CDraftBox::ScaleValue() const
{
    // The text shows a chosen scale rounded ("1:75" as 0.01333): while it
    // is unchanged the scale is the chosen one itself.
    if (m_ScaleText == FormatDraftScale(m_ScaleValue)) return m_ScaleValue;
    // A typed "0.5" gives 0.5; text with no leading number gives 0, which OnOK refuses.
    return std::atof(m_ScaleText);
}

void CDraftBox::OnControlChange(UINT id)
{
    if (id != IDC_SCALE_LIST) return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCALE_LIST));
    int count = 0;
    const CDraftScaleItem* items = DraftScaleItems(count);
    // Without a selection the index is -1 and the scale stays as it was.
    const int i = combo ? combo->GetCurSel() : -1;
    if (i < 0 || i >= count) return;
    m_ScaleItem = i;
    m_ScaleValue = items[i].value;
    m_ScaleText = FormatDraftScale(items[i].value);
    SetDlgItemText(IDC_SCALE, m_ScaleText);
}

void CDraftBox::OnOK()
{
    if (!UpdateData(true)) return;
    // The check follows UpdateData so that it sees the text just typed; returning here keeps the
    // dialog open.
    if (ScaleValue() == 0.0) {
        ErrorBox("m_Scale==0");
        return;
    }
    CDialog::OnOK();
}

CDraft* MakeDraftFromBox(const CDraftBox& box)
{
    double s = box.ScaleValue();
    if (s == 0.0) {
        ErrorBox("m_Scale==0");
        s = 1.0;
    }
    auto* sheet = new CDraft(box.m_Name, static_cast<WORD>(box.m_Format), static_cast<WORD>(box.m_Orientation), s);
    sheet->m_ShowStamp = box.m_ShowStamp ? 1 : 0;
    return sheet;
}

int CmdNewDraft(CVexoDoc* doc)
{
    if (!doc) return 1;
    CDraftBox box;
    if (RunModalBox(box) != IDOK) return 1;
    CMainFrame* frame = GetMainFrame();
    CView2d* view = frame ? frame->AddDraftTab(box.m_Name) : nullptr;
    CDraft* sheet = MakeDraftFromBox(box);
    // A nonzero result means the document did not take the sheet, so it is still ours to delete.
    if (doc->AddDraft(sheet) != 0) {
        delete sheet;
        return 1;
    }
    // The view fits the sheet when it is first painted (it may have no
    // size yet).
    if (view) view->SetDraft(sheet);
    doc->SetModifiedFlag(TRUE);
    return 0;
}

int EditDraft(CDraft* sheet, CView2d* view)
{
    if (!sheet) return 1;
    CDraftBox box;
    box.m_Name = sheet->m_Name;
    box.m_Orientation = sheet->m_Orientation;
    // A stored format at or above kFormatCount opens as entry 0, A4, and OK writes back whatever
    // entry is then selected.
    box.m_Format = sheet->m_Format < CDraft::kFormatCount ? sheet->m_Format : 0;
    box.SetScale(sheet->m_Scale);
    if (RunModalBox(box) != IDOK) return 1;
    sheet->m_Name = box.m_Name;
    if (view) view->SetTabTitle(box.m_Name);
    sheet->m_ShowStamp = box.m_ShowStamp ? 1 : 0;
    double s = box.ScaleValue();
    if (s == 0.0) {
        ErrorBox("m_Scale==0");
        s = 1.0;
    }
    // The scale is stored first so that UpdateDimensions works with the new one; likewise
    // SetFormat takes no arguments and follows both the format and the orientation.
    sheet->m_Scale = s;
    sheet->UpdateDimensions();
    sheet->m_Format = static_cast<WORD>(box.m_Format);
    sheet->m_Orientation = static_cast<WORD>(box.m_Orientation);
    sheet->SetFormat();
    if (view) view->SetDraft(sheet);
    return 0;
}
