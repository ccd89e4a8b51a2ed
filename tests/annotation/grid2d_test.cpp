// The table figure and its cells: layout, records against hand-written
// bytes, grid-line drags through the mouse, merging (with blocks merged
// before), ranges, the cell format, drawing through a recording canvas and
// the in-place editor's keys.
#include "annotation/grid2d.h"
#include "record_fixtures/bytes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

using fixtures::Writer;

namespace {

// The figure part of a table: type 29, id 5, layer 1, no flags, the table's
// colour, the name, label point 0, the empty part path, the identity frame,
// version 0, reserved 0, no steps.
void FigurePart(Writer& w, const std::string& name)
{
    w.w(29).dw(5).dw(1).dw(0).dw(0x808080).str(name);
    w.d(0).d(0).d(0);
    w.emptyPartId();
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
}

// One cell's record with the defaults but for the text, the merge mark and
// the box.
void CellRecord(Writer& w, const std::string& text, BYTE covered, float b, float t, float l, float r)
{
    w.dw(0x50).str(text).dw(0xFFFFFFFF).dw(0xFFFFFF).dw(0xFF000000).b(covered).str("isocpeur").f(3.0f).b(0);
    w.f(b).f(t).f(l).f(r).w(1).w(1).w(1).w(1).b(0).b(0);
}

std::unique_ptr<CGrid2D> Table(int rows, int columns, double width, double height, CPoint3d origin = {0, 0, 0})
{
    return std::make_unique<CGrid2D>(rows, columns, origin, width, height);
}

// Every cell gets the text "r,c".
void Label(CGrid2D& g)
{
    for (int r = 0; r < g.m_Rows; ++r)
        for (int c = 0; c < g.m_Columns; ++c) g.SetCellText(r, c, CString(std::to_string(r) + "," + std::to_string(c)));
}

double Height(const CGridCell* c) { return static_cast<double>(c->m_Top) - c->m_Bottom; }
double Width(const CGridCell* c) { return static_cast<double>(c->m_Right) - c->m_Left; }

}  // namespace

TEST(TableLayout, CellsFromTheTopLeftCorner)
{
    struct Case {
        int rows, columns;
        double width, height;
        float columnWidth, rowHeight;
    };
    const Case cases[] = {
        {8, 4, 100, 80, 25.0f, 10.0f},
        // 100 over 3 is not a float: each column and the stored width are
        // the single-precision values.
        {2, 3, 100, 30, static_cast<float>(100.0 / 3.0f), 15.0f},
        {3, 1, 7, 10, 7.0f, static_cast<float>(10.0 / 3.0f)},
    };
    for (const Case& k : cases) {
        const CPoint3d o(10, 200, 4);
        auto g = Table(k.rows, k.columns, k.width, k.height, o);
        ASSERT_EQ(g->m_Rows, k.rows);
        ASSERT_EQ(g->m_Columns, k.columns);
        EXPECT_EQ(g->m_Width, static_cast<double>(static_cast<float>(k.columns) * k.columnWidth));
        EXPECT_EQ(g->m_Height, static_cast<double>(static_cast<float>(k.rows) * k.rowHeight));
        EXPECT_EQ(g->m_Type, FIG_TYPE_TABLE);
        EXPECT_EQ(g->m_Color, 0x808080u);
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.columns; ++c) {
                const CGridCell* cell = g->GetCell(r, c);
                EXPECT_EQ(cell->m_Left, 10.0f + static_cast<float>(c) * k.columnWidth);
                EXPECT_EQ(cell->m_Right, 10.0f + static_cast<float>(c + 1) * k.columnWidth);
                EXPECT_EQ(cell->m_Top, 200.0f - static_cast<float>(r) * k.rowHeight);
                EXPECT_EQ(cell->m_Bottom, 200.0f - static_cast<float>(r + 1) * k.rowHeight);
            }
        // The corners, counter-clockwise from the bottom left, take the
        // origin's z only when it is given after the layout.
        CPoint3d corners[4];
        g->GetCorners(corners);
        EXPECT_EQ(corners[3].x, 10.0);
        EXPECT_EQ(corners[3].y, 200.0);
        EXPECT_EQ(corners[1].x, 10.0 + g->m_Width);
        EXPECT_EQ(corners[1].y, 200.0 - g->m_Height);
    }
    auto g = Table(8, 4, 100, 80, CPoint3d(0, 0, 0));
    EXPECT_EQ(g->GetCell(0, 0)->m_Top, 0.0f);
    EXPECT_EQ(g->GetCell(0, 0)->m_Bottom, -10.0f);
    EXPECT_EQ(g->GetCell(0, 1)->m_Left, 25.0f);
    // Indices outside the table and empty layouts.
    EXPECT_EQ(g->GetCell(8, 0), nullptr);
    EXPECT_EQ(g->GetCell(0, 4), nullptr);
    EXPECT_EQ(g->GetCell(-1, 0), nullptr);
    for (auto [rows, columns] : {std::pair{0, 4}, {4, 0}, {-2, 3}}) {
        auto e = Table(rows, columns, 10, 10);
        EXPECT_TRUE(e->IsEmpty());
        EXPECT_EQ(e->GetCell(0, 0), nullptr);
    }
    CGrid2D loaded;
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(loaded.m_Color, 0u);
    EXPECT_EQ(loaded.m_TableFormat, 1);
}

