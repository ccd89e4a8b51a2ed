/*
 * Keeps a table figure as a grid of cells, each holding its own float rectangle in model
 * coordinates, with row 0 at the top and y growing upwards. The row list owns the rows and the
 * rows own their cells, while origin (top left), width and height describe the outline a second
 * time, so code that moves lines has to update both. Merging enlarges the first cell of a block
 * and marks the others as covered; their boxes stay on the grid. A mouse action starts with
 * HitTest, which records what was hit, and MouseDown, MouseMove and MouseUp act on that record.
 * Formatting and merging work on the range between the anchor and end cells.
 */
#include "annotation/grid2d.h"

#include "document/plan_canvas.h"
#include "geometry/selectprim.h"
#include "platform/exceptions.h"
#include "geometry/geomfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

IMPLEMENT_SERIAL(CGrid2D, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr COLORREF kTableColour = 0x808080;
// COLORREF holds red in its low byte, so this value is pure red.
constexpr COLORREF kHighlightPen = 0x0000FF;
// Grid lines closer than this (model units) are one line.
constexpr double kLineTolerance = 0.01;

CObArray* RowOf(const CObArray& rows, int r) { return static_cast<CObArray*>(rows.GetAt(r)); }

// Null until SetTableFramer installs a handler; until then EditProperties does nothing.
TableFramer g_Framer = nullptr;

}  // namespace

void SetTableFramer(TableFramer framer) { g_Framer = framer; }

void CGrid2D::EditProperties()
{
    if (g_Framer) g_Framer(this);
}

// Makes a table without cells, to be filled by CopyFrom (as Clone does) or by reading a record.
CGrid2D::CGrid2D() : CFigure(FIG_TYPE_TABLE, 0) {}

CGrid2D::CGrid2D(int rows, int columns, const CPoint3d& origin, double width, double height)
    : CFigure(FIG_TYPE_TABLE, kTableColour)
{
    // The z of the given origin is dropped. The origin has to be set before CreateCells, which
    // places the cells from it.
    m_Origin3 = CPoint3d(origin.x, origin.y, 0.0);
    CreateCells(rows, columns, width, height);
}

CGrid2D::~CGrid2D() { DestroyCells(); }

// Deletes the cells, then their rows, then empties the list. The row and column counts are left as
// they were, so callers set them afterwards; until then GetCell returns null because the list is
// empty.
void CGrid2D::DestroyCells()
{
    for (CObject* o : m_RowList) {
        auto* row = static_cast<CObArray*>(o);
        if (!row) continue;
        for (CObject* c : *row) delete c;
        delete row;
    }
    m_RowList.RemoveAll();
    // The pressed cell points into the cells just deleted, so it must not outlive them.
    m_PressedCell = nullptr;
}

void CGrid2D::CreateCells(int rows, int columns, double width, double height)
{
    m_Rows = m_Columns = 0;
    if (rows <= 0 || columns <= 0) return;
    DestroyCells();
    const float x0 = static_cast<float>(m_Origin3.x), y0 = static_cast<float>(m_Origin3.y);
    const float cw = static_cast<float>(width / static_cast<float>(columns));
    const float rh = static_cast<float>(height / static_cast<float>(rows));
    // The outline is taken back from the rounded float cell size, so that it agrees with the cell
    // edges rather than with the requested width and height.
    m_Width = static_cast<double>(static_cast<float>(columns) * cw);
    m_Height = static_cast<double>(static_cast<float>(rows) * rh);
    for (int r = 0; r < rows; ++r) {
        auto* row = new CObArray;
        for (int c = 0; c < columns; ++c) {
            auto* cell = new CGridCell;
            // Neighbours compute their common edge with the same expression, so the two values
            // agree. With y0 = 0 and rh = 10, row 0 runs from 0 down to -10 and row 1 from -10
            // down to -20.
            cell->m_Bottom = y0 - static_cast<float>(r + 1) * rh;
            cell->m_Top = y0 - static_cast<float>(r) * rh;
            cell->m_Left = x0 + static_cast<float>(c) * cw;
            cell->m_Right = x0 + static_cast<float>(c + 1) * cw;
            row->Add(cell);
        }
        m_RowList.Add(row);
    }
    m_Rows = rows;
    m_Columns = columns;
    m_AnchorRow = m_AnchorColumn = m_EndRow = m_EndColumn = 0;
}

void CGrid2D::SetStyle(const CGridStyle& style)
{
    m_FrameKind = style.frameKind;
    m_Shadow = style.shadow ? 1 : 0;
}

// ---------------------------------------------------------------- record

