/*
 * Moves the hatching values between the dialog's controls and the engine's members, and opens the
 * dialog with the step text selected for typing over.
 */
#include "app/sketch/HatchingBox.h"

void CHatchingBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_ROW, m_Row);
    DDX_Text(dx, IDC_STEP, m_StepText);
    DDX_CBIndex(dx, IDC_KIND, m_Kind);
}

bool CHatchingBox::OnInitDialog()
{
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_KIND)); combo && combo->GetCount() == 0)
        for (const char* name : kKindNames) combo->AddString(name);
    CDialog::OnInitDialog();
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_STEP))) {
        edit->SetFocus();
        edit->SetSel(0, -1);
    }
    // False keeps the focus set above.
    return false;
}