TEST(TableRecord, DefaultCellAndTableMatchTheHandWrittenBytes)
{
    // A default cell.
    CGridCell cell;
    Writer cw;
    CellRecord(cw, "", 0, 0.0f, 10.0f, 0.0f, 10.0f);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { cell.Serialize(ar); }), cw.bytes());
    EXPECT_EQ(cell.m_Image, -1);
    EXPECT_EQ(cell.m_FillColour, 0xFFFFFFu);
    EXPECT_EQ(cell.m_TextColour, 0xFF000000u);
    EXPECT_EQ(cell.m_Format, 0x50u);

    // A 2 x 2 table, 20 x 10 from (1, 2), the first row merged, a double
    // frame with a shadow.
    auto g = Table(2, 2, 20, 10, CPoint3d(1, 2, 0));
    g->m_ID = 5;
    g->m_Layer = 1;
    g->m_Name = "T";
    g->SetCellText(0, 0, "A");
    g->SetCellText(1, 1, "D");
    ASSERT_EQ(g->MergeCells(0, 0, 0, 1), 0);
    g->SetStyle({2, TRUE});

    Writer w;
    FigurePart(w, "T");
    w.w(2);                                                      // rows in the list
    w.newClass("CObArray", 0).w(2);                              // row 0 (object 2)
    w.newClass("CGridCell", 1);                                  // class 3, object 4
    CellRecord(w, "A", 0, -3.0f, 2.0f, 1.0f, 21.0f);
    w.w(0x8003);                                                 // object 5
    CellRecord(w, "", 1, -3.0f, 2.0f, 11.0f, 21.0f);
    w.w(0x8001).w(2);                                            // row 1 (object 6)
    w.w(0x8003);
    CellRecord(w, "", 0, -8.0f, -3.0f, 1.0f, 11.0f);
    w.w(0x8003);
    CellRecord(w, "D", 0, -8.0f, -3.0f, 11.0f, 21.0f);
    w.i32(2).i32(2).d(1).d(2).d(0).d(20).d(10).i32(2).b(1).w(1);
    const auto bytes = fixtures::Store([&](CArchive& ar) { g->Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    CGrid2D back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Rows, 2);
    EXPECT_EQ(back.m_Columns, 2);
    EXPECT_EQ(back.m_FrameKind, 2);
    EXPECT_EQ(back.m_Shadow, 1);
    EXPECT_EQ(back.GetCell(0, 1)->m_Covered, 1);
    EXPECT_EQ(back.GetCell(1, 1)->m_Text, "D");
    EXPECT_EQ(back.GetCell(0, 0)->m_Right, 21.0f);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // Truncated records and counts that do not describe the cells fail
    // with the archive's exception and leave an empty table.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 20, size_t{200}}) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CGrid2D broken;
        EXPECT_ANY_THROW(fixtures::Load(part, [&](CArchive& ar) { broken.Serialize(ar); }, false)) << cut;
        EXPECT_TRUE(broken.IsEmpty());
    }
    for (int wrongColumns : {1, 3, -1}) {
        fixtures::Bytes lying = bytes;
        const size_t at = lying.size() - (4 + 8 * 5 + 4 + 1 + 2);  // the columns count
        std::memcpy(&lying[at], &wrongColumns, 4);
        CGrid2D broken;
        EXPECT_ANY_THROW(fixtures::Load(lying, [&](CArchive& ar) { broken.Serialize(ar); }, false)) << wrongColumns;
        EXPECT_TRUE(broken.IsEmpty());
        EXPECT_EQ(broken.GetCell(0, 0), nullptr);
    }
    // No rows at all, whatever the columns say: no table either.
    for (int columns : {0, 8421504}) {
        Writer empty;
        FigurePart(empty, "T");
        empty.w(0).i32(0).i32(columns).d(1).d(2).d(0).d(20).d(10).i32(2).b(1).w(1);
        CGrid2D broken;
        EXPECT_ANY_THROW(fixtures::Load(empty.bytes(), [&](CArchive& ar) { broken.Serialize(ar); }, false))
            << columns;
        EXPECT_EQ(broken.m_Rows, 0);
        EXPECT_EQ(broken.m_Columns, 0);
    }
}