void CGrid2D::Serialize(CArchive& ar)
{
    // The record is the base figure, the row list, then the sizes and style. The reading branch
    // below takes the fields in the same order and with the same LONG width, so a change to one
    // side needs the same change to the other.
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        m_RowList.Serialize(ar);
        ar << static_cast<LONG>(m_Rows) << static_cast<LONG>(m_Columns) << m_Origin3.x << m_Origin3.y << m_Origin3.z
           << m_Width << m_Height << static_cast<LONG>(m_FrameKind) << m_Shadow << m_TableFormat;
        return;
    }
    DestroyCells();
    m_Rows = m_Columns = 0;
    // The rows are object arrays; each of their objects must be a cell, and
    // no cell or row may be read twice (a row that breaks off frees its cells).
    CRejectSharedObjects owner(ar);
    // Rows are collected here and handed to m_RowList after the checks have passed. A record that
    // is refused therefore leaves the table with no cells and zero counts, although the origin and
    // sizes may already have been overwritten.
    CObArray rows;
    const size_t loadedBefore = ar.LoadedObjects().size();
    // Rows are read one level below this table, their objects two.
    const unsigned elementDepth = ar.ReadDepth() + 2;
    const auto dropAll = [&rows, &ar, loadedBefore, elementDepth] {
        // The objects of a row that broke off are in no row: the archive
        // dropped the row, the objects it had read stay among those loaded,
        // whatever their class (what they own in turn lies deeper and goes
        // with them).
        std::set<const CObject*> inRows;
        // Cells that did reach a row are noted first, because the loop over the rows frees them;
        // without this set they would be deleted twice.
        for (CObject* o : rows)
            if (auto* row = DynamicDowncast<CObArray>(o))
                for (CObject* c : *row) inRows.insert(c);
        const std::vector<CObject*>& loaded = ar.LoadedObjects();
        for (size_t i = loadedBefore; i < loaded.size(); ++i)
            if (loaded[i] && ar.LoadedDepth(i) == elementDepth && !inRows.count(loaded[i])) delete loaded[i];
        for (CObject* o : rows) {
            auto* row = DynamicDowncast<CObArray>(o);
            if (row)
                for (CObject* c : *row) delete c;
            delete o;
        }
        rows.RemoveAll();
    };
    try {
        const ULONGLONG n = ar.ReadCount();
        ar.CheckAvailable(n, 2);
        for (ULONGLONG i = 0; i < n; ++i) rows.Add(ar.ReadObject(RUNTIME_CLASS(CObArray)));
        // The class of each element is checked before anything uses it as a cell, since GetCell
        // later casts without a check.
        for (CObject* o : rows) {
            auto* row = static_cast<CObArray*>(o);
            if (!row) throw CArchiveException(CArchiveException::badClass, "table row");
            for (CObject* c : *row)
                if (!c || !c->IsKindOf(RUNTIME_CLASS(CGridCell)))
                    throw CArchiveException(CArchiveException::badClass, "table cell");
        }
        LONG nr = 0, nc = 0, frame = 0;
        ar >> nr >> nc >> m_Origin3.x >> m_Origin3.y >> m_Origin3.z >> m_Width >> m_Height >> frame >> m_Shadow >>
            m_TableFormat;
        // Rows and columns must describe the cells that came with them, and
        // a table has at least one cell: the row and column lines of an
        // empty one would lead nowhere.
        bool fits = nr > 0 && nc > 0 && static_cast<ULONGLONG>(nr) == n;
        for (CObject* o : rows)
            if (static_cast<CObArray*>(o)->GetSize() != nc) fits = false;
        if (!fits) throw CArchiveException(CArchiveException::badSchema, "table size");
        m_FrameKind = frame;
        for (CObject* o : rows) m_RowList.Add(o);
        // The table owns the rows now, so the local list must let go of them.
        rows.RemoveAll();
        m_Rows = nr;
        m_Columns = nc;
    } catch (...) {
        dropAll();
        throw;
    }
    // The selection is not part of the record, so a table just read starts with its first cell
    // selected.
    m_AnchorRow = m_AnchorColumn = m_EndRow = m_EndColumn = 0;
}

