// The fence and railing dialogs of the architecture palette, and their
// commands. CFenceBox (dialog 839) takes the fence's kind, posts, spacing,
// heights, panel pattern or top style and the gate switch; CRailingBox
// (dialog 849) the railing's type, height and post step. Each is made on
// first use and kept for the program's run, so it shows its last values.
#pragma once

#include "architecture/fence.h"
#include "architecture/railing.h"
#include "platform/dialog.h"

class CVexoDoc;

class CFenceBox : public CDialog, public CFence {
public:
    static constexpr UINT IDD = 839;
    static constexpr UINT IDC_SPACING = 1299;
    static constexpr UINT IDC_POST_HEIGHT = 1882;
    static constexpr UINT IDC_FENCE_HEIGHT = 1883;
    static constexpr UINT IDC_TYPE = 1880;
    static constexpr UINT IDC_POST_TYPE = 1881;
    static constexpr UINT IDC_PATTERN = 1884;
    static constexpr UINT IDC_GATE = 1885;
    static constexpr UINT IDC_TOP = 1886;
    // The pictures: one per fence type, then one per top style that has one.
    static constexpr UINT IDC_TYPE_PICTURE = 1890;
    static constexpr int kTypePictures = 5;
    static constexpr UINT IDC_TOP_PICTURE = 1895;
    static constexpr int kTopPictures = 7;

    explicit CFenceBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    // The checks keep the dialog open with their message.
    void OnOK() override;
    // Lattice types choose a pattern, the others a top style; the pictures
    // of the type and style follow.
    void ShowChoices();

private:
    bool m_Ready = false;
};

class CRailingBox : public CDialog, public CRailing {
public:
    static constexpr UINT IDD = 849;
    static constexpr UINT IDC_TYPE = 1298;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_STEP = 1299;
    static constexpr UINT IDC_KEEP_STEP = 1802;

    explicit CRailingBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

CFenceBox* GetFenceBox();
CRailingBox* GetRailingBox();
void DropFenceBoxes();

// "Fence": points one after another; the second opens the dialog and
// builds the first run, every further point the next run without it. Each
// run is one undo step. The command runs until the point input ends.
int CmdArchitectFence(CVexoDoc* doc);
void WorkArchitectFence(int flag, CVexoDoc* doc, void* view);
// The point the command takes next (what the point box fills).
CPoint3d& FencePointBuffer();

// "Railing": a picked curve (a polyline of more than two points becomes a
// sketch line), the dialog, then the railing as one undo step.
int CmdArchitectRailing(CVexoDoc* doc);
void WorkArchitectRailing(int flag, CVexoDoc* doc, void* view);
// The railing along the guide from the dialog's values (after its OK):
// the conversion of a polyline and the railing are one undo step.
CGroup* BuildRailingOn(CVexoDoc* doc, CFigure* guide);