TEST(TableLines, DragsThroughTheMouse)
{
    // An 8 x 4 table of 100 x 80 from (0, 0): rows 10 high, columns 25 wide.
    // Each drag starts 0.1 from its line with a tolerance of 1 and moves the
    // mouse by (dx, dy).
    struct Case {
        const char* what;
        CPoint3d press;
        WORD kind;
        double dx, dy;
        double height, width;              // of the table afterwards
        std::vector<double> rowHeights;    // of rows 0..7
        std::vector<double> columnWidths;  // of columns 0..3 (row 0)
        double originX, originY;
    };
    const std::vector<double> rows10(8, 10.0), cols25(4, 25.0);
    const Case cases[] = {
        {"bottom edge down", {50, -80.1, 0}, GRID_HIT_EDGE, 0, -5, 85, 100,
         {10, 10, 10, 10, 10, 10, 10, 15}, cols25, 0, 0},
        {"top edge up", {50, 0.1, 0}, GRID_HIT_EDGE, 0, 5, 85, 100, {15, 10, 10, 10, 10, 10, 10, 10}, cols25, 0, 5},
        {"right edge", {100.1, -35, 0}, GRID_HIT_EDGE, 4, 0, 80, 104, rows10, {25, 25, 25, 29}, 0, 0},
        {"left edge", {-0.1, -35, 0}, GRID_HIT_EDGE, -4, 0, 80, 104, rows10, {29, 25, 25, 25}, -4, 0},
        {"inner row line 1|2 down", {40, -20.1, 0}, GRID_HIT_ROW_LINE, 0, -5, 85, 100,
         {10, 15, 10, 10, 10, 10, 10, 10}, cols25, 0, 0},
        {"inner row line 1|2 up", {40, -19.9, 0}, GRID_HIT_ROW_LINE, 0, 4, 76, 100, {10, 6, 10, 10, 10, 10, 10, 10},
         cols25, 0, 0},
        {"inner column line 0|1", {25.1, -35, 0}, GRID_HIT_COLUMN_LINE, 5, 0, 80, 100, rows10, {30, 20, 25, 25}, 0,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto g = Table(8, 4, 100, 80);
        ASSERT_EQ(g->HitTest(k.press, 1.0, 0), k.kind);
        EXPECT_EQ(g->MouseDown(k.press), k.kind);
        CPoint3d to = k.press;
        to.x += k.dx / 2;
        to.y += k.dy / 2;
        g->MouseMove(k.press, to);
        CPoint3d end = to;
        end.x += k.dx / 2;
        end.y += k.dy / 2;
        g->MouseMove(to, end);
        EXPECT_FALSE(g->MouseUp());
        EXPECT_NEAR(g->m_Height, k.height, 1e-4);
        EXPECT_NEAR(g->m_Width, k.width, 1e-4);
        EXPECT_NEAR(g->m_Origin3.x, k.originX, 1e-4);
        EXPECT_NEAR(g->m_Origin3.y, k.originY, 1e-4);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(Height(g->GetCell(r, c)), k.rowHeights[r], 1e-4) << r << "," << c;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 8; ++r) EXPECT_NEAR(Width(g->GetCell(r, c)), k.columnWidths[c], 1e-4) << r << "," << c;
        // No cell was picked by a drag of a line.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_FALSE(g->GetCell(r, c)->IsSelected());
        // The rows stay stacked without gaps.
        for (int r = 1; r < 8; ++r) EXPECT_EQ(g->GetCell(r, 0)->m_Top, g->GetCell(r - 1, 0)->m_Bottom);
    }
    // Line indices outside the table.
    auto g = Table(2, 2, 10, 10);
    EXPECT_EQ(g->MoveRowLine(3, 1), 1);
    EXPECT_EQ(g->MoveRowLine(-1, 1), 1);
    EXPECT_EQ(g->MoveColumnLine(3, 1), 1);
    EXPECT_EQ(g->MoveColumnLine(2, 1), 0);
}

