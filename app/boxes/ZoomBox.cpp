#include "app/boxes/ZoomBox.h"

#include "app/boxes/ValueBoxes.h"

void CZoomBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_FACTORS, m_Text);
    // Longer typing is cut, as the edit limited to that many characters
    // would have refused it.
    if (dx->m_bSaveAndValidate && m_Text.GetLength() > kMaxText) m_Text = m_Text.Left(kMaxText);
}

bool CZoomBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusAndSelect(this, IDC_FACTORS);
    return false;
}
