// The hatching dialog (341 "Штриховка"): the hatching engine with a window
// to edit its step, its direction and the reversal of every second segment.
#pragma once

#include "annotation/hatching.h"
#include "platform/dialog.h"

class CHatchingBox : public CDialog, public CHatchingEngine {
public:
    static constexpr UINT IDD = 341;
    static constexpr UINT IDC_ROW = 1107;
    static constexpr UINT IDC_KIND = 1298;
    static constexpr UINT IDC_STEP = 1299;

    explicit CHatchingBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
};