TEST(TableMouse, HitsClicksSelectionsAndMoves)
{
    auto g = Table(8, 4, 100, 80);
    // Corners first, counter-clockwise from the bottom left.
    struct Hit {
        CPoint3d p;
        UINT keys;
        WORD kind, part;
    };
    const Hit hits[] = {
        {{0.2, -79.8, 0}, 0, GRID_HIT_CORNER, 0}, {{99.9, -80, 0}, 0, GRID_HIT_CORNER, 1},
        {{100, 0.3, 0}, 0, GRID_HIT_CORNER, 2},   {{-0.3, 0, 0}, 0, GRID_HIT_CORNER, 3},
        {{50, -80.5, 0}, 0, GRID_HIT_EDGE, 0},    {{100.5, -40, 0}, 0, GRID_HIT_EDGE, 1},
        {{50, 0.5, 0}, 0, GRID_HIT_EDGE, 2},      {{-0.5, -40, 0}, 0, GRID_HIT_EDGE, 3},
        {{60, -30.4, 0}, 0, GRID_HIT_ROW_LINE, 3}, {{74.6, -33, 0}, 0, GRID_HIT_COLUMN_LINE, 3},
        {{60, -35, 0}, MK_SHIFT, GRID_HIT_MOVE, 0}, {{60, -35, 0}, 0, GRID_HIT_INSIDE, 0},
    };
    for (const Hit& h : hits) {
        const WORD kind = g->HitTest(h.p, 1.0, h.keys);
        EXPECT_EQ(kind, h.kind) << h.p.x << " " << h.p.y;
        if (kind != GRID_HIT_MOVE && kind != GRID_HIT_INSIDE) {
            EXPECT_EQ(g->m_HitPart, h.part) << h.p.x << " " << h.p.y;
        }
    }
    EXPECT_EQ(g->HitTest(CPoint3d(150, -40, 0), 1.0, 0), GRID_HIT_NONE);

    // A click without moving picks the nearest cell and reports a click.
    const CPoint3d inCell(60, -35, 0);  // row 3, column 2
    g->HitTest(inCell, 1.0, 0);
    g->MouseDown(inCell);
    EXPECT_TRUE(g->MouseUp());
    EXPECT_EQ(g->m_AnchorRow, 3);
    EXPECT_EQ(g->m_AnchorColumn, 2);
    EXPECT_TRUE(g->GetCell(3, 2)->IsSelected());

    // A drag selects the rectangle between the pressed and the current cell.
    g->HitTest(CPoint3d(10, -5, 0), 1.0, 0);
    g->MouseDown(CPoint3d(10, -5, 0));
    g->MouseMove(CPoint3d(10, -5, 0), CPoint3d(60, -25, 0));
    EXPECT_FALSE(g->MouseUp());
    int r0, r1, c0, c1;
    g->SelectionRange(r0, r1, c0, c1);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(c1, 2);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(g->GetCell(r, c)->IsSelected(), r <= 2 && c <= 2) << r << "," << c;

    // A press on a corner picks no cell.
    g->HitTest(CPoint3d(0, 0, 0), 1.0, 0);
    g->MouseDown(CPoint3d(0, 0, 0));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(g->GetCell(r, c)->IsSelected());
    g->MouseUp();

    // Shift over the inside moves the whole table by the mouse offset.
    g->HitTest(inCell, 1.0, MK_SHIFT);
    g->MouseDown(inCell);
    g->MouseMove(inCell, CPoint3d(65, -38, 0));
    EXPECT_EQ(g->m_Origin3.x, 5.0);
    EXPECT_EQ(g->m_Origin3.y, -3.0);
    EXPECT_EQ(g->GetCell(0, 0)->m_Left, 5.0f);
    EXPECT_EQ(g->GetCell(7, 3)->m_Bottom, -83.0f);

    // On a shared edge the first cell in row order wins.
    int row = -1, column = -1;
    ASSERT_NE(g->FindCell(CPoint3d(17, -13, 0), row, column), nullptr);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

TEST(TableMerge, BlocksAndRanges)
{
    // The example: rows 0-1, columns 0-2 of a labelled 4 x 4 table.
    auto g = Table(4, 4, 40, 40);
    Label(*g);
    g->Select(1, 2, 0, 0);
    ASSERT_EQ(g->OnMergeCells(), 0);
    const CGridCell* first = g->GetCell(0, 0);
    EXPECT_EQ(first->m_Covered, 0);
    EXPECT_EQ(first->m_Right, g->GetCell(0, 2)->m_Right);
    EXPECT_EQ(first->m_Bottom, g->GetCell(1, 2)->m_Bottom);
    for (auto [r, c, text] : {std::tuple{0, 1, "0,1"}, {0, 2, "0,2"}, {1, 0, "1,0"}, {1, 1, ""}, {1, 2, ""}}) {
        EXPECT_EQ(g->GetCell(r, c)->m_Covered, 1);
        EXPECT_EQ(g->GetCell(r, c)->m_Text, text) << r << "," << c;
    }
    EXPECT_EQ(g->m_AnchorRow, 0);
    EXPECT_EQ(g->m_EndRow, 0);
    EXPECT_EQ(g->m_AnchorColumn, 0);
    EXPECT_EQ(g->m_EndColumn, 0);
    int row = -1, column = -1;
    EXPECT_EQ(g->FindCell(CPoint3d(25, -15, 0), row, column), first);

    // Blocks merged before: the second range takes every block it cuts.
    struct Case {
        int a[4];         // first merge r0, r1, c0, c1
        int b[4];         // second merge
        int block[4];     // the block the second merge makes
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, {1, 2, 1, 2}, {0, 2, 0, 2}},
        {{1, 2, 1, 2}, {0, 1, 0, 1}, {0, 2, 0, 2}},
        {{0, 0, 1, 2}, {0, 1, 0, 1}, {0, 1, 0, 2}},
        {{2, 3, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}},
        {{0, 1, 0, 1}, {2, 3, 2, 3}, {2, 3, 2, 3}},  // apart: nothing taken
        {{1, 1, 1, 2}, {0, 3, 2, 2}, {0, 3, 1, 2}},
    };
    for (const Case& k : cases) {
        auto t = Table(4, 4, 40, 40);
        Label(*t);
        ASSERT_EQ(t->MergeCells(k.a[0], k.a[1], k.a[2], k.a[3]), 0);
        ASSERT_EQ(t->MergeCells(k.b[0], k.b[1], k.b[2], k.b[3]), 0);
        const CGridCell* b = t->GetCell(k.block[0], k.block[2]);
        EXPECT_EQ(b->m_Covered, 0);
        EXPECT_EQ(b->m_Right, t->GetCell(k.block[0], k.block[3])->m_Right);
        EXPECT_EQ(b->m_Bottom, t->GetCell(k.block[1], k.block[2])->m_Bottom);
        // No uncovered cell lies inside another one: blocks never overlap,
        // and no first cell of an older block shows again.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const CGridCell* x = t->GetCell(r, c);
                if (x->m_Covered) continue;
                for (int r2 = 0; r2 < 4; ++r2)
                    for (int c2 = 0; c2 < 4; ++c2) {
                        const CGridCell* y = t->GetCell(r2, c2);
                        if (y == x || y->m_Covered) continue;
                        const double cx = 0.5 * (y->m_Left + y->m_Right), cy = 0.5 * (y->m_Bottom + y->m_Top);
                        EXPECT_FALSE(cx > x->m_Left && cx < x->m_Right && cy > x->m_Bottom && cy < x->m_Top)
                            << "(" << r2 << "," << c2 << ") inside (" << r << "," << c << ")";
                    }
            }
    }

    // A range given in any order; a range reaching row = rows changes
    // nothing.
    auto h = Table(8, 4, 40, 80);
    EXPECT_EQ(h->SetHorzAlign(5, 2, 3, 1, 2), 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(h->GetCell(r, c)->GetHorzAlign(), r >= 2 && r <= 5 && c >= 1 ? 2 : 0) << r << "," << c;
    EXPECT_EQ(h->SetVertAlign(5, 2, 3, 1, 1), 0);
    EXPECT_EQ(h->GetCell(2, 1)->m_VertAlign, 1);
    EXPECT_EQ(h->GetCell(1, 1)->m_VertAlign, 0);
    for (auto range : {std::array{8, 2, 0, 1}, {0, 2, 0, 4}, {-1, 2, 0, 1}}) {
        EXPECT_EQ(h->SetHorzAlign(range[0], range[1], range[2], range[3], 1), 1);
        EXPECT_EQ(h->SetCellsColour(range[0], range[1], range[2], range[3], 0x00FF00), 1);
        EXPECT_EQ(h->MergeCells(range[0], range[1], range[2], range[3]), 1);
    }
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NE(h->GetCell(r, c)->GetHorzAlign(), 1);
            EXPECT_EQ(h->GetCell(r, c)->m_FillColour, 0xFFFFFFu);
            EXPECT_EQ(h->GetCell(r, c)->m_Covered, 0);
        }
}

