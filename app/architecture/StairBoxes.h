// The stair dialogs of the architecture palette. CStairsBox (dialog 613)
// takes a straight stair's sizes and type: a concrete flight, a metal
// stair or the modular quarter-turn stair, whose count, width and step
// width are fixed (the three edits are then shown with them and locked).
// CStairsRadBox (dialog 837) takes a spiral stair and checks it on OK.
// Each is made on first use and kept for the program's run, so it shows
// the values of its last use; its generator builds after it closed.
#pragma once

#include "architecture/stairs.h"
#include "platform/dialog.h"

class CVexoDoc;

class CStairsBox : public CDialog, public CStairs {
public:
    static constexpr UINT IDD = 613;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_STEP_WIDTH = 1236;
    static constexpr UINT IDC_COUNT = 1648;
    static constexpr UINT IDC_STEP_HEIGHT = 1649;
    static constexpr UINT IDC_TYPE = 1298;

    explicit CStairsBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    // The type's choice: the modular stair locks the count, width and step
    // width at 13, "850" and "204"; the others free them (values stay).
    void OnSelchangeType();
};

class CStairsRadBox : public CDialog, public CSpiralStairs {
public:
    static constexpr UINT IDD = 837;
    static constexpr UINT IDC_RADIUS1 = 1872;
    static constexpr UINT IDC_RADIUS2 = 1873;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_STEP_HEIGHT = 1874;
    static constexpr UINT IDC_COUNT = 1875;
    static constexpr UINT IDC_CLOCKWISE = 1034;
    static constexpr UINT IDC_RAILING = 1878;
    static constexpr UINT IDC_BOTH_SIDES = 1879;

    explicit CStairsRadBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    // The checks keep the dialog open with their message.
    void OnOK() override;
};

// The program's instances (made on first use), and their end.
CStairsBox* GetStairsBox();
CStairsRadBox* GetStairsRadBox();
void DropStairBoxes();

// "Лестница" and "Рад Лестница": the dialog, then on OK the stair as one
// undo step and the view fitted to the scene.
int CmdArchitectStairs(CVexoDoc* doc);
int CmdArchitectSpiralStairs(CVexoDoc* doc);
