// The line-width box: the user collects curves (the current selection, a
// rubber band, then clicks), types a thickness from 0 to 11 and applies it,
// as often as wanted, each time as one undo step.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <vector>

class CFigure;
class CVexoDoc;

class CWidthBox : public CDialog {
public:
    static constexpr UINT IDD = 200;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_SPIN = 1126;
    static constexpr UINT IDC_APPLY = 1030;
    static constexpr int kMaxText = 2;
    static constexpr int kMaxWidth = 11;

    CWidthBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    // Command 32911 of the 3D view: the selection, then a rubber band of
    // curves, then clicks.
    void ShowForDocument(CVexoDoc* doc);
    // Command 32911 of the 2D view: the selection only.
    void ShowForSelection(CVexoDoc* doc);
    // Holds and highlights a figure; 0, or 1 when it could not be held.
    int AddFigure(CFigure* figure);
    // Gives every held curve the typed thickness as one undo step; 0 done,
    // 1 refused (thickness outside 0 to 11).
    int Apply();
    // Unhighlights and lets go every held figure.
    void ReleaseFigures();
    // Takes the document's selection: the figures are held, the selection
    // emptied and the box shown; nothing with an empty selection.
    void TakeSelection();
    // The rubber band is done: installs the clicks that add further curves.
    // The box stays open although installing closes the document's boxes.
    void StartPicking();
    // Another command starts: the held figures are let go and the box
    // hides, leaving the document's input to the new command.
    void CloseForNewCommand();

    CString m_Text = "1";
    CVexoDoc* m_pDoc = nullptr;
    short m_Width = 1;
    // The held figures by reference: an undo while the box is open may
    // delete one, which then simply drops out.
    std::vector<CFigureRef> m_Figures;
    int m_Count = 0;

private:
    void EndInput();
    bool m_StartingPicking = false;
};

// The document's box, made on first use.
CWidthBox* GetWidthBox(CVexoDoc* doc);
// A new command starts in the document: its box, when it has one, closes.
void CloseWidthBox(CVexoDoc* doc);
int CmdLineWidth(CVexoDoc* doc);
void WidthSelectWork(int flag, CVexoDoc* doc, void* argument);
void WidthPickWork(int flag, CVexoDoc* doc, void* argument);