TEST(TableFormat, CellDialogValuesGoToTheRangeAndItsOutline)
{
    auto g = Table(3, 3, 30, 30);
    g->Select(0, 0, 1, 1);
    CGrid2D::CellFormat f;
    ASSERT_TRUE(g->ReadCellFormat(f));
    EXPECT_EQ(f.textHeight, 3);
    EXPECT_EQ(f.fontName, "isocpeur");
    f.textHeight = 5;
    f.horzAlign = 2;
    f.vertAlign = 1;
    f.fill = 0x00FFFF;
    f.left = f.right = f.top = f.bottom = 0;
    ASSERT_EQ(g->ApplyCellFormat(f), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const CGridCell* x = g->GetCell(r, c);
            const bool in = r <= 1 && c <= 1;
            EXPECT_EQ(x->m_TextHeight, in ? 5.0f : 3.0f);
            EXPECT_EQ(x->GetHorzAlign(), in ? 2 : 0);
            EXPECT_EQ(x->m_FillColour, in ? 0x00FFFFu : 0xFFFFFFu);
            EXPECT_EQ(x->m_Format & ~0x0Fu, 0x50u);
            EXPECT_EQ(x->m_BorderLeft, in && c == 0 ? 0 : 1) << r << "," << c;
            EXPECT_EQ(x->m_BorderRight, in && c == 1 ? 0 : 1) << r << "," << c;
            EXPECT_EQ(x->m_BorderTop, in && r == 0 ? 0 : 1) << r << "," << c;
            EXPECT_EQ(x->m_BorderBottom, in && r == 1 ? 0 : 1) << r << "," << c;
        }
    // A selection outside the table: nothing read, nothing applied.
    g->Select(0, 0, 3, 0);
    EXPECT_EQ(g->ApplyCellFormat(f), 1);
    g->Select(4, 0, 4, 0);
    EXPECT_FALSE(g->ReadCellFormat(f));
}

