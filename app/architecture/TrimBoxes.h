// The skirting board and tile dialogs of the architecture palette.
// CSkirtingBoardBox (dialog 806) chooses the board's section; CTileBox
// (dialog 754) takes the tile and surface sizes, the colours and how many
// tiles to lay. Each is made on first use and kept for the program's run,
// so it shows the values of its last use.
#pragma once

#include "architecture/skirting.h"
#include "architecture/tile.h"
#include "platform/dialog.h"

class CVexoDoc;

class CSkirtingBoardBox : public CDialog, public CSkirtingBoard {
public:
    static constexpr UINT IDD = 806;
    static constexpr UINT IDC_SECTION = 1298;

    explicit CSkirtingBoardBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
};

class CTileBox : public CDialog, public CTiles {
public:
    static constexpr UINT IDD = 754;
    static constexpr UINT IDC_TILE_WIDTH = 1127;
    static constexpr UINT IDC_TILE_LENGTH = 1236;
    static constexpr UINT IDC_THICKNESS = 1425;
    static constexpr UINT IDC_GAP = 1843;
    static constexpr UINT IDC_COLOURS = 1298;
    static constexpr UINT IDC_SURFACE_WIDTH = 1841;
    static constexpr UINT IDC_SURFACE_LENGTH = 1842;
    static constexpr UINT IDC_ONE = 1817;
    static constexpr UINT IDC_FOUR = 1313;
    static constexpr UINT IDC_FILL = 1324;

    explicit CTileBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
};

// The program's instances (made on first use), and their end.
CSkirtingBoardBox* GetSkirtingBoardBox();
CTileBox* GetTileBox();
void DropTrimBoxes();

// "Плинтус": a contour is picked (a sketch, a polyline or a cubic spline),
// the section chosen, and the board swept along it as one undo step.
int CmdArchitectSkirting(CVexoDoc* doc);
void WorkArchitectSkirting(int flag, CVexoDoc* doc, void* view);
// "Tile": the dialog, then on OK the tiles as one undo step.
int CmdArchitectTile(CVexoDoc* doc);