// Returns nullptr, after a message, when the new table cannot be allocated. The name is set here
// because this class's CopyFrom does not assign it.
CFigure* CGrid2D::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CGrid2D;
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->CopyFrom(this);
    copy->m_Name = m_Name;
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// Makes a deep copy: each cell is allocated anew, so the two tables share none. Returns 1 for a
// source of another kind or when the base copy fails, and in both cases the present cells are
// still there.
int CGrid2D::CopyFrom(const CFigure* src)
{
    const auto* g = dynamic_cast<const CGrid2D*>(src);
    if (!g) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    // Must come before DestroyCells, which would otherwise delete the very cells about to be
    // copied.
    if (g == this) return 0;
    if (CFigure::CopyFrom(src) != 0) return 1;
    DestroyCells();
    for (int r = 0; r < g->m_Rows; ++r) {
        auto* row = new CObArray;
        for (int c = 0; c < g->m_Columns; ++c) {
            auto* cell = new CGridCell;
            cell->CopyFrom(*g->GetCell(r, c));
            row->Add(cell);
        }
        m_RowList.Add(row);
    }
    m_Rows = g->m_Rows;
    m_Columns = g->m_Columns;
    m_Origin3 = g->m_Origin3;
    m_Width = g->m_Width;
    m_Height = g->m_Height;
    m_FrameKind = g->m_FrameKind;
    m_Shadow = g->m_Shadow;
    m_TableFormat = g->m_TableFormat;
    m_AnchorRow = m_AnchorColumn = m_EndRow = m_EndColumn = 0;
    return 0;
}

// ---------------------------------------------------------------- cells

CGridCell* CGrid2D::GetCell(int row, int column) const
{
    if (row < 0 || row >= m_Rows || column < 0 || column >= m_Columns) return nullptr;
    if (row >= m_RowList.GetSize()) return nullptr;
    const CObArray* r = RowOf(m_RowList, row);
    if (!r || column >= r->GetSize()) return nullptr;
    return static_cast<CGridCell*>(r->GetAt(column));
}

void CGrid2D::SetCellText(int row, int column, const CString& text)
{
    if (CGridCell* c = GetCell(row, column)) c->m_Text = text;
}

// Fills in the fields whose mask bits are set and leaves the rest of item as the caller had it.
// Returns 0, with nothing written, for a null item or a position outside the table.
int CGrid2D::GetCellInfo(CELL_ITEM* item) const
{
    if (!item) return 0;
    const CGridCell* c = GetCell(item->row, item->column);
    if (!c) return 0;
    if (item->mask & CELL_MASK_TEXT) item->text = c->m_Text;
    if (item->mask & CELL_MASK_DATA) item->itemData = c->m_ItemData;
    if (item->mask & CELL_MASK_STATE) item->state = c->m_State;
    if (item->mask & CELL_MASK_FILL) item->fillColour = c->m_FillColour;
    if (item->mask & CELL_MASK_TEXTCOLOUR) item->textColour = c->m_TextColour;
    if (item->mask & CELL_MASK_FORMAT) item->format = c->m_Format;
    if (item->mask & CELL_MASK_FONT) item->fontName = c->m_FontName;
    return 1;
}

void CGrid2D::SetTextHeight(float height)
{
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c)
            if (CGridCell* cell = GetCell(r, c)) cell->m_TextHeight = height;
}

// Swaps the ends into ascending order in place, then checks them; rows 4 to 2 become 2 to 4. Once
// ordered, it is enough to test the low end against 0 and the high end against the count. After
// true, callers may dereference GetCell anywhere in the range.
bool CGrid2D::OrderRange(int& r0, int& r1, int& c0, int& c1) const
{
    if (r0 > r1) std::swap(r0, r1);
    if (c0 > c1) std::swap(c0, c1);
    return r0 >= 0 && r1 < m_Rows && c0 >= 0 && c1 < m_Columns;
}

int CGrid2D::SetHorzAlign(int r0, int r1, int c0, int c1, int align)
{
    if (!OrderRange(r0, r1, c0, c1)) return 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            CGridCell* cell = GetCell(r, c);
            // The horizontal alignment occupies the low four bits of the format and the other bits
            // are kept: 0x25 with align 2 gives 0x22. Vertical alignment has a field of its own.
            cell->m_Format = (cell->m_Format & ~0x0Fu) | (static_cast<DWORD>(align) & 0x0F);
        }
    return 0;
}

int CGrid2D::SetVertAlign(int r0, int r1, int c0, int c1, int align)
{
    if (!OrderRange(r0, r1, c0, c1)) return 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) GetCell(r, c)->m_VertAlign = static_cast<BYTE>(align);
    return 0;
}

int CGrid2D::SetCellsColour(int r0, int r1, int c0, int c1, COLORREF colour)
{
    if (!OrderRange(r0, r1, c0, c1)) return 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) GetCell(r, c)->m_FillColour = colour;
    return 0;
}

