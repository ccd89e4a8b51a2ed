// The generator dialogs of the assembly page: the steel-tube rack (518),
// the frame with posts (768), the cassette pattern (770) and the window
// reveal (785). Each lives for
// the program's run, so its last values come back next time.
#pragma once

#include "furniture/cassette.h"
#include "furniture/frame_posts.h"
#include "furniture/rack.h"
#include "furniture/window_reveal.h"
#include "platform/dialog.h"

class CVexoDoc;

class CKarkasBox : public CDialog, public CRack {
public:
    static constexpr UINT IDD = 518;
    static constexpr UINT IDC_BASE_LENGTH = 1547;
    static constexpr UINT IDC_HEIGHT = 1521;
    static constexpr UINT IDC_WIDTH = 1520;
    static constexpr UINT IDC_BACK_OFFSET = 1549;
    static constexpr UINT IDC_HOLE_STEP = 1548;
    static constexpr UINT IDC_POST_SECTION = 1565;
    static constexpr UINT IDC_POST_WALL = 1515;
    static constexpr UINT IDC_POST_PRICE = 1509;
    static constexpr UINT IDC_TIE_PRICE = 1510;
    static constexpr UINT IDC_POST_MATERIAL = 1080;
    static constexpr UINT IDC_TIE_MATERIAL = 1081;
    static constexpr UINT IDC_TIE_SECTION = 1550;
    static constexpr UINT IDC_TIE_WALL = 1551;
    static constexpr UINT IDC_PICK_POST = 1492;
    static constexpr UINT IDC_PICK_TIE = 1493;

    explicit CKarkasBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnButton(UINT id) override;
    // The "..." buttons: a construction material for the uprights or the
    // ties, its name, price, section and wall put into the fields.
    void PickMaterial(bool posts);
};

class CSkeletonBox : public CDialog, public CFramePosts {
public:
    static constexpr UINT IDD = 768;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_FRAME_A = 1797;
    static constexpr UINT IDC_POST_A = 1799;
    static constexpr UINT IDC_FRAME_B = 1798;
    static constexpr UINT IDC_POST_B = 1800;
    static constexpr UINT IDC_STEP = 1299;
    static constexpr UINT IDC_CONSTANT = 1802;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_TYPE = 1298;

    explicit CSkeletonBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
};

class CKassetaBox : public CDialog, public CCassette {
public:
    static constexpr UINT IDD = 770;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_BOTTOM_FOLD = 1807;
    static constexpr UINT IDC_BOTTOM_FLANGE = 1808;
    static constexpr UINT IDC_LEFT_FOLD = 1803;
    static constexpr UINT IDC_LEFT_FLANGE = 1804;
    static constexpr UINT IDC_RIGHT_FOLD = 1805;
    static constexpr UINT IDC_RIGHT_FLANGE = 1806;
    static constexpr UINT IDC_TOP_FOLD = 1809;
    static constexpr UINT IDC_TOP_FLANGE = 1353;

    explicit CKassetaBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
};

class COtkosyBox : public CDialog, public CWindowReveal {
public:
    static constexpr UINT IDD = 785;
    static constexpr UINT IDC_SHELF1 = 1820;
    static constexpr UINT IDC_SHELF2 = 1800;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH1 = 1818;
    static constexpr UINT IDC_WIDTH2 = 1819;

    explicit COtkosyBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
};

CKarkasBox* GetKarkasBox();
CSkeletonBox* GetSkeletonBox();
CKassetaBox* GetKassetaBox();
COtkosyBox* GetOtkosyBox();
void DropAssemblyBoxes();

// The page's generators: the dialog, then the figures as one undo step and
// the view brought to them. 0 when something was built.
int CmdFurnitureRack(CVexoDoc* doc);
int CmdFurnitureFramePosts(CVexoDoc* doc);
int CmdFurnitureCassette(CVexoDoc* doc);
int CmdFurnitureReveal(CVexoDoc* doc);
