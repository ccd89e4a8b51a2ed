// The smart roof dialog (832 "Smart Roof") and the palette's "Roof" over a
// contour: a click on a closed polyline or smart line (an open one is closed when the
// user agrees), the dialog, and on OK a hip roof over the line, built and
// raised as one undo step.
#pragma once

#include "architecture/smartroof.h"
#include "platform/dialog.h"

class CVexoDoc;

class CSmartRoofBox : public CDialog {
public:
    static constexpr UINT IDD = 832;
    static constexpr UINT IDC_ANGLE = 1863;
    static constexpr UINT IDC_OFFSET = 1347;
    static constexpr UINT IDC_HEIGHT = 1791;
    static constexpr UINT IDC_GABLED = 1864;

    // Makes sure the active document has the material "Roof".
    explicit CSmartRoofBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    SmartRoofTexts Texts() const;

    CString m_Angle = "40";
    CString m_Offset = "500";
    CString m_Height = "2700";
    BOOL m_Gabled = 0;
};

// The program's dialog, kept with its values between builds.
CSmartRoofBox* GetSmartRoofBox();
void DropSmartRoofBox();

// The roof over the line as one undo step (the closing segment of an open
// line included); the roof, or null when refused (reported).
CSmartRoof* BuildSmartRoof(CVexoDoc* doc, CSmartLine* outline, const SmartRoofTexts& texts);

inline constexpr UINT kIdcRoofByContour = 1850;
int CmdArchitectRoofByContour(CVexoDoc* doc);
void WorkArchitectRoofByContour(int flag, CVexoDoc* doc, void* view);
