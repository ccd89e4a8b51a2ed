// The password box and the document's two password commands.
//
// A document file keeps its open password and its export password as plain
// text, because the file layout has them there; the program only compares
// what is typed with them. The box hides what is typed, and no message,
// status text or log ever contains a password.
#pragma once

#include "platform/dialog.h"

#include <functional>

class CVexoDoc;

class CPasswordBox : public CDialog {
    DECLARE_DYNAMIC(CPasswordBox)
public:
    static constexpr UINT IDD = 404;
    static constexpr UINT IDC_PASSWORD = 1019;
    explicit CPasswordBox(CWnd* parent = nullptr);
    ~CPasswordBox() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    INT_PTR DoModal() override;
    CString m_Password;
};

// Answers the password box in place of the user (programs driven without a
// display): the script gets the box and returns IDOK or IDCANCEL; an empty
// function brings back the real box.
void SetPasswordBoxScript(std::function<INT_PTR(CPasswordBox&)> script);

// Asks for a password in a fresh box; false on Cancel. The box has no
// parent: a file may be read before any window of it exists.
bool AskPasswordInBox(CString& typed);

namespace cmd {
inline constexpr UINT kSetPassword = 33092;
inline constexpr UINT kExportProtection = 33275;
}  // namespace cmd

// 33092 "Установить пароль": the box's text becomes the open password; an
// empty text removes it.
int CmdSetPassword(CVexoDoc* doc);
// 33275 "Защита от экспорта": a set export password must be typed first;
// then the box's text becomes the export password (empty: unprotected).
int CmdExportProtection(CVexoDoc* doc);
// Both commands in the document's command map (once per document).
void RegisterPasswordCommands(CVexoDoc* doc);
