// The board dialog CDescBox (dialog 794 "Desc Box"): length, width and
// thickness of one parametric board; its OK closes the dialog and builds
// the board in the active document. The program keeps one instance, made
// on first use, so the dialog shows the values of its last use.
#pragma once

#include "furniture/board.h"
#include "platform/dialog.h"

class CVexoDoc;

class CDescBox : public CDialog, public CBoard {
public:
    static constexpr UINT IDD = 794;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_THICKNESS = 1425;

    explicit CDescBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};

CDescBox* GetDescBox();
void DropDescBox();

// The palette's "Доска": the dialog, which does the rest.
int CmdFurnitureBoard(CVexoDoc* doc);
