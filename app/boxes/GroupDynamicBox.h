// The motion of a dynamic group (dialog 793 "Group Dynamic"): turned about
// its axis line by the angle, or slid along it. Shared by the document's
// group commands and the assembly page's "Gr Dyn".
#pragma once

#include "platform/dialog.h"

class CGroupDynamicBox : public CDialog {
public:
    static constexpr UINT IDD = 793;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_ROTATE = 1298;
    static constexpr UINT IDC_MOVE = 1313;
    explicit CGroupDynamicBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The angle in radians (degrees, minutes and seconds separated by
    // blanks; an empty text is 0).
    double AngleRadians() const;

    int m_MotionType = 0;  // 0 rotate, 1 move
    CString m_AngleText = "90";
};
