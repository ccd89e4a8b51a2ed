// Boxes of the corner tools: the chamfer box CChampferBox (dialog 326) and
// the fillet box CFilletBox (dialog 244) stay open while the user clicks
// corners of polylines, each click cutting or rounding the corner nearest
// to it by the typed length or radius; the quasi-offset box CKvaziOffsetBox
// (dialog 352) asks modally for the start and end distances of an offset
// whose distance changes along the line.
#pragma once

#include "app/shell/CommandIds.h"
#include "document/command_protocol.h"
#include "platform/dialog.h"

class CView3d;
class CVexoDoc;

class CChampferBox : public CDialog {
public:
    static constexpr UINT IDD = 326;
    static constexpr UINT IDC_LENGTH = 1287;

    explicit CChampferBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    // Shows the box for the document and arms its corner pick.
    void ShowFor(CVexoDoc* doc);
    // One click: the polyline under the cursor loses the corner nearest to
    // it; a refused chamfer leaves no undo step and ends the tool.
    void ChamferAtCursor(CView3d* view);

    CString m_Length = "10";
    CVexoDoc* m_pDoc = nullptr;
};

class CFilletBox : public CDialog {
public:
    static constexpr UINT IDD = 244;
    static constexpr UINT IDC_RADIUS = 1183;
    // Polylines (type 3) and sketch lines (type 7).
    static constexpr DWORD kMask = 0x44;

    explicit CFilletBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    void ShowForDocument(CVexoDoc* doc);
    // One click: the corner nearest to it is rounded with the radius text;
    // a refused fillet leaves no undo step and closes the box.
    void OnCornerPick(CView3d* view);

    CString m_Radius = "10";
    CVexoDoc* m_pDoc = nullptr;
};

class CKvaziOffsetBox : public CDialog {
public:
    static constexpr UINT IDD = 352;
    static constexpr UINT IDC_DISTANCES = 1019;

    CKvaziOffsetBox(double start, double end, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // The first two numbers of the text (missing ones are 0).
    void GetDistances(double& start, double& end) const;

    CString m_Text;
};

// The program's chamfer box and each document's fillet box, made on first
// use and kept.
CChampferBox* GetChampferBox();
CFilletBox* GetFilletBox(CVexoDoc* doc, bool make);
// The document is closing: its fillet box goes, and the chamfer box lets it go.
void ForgetFilletBox(CVexoDoc* doc);

// A frame closes: the open chamfer box keeps the length typed into it for
// the next time and ends its input, as its OK does.
void ConfirmChamferBox();

// The input boxes close (Esc in the view, a new command): the document's
// fillet box and the chamfer box while it works for the document hide.
void CloseCornerBoxes(CVexoDoc* doc);

// The work functions the boxes install (flag 1 remembers the box, flag 0
// is a click in a view).
void ChamferPickCallback(int flag, CVexoDoc* doc, void* argument);
void FilletPickCallback(int flag, CVexoDoc* doc, void* argument);

// The openers: register for Repeat, then show the box for the active document.
int CmdChamferTool(CVexoDoc* doc);
int CmdFilletTool(CVexoDoc* doc);
void RegisterCornerBoxCommands(CVexoDoc* doc);