// Finds the first cell of the block that hides a covered cell; an uncovered cell normally finds
// itself. It searches up and to the left for an uncovered cell whose box contains this cell's
// centre. With 10 by 10 cells from (0, 0) and the first two rows and columns merged, cell (1, 1)
// has its centre at (15, -15), inside the enlarged box of (0, 0). When false is returned, br and
// bc are unchanged.
bool CGrid2D::BlockOf(int row, int column, int& br, int& bc) const
{
    const CGridCell* cell = GetCell(row, column);
    if (!cell) return false;
    const double cx = 0.5 * (cell->m_Left + cell->m_Right), cy = 0.5 * (cell->m_Bottom + cell->m_Top);
    for (int r = row; r >= 0; --r)
        for (int c = column; c >= 0; --c) {
            const CGridCell* b = GetCell(r, c);
            if (b->m_Covered) continue;
            if (cx > b->m_Left && cx < b->m_Right && cy > b->m_Bottom && cy < b->m_Top) {
                br = r;
                bc = c;
                return true;
            }
        }
    return false;
}

// Walks down the first column and along the first row of a block to its last row and column. An
// unmerged cell ends where it starts, and so does a covered one, which starts no block.
void CGrid2D::BlockExtent(int row, int column, int& lastRow, int& lastColumn) const
{
    lastRow = row;
    lastColumn = column;
    const CGridCell* first = GetCell(row, column);
    if (!first || first->m_Covered) return;
    const auto inside = [first](const CGridCell* c) {
        const double cx = 0.5 * (c->m_Left + c->m_Right), cy = 0.5 * (c->m_Bottom + c->m_Top);
        return cx > first->m_Left && cx < first->m_Right && cy > first->m_Bottom && cy < first->m_Top;
    };
    while (lastRow + 1 < m_Rows) {
        const CGridCell* c = GetCell(lastRow + 1, column);
        // Being covered is not enough, because the neighbour may belong to another block. If (1,
        // 0) and (2, 0) form one block and (0, 1) and (1, 1) another, the walk to the right from
        // (1, 0) meets the covered cell (1, 1), and its centre lying outside stops the walk.
        if (!c->m_Covered || !inside(c)) break;
        ++lastRow;
    }
    while (lastColumn + 1 < m_Columns) {
        const CGridCell* c = GetCell(row, lastColumn + 1);
        if (!c->m_Covered || !inside(c)) break;
        ++lastColumn;
    }
}

int CGrid2D::MergeCells(int r0, int r1, int c0, int c1)
{
    if (!OrderRange(r0, r1, c0, c1)) return 1;
    // Blocks merged before that the range cuts are taken whole, until the
    // range cuts none.
    for (bool grown = true; grown;) {
        grown = false;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                int br = r, bc = c;
                if (GetCell(r, c)->m_Covered && !BlockOf(r, c, br, bc)) continue;
                int lr = br, lc = bc;
                BlockExtent(br, bc, lr, lc);
                if (br < r0 || bc < c0 || lr > r1 || lc > c1) {
                    r0 = std::min(r0, br);
                    c0 = std::min(c0, bc);
                    r1 = std::max(r1, lr);
                    c1 = std::max(c1, lc);
                    grown = true;
                }
            }
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            CGridCell* cell = GetCell(r, c);
            cell->m_Covered = 1;
            if (r != r0 && c != c0) cell->m_Text.Empty();
        }
    CGridCell* first = GetCell(r0, c0);
    first->m_Covered = 0;
    // The covered cells still have their grid boxes, so the range's far corner gives the new
    // edges: merging three columns of width 10 from x = 0 sets the right edge to 30. A range of
    // one cell keeps its box and ends up uncovered.
    first->m_Right = GetCell(r0, c1)->m_Right;
    first->m_Bottom = GetCell(r1, c1)->m_Bottom;
    return 0;
}

// The anchor is where a selection began and the end is where it was dragged to, so either may be
// the larger. The result is ordered but not checked against the table; OrderRange or GetCell does
// that for the callers.
void CGrid2D::SelectionRange(int& r0, int& r1, int& c0, int& c1) const
{
    r0 = std::min(m_AnchorRow, m_EndRow);
    r1 = std::max(m_AnchorRow, m_EndRow);
    c0 = std::min(m_AnchorColumn, m_EndColumn);
    c1 = std::max(m_AnchorColumn, m_EndColumn);
}

void CGrid2D::Select(int anchorRow, int anchorColumn, int endRow, int endColumn)
{
    m_AnchorRow = anchorRow;
    m_AnchorColumn = anchorColumn;
    m_EndRow = endRow;
    m_EndColumn = endColumn;
}

int CGrid2D::OnMergeCells()
{
    int r0, r1, c0, c1;
    SelectionRange(r0, r1, c0, c1);
    if (MergeCells(r0, r1, c0, c1) != 0) return 1;
    // The selection shrinks to one cell after a merge; if the merge is refused, it stays as it
    // was.
    m_AnchorRow = m_EndRow = r0;
    m_AnchorColumn = m_EndColumn = c0;
    return 0;
}

int CGrid2D::SelHorz(int align)
{
    int r0, r1, c0, c1;
    SelectionRange(r0, r1, c0, c1);
    return SetHorzAlign(r0, r1, c0, c1, align);
}

