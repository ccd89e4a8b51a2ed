// The desk dialog 740 "Table Box" and the palette's "Стол": the desk's
// type, sizes with the names of their parameters, material and whether
// its boards get cutting outlines. The dialog lives for the program's
// run, so the last values come back next time.
#pragma once

#include "furniture/desk.h"
#include "platform/dialog.h"

class CVexoDoc;

class CTableBox : public CDialog, public CDesk {
public:
    static constexpr UINT IDD = 740;
    static constexpr UINT IDC_TYPE = 1298;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_DEPTH_NAME = 1483;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_MATERIAL = 1505;
    static constexpr UINT IDC_OUTLINES = 1832;

    explicit CTableBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
};

CTableBox* GetTableBox();
void DropTableBox();

// The palette's "Стол": the dialog, then the desk as one undo step; the
// view is fitted to the scene when every board was placed.
int CmdFurnitureTable(CVexoDoc* doc);
