// The kitchen cabinet: dialog 730 "Kitchen Box", started by the palette's
// "Шкаф" and "Шкаф 2". Each button keeps a dialog of its own for the
// program's run, so each remembers its last values; "Шкаф 2" always opens
// wall-hung with the depth 300.
#pragma once

#include "furniture/kitchen.h"
#include "platform/dialog.h"

class CVexoDoc;

class CKitchenBox : public CDialog, public CKitchen {
public:
    static constexpr UINT IDD = 730;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_DEPTH_NAME = 1483;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_MATERIAL = 1505;
    static constexpr UINT IDC_TYPE = 1298;
    static constexpr UINT IDC_FACADE = 1708;
    static constexpr UINT IDC_HANGING = 1784;
    static constexpr UINT IDC_HANG_Z = 1785;
    static constexpr UINT IDC_GLASS = 1787;
    static constexpr UINT IDC_HORIZONTAL = 1826;
    static constexpr UINT IDC_VERTICAL = 1313;
    static constexpr UINT IDC_OUTLINES = 1832;
    static constexpr UINT IDC_HANDLE = 1898;
    static constexpr UINT IDC_LATTICE = 1900;
    static constexpr UINT IDC_SHELVES = 1901;

    explicit CKitchenBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // Without an active document IDCANCEL at once; otherwise the parameter
    // names are renewed and the dialog shown.
    INT_PTR DoModal() override;
};

// The dialogs of "Шкаф" and "Шкаф 2".
CKitchenBox* GetKitchenBox(bool wallCabinet);
void DropKitchenBoxes();

// The palette's "Шкаф" and "Шкаф 2": the dialog, then the cabinet as one
// undo step.
int CmdFurnitureKitchen(CVexoDoc* doc, bool wallCabinet);