int CGrid2D::SelVert(int align)
{
    int r0, r1, c0, c1;
    SelectionRange(r0, r1, c0, c1);
    return SetVertAlign(r0, r1, c0, c1, align);
}

bool CGrid2D::ReadCellFormat(CellFormat& f) const
{
    const CGridCell* a = GetCell(m_AnchorRow, m_AnchorColumn);
    if (!a) return false;
    f.textHeight = static_cast<int>(a->m_TextHeight);
    f.fontName = a->m_FontName;
    f.horzAlign = a->GetHorzAlign();
    f.vertAlign = a->m_VertAlign;
    f.fill = a->m_FillColour;
    f.text = a->m_TextColour;
    f.left = a->m_BorderLeft;
    f.top = a->m_BorderTop;
    // ApplyCellFormat puts right and bottom borders on the outline of the range. For a selection
    // dragged down and to the right, the end column and end row hold those borders, not the anchor
    // cell.
    const CGridCell* right = GetCell(m_AnchorRow, m_EndColumn);
    const CGridCell* bottom = GetCell(m_EndRow, m_AnchorColumn);
    f.right = right ? right->m_BorderRight : a->m_BorderRight;
    f.bottom = bottom ? bottom->m_BorderBottom : a->m_BorderBottom;
    return true;
}

int CGrid2D::ApplyCellFormat(const CellFormat& f)
{
    int r0, r1, c0, c1;
    SelectionRange(r0, r1, c0, c1);
    if (!OrderRange(r0, r1, c0, c1)) return 1;
    const DWORD align = f.horzAlign == 1 ? CELL_ALIGN_CENTER : f.horzAlign == 2 ? CELL_ALIGN_RIGHT : CELL_ALIGN_LEFT;
    // The format bits above the alignment come from the top left cell and are given to the whole
    // range, so differences in those bits between the cells are lost. An alignment other than 1 or
    // 2 means left.
    const DWORD format = (GetCell(r0, c0)->m_Format & ~0x0Fu) | align;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            CGridCell* cell = GetCell(r, c);
            cell->m_VertAlign = static_cast<BYTE>(f.vertAlign);
            cell->m_TextHeight = static_cast<float>(f.textHeight);
            cell->m_Format = format;
            cell->m_FontName = f.fontName;
            cell->m_FillColour = f.fill;
            cell->m_TextColour = f.text;
        }
    // Borders go to the range's outline only.
    for (int r = r0; r <= r1; ++r) {
        GetCell(r, c0)->m_BorderLeft = f.left ? 1 : 0;
        GetCell(r, c1)->m_BorderRight = f.right ? 1 : 0;
    }
    for (int c = c0; c <= c1; ++c) {
        GetCell(r0, c)->m_BorderTop = f.top ? 1 : 0;
        GetCell(r1, c)->m_BorderBottom = f.bottom ? 1 : 0;
    }
    return 0;
}

// ---------------------------------------------------------------- lines

void CGrid2D::UpdateHeight()
{
    if (m_Rows <= 0 || m_Columns <= 0) return;
    m_Height = static_cast<double>(GetCell(0, 0)->m_Top) - static_cast<double>(GetCell(m_Rows - 1, 0)->m_Bottom);
}

int CGrid2D::MoveRowLine(int index, double dy)
{
    if (index < 0 || index > m_Rows || m_Rows <= 0 || m_Columns <= 0) return 1;
    const float d = static_cast<float>(dy);
    if (index == 0) {
        for (int c = 0; c < m_Columns; ++c) GetCell(0, c)->m_Top += d;
        // Positive dy is upwards: dragging the top by 5 raises the origin by 5 and turns a height
        // of 20 into 25, while the bottom stays where it is.
        m_Height += dy;
        m_Origin3.y += dy;
    } else if (index == m_Rows) {
        for (int c = 0; c < m_Columns; ++c) GetCell(m_Rows - 1, c)->m_Bottom += d;
        UpdateHeight();
    } else {
        for (int c = 0; c < m_Columns; ++c) {
            // Both sides of an inner line move together, so no gap opens between the rows and the
            // total height is unchanged.
            GetCell(index - 1, c)->m_Bottom += d;
            GetCell(index, c)->m_Top += d;
        }
    }
    return 0;
}

