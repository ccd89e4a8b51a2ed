/*
 * Asks for one distance in a modal dialog, or lets an installed script answer instead.
 */
#include "app/boxes/DistBox.h"

#include "app/boxes/BoxInput.h"
#include "platform/messages.h"

namespace {

DistBoxScript g_DistScript;

}  // namespace

void SetDistBoxScript(DistBoxScript script) { g_DistScript = std::move(script); }

CDistBox::CDistBox(const char* text, CWnd* parent) : CDialog(IDD, parent), m_Text(text ? text : "") {}

void CDistBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TEXT, m_Text); }

bool CDistBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusEditSelectAll(this, IDC_TEXT);
    SetStatusTextId(33229);
    // False tells the framework that the focus is already set.
    return false;
}

INT_PTR CDistBox::DoModal()
{
    // No window is made here, so OnInitDialog cannot set the status text.
    if (g_DistScript) {
        SetStatusTextId(33229);
        return m_nModalResult = g_DistScript(*this);
    }
    return CDialog::DoModal();
}