TEST(TableDrawing, FillsBordersFontsAndSlack)
{
    RecordingCanvas canvas;
    // Unselected cells with the default fill: four border lines each, no
    // fill outline.
    auto g = Table(1, 2, 20, 10);
    g->DrawOn(&canvas, 0, 10, 10, 10);
    EXPECT_EQ(canvas.lines.size(), 1u + 8u);  // the white table area, then the borders
    canvas.lines.clear();

    // A selected cell with the default fill gets the complement 4 device
    // units inside its box.
    g->GetCell(0, 0)->SetSelected(true);
    g->GetCell(0, 0)->DrawBox(&canvas, 0x808080, 0, 10, 10);
    ASSERT_EQ(canvas.lines.front().points.size(), 4u);
    EXPECT_EQ(canvas.lines.front().points[0], CPoint(4, 4));
    EXPECT_EQ(canvas.lines.front().points[2], CPoint(96, 96));
    canvas.lines.clear();

    // Font height 2 x text height x text scale: 3.0 at 10 gives 60; at 400
    // it is 2400, beyond 1800, and the cell is not drawn at all.
    struct Case {
        double textScale;
        int font;  // 0: nothing drawn
    };
    for (const Case k : {Case{10, 60}, Case{300, 1800}, Case{400, 0}, Case{0.1, 0}}) {
        RecordingCanvas c;
        CGridCell cell;
        cell.m_Text = "Ab";
        cell.Draw(&c, 0, 0, 0, 10, k.textScale);
        if (k.font == 0) {
            EXPECT_TRUE(c.lines.empty()) << k.textScale;
            EXPECT_TRUE(c.texts.empty()) << k.textScale;
        } else {
            ASSERT_EQ(c.texts.size(), 1u) << k.textScale;
            EXPECT_EQ(c.texts[0].height, k.font);
            EXPECT_EQ(c.lines.size(), 4u);
        }
    }

    // Vertical slack: centre moves top and bottom by the truncated half.
    struct Slack {
        int align, slack, top, bottom;
    };
    for (const Slack s : {Slack{1, 7, 3, 3}, Slack{2, 7, 7, 0}, Slack{0, 7, 0, 0}, Slack{1, -5, -2, -2}}) {
        int top = 99, bottom = 99;
        CellTextShift(s.align, s.slack, top, bottom);
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(bottom, s.bottom);
    }

    // Word breaking at the width; line ends always break.
    const auto measure = [](const CString& s) { return s.GetLength() * 10; };
    struct Wrap {
        const char* text;
        DWORD format;
        int width;
        std::vector<std::string> lines;
    };
    const Wrap wraps[] = {
        {"aa bb cc", 0x50, 50, {"aa bb", "cc"}},
        {"aa bb cc", 0x40, 50, {"aa bb cc"}},
        {"longword x", 0x50, 30, {"longword", "x"}},
        {"a\nb", 0x50, 100, {"a", "b"}},
        {"a\r\nb", 0x60, 100, {"a  b"}},
    };
    for (const Wrap& w : wraps) {
        const auto lines = BreakCellText(w.text, w.format, w.width, measure);
        std::vector<std::string> got;
        for (const CString& l : lines) got.push_back(l.str());
        EXPECT_EQ(got, w.lines) << w.text;
    }
}

