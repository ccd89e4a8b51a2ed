// The line-width box: the user collects curves (the current selection, a
// rubber band, then clicks), types a thickness from 0 to 11 and applies it,
// as often as wanted, each time as one undo step.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <functional>
#include <vector>

class CFigure;
class CVexoDoc;

// The figures of the document's selection and its emptying; the selection
// box installs them (without it the selection is empty).
struct CSelectionAccess {
    std::function<void(CVexoDoc*, std::vector<CFigure*>&)> figures;
    std::function<void(CVexoDoc*)> free;
};
void SetSelectionAccess(CSelectionAccess access);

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

    CString m_Text = "1";
    CVexoDoc* m_pDoc = nullptr;
    short m_Width = 1;
    // The held figures by reference: an undo while the box is open may
    // delete one, which then simply drops out.
    std::vector<CFigureRef> m_Figures;
    int m_Count = 0;

private:
    void TakeSelection();
    void EndInput();
};

// The document's box, made on first use.
CWidthBox* GetWidthBox(CVexoDoc* doc);
int CmdLineWidth(CVexoDoc* doc);
void WidthSelectWork(int flag, CVexoDoc* doc, void* argument);
void WidthPickWork(int flag, CVexoDoc* doc, void* argument);
