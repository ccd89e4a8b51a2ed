// The sheet dialog CDraftBox (dialog 439 "Параметры чертежа"): name,
// format, orientation, title block and scale of a drawing sheet; and the
// command "Чертеж" that makes a new sheet in a new drawing tab.
#pragma once

#include "platform/dialog.h"

class CDraft;
class CVexoDoc;
class CView2d;

class CDraftBox : public CDialog {
public:
    static constexpr UINT IDD = 439;
    static constexpr UINT IDC_NAME = 1080;
    static constexpr UINT IDC_FORMAT = 1451;
    static constexpr UINT IDC_PORTRAIT = 1452;
    static constexpr UINT IDC_LANDSCAPE = 1313;
    static constexpr UINT IDC_STAMP_KIND = 1449;
    static constexpr UINT IDC_SHOW_STAMP = 1473;
    static constexpr UINT IDC_SCALE_LIST = 1450;
    static constexpr UINT IDC_SCALE = 1205;

    explicit CDraftBox(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnControlChange(UINT id) override;

    // Selects the list item of a scale and writes it into the scale text.
    void SetScale(double s);
    // The scale text read as a number; 0 when it is none.
    double ScaleValue() const;

    CString m_Name = "Draft";
    int m_Format = 0;
    int m_Orientation = 0;  // 0 portrait, 1 landscape
    int m_StampKind = 0;
    BOOL m_ShowStamp = 1;
    int m_ScaleItem = 17;   // "1:1"
    CString m_ScaleText = "1";
    double m_ScaleValue = 1.0;  // the scale chosen from the list or set
};

// A new sheet from the dialog's values (a scale of 0 is reported with
// "m_Scale==0" and taken as 1).
CDraft* MakeDraftFromBox(const CDraftBox& box);
// "Чертеж": the dialog, a new drawing tab titled with the name, the sheet
// added to the document and shown in the tab. 0 when made.
int CmdNewDraft(CVexoDoc* doc);
// The sheet's double click: the dialog on the sheet's values; on OK the
// sheet takes them and the view retitles its tab. 0 when changed.
int EditDraft(CDraft* sheet, CView2d* view);