TEST(TableCopy, CloneMakesAnIndependentTable)
{
    auto g = Table(2, 3, 30, 20);
    Label(*g);
    g->MergeCells(0, 1, 0, 1);
    g->m_Name = "T";
    std::unique_ptr<CFigure> copy(g->Clone(TRUE));
    ASSERT_NE(copy, nullptr);
    auto* t = dynamic_cast<CGrid2D*>(copy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_ID, g->m_ID);
    ASSERT_EQ(t->m_Rows, 2);
    ASSERT_EQ(t->m_Columns, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NE(t->GetCell(r, c), g->GetCell(r, c));
            EXPECT_EQ(t->GetCell(r, c)->m_Text, g->GetCell(r, c)->m_Text);
            EXPECT_EQ(t->GetCell(r, c)->m_Covered, g->GetCell(r, c)->m_Covered);
            EXPECT_EQ(t->GetCell(r, c)->m_Right, g->GetCell(r, c)->m_Right);
        }
    t->Move(CPoint3d(1, 0, 0), 5);
    t->SetCellText(0, 2, "changed");
    EXPECT_EQ(g->GetCell(0, 0)->m_Left, 0.0f);
    EXPECT_EQ(t->GetCell(0, 0)->m_Left, 5.0f);
    EXPECT_EQ(g->GetCell(0, 2)->m_Text, "0,2");
}

