// The dialogs of the rolled profiles and of a profile's place on its guide.
#pragma once

#include "platform/dialog.h"

class CParametr;
class CVexoDoc;

// Dialog 501 "Профиль": the section kind and four sizes as expression texts
// (no names: the commands name their parameters themselves).
class CProfileBox : public CDialog {
public:
    static constexpr UINT IDD = 501;
    static constexpr UINT IDC_KIND = 1286;
    static constexpr UINT IDC_WIDTH = 1520;
    static constexpr UINT IDC_HEIGHT = 1521;
    static constexpr UINT IDC_LENGTH = 1199;
    static constexpr UINT IDC_THICKNESS = 1546;
    // The kind list, in the order of the section kinds.
    static constexpr const char* kKindNames[4] = {"Уголок", "Квадрат", "Швелер", "Труба"};

    explicit CProfileBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Each given parameter's expression into its field / the field back
    // into the parameter (evaluated at once).
    void SetParams(CParametr* width, CParametr* height, CParametr* length, CParametr* thickness);
    void ApplyParams(CVexoDoc* doc, CParametr* width, CParametr* height, CParametr* length, CParametr* thickness);

    int m_Kind = 0;
    CString m_Width = "20";
    CString m_Height = "20";
    CString m_Length = "100";
    CString m_Thickness = "2";
};

// Dialog 749 "Ориентация Профиля": the shift of a profile across its guide
// and its turn (degrees, minutes, seconds).
class CProfeleSectionBox : public CDialog {
public:
    static constexpr UINT IDD = 749;
    static constexpr UINT IDC_DELTA_X = 1030;
    static constexpr UINT IDC_DELTA_Y = 1750;
    static constexpr UINT IDC_ANGLE = 1079;

    explicit CProfeleSectionBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    CString m_DeltaX = "0";
    CString m_DeltaY = "0";
    CString m_Angle = "0";
};

// The profile-construction record's editor (the orientation dialog) and
// the centred profile's (the profile dialog on its parameters); installed
// once by the shell.
void RegisterSolidProfileRecordEditors();
