// CGrid2D: the table figure (type 29). A rectangular grid of CGridCell
// objects in the XY plane, top row first, left column first; the origin is
// the top-left corner. It draws on 2D views and drawing sheets (never in
// 3D), is edited with the mouse in a 2D view (grid lines dragged, cell
// ranges selected, a clicked cell's text typed in place) and formatted by
// the table commands (merge, alignment, cell format). The production tables
// are built on it.
//
// Its record is the figure record, then the rows (an object array of object
// arrays of cells), rows and columns (int32), the origin (three doubles),
// width and height (doubles), the frame kind (int32), the shadow (BYTE) and
// the table format (WORD).
#pragma once

#include "annotation/gridcell.h"
#include "document/figure.h"
#include "platform/collections.h"

class CPlanCanvas;

// The table dialog's choices that the table keeps.
struct CGridStyle {
    int frameKind = 0;  // 0 none, 1 single, 2 double
    BOOL shadow = FALSE;
};

// What the last hit test found.
enum : WORD {
    GRID_HIT_NONE = 0,
    GRID_HIT_CORNER = 1,
    GRID_HIT_EDGE = 2,
    GRID_HIT_MOVE = 3,
    GRID_HIT_ROW_LINE = 4,
    GRID_HIT_COLUMN_LINE = 5,
    GRID_HIT_INSIDE = 7,
};

class CGrid2D : public CFigure {
    DECLARE_SERIAL(CGrid2D)
public:
    CGrid2D();
    CGrid2D(int rows, int columns, const CPoint3d& origin, double width, double height);
    ~CGrid2D() override;
    CGrid2D(const CGrid2D&) = delete;
    CGrid2D& operator=(const CGrid2D&) = delete;

    // ---- Figure operations ---------------------------------------------
    void Serialize(CArchive& ar) override;
    // A copy with its own cells (a Ctrl-move of a table copies it).
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    double DistanceXY(const CPoint3d& p) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    BOOL IsEmpty() override { return m_Rows <= 0 || m_Columns <= 0 ? TRUE : FALSE; }
    // A double click: the 2D view's move-and-rotate frame goes round the
    // table (through the framer the drawing views install).
    void EditProperties() override;

    // The drawing on a canvas (what Draw2D does once the canvas is open).
    void DrawOn(CPlanCanvas* canvas, double x0, double y0, double k, double k2);

    // ---- Layout ----------------------------------------------------------
    // A new grid from the current origin; rows or columns not positive leave
    // the table empty.
    void CreateCells(int rows, int columns, double width, double height);
    void SetStyle(const CGridStyle& style);

    // ---- Cells (indices outside the table: nothing, or null) --------------
    // The figure's own cell lookup by index stays reachable beside this one.
    using CFigure::GetCell;
    CGridCell* GetCell(int row, int column) const;
    void SetCellText(int row, int column, const CString& text);
    // Fills the masked members of the item from its cell; 1, or 0 without
    // record or cell.
    int GetCellInfo(CELL_ITEM* item) const;
    void SetTextHeight(float height);

    // ---- Ranges (rows r0..r1, columns c0..c1, either order): 0 done, 1 an
    // index outside the table (nothing changed) ----------------------------
    int SetHorzAlign(int r0, int r1, int c0, int c1, int align);
    int SetVertAlign(int r0, int r1, int c0, int c1, int align);
    int SetCellsColour(int r0, int r1, int c0, int c1, COLORREF colour);
    // The range becomes one block shown by its first cell. A range that
    // cuts a block merged before takes that block whole, so blocks never
    // overlap.
    int MergeCells(int r0, int r1, int c0, int c1);