TEST(CellEditor, KeyTable)
{
    struct Step {
        enum Kind { kChar, kKey, kCtrlKey, kFocus, kCancel } kind;
        UINT code;
    };
    struct Case {
        const char* what;
        const char* initial;
        UINT first;
        std::vector<Step> steps;
        const char* text;   // reported (or, when not ended, the edit's text)
        bool ended;
        UINT key;           // reported with the end
    };
    using S = Step;
    const Case cases[] = {
        {"a letter replaces", "abc", 'x', {}, "x", false, 0},
        {"then Enter reports itself", "abc", 'x', {{S::kChar, 13}}, "x", true, 13},
        {"a click keeps the text, the caret at its end", "abc", 1, {{S::kChar, 'd'}, {S::kChar, 9}}, "abcd", true, 9},
        {"Enter opens at the end", "abc", 13, {{S::kChar, 'd'}}, "abcd", false, 0},
        {"Backspace opens by deleting the last", "abc", 8, {}, "ab", false, 0},
        {"Space selects all", "abc", ' ', {{S::kChar, 'z'}}, "z", false, 0},
        {"Esc restores the first text", "abc", 'x', {{S::kChar, 'y'}, {S::kChar, 27}}, "abc", true, 27},
        {"arrows end a typed edit", "abc", 'x', {{S::kKey, VK_RIGHT}}, "x", true, VK_RIGHT},
        {"page keys end it", "abc", 'x', {{S::kKey, VK_NEXT}}, "x", true, VK_NEXT},
        {"arrows move the caret after a click", "abc", 1, {{S::kKey, VK_LEFT}, {S::kChar, 'X'}}, "abXc", false, 0},
        {"Ctrl+arrow ends after a click", "abc", 1, {{S::kCtrlKey, VK_LEFT}}, "abc", true, VK_LEFT},
        {"a click elsewhere reports 0", "abc", 1, {{S::kChar, 'd'}, {S::kFocus, 0}}, "abcd", true, 0},
        {"cancel reports the first text", "abc", 'q', {{S::kCancel, 0}}, "abc", true, 0},
        {"Cyrillic letters", "", 1, {{S::kChar, 0x0416}, {S::kChar, 0x044F}}, "Жя", false, 0},
        {"Backspace over a Cyrillic letter", "Жя", 1, {{S::kChar, 8}}, "Ж", false, 0},
        {"only one end", "abc", 'x', {{S::kChar, 13}, {S::kChar, 'y'}, {S::kChar, 27}}, "x", true, 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::pair<std::string, UINT>> ends;
        CCellEditor e(2, 3, k.initial, k.first, CRect(0, 0, 1000, 20));
        e.onEnd = [&](int row, int column, const CString& text, UINT key) {
            EXPECT_EQ(row, 2);
            EXPECT_EQ(column, 3);
            ends.emplace_back(text.str(), key);
        };
        for (const Step& s : k.steps) {
            switch (s.kind) {
            case S::kChar: e.Char(s.code); break;
            case S::kKey: e.KeyDown(s.code, false); break;
            case S::kCtrlKey: e.KeyDown(s.code, true); break;
            case S::kFocus: e.LoseFocus(); break;
            case S::kCancel: e.Cancel(); break;
            }
        }
        if (k.ended) {
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].first, k.text);
            EXPECT_EQ(ends[0].second, k.key);
        } else {
            EXPECT_TRUE(ends.empty());
            EXPECT_EQ(e.Text(), k.text);
        }
    }

    // Widening: the text plus two blanks, never past the parent's right.
    CCellEditor e(0, 0, "", 1, CRect(100, 0, 130, 20));
    e.measure = [](const CString& s) { return s.GetLength() * 10; };
    e.parentRight = 200;
    e.Char('a');
    EXPECT_EQ(e.Rect().right, 130);  // "a  " is 30 wide: fits
    e.Char('b');
    EXPECT_EQ(e.Rect().right, 140);
    for (char ch : std::string("cdefghijk")) e.Char(static_cast<UINT>(ch));
    EXPECT_EQ(e.Rect().right, 200);
}
