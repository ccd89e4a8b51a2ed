// The scale-factor box CZoomBox (dialog 162): the three factors along X, Y
// and Z as one text, which the scaling commands read after OK.
#pragma once

#include "platform/dialog.h"

class CZoomBox : public CDialog {
public:
    static constexpr UINT IDD = 162;
    static constexpr UINT IDC_FACTORS = 1073;
    static constexpr int kMaxText = 60;

    explicit CZoomBox(const char* text = "", CWnd* parent = nullptr) : CDialog(IDD, parent), m_Text(text) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The text gets the focus, wholly selected and scrolled into view.
    bool OnInitDialog() override;

    CString m_Text;
};
