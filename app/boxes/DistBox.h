// The distance box CDistBox (dialog 269): one distance, typed. Modal: its
// callers fill it, run it and read it after OK.
#pragma once

#include "platform/dialog.h"

#include <functional>

class CDistBox : public CDialog {
public:
    static constexpr UINT IDD = 269;
    static constexpr UINT IDC_TEXT = 1019;

    CDistBox(const char* text, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    INT_PTR DoModal() override;

    CString m_Text;
};

// Answers every CDistBox in place of the user (tests): the script gets the
// box, may change m_Text and returns IDOK or IDCANCEL. Null: the dialog runs.
using DistBoxScript = std::function<INT_PTR(CDistBox&)>;
void SetDistBoxScript(DistBoxScript script);
