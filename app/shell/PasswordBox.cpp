/*
 * Asks for a password and stores it as the document's open or export password. Both commands go
 * through AskPasswordInBox, which runs a fresh box, or the installed script in its place, and
 * passes text back only on OK. They return 1 only without a document; Cancel and a wrong password
 * give 0 as well.
 */
#include "app/shell/PasswordBox.h"

#include "app/boxes/BoxInput.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <utility>

namespace {
std::function<INT_PTR(CPasswordBox&)> g_Script;
constexpr const char* kBadPassword = "Bad Password!";
}  // namespace

IMPLEMENT_DYNAMIC(CPasswordBox, CDialog)

CPasswordBox::CPasswordBox(CWnd* parent) : CDialog(IDD, parent) {}

CPasswordBox::~CPasswordBox()
{
    // What was typed does not outlive the box.
    m_Password.Empty();
}

void CPasswordBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_PASSWORD, m_Password); }

bool CPasswordBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    FocusEditSelectAll(this, IDC_PASSWORD);
    // False tells the dialog manager that the focus is already set; true would let it move the
    // focus to its default control.
    return false;
}

INT_PTR CPasswordBox::DoModal()
{
    if (g_Script) return m_nModalResult = static_cast<int>(g_Script(*this));
    return CDialog::DoModal();
}

void SetPasswordBoxScript(std::function<INT_PTR(CPasswordBox&)> script) { g_Script = std::move(script); }

bool AskPasswordInBox(CString& typed)
{
    CPasswordBox box;
    if (box.DoModal() != IDOK) {
        // Clears the caller's variable, so that no earlier text passes for an answer.
        typed.Empty();
        return false;
    }
    typed = box.m_Password;
    return true;
}

int CmdSetPassword(CVexoDoc* doc)
{
    if (!doc) return 1;
    CString typed;
    if (!AskPasswordInBox(typed)) return 0;
    // A changed password is a change of the file: closing asks to save it.
    if (typed != doc->m_Password) {
        doc->m_Password = typed;
        doc->SetModifiedFlag(true);
    }
    return 0;
}

int CmdExportProtection(CVexoDoc* doc)
{
    if (!doc) return 1;
    CString typed;
    // The first question is skipped while no export password is set. Cancel in either box keeps
    // the present one.
    if (!doc->m_ExportPassword.IsEmpty()) {
        if (!AskPasswordInBox(typed)) return 0;
        if (typed != doc->m_ExportPassword) {
            ErrorBox(kBadPassword);
            return 0;
        }
    }
    if (!AskPasswordInBox(typed)) return 0;
    if (typed != doc->m_ExportPassword) {
        doc->m_ExportPassword = typed;
        doc->SetModifiedFlag(true);
    }
    return 0;
}

void RegisterPasswordCommands(CVexoDoc* doc)
{
    // Both commands are registered together, so finding one is enough to know the pair is there.
    if (!doc || doc->HasCommand(cmd::kSetPassword)) return;
    doc->OnCommand(cmd::kSetPassword, [doc] { CmdSetPassword(doc); });
    doc->OnCommand(cmd::kExportProtection, [doc] { CmdExportProtection(doc); });
}