int CGrid2D::MoveColumnLine(int index, double dx)
{
    if (index < 0 || index > m_Columns || m_Columns <= 0 || m_Rows <= 0) return 1;
    const float d = static_cast<float>(dx);
    if (index == 0) {
        for (int r = 0; r < m_Rows; ++r) GetCell(r, 0)->m_Left += d;
        m_Origin3.x += dx;
        // Moving the left line to the right narrows the table, so the width is measured again from
        // the outer edges.
        m_Width = static_cast<double>(GetCell(0, m_Columns - 1)->m_Right) - static_cast<double>(GetCell(0, 0)->m_Left);
    } else if (index == m_Columns) {
        for (int r = 0; r < m_Rows; ++r) GetCell(r, m_Columns - 1)->m_Right += d;
        m_Width += dx;
    } else {
        for (int r = 0; r < m_Rows; ++r) {
            GetCell(r, index)->m_Left += d;
            GetCell(r, index - 1)->m_Right += d;
        }
    }
    return 0;
}

// Covered cells move with the lines too: the boxes under a block stay on
// the grid, so that a later merge over them takes the right edges.
void CGrid2D::DragRowLine(double& lineY, double dy)
{
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) GetCell(r, c)->MoveRowEdges(lineY, kLineTolerance, dy);
    UpdateHeight();
    lineY += dy;
}

// The width is left alone because the mouse gets here with inner column lines; the outline is
// dragged through MoveColumnLine.
void CGrid2D::DragColumnLine(double& lineX, double dx)
{
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) GetCell(r, c)->MoveColumnEdges(lineX, kLineTolerance, dx);
    lineX += dx;
}

// Lets a row grow when the text of the cell needs more height and does not shrink it for a shorter
// text. With a height of 10 and a text of 14, the bottom line moves by -4, which is downwards.
void CGrid2D::FitRowToText(CPlanCanvas* canvas, double scale, int row, int column)
{
    CGridCell* cell = GetCell(row, column);
    if (!canvas || !cell) return;
    const double text = cell->MeasureTextHeight(canvas, scale, scale);
    const double height = static_cast<double>(cell->m_Top) - cell->m_Bottom;
    if (text > height) {
        double line = cell->m_Bottom;
        DragRowLine(line, height - text);
    }
}

// The order is bottom left, bottom right, top right, top left. HitTest and DistanceXY rely on it:
// c[0] serves as the lower limit, c[2] as the upper one, and the index becomes the part number of
// a corner hit.
void CGrid2D::GetCorners(CPoint3d c[4]) const
{
    const double z = m_Origin3.z;
    c[0] = CPoint3d(m_Origin3.x, m_Origin3.y - m_Height, z);
    c[1] = CPoint3d(m_Origin3.x + m_Width, m_Origin3.y - m_Height, z);
    c[2] = CPoint3d(m_Origin3.x + m_Width, m_Origin3.y, z);
    c[3] = CPoint3d(m_Origin3.x, m_Origin3.y, z);
}

// ---------------------------------------------------------------- mouse