    // ---- The selection's commands ------------------------------------------
    // Merges the selection; on success the selection collapses to its first
    // cell. 1 when the merge failed.
    int OnMergeCells();
    int OnAlignLeft() { return SelHorz(0); }
    int OnAlignCenter() { return SelHorz(1); }
    int OnAlignRight() { return SelHorz(2); }
    int OnAlignTop() { return SelVert(0); }
    int OnAlignVCenter() { return SelVert(1); }
    int OnAlignBottom() { return SelVert(2); }
    // The cell dialog's values applied to the selection.
    struct CellFormat {
        int textHeight = 3;
        CString fontName;
        int horzAlign = 0;
        int vertAlign = 0;
        BOOL left = 1, right = 1, top = 1, bottom = 1;
        COLORREF fill = 0xFFFFFF;
        COLORREF text = CELL_AUTO_COLOUR;
    };
    // The dialog's starting values from the selection; false without the
    // anchor cell.
    bool ReadCellFormat(CellFormat& out) const;
    // 1 when the selection is not in the table.
    int ApplyCellFormat(const CellFormat& format);

    // ---- Grid lines -------------------------------------------------------
    // Index 0 is the top (left) edge, rows (columns) the bottom (right) edge,
    // others the inner lines. 1 for an index outside 0..rows (0..columns).
    int MoveRowLine(int index, double dy);
    int MoveColumnLine(int index, double dx);
    // The drag of the inner row line at y (every row below moves with it)
    // and of the inner column line at x (its two neighbours change width).
    void DragRowLine(double& lineY, double dy);
    void DragColumnLine(double& lineX, double dx);
    // Grows the row of a cell until its text fits, measured on the canvas at
    // the view's scale.
    void FitRowToText(CPlanCanvas* canvas, double scale, int row, int column);
    // Corners counter-clockwise from the bottom left, all at the origin's z.
    void GetCorners(CPoint3d corners[4]) const;

    // ---- Mouse (model points; tolerance the view's pick tolerance) -------
    // keys: MK_SHIFT moves the table. Returns the hit kind.
    WORD HitTest(const CPoint3d& p, double tolerance, UINT keys);
    // The press: a drag of a line, edge or move starts, or the nearest cell
    // is picked and selected. Returns the hit kind.
    WORD MouseDown(const CPoint3d& p);
    void MouseMove(const CPoint3d& previous, const CPoint3d& current);
    // The release; true when the mouse did not move since the press (a
    // click: the caller opens the editor on the cell at the point).
    bool MouseUp();
    // The nearest cell that is not covered (first in row order on ties);
    // null when there is none.
    CGridCell* FindCell(const CPoint3d& p, int& row, int& column) const;
    void ClearSelection();
    // The editor's text goes to the cell; the cell is no longer selected.
    void SetCellTextFromEdit(int row, int column, const CString& text);
    // The selection's range, ordered.
    void SelectionRange(int& r0, int& r1, int& c0, int& c1) const;
    void Select(int anchorRow, int anchorColumn, int endRow, int endColumn);

    // ---- Data ---------------------------------------------------------------
    int m_Rows = 0;
    int m_Columns = 0;
    CObArray m_RowList;  // CObArray* per row, owning their cells
    CPoint3d m_Origin3;
    double m_Width = 0.0;
    double m_Height = 0.0;
    int m_FrameKind = 0;
    BYTE m_Shadow = 0;
    WORD m_HitPart = 0;
    BYTE m_ButtonDown = 0;
    WORD m_HitKind = 0;
    CGridCell* m_PressedCell = nullptr;
    int m_AnchorRow = 0, m_AnchorColumn = 0;
    int m_EndRow = 0, m_EndColumn = 0;
    BYTE m_Moved = 0;
    double m_ColumnLineX = 0.0;
    double m_RowLineY = 0.0;
    WORD m_TableFormat = 1;

private:
    void DestroyCells();
    bool OrderRange(int& r0, int& r1, int& c0, int& c1) const;
    int SelHorz(int align);
    int SelVert(int align);
    // The block a covered cell belongs to: the uncovered cell whose box holds
    // the covered cell's centre; false when none does.
    bool BlockOf(int row, int column, int& br, int& bc) const;
    // The last row and column a block's first cell spans.
    void BlockExtent(int row, int column, int& lastRow, int& lastColumn) const;
    void UpdateHeight();
};

// Who puts the 2D view's frame round a table (the drawing views install
// it); without one a table's double click does nothing.
using TableFramer = void (*)(CGrid2D* table);
void SetTableFramer(TableFramer framer);
