// The size dialogs of the primitive solids. Each size is a pair of fields:
// the name of the bound parameter and its expression text. The dialogs hold
// only texts; the caller makes or looks up the parameters and hands them to
// SetParams / ApplyParams, which never create any.
#pragma once

#include "platform/dialog.h"

class CParametr;
class CVexoDoc;

// Dialog 430 "Block".
class CBlockBox : public CDialog {
public:
    static constexpr UINT IDD = 430;
    static constexpr UINT IDC_X = 1236;
    static constexpr UINT IDC_Y = 1127;
    static constexpr UINT IDC_Z = 1238;
    static constexpr UINT IDC_NAME_X = 1470;
    static constexpr UINT IDC_NAME_Y = 1471;
    static constexpr UINT IDC_NAME_Z = 1472;

    explicit CBlockBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    // Only when all three are given: expressions and names into the fields /
    // the fields back into the parameters (the expression evaluated at once).
    void SetParams(CParametr* dx, CParametr* dy, CParametr* dz);
    void ApplyParams(CVexoDoc* doc, CParametr* dx, CParametr* dy, CParametr* dz);

    CString m_X = "100";
    CString m_Y = "50";
    CString m_Z = "30";
    CString m_NameX;
    CString m_NameY;
    CString m_NameZ;
};

// Dialog 493 "Цилиндр".
class CCylinderBox : public CDialog {
public:
    static constexpr UINT IDD = 493;
    static constexpr UINT IDC_DIAMETER = 1240;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_NAME_DIAMETER = 1518;
    static constexpr UINT IDC_NAME_HEIGHT = 1472;

    explicit CCylinderBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    void SetParams(CParametr* diameter, CParametr* height);
    void ApplyParams(CVexoDoc* doc, CParametr* diameter, CParametr* height);

    CString m_Diameter = "100";
    CString m_Height = "30";
    CString m_NameDiameter;
    CString m_NameHeight;
};

// The block and cylinder steps' Edit opens these dialogs on the step's
// parameters; installed once by the shell.
void RegisterSolidRecordEditors();