WORD CGrid2D::HitTest(const CPoint3d& p, double t, UINT keys)
{
    m_HitKind = GRID_HIT_NONE;
    CPoint3d c[4];
    GetCorners(c);
    int best = -1;
    double bestD = 1e300;
    for (int i = 0; i < 4; ++i) {
        const double d = VectorLength(p.x - c[i].x, p.y - c[i].y, p.z - c[i].z);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (bestD < t) {
        m_HitPart = static_cast<WORD>(best);
        return m_HitKind = GRID_HIT_CORNER;
    }
    // Edges: 0 bottom, 1 right, 2 top, 3 left.
    const int ends[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
    best = -1;
    bestD = 1e300;
    for (int i = 0; i < 4; ++i) {
        const double d = DistPointSegment2d(p.x, p.y, c[ends[i][0]].x, c[ends[i][0]].y, c[ends[i][1]].x,
                                            c[ends[i][1]].y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (bestD < t) {
        m_HitPart = static_cast<WORD>(best);
        return m_HitKind = GRID_HIT_EDGE;
    }
    if (p.x < c[0].x || p.x > c[2].x || p.y < c[0].y || p.y > c[2].y) return GRID_HIT_NONE;
    bestD = 1e300;
    int index = -1;
    // The last row is left out because its bottom is the outline, tested above. Index r + 1
    // numbers the line under row r as MoveRowLine does, and m_RowLineY keeps its height for
    // DragRowLine.
    for (int r = 0; r + 1 < m_Rows; ++r)
        for (int col = 0; col < m_Columns; ++col) {
            double y = 0;
            const double d = GetCell(r, col)->DistanceToBottomEdge(p, y);
            if (d < bestD) {
                bestD = d;
                index = r + 1;
                m_RowLineY = y;
            }
        }
    if (index > 0 && bestD < t) {
        m_HitPart = static_cast<WORD>(index);
        return m_HitKind = GRID_HIT_ROW_LINE;
    }
    bestD = 1e300;
    index = -1;
    for (int r = 0; r < m_Rows; ++r)
        for (int col = 0; col + 1 < m_Columns; ++col) {
            double x = 0;
            const double d = GetCell(r, col)->DistanceToRightEdge(p, x);
            if (d < bestD) {
                bestD = d;
                index = col + 1;
                m_ColumnLineX = x;
            }
        }
    if (index > 0 && bestD < t) {
        m_HitPart = static_cast<WORD>(index);
        return m_HitKind = GRID_HIT_COLUMN_LINE;
    }
    if (keys & MK_SHIFT) return m_HitKind = GRID_HIT_MOVE;
    return m_HitKind = GRID_HIT_INSIDE;
}

// Relies on the hit kind left by HitTest, which has to run first. Hits on lines, edges, corners or
// the whole table return before a cell is picked. FindCell has no distance limit, so a press that
// hit nothing still selects the nearest cell.
WORD CGrid2D::MouseDown(const CPoint3d& p)
{
    m_ButtonDown = 1;
    m_Moved = 0;
    ClearSelection();
    if (m_HitKind != GRID_HIT_NONE && m_HitKind != GRID_HIT_INSIDE) return m_HitKind;
    int r = 0, c = 0;
    m_PressedCell = FindCell(p, r, c);
    if (m_PressedCell) {
        Select(r, c, r, c);
        m_PressedCell->SetSelected(true);
    }
    return m_HitKind;
}

void CGrid2D::MouseMove(const CPoint3d& previous, const CPoint3d& current)
{
    m_Moved = 1;
    const double dx = current.x - previous.x, dy = current.y - previous.y;
    switch (m_HitKind) {
    case GRID_HIT_EDGE:
        if (m_HitPart == 0) MoveRowLine(m_Rows, dy);
        else if (m_HitPart == 1) MoveColumnLine(m_Columns, dx);
        else if (m_HitPart == 2) MoveRowLine(0, dy);
        else MoveColumnLine(0, dx);
        return;
    case GRID_HIT_MOVE:
        MoveTo(previous, current);
        return;
    case GRID_HIT_ROW_LINE:
        DragRowLine(m_RowLineY, dy);
        return;
    case GRID_HIT_COLUMN_LINE:
        DragColumnLine(m_ColumnLineX, dx);
        return;
    default:
        break;
    }
    // The marking is rebuilt on each move, so cells the drag has withdrawn from lose theirs. The
    // anchor stays where MouseDown put it: from (2, 2) to (0, 1) the drag marks rows 0 to 2 in
    // columns 1 to 2.
    ClearSelection();
    int r = 0, c = 0;
    CGridCell* cell = FindCell(current, r, c);
    if (!cell) return;
    m_EndRow = r;
    m_EndColumn = c;
    cell->SetSelected(true);
    if (cell != m_PressedCell) {
        int r0, r1, c0, c1;
        SelectionRange(r0, r1, c0, c1);
        for (int i = r0; i <= r1; ++i)
            for (int j = c0; j <= c1; ++j)
                if (CGridCell* s = GetCell(i, j)) s->SetSelected(true);
    }
}

// True means the button was released without any MouseMove since MouseDown, a click rather than a
// drag.
bool CGrid2D::MouseUp()
{
    m_ButtonDown = 0;
    return m_Moved == 0;
}

// Covered cells are skipped, so a point on a merged block leads to a visible cell. On equal
// distances the first in row order wins. With no cell found, row and column are left untouched.
CGridCell* CGrid2D::FindCell(const CPoint3d& p, int& row, int& column) const
{
    CGridCell* best = nullptr;
    double bestD = 1e300;
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) {
            CGridCell* cell = GetCell(r, c);
            if (cell->m_Covered) continue;
            const double d = cell->Distance(p);
            if (d < bestD) {
                bestD = d;
                best = cell;
                row = r;
                column = c;
            }
        }
    return best;
}

// Clears the marks on the cells but not the anchor and end, so the range commands still have their
// range.
void CGrid2D::ClearSelection()
{
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) GetCell(r, c)->SetSelected(false);
}

void CGrid2D::SetCellTextFromEdit(int row, int column, const CString& text)
{
    CGridCell* cell = GetCell(row, column);
    if (!cell) return;
    cell->m_Text = text;
    cell->SetSelected(false);
}

// ---------------------------------------------------------------- figure

void CGrid2D::Draw2D(CView2d*, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas) return;
    DrawOn(canvas.get(), x0, y0, k, k2);
}

void CGrid2D::DrawOn(CPlanCanvas* canvas, double x0, double y0, double k, double k2)
{
    // Written as a negation so that a scale that is not a number is refused too.
    if (!canvas || !(k > 0.0) || IsEmpty()) return;
    int left = PlanDeviceCoord((m_Origin3.x + x0) * k);
    int right = left + PlanDeviceCoord(k * m_Width);
    // Device y grows upwards here as in the model, so the bottom is below the top in value and the
    // shadow goes down by subtraction.
    int top = PlanDeviceCoord(k * (m_Origin3.y + y0));
    int bottom = top - PlanDeviceCoord(k * m_Height);
    if (m_FrameKind == 1 || m_FrameKind == 2) {
        left -= 20;
        right += 20;
        top += 20;
        bottom -= 20;
    }
    const auto rect = [&](int l, int t, int r, int b, COLORREF fill) {
        const CPoint box[4] = {{l, b}, {r, b}, {r, t}, {l, t}};
        canvas->SelectPen(0, 0, fill, true);
        canvas->SelectBrush(fill, -1);
        canvas->Polygon(box, 4);
        canvas->SelectNullBrush();
    };
    // The order is back to front: shadow, frame, inner rectangle, cells. With edges at 100 and
    // 300, frame kind 2 spans 80 to 320, its inner rectangle 90 to 310 and the shadow 100 to 340,
    // of which the strip beyond 320 remains visible.
    if (m_Shadow) rect(left + 20, top - 20, right + 20, bottom - 20, RGB(128, 128, 128));
    rect(left, top, right, bottom, RGB(255, 255, 255));
    if (m_FrameKind == 2) rect(left + 10, top - 10, right - 10, bottom + 10, RGB(255, 255, 255));
    const COLORREF pen = (m_Flags & FIG_HIGHLIGHTED) ? kHighlightPen : m_Color;
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) {
            CGridCell* cell = GetCell(r, c);
            // The enlarged first cell stands for its whole block; drawing the covered ones would
            // put grid lines across it.
            if (!cell->m_Covered) cell->Draw(canvas, pen, x0, y0, k, k2);
        }
}

