// Small dialogs through which commands ask for one or a few values: a
// count, an offset, a number, a radius, a name, surface parameters, a
// transformation kind, whether to reverse a direction, and the long-text
// viewer. The modal boxes only exchange their members; the caller runs the
// box, reads the members after IDOK and evaluates the texts itself (as a
// rule with CVexoDoc::EvalExpression, so that named parameters work).
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

#include <functional>

class CDocument;
class CFile;

// Runs a modal box. Tests replace the run with a script that fills the
// controls and presses a button on the built, hidden box.
INT_PTR RunModalBox(CDialog& box);
void SetModalBoxScript(std::function<INT_PTR(CDialog&)> script);

// Gives an edit the keyboard focus with its whole text selected.
void FocusAndSelect(CDialog* box, UINT editId);
// True while the document is open in the program: a modeless box that
// outlives its document must not reach into it.
bool IsOpenDocument(const CDocument* doc);

// A count (1 to 65000).
class CNumberBox : public CDialog {
public:
    static constexpr UINT IDD = 224;
    static constexpr UINT IDC_NUMBER = 1163;
    explicit CNumberBox(int number = 1, CWnd* parent = nullptr) : CDialog(IDD, parent), m_Number(number) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    int m_Number;
};

// An offset distance, shown as "%-8.2lf".
class COffsetBox : public CDialog {
public:
    static constexpr UINT IDD = 190;
    static constexpr UINT IDC_OFFSET = 1109;
    static constexpr int kMaxText = 40;
    explicit COffsetBox(CWnd* parent = nullptr, double offset = 0.0);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CString m_Text;
};

// One number as text; OK only (the close box or Esc cancels).
class CValueBox : public CDialog {
public:
    static constexpr UINT IDD = 271;
    static constexpr UINT IDC_VALUE = 1207;
    explicit CValueBox(const char* text = "", CWnd* parent = nullptr) : CDialog(IDD, parent), m_Text(text) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CString m_Text;
};

// A radius as text (at most 20 characters).
class CRadiusBox : public CDialog {
public:
    static constexpr UINT IDD = 218;
    static constexpr UINT IDC_RADIUS = 1019;
    static constexpr int kMaxText = 20;
    explicit CRadiusBox(const char* text = "", CWnd* parent = nullptr) : CDialog(IDD, parent), m_Text(text) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CString m_Text;
};

// A name (at most 60 characters); made without a parent window.
class CNameBox : public CDialog {
public:
    static constexpr UINT IDD = 169;
    static constexpr UINT IDC_NAME = 1080;
    static constexpr int kMaxText = 60;
    explicit CNameBox(const char* text = "") : CDialog(IDD, nullptr), m_Text(text) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CString m_Text;
};

// Which coordinate-system transformation the test command applies: 0 and 1
// with the document's system, 2 and 3 with the figure's own, each in the
// two directions.
class CMskTest : public CDialog {
public:
    static constexpr UINT IDD = 483;
    static constexpr UINT IDC_KIND = 1312;
    explicit CMskTest(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    int m_Kind = 0;
};

// Surface or curve parameters s and t as texts.
class CParameterST : public CDialog {
public:
    static constexpr UINT IDD = 432;
    static constexpr UINT IDC_S = 1430;
    static constexpr UINT IDC_T = 1431;
    explicit CParameterST(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    CString m_S = "1";
    CString m_T = "1";
};

// Whether to reverse a direction. The caller draws the first arrow; each
// click on the check shows the arrow of the direction it now means.
class CReversDirBox : public CDialog {
public:
    static constexpr UINT IDD = 742;
    static constexpr UINT IDC_REVERSE = 1717;
    explicit CReversDirBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;
    void SetDirections(const CPoint3d& point, const CPoint3d& dir)
    {
        m_Point = point;
        m_Dir = dir;
    }
    BOOL m_Reverse = 0;
    CPoint3d m_Point{0, 0, 0};
    CPoint3d m_Dir{1, 0, 0};
};

// The long-text viewer of reports and load logs.
class CMessageBox : public CDialog {
    DECLARE_DYNAMIC(CMessageBox)
public:
    static constexpr UINT IDD = 787;
    static constexpr UINT IDC_TEXT = 1172;
    static constexpr ULONGLONG kMaxShown = 64000;
    explicit CMessageBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // Shows the whole file; the dialog's result, or IDCANCEL when the text
    // could not be read or is too long to show.
    INT_PTR ShowFile(CFile* file);
    CString m_Text;
};
