// The hole dialog CHoleBox (dialog 514 "Отверстие"): the hole's sizes as
// pairs of a parameter name and an expression text, its depth kind, the
// thread flag and the counts and steps of a row of holes. The dialog holds
// only texts; SetHole / GetHole exchange them with the parameters a hole
// description holds, and never create any.
#pragma once

#include "platform/dialog.h"

struct HOLE_STRUCT;
class CVexoDoc;

class CHoleBox : public CDialog {
public:
    static constexpr UINT IDD = 514;
    static constexpr UINT IDC_BLIND = 1535;
    static constexpr UINT IDC_THROUGH = 1543;
    static constexpr UINT IDC_THROUGH2 = 1544;
    static constexpr UINT IDC_TO_SURFACE = 1545;
    static constexpr UINT IDC_DIAMETER = 1538;
    static constexpr UINT IDC_NAME_DIAMETER = 1532;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_NAME_DEPTH = 1533;
    static constexpr UINT IDC_DEPTH_LABEL = 1558;
    static constexpr UINT IDC_THREADED = 1534;
    static constexpr UINT IDC_THREAD = 1539;
    static constexpr UINT IDC_NAME_THREAD = 1540;
    static constexpr UINT IDC_THREAD_LABEL1 = 1556;
    static constexpr UINT IDC_THREAD_LABEL2 = 1557;
    static constexpr UINT IDC_L1 = 1421;
    static constexpr UINT IDC_NAME_L1 = 1536;
    static constexpr UINT IDC_L2 = 1422;
    static constexpr UINT IDC_NAME_L2 = 1537;
    static constexpr UINT IDC_COUNT1 = 1552;
    static constexpr UINT IDC_STEP1 = 1553;
    static constexpr UINT IDC_COUNT2 = 1554;
    static constexpr UINT IDC_STEP2 = 1555;
    static constexpr UINT kMaxCount = 1024;

    explicit CHoleBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnButton(UINT id) override;

    // From the record's parameters into the fields / the fields back into
    // them (each parameter the record holds; the steps only their
    // expressions) and the flags and counts; 0, or "Ptr==NULL!" and 1.
    int SetHole(const HOLE_STRUCT* hole);
    int GetHole(HOLE_STRUCT* hole, CVexoDoc* doc);

    int m_Kind = 0;
    CString m_Diameter = "5";
    CString m_NameDiameter;
    CString m_Depth = "10";
    CString m_NameDepth;
    BOOL m_Threaded = FALSE;
    CString m_ThreadLength = "10";
    CString m_NameThreadLength;
    CString m_L1 = "10";
    CString m_NameL1;
    CString m_L2 = "20";
    CString m_NameL2;
    UINT m_Count1 = 0;
    CString m_Step1 = "20";
    UINT m_Count2 = 0;
    CString m_Step2 = "20";

private:
    // The thread row shows only for a threaded hole, the depth row only for
    // a blind one.
    void ShowRows();
};

// The hole step's Edit opens the dialog on the step's parameters; installed
// once by the shell.
void RegisterHoleRecordEditor();