// Zero inside the table or on its outline, otherwise the distance to the nearest edge. The modulo
// joins the last corner to the first, closing the outline.
double CGrid2D::DistanceXY(const CPoint3d& p)
{
    CPoint3d c[4];
    GetCorners(c);
    if (p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y) return 0.0;
    double best = 1e300;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, DistPointSegment2d(p.x, p.y, c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
    return best;
}

void CGrid2D::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    CPoint3d c[4];
    GetCorners(c);
    // The reference runs over the local corner array, so the table itself is not transformed.
    for (CPoint3d& q : c) {
        q.ToWorldAxes(CPoint3d(0, 0, 0), X, Y, Z);
        box.AddPoint(q);
    }
}

// True when at least one corner of the table lies in the box, its border included. The points a
// and b may be any two opposite corners of the box.
BOOL CGrid2D::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d c[4];
    GetCorners(c);
    for (const CPoint3d& q : c)
        if (q.x >= std::min(a.x, b.x) && q.x <= std::max(a.x, b.x) && q.y >= std::min(a.y, b.y) &&
            q.y <= std::max(a.y, b.y))
            return TRUE;
    return FALSE;
}

void CGrid2D::Move(const CPoint3d& dir, double t)
{
    // The shift is rounded to float once and used for both the double origin and the float cells,
    // so the outline and the cells are moved by the same amount. The z component is ignored.
    const float dx = static_cast<float>(dir.x * t), dy = static_cast<float>(dir.y * t);
    m_Origin3.x += dx;
    m_Origin3.y += dy;
    for (int r = 0; r < m_Rows; ++r)
        for (int c = 0; c < m_Columns; ++c) GetCell(r, c)->Offset(dx, dy);
}

void CGrid2D::MoveTo(const CPoint3d& from, const CPoint3d& to) { Move(to - from, 1.0); }

// Scales each coordinate about c: with c.x = 10 and kx = 2, an edge at 15 goes to 20. Sizes need
// the factor alone, because the centre cancels out between two edges. Text heights are not scaled,
// and the z factor is unused.
void CGrid2D::Scale(const CPoint3d& c, double kx, double ky, double)
{
    m_Origin3.x = c.x + kx * (m_Origin3.x - c.x);
    m_Origin3.y = c.y + ky * (m_Origin3.y - c.y);
    m_Width *= kx;
    m_Height *= ky;
    for (int r = 0; r < m_Rows; ++r)
        for (int col = 0; col < m_Columns; ++col) {
            CGridCell* cell = GetCell(r, col);
            cell->m_Left = static_cast<float>(c.x + kx * (cell->m_Left - c.x));
            cell->m_Right = static_cast<float>(c.x + kx * (cell->m_Right - c.x));
            cell->m_Bottom = static_cast<float>(c.y + ky * (cell->m_Bottom - c.y));
            cell->m_Top = static_cast<float>(c.y + ky * (cell->m_Top - c.y));
        }
}
