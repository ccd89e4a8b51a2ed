/*
 * Puts tables and plan charts into the 2D views and handles the mouse, in-place cell editing, menu
 * commands and dialogs for them. The mouse filter, the cell editor and the commands share one
 * TableEditing record, which names the table and view being worked on and owns the open editor
 * window. A press picks the table, moves drag it, and a release that counts as a click opens an
 * editor; the text comes back through the editor's onEnd callback, which may open the next cell's
 * editor. Commands find their table through the same record, close the editor first, record undo,
 * then change the table. InstallTableHooks connects the mouse filter and the chart editor to the
 * shell, and RegisterTableCommands adds the handlers to a document.
 */
#include "app/production/TableCommands.h"

#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Views.h"
#include "document/draft.h"
#include "document/plan_canvas.h"
#include "document/vexodoc.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "production/plan_chart.h"

#include <cstdio>

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

// The ids tie RegisterTableCommands to ShowTableMenu: a menu line works only if its id is the one
// the handler was registered under.
constexpr UINT kCmdTable = 33125;        // "Таблица"
constexpr UINT kCmdMerge = 33126;        // "Объединить ячейки"
constexpr UINT kCmdAlignLeft = 33128;    // "Слева"
constexpr UINT kCmdAlignCenter = 33129;  // "По центру"
constexpr UINT kCmdAlignRight = 33130;   // "Справа"
constexpr UINT kCmdAlignTop = 33131;     // "Сверху"
constexpr UINT kCmdAlignVCenter = 33132; // "По центру" (vertical)
constexpr UINT kCmdAlignBottom = 33133;  // "Снизу"
constexpr UINT kCmdCellFormat = 33134;   // "Формат ячейки"
constexpr UINT kCmdPlanChart = 33136;    // "План-график"
// String ids for the status line: the first shows while the first corner of a new table is
// awaited, the second once that corner is taken.
constexpr UINT kPromptAnchor = 178;      // "Введите пожалуйста Точку привязки."
constexpr UINT kPromptPoint = 172;       // "Введите пожалуйста Точку"
constexpr UINT kEditorId = 1576;
// The editor's text in the window.
constexpr const char* kEditorFace = "DejaVu Sans";
// Face and size serve both the measure callback and OnPaint; they must stay the same in the two,
// or the window's width stops matching the text drawn in it.
constexpr int kEditorPoints = 10;

// ---------------------------------------------------------------- editor window

// The in-place editor: a child window of the view over the cell, drawing
// its text and caret itself and handing every key to the editor logic.
class CCellEditWnd : public CWnd {
public:
    // The window is created and takes the focus inside the constructor, so the callbacks of
    // m_Editor are set before that.
    CCellEditWnd(CView2d* view, CGrid2D* table, int row, int column, const CString& text, UINT first,
                 const CRect& rect);
    void OnPaint(CDC* dc) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKillFocus() override;
    void OnTimer(UINT_PTR id) override;
    // The table's commands are offered over the editor too.
    void OnContextMenu(CPoint screen) override;
    // Tab goes on to the next cell.
    bool WantsTabKey() const override { return true; }

    // Holds the text, caret, selection and wanted rectangle; the window forwards events to it and
    // draws from it.
    CCellEditor m_Editor;
    CView2d* m_View;
    // Borrowed, and the figure may be deleted while the editor is open, so onEnd checks it with
    // IsShown before writing.
    CGrid2D* m_Table;
    // 0 draws the text at the left, 1 in the centre, 2 at the right; ShowCellEditor sets it after
    // construction.
    int m_Align = 0;
};

// The editing state shared by the views: one current table and at most one open editor at a time.
struct TableEditing {
    // May outlive the figure it points to, so users check it with IsShown before following it.
    CGrid2D* table = nullptr;     // borrowed from the sheet or the document
    CView2d* view = nullptr;
    // MouseMove receives the step from this point to the new one, then the new one is stored here:
    // positions 10, 12, 15 give the steps 10 to 12 and 12 to 15.
    CPoint3d last;                // model point of the last mouse event
    // True from a press on a table until the release; moves and releases are handled only in
    // between.
    bool dragging = false;
    // Empty when no cell is open. An ending editor is moved from here to closed, not destroyed,
    // because its own callback is still running.
    std::unique_ptr<CCellEditWnd> editor;
    // Editors whose windows are closing; freed at the next opening.
    std::vector<std::unique_ptr<CCellEditWnd>> closed;
};

// A function-local static, built on first use; DropTableBoxes empties it at the end of the program
// instead of leaving the windows to static destruction.
TableEditing& Editing()
{
    static TableEditing state;
    return state;
}

// Created at the first use and kept, so the dialog opens next time with the rows, columns, frame
// and shadow entered last.
std::unique_ptr<CGrid2DBox> g_TableBox;

// Null when there is no main frame or the active view is not a 2D view; callers must test for it.
CView2d* ActiveView2d()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? DynamicDowncast<CView2d>(frame->GetActiveView()) : nullptr;
}

CVexoDoc* DocOf(CView2d* view) { return view ? DynamicDowncast<CVexoDoc>(view->GetDocument()) : nullptr; }

// Every table the view shows: the sheet's, else the document's.
template <class F>
void ForEachTable(CView2d* view, F f)
{
    // A view with a sheet offers only the sheet's tables, and the document's figures are not
    // visited. Hidden tables are skipped in both cases, so they can be neither picked nor edited.
    if (!view) return;
    if (CDraft* sheet = view->GetDraft()) {
        for (CObject* o : sheet->m_Figures)
            if (auto* g = DynamicDowncast<CGrid2D>(o); g && !g->IsHiddenFlag()) f(g);
        return;
    }
    if (CVexoDoc* doc = DocOf(view))
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* g = DynamicDowncast<CGrid2D>(doc->FigureAt(i)); g && !g->IsHidden()) f(g);
}

// The table is still one the view shows (it may have been deleted).
bool IsShown(CView2d* view, const CGrid2D* table)
{
    // Compares addresses only and does not read through table, so a pointer to a deleted table may
    // be passed in.
    bool found = false;
    ForEachTable(view, [&](CGrid2D* g) { found = found || g == table; });
    return found;
}

// The point of a window position in the units the view's figures use.
CPoint3d ModelOf(CView2d* view, CPoint p) { return view->ScreenToModel(p.x, p.y); }

// A drawing context to measure cell texts in the view's metric mapping.
void FitRow(CView2d* view, CGrid2D* table, int row, int column)
{
    // The small bitmap exists only to give the context something to select; the text is measured
    // on it, not shown. The context and canvas are local, so the row can be fitted outside a paint
    // event.
    CBitmap picture;
    picture.CreateBitmap(4, 4);
    CDC dc(picture);
    dc.SetMapMode(MM_LOMETRIC);
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(&dc);
    if (!canvas) return;
    // Drawing scale times sheet scale: a view at 2 with a sheet at 0.5 measures at 1.
    double scale = view->m_DrawScale;
    if (CDraft* sheet = view->GetDraft()) scale *= sheet->m_Scale;
    table->FitRowToText(canvas.get(), scale, row, column);
}

void CloseEditor(bool commit)
{
    TableEditing& e = Editing();
    if (!e.editor) return;
    // Takes the same route as a real loss of focus in OnKillFocus, so closing by code and by
    // clicking elsewhere end the edit alike.
    if (commit) e.editor->m_Editor.LoseFocus();
    else e.editor->m_Editor.Cancel();
}

// The cell's rectangle in window pixels.
CRect CellScreenRect(CView2d* view, const CGridCell* cell)
{
    // Cell coordinates are stored without the sheet's scale: with a scale of 2, a cell from 10 to
    // 30 is mapped as 20 to 60.
    double s = 1.0;
    if (CDraft* sheet = view->GetDraft()) s = sheet->m_Scale;
    const CPoint a = view->Mapping().ModelToScreen(CPoint3d(cell->m_Left * s, cell->m_Top * s, 0));
    const CPoint b = view->Mapping().ModelToScreen(CPoint3d(cell->m_Right * s, cell->m_Bottom * s, 0));
    // The mapping may turn an axis over, so the corners are sorted. The added 1 takes in the last
    // pixel, since a rectangle's right and bottom edges lie outside it.
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
}

void ShowCellEditor(CView2d* view, CGrid2D* table, int row, int column, UINT first);

// For opening an editor from outside another one. It must not be called from an editor's onEnd:
// clearing closed would destroy the object whose callback is running. The Tab step calls
// ShowCellEditor directly for that reason.
void StartCellEdit(CView2d* view, CGrid2D* table, int row, int column, UINT first)
{
    // Closing comes first so that the old cell's text is stored before the new editor reads its
    // own cell.
    CloseEditor(true);
    Editing().closed.clear();
    ShowCellEditor(view, table, row, column, first);
}

// The cell after (row, column) that the user can type in: on along the
// row, then from the start of the next one, past cells a merge covers;
// false after the last.
bool NextOpenCell(const CGrid2D& table, int& row, int& column)
{
    // Works on copies, so row and column keep their values when the search fails. In a table of 3
    // rows and 4 columns, (0,3) steps to column 4, wraps to (1,0) and stops there if no merge
    // covers it; from (2,3) the row becomes 3 and the result is false.
    int r = row, c = column;
    for (;;) {
        if (++c >= table.m_Columns) {
            c = 0;
            if (++r >= table.m_Rows) return false;
        }
        const CGridCell* cell = table.GetCell(r, c);
        if (cell && !cell->m_Covered) {
            row = r;
            column = c;
            return true;
        }
    }
}

// The editor over the cell, the one before left alone (it may be ending).
void ShowCellEditor(CView2d* view, CGrid2D* table, int row, int column, UINT first)
{
    TableEditing& e = Editing();
    CGridCell* cell = table->GetCell(row, column);
    // Leaves the shared state as it was when the table has no such cell.
    if (!cell) return;
    CELL_ITEM item;
    item.row = row;
    item.column = column;
    // The mask names the two things wanted: the text to start from and the format that holds the
    // alignment bits.
    item.mask = CELL_MASK_TEXT | CELL_MASK_FORMAT;
    table->GetCellInfo(&item);
    e.table = table;
    e.view = view;
    // The constructor already shows and focuses the window, so the table and view are recorded
    // before it runs.
    e.editor = std::make_unique<CCellEditWnd>(view, table, row, column, item.text, first, CellScreenRect(view, cell));
    // The right bit is tested first; with neither the right nor the centre bit set, the text goes
    // to the left.
    e.editor->m_Align = (item.format & CELL_ALIGN_RIGHT) ? 2 : (item.format & CELL_ALIGN_CENTER) ? 1 : 0;
    view->Invalidate();
}

CCellEditWnd::CCellEditWnd(CView2d* view, CGrid2D* table, int row, int column, const CString& text, UINT first,
                           const CRect& rect)
    : m_Editor(row, column, text, first, rect), m_View(view), m_Table(table)
{
    // Measures on a throwaway bitmap, so the editor logic can ask for a width outside painting.
    // The 6 pixels match the margin of 3 that OnPaint leaves at either side.
    m_Editor.measure = [](const CString& s) {
        CBitmap b;
        b.CreateBitmap(2, 2);
        CDC dc(b);
        dc.SetFont(kEditorFace, kEditorPoints);
        return static_cast<int>(dc.GetTextExtent(s).cx) + 6;
    };
    // Read once at opening, in the view's client pixels, the same units as the cell rectangle.
    m_Editor.parentRight = view->GetClientRect().right;
    m_Editor.onLeave = [this] { m_View->SetFocus(); };
    // Runs when the edit ends, with the final text and the key that ended it. The order matters:
    // store the text, retire this window, and only then open the next cell.
    m_Editor.onEnd = [this](int r, int c, const CString& s, UINT key) {
        // Deleting the table during the edit makes this false; the text is then dropped, but the
        // window still has to be closed.
        const bool shown = IsShown(m_View, m_Table);
        if (shown) {
            m_Table->SetCellTextFromEdit(r, c, s);
            FitRow(m_View, m_Table, r, c);
            if (CVexoDoc* doc = DocOf(m_View)) doc->SetModifiedFlag(TRUE);
        }
        TableEditing& e = Editing();
        // This lambda is stored inside the window object, so freeing the object here would destroy
        // the code's own captures. Moving it to closed keeps it alive and empties e.editor for the
        // editor that Tab may open.
        if (e.editor.get() == this) e.closed.push_back(std::move(e.editor));
        ShowWindow(SW_HIDE);
        // The window goes once this event is over.
        SetTimer(1, 0);
        m_View->Invalidate();
        // Tab goes on to the next cell, its text selected for typing over.
        int row = r, column = c;
        // Tab in the last open cell finds no next one, and the editing simply ends.
        if (key == VK_TAB && shown && NextOpenCell(*m_Table, row, column))
            ShowCellEditor(m_View, m_Table, row, column, VK_TAB);
    };
    CreateChild(view, kEditorId, rect);
    SetFocus();
    // The editor logic may want another rectangle than the cell's once it has the text, so its
    // answer is applied after creation.
    MoveWindow(m_Editor.Rect());
    Invalidate();
}

void CCellEditWnd::OnPaint(CDC* dc)
{
    const CRect r = GetClientRect();
    dc->FillSolidRect(r, RGB(255, 255, 255));
    dc->SelectNullBrush();
    dc->Rectangle(r);
    dc->SetFont(kEditorFace, kEditorPoints);
    const CString& text = m_Editor.Text();
    // Empty text is measured as "Ag" to get a line height for the caret; its width is then taken
    // as 0.
    const CSize extent = dc->GetTextExtent(text.IsEmpty() ? "Ag" : text.GetString());
    const int textWidth = text.IsEmpty() ? 0 : extent.cx;
    int x = 3;
    // With a client width of 100 and text 40 wide, x is 57 at the right and 30 in the centre.
    if (m_Align == 2) x = r.right - 3 - textWidth;
    else if (m_Align == 1) x = (r.Width() - textWidth) / 2;
    const int y = std::max(1, (r.Height() - extent.cy) / 2);
    // Characters to bytes, for the caret and the selection.
    const auto prefix = [&text](int chars) {
        // The caret and selection count characters while the string holds UTF-8 bytes.
        // Continuation bytes (10xxxxxx) are not counted: for "Таб" and 2 characters the loop stops
        // at the third lead byte, i = 4, and returns the 4 bytes of "Та". A count at or past the
        // end gives the whole string.
        const std::string& s = text.str();
        size_t i = 0;
        for (int n = 0; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
        return CString(s.substr(0, i));
    };
    // The selection can run backwards from its start, so its ends are sorted before drawing.
    const int a = std::min(m_Editor.SelStart(), m_Editor.SelEnd()), b = std::max(m_Editor.SelStart(), m_Editor.SelEnd());
    if (a != b) {
        const int xa = x + dc->GetTextExtent(prefix(a)).cx, xb = x + dc->GetTextExtent(prefix(b)).cx;
        dc->FillSolidRect(CRect(xa, y, xb, y + extent.cy), RGB(51, 153, 255));
    }
    // The highlight is already on the bitmap; an opaque text background would paint over it.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->TextOut(x, y, text);
    const int caret = x + dc->GetTextExtent(prefix(m_Editor.Caret())).cx;
    dc->MoveTo(caret, y);
    dc->LineTo(caret, y + extent.cy);
}

void CCellEditWnd::OnKeyDown(UINT key, UINT, UINT)
{
    m_Editor.KeyDown(key, GetKeyState(VK_CONTROL));
    // The key may have ended the edit, and by then onEnd has hidden this window, so there is
    // nothing to redraw.
    if (!m_Editor.Ended()) Invalidate();
}

void CCellEditWnd::OnChar(UINT ch, UINT, UINT)
{
    m_Editor.Char(ch);
    if (m_Editor.Ended()) return;
    // Typing can change the width the text needs, so the window follows the logic's rectangle
    // after each character.
    MoveWindow(m_Editor.Rect());
    Invalidate();
}

void CCellEditWnd::OnKillFocus() { m_Editor.LoseFocus(); }

void ShowTableMenu(CView2d* view, CPoint client);

void CCellEditWnd::OnContextMenu(CPoint screen)
{
    if (!m_Editor.Ended()) ShowTableMenu(m_View, m_View->ScreenToClient(screen));
}

void CCellEditWnd::OnTimer(UINT_PTR id)
{
    // The timer is needed for a single tick. Only the window goes here; the object stays in closed
    // until StartCellEdit or DropTableBoxes frees it.
    KillTimer(id);
    DestroyWindow();
}

// ---------------------------------------------------------------- mouse

HCURSOR CursorOf(const CGrid2D& g)
{
    // Reads the hit kind left by the latest HitTest, so it is to be called right after TableAt.
    // Corners and edges are numbered around the table: opposite ones, 0 with 2 and 1 with 3, share
    // a cursor.
    switch (g.m_HitKind) {
    case GRID_HIT_CORNER: return g.m_HitPart == 0 || g.m_HitPart == 2 ? IDC_SIZENESW : IDC_SIZENWSE;
    case GRID_HIT_EDGE: return g.m_HitPart == 0 || g.m_HitPart == 2 ? IDC_SIZENS : IDC_SIZEWE;
    case GRID_HIT_MOVE: return IDC_SIZEALL;
    case GRID_HIT_ROW_LINE: return IDC_SIZENS;
    case GRID_HIT_COLUMN_LINE: return IDC_SIZEWE;
    case GRID_HIT_INSIDE: return IDC_IBEAM;
    default: return IDC_ARROW;
    }
}

// The table under the point (the edited one first); its hit kind is set.
CGrid2D* TableAt(CView2d* view, const CPoint3d& q, UINT flags)
{
    TableEditing& e = Editing();
    const double t = view->GetPickTolerance();
    // Trying the edited table first keeps it in hand where tables overlap. IsShown stands before
    // HitTest because the pointer may be stale.
    if (e.table && e.view == view && IsShown(view, e.table) && e.table->HitTest(q, t, flags) != GRID_HIT_NONE)
        return e.table;
    CGrid2D* found = nullptr;
    ForEachTable(view, [&](CGrid2D* g) {
        // Once a table is found the others are not hit-tested, so the first in figure order wins
        // and the rest keep their previous hit kind.
        if (!found && g->HitTest(q, t, flags) != GRID_HIT_NONE) found = g;
    });
    return found;
}

void ShowTableMenu(CView2d* view, CPoint client)
{
    // The items only carry command ids; enabling and running them is left to the handlers set in
    // RegisterTableCommands.
    CMenu menu;
    menu.AppendItem(kCmdMerge, "Объединить ячейки");
    menu.AppendSeparator();
    menu.AppendItem(kCmdAlignLeft, "Слева");
    menu.AppendItem(kCmdAlignCenter, "По центру");
    menu.AppendItem(kCmdAlignRight, "Справа");
    menu.AppendSeparator();
    menu.AppendItem(kCmdAlignTop, "Сверху");
    menu.AppendItem(kCmdAlignVCenter, "По центру");
    menu.AppendItem(kCmdAlignBottom, "Снизу");
    menu.AppendSeparator();
    menu.AppendItem(kCmdCellFormat, "Формат ячейки");
    view->TrackPopupMenu(menu, view->ClientToScreen(client));
}

bool MouseFilter(CView2d* view, int event, UINT flags, CPoint p)
{
    TableEditing& e = Editing();
    // Runs before any event is handled, so a table deleted since the last one is forgotten and its
    // drag dropped before the pointer is used.
    if (e.table && !IsShown(e.view, e.table)) {
        e.table = nullptr;
        e.dragging = false;
    }
    const CPoint3d q = ModelOf(view, p);
    // Events are 0 press, 1 move, 2 release and 3 right click; the result is true where the table
    // code has dealt with the event.
    switch (event) {
    case 0: {
        // A press ends an open editor, keeping what was typed.
        CloseEditor(true);
        CGrid2D* g = TableAt(view, q, flags);
        if (!g) {
            // A press on empty space ends work on the table: its selection goes, and false is
            // returned for the press.
            if (e.table) {
                e.table->ClearSelection();
                e.table = nullptr;
                view->RedrawWindow();
            }
            return false;
        }
        if (e.table && e.table != g) e.table->ClearSelection();
        e.table = g;
        e.view = view;
        e.last = q;
        e.dragging = true;
        const WORD kind = g->MouseDown(q);
        // The undo copy is taken at the press, before the first MouseMove changes the table.
        // Selecting cells falls outside this range and records nothing. The test relies on the hit
        // kinds from edge to column line being numbered in a row.
        if (kind >= GRID_HIT_EDGE && kind <= GRID_HIT_COLUMN_LINE) {
            // The drag of a line or of the table is one undo step.
            if (view->GetDraft()) view->m_SheetUndo.RecordChanged(g);
            else if (CVexoDoc* doc = DocOf(view)) doc->WriteUndo(g, 0);
        }
        view->m_Container.Clear();
        view->SetCapture();
        view->RedrawWindow();
        return true;
    }
    case 1: {
        if (e.dragging && e.table && e.view == view) {
            e.table->MouseMove(e.last, q);
            e.last = q;
            // Dragging out a selection of cells changes no data, so only the kinds that alter the
            // table mark the document as modified.
            if (e.table->m_HitKind >= GRID_HIT_EDGE && e.table->m_HitKind <= GRID_HIT_COLUMN_LINE)
                if (CVexoDoc* doc = DocOf(view)) doc->SetModifiedFlag(TRUE);
            view->RedrawWindow();
            return true;
        }
        if (CGrid2D* g = TableAt(view, q, flags)) {
            // Without a drag the move only sets the cursor and still returns false.
            view->SetCursorShape(CursorOf(*g));
            return false;
        }
        return false;
    }
    case 2: {
        if (!e.dragging || !e.table || e.view != view) return false;
        e.dragging = false;
        view->ReleaseCapture();
        // A nonzero result means a click and not a drag, so the cell under the release point is
        // selected alone and opened for typing.
        if (e.table->MouseUp()) {
            int row = 0, column = 0;
            if (e.table->FindCell(q, row, column)) {
                e.table->Select(row, column, row, column);
                StartCellEdit(view, e.table, row, column, 1);
            }
        }
        view->RedrawWindow();
        return true;
    }
    case 3: {
        CGrid2D* g = TableAt(view, q, 0);
        // The menu's commands act on the table being edited, so a right click on another table
        // gets no menu.
        if (!g || g != e.table) return false;
        ShowTableMenu(view, p);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- commands

// The table command: two corners, then the table dialog.
void CmdTable(CView2d* view)
{
    if (!view) return;
    // The corner must survive from one call of the handler to the next, so it lives behind a
    // shared pointer that copies of the lambda have in common.
    auto first = std::make_shared<std::optional<CPoint3d>>();
    view->StartCommand(
        [first](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) return;
            const CPoint3d p = v->GetCursorModelPoint(true);
            if (!first->has_value()) {
                *first = p;
                SetStatusTextId(kPromptPoint);
                return;
            }
            // Copied out before EndCommand, so nothing after that point depends on the handler's
            // captured state.
            const CPoint3d a = **first;
            v->EndCommand();
            if (!g_TableBox) g_TableBox = std::make_unique<CGrid2DBox>();
            if (RunModalBox(*g_TableBox) != IDOK) return;
            // The origin is the upper left corner with y growing upwards, whichever way the two
            // points were given: (60,5) and (10,40) give the origin (10,40), width 50 and height
            // 35.
            const CPoint3d origin(std::min(a.x, p.x), std::max(a.y, p.y), 0);
            auto* g = new (std::nothrow)
                CGrid2D(g_TableBox->m_Rows, g_TableBox->m_Columns, origin, std::fabs(p.x - a.x), std::fabs(p.y - a.y));
            if (!g) return;
            g->SetStyle(g_TableBox->Style());
            // A nonzero result means the view did not take the figure, so it is still owned here
            // and must be deleted.
            if (v->AddFigure(g, true) != 0) {
                delete g;
                return;
            }
            v->RedrawWindow();
        },
        kPromptAnchor);
}

// The table being edited in the active view, when it is still there.
CGrid2D* ActiveTable()
{
    TableEditing& e = Editing();
    CView2d* v = ActiveView2d();
    // The table counts only in the view it was picked in: switching to another view disables the
    // commands until a table is pressed there.
    if (!e.table || !v || e.view != v || !IsShown(v, e.table)) return nullptr;
    return e.table;
}

// Shared by merging and the alignments; op is the CGrid2D method to run on the current table.
void RunOnTable(int (CGrid2D::*op)())
{
    CGrid2D* g = ActiveTable();
    if (!g) return;
    // Done before the undo copy, so that text being typed is in the table when its state is
    // recorded.
    CloseEditor(true);
    CView2d* v = Editing().view;
    // Sheets keep an undo list of their own in the view; figures of the document use the
    // document's.
    if (v->GetDraft()) v->m_SheetUndo.RecordChanged(g);
    else if (CVexoDoc* doc = DocOf(v)) doc->WriteUndo(g, 0);
    (g->*op)();
    if (CVexoDoc* doc = DocOf(v)) doc->SetModifiedFlag(TRUE);
    v->RedrawWindow();
}

void CmdCellFormat()
{
    CGrid2D* g = ActiveTable();
    if (!g) return;
    // The typed text is stored before the format is read and the dialog opens.
    CloseEditor(true);
    CGrid2D::CellFormat start;
    if (!g->ReadCellFormat(start)) {
        ErrorBox("Problem to read cell!");
        return;
    }
    CGridCellBox box(start);
    if (RunModalBox(box) != IDOK) return;
    CView2d* v = Editing().view;
    // Undo is recorded only after OK, so Cancel leaves no empty step behind.
    if (v->GetDraft()) v->m_SheetUndo.RecordChanged(g);
    else if (CVexoDoc* doc = DocOf(v)) doc->WriteUndo(g, 0);
    g->ApplyCellFormat(box.m_Format);
    if (CVexoDoc* doc = DocOf(v)) doc->SetModifiedFlag(TRUE);
    v->RedrawWindow();
}

// The chart dialog on a chart; OK lays the chart out for the dialog's
// order and fits every row, last to first, to its text in the view.
// False after Cancel, a date that does not read or a failed layout.
bool RunPlanChartBox(CView2d* view, CPlanGraphic& chart)
{
    CPlanGraphicBox box(&chart);
    if (RunModalBox(box) != IDOK) return false;
    CTime start, end;
    const auto parse = [](const CString& text, CTime& out) {
        int d = 0, m = 0, y = 0;
        // "05.03.2024" reads as day 5, month 3, year 2024 and becomes 9:00 on that day. Fewer than
        // three numbers, or one outside its range, makes the date unreadable.
        if (std::sscanf(text.GetString(), "%d.%d.%d", &d, &m, &y) != 3 || m < 1 || m > 12 || d < 1 || d > 31 ||
            y < 1971 || y > 3000)
            return false;
        out = CTime(y, m, d, 9, 0, 0);
        return true;
    };
    // Both dates are read before FillTable, so a bad one leaves the chart's layout as it was.
    if (!parse(box.m_Start, start) || !parse(box.m_End, end)) {
        ErrorBox("Дата: дд.мм.гггг");
        return false;
    }
    if (chart.FillTable(box.m_Products, start, end) != 0) return false;
    // Fitting needs the view's scales, so without a view the chart is laid out but its rows are
    // not fitted.
    if (view)
        for (int r = chart.m_Rows - 1; r >= 0; --r) FitRow(view, &chart, r, 0);
    return true;
}

// The plan chart: six stages, the chart dialog, then the chart laid out in
// the view, every row fitted to its text.
void CmdPlanChart(CView2d* view)
{
    if (!view) return;
    auto chart = std::make_unique<CPlanGraphic>();
    chart->SeedStages();
    if (!RunPlanChartBox(view, *chart)) return;
    CGrid2D* added = chart.get();
    // The unique pointer keeps ownership until the view has accepted the chart; Cancel or a
    // refusal frees it on return.
    if (view->AddFigure(added, true) != 0) return;
    chart.release();
    view->ZoomAll();
    view->RedrawWindow();
}

// A placed chart opened again (a double click): the same dialog, the chart
// laid out anew on OK.
void EditPlanChart(CPlanGraphic* chart)
{
    if (!chart) return;
    // The view may be null here: the chart is still laid out, and only the fitting, the modified
    // flag and the redraw are left out.
    CView2d* view = ActiveView2d();
    if (!RunPlanChartBox(view, *chart)) return;
    if (!view) return;
    if (CVexoDoc* doc = DocOf(view)) doc->SetModifiedFlag(TRUE);
    view->RedrawWindow();
}

}  // namespace

// ---------------------------------------------------------------- dialogs

void CWorkStageBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_Name);
    DDX_Text(dx, IDC_DURATION, m_Duration);
    DDV_MinMaxInt(dx, m_Duration, 0, 100000);
    DDX_Text(dx, IDC_SHIFT, m_Shift);
    DDV_MinMaxInt(dx, m_Shift, 0, 100000);
    DDX_Text(dx, IDC_LABOUR, m_Labour);
    DDX_Check(dx, IDC_ONE_OFF, m_OneOff);
    DDX_Check(dx, IDC_DONE, m_Done);
}

// Copies the stage into the dialog's fields, so the stage itself stays untouched until To is
// called after OK.
void CWorkStageBox::From(const CWorkStage& s)
{
    m_Name = s.m_Name;
    m_Duration = static_cast<int>(s.m_Duration);
    m_Shift = s.m_Shift;
    // The labour is edited as text: 3.5 becomes "3.50" padded with blanks to six places, and atof
    // in To skips the blanks.
    m_Labour = FormatString("%6.2f", static_cast<double>(s.m_Labour));
    m_OneOff = s.m_OneOff;
    m_Done = s.m_Done;
}

void CWorkStageBox::To(CWorkStage& s) const
{
    s.m_Name = m_Name;
    s.m_Duration = static_cast<float>(m_Duration);
    s.m_OneOff = m_OneOff ? 1 : 0;
    s.m_Shift = m_Shift;
    // Text that does not begin with a number gives 0.
    s.m_Labour = static_cast<float>(std::atof(m_Labour.GetString()));
    s.m_Done = m_Done ? 1 : 0;
}

bool EditWorkStage(CWorkStage& stage)
{
    CWorkStageBox box;
    box.From(stage);
    if (RunModalBox(box) != IDOK) return false;
    box.To(stage);
    return true;
}

// The dates are written as day.month.year, the form RunPlanChartBox reads back. A null chart
// leaves the default fields and empty dates.
CPlanGraphicBox::CPlanGraphicBox(CPlanGraphic* chart, CWnd* parent) : CDialog(IDD, parent), m_Chart(chart)
{
    if (!chart) return;
    m_Products = chart->m_Products;
    m_Start = chart->m_Start.Format("%d.%m.%Y");
    m_End = chart->m_End.Format("%d.%m.%Y");
}

bool CPlanGraphicBox::OnInitDialog()
{
    const bool ok = CDialog::OnInitDialog();
    FillList();
    return ok;
}

void CPlanGraphicBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_CUSTOMER, m_Customer);
    DDX_Text(dx, IDC_ORDER, m_Order);
    DDX_Text(dx, IDC_NUMBER, m_Number);
    DDX_Text(dx, IDC_PRODUCTS, m_Products);
    DDV_MinMaxInt(dx, m_Products, 1, 100000000);
    DDX_Text(dx, IDC_START, m_Start);
    DDX_Text(dx, IDC_END, m_End);
    DDX_LBIndex(dx, IDC_STAGES, m_StageRow);
}

// Rebuilds the list from the chart, and must run after every change to the stages because the
// lines hold copies of the text and raw stage pointers.
void CPlanGraphicBox::FillList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_STAGES));
    if (!list || !m_Chart) return;
    list->ResetContent();
    for (CWorkStage* s : m_Chart->m_Stages) {
        const int row = list->AddString(FormatString("%s   %6.1f   %6.2f", s->m_Name.GetString(),
                                                     static_cast<double>(s->m_Duration), static_cast<double>(s->m_Labour)));
        // The pointer travels with the line, so a selection leads to its stage without relying on
        // the line's position.
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(s));
    }
}

// Adding and removing work on the chart itself at once; the other fields are only read after OK.
void CPlanGraphicBox::OnButton(UINT id)
{
    if (!m_Chart) return CDialog::OnButton(id);
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_STAGES));
    if (id == IDC_ADD) {
        // Cancel in the stage dialog adds nothing.
        auto stage = std::make_unique<CWorkStage>();
        if (!EditWorkStage(*stage)) return;
        // The chart takes over the stage; until this call the unique pointer frees it if the stage
        // dialog is cancelled.
        m_Chart->AddStage(stage.release());
        FillList();
        return;
    }
    if (id == IDC_REMOVE) {
        // The selected line's stage goes.
        const int i = list ? list->GetCurSel() : -1;
        // A negative index means no line is selected.
        if (i < 0) return;
        m_Chart->RemoveStage(reinterpret_cast<CWorkStage*>(list->GetItemData(i)));
        FillList();
        return;
    }
    CDialog::OnButton(id);
}

void CPlanGraphicBox::OnListDblClk(UINT id)
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_STAGES));
    if (id != IDC_STAGES || !list || !m_Chart) return;
    const int i = list->GetCurSel();
    if (i < 0) return;
    // Edits the stage in place through the line's pointer; the list is refilled only after OK.
    if (EditWorkStage(*reinterpret_cast<CWorkStage*>(list->GetItemData(i)))) FillList();
}

CGrid2DBox::CGrid2DBox(CWnd* parent) : CDialog(IDD, parent) {}

bool CGrid2DBox::OnInitDialog()
{
    // The order of the lines is the value of m_FrameKind: 0 none, 1 single, 2 double. They are
    // added before the base call so that the index has a line to select, and only into an empty
    // combo, since the same dialog object is opened again and again.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FRAME)); combo && combo->GetCount() == 0) {
        combo->AddString("Нет");
        combo->AddString("Одинарная____________");
        combo->AddString("Двойная    ============");
    }
    return CDialog::OnInitDialog();
}

void CGrid2DBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_COLUMNS, m_Columns);
    DDV_MinMaxInt(dx, m_Columns, 1, 1024);
    DDX_Text(dx, IDC_ROWS, m_Rows);
    DDV_MinMaxInt(dx, m_Rows, 1, 1024);
    DDX_CBIndex(dx, IDC_FRAME, m_FrameKind);
    DDX_Check(dx, IDC_SHADOW, m_Shadow);
}

CGridCellBox::CGridCellBox(const CGrid2D::CellFormat& start, CWnd* parent) : CDialog(IDD, parent), m_Format(start) {}

bool CGridCellBox::OnInitDialog()
{
    const bool ok = CDialog::OnInitDialog();
    if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_FILL))) p->SetColour(m_Format.fill);
    if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_TEXT_COLOUR))) p->SetColour(m_Format.text);
    return ok;
}

void CGridCellBox::DoDataExchange(CDataExchange* dx)
{
    // The height passes through an unsigned copy for the 1 to 254 check; a stored 0 or negative
    // value is raised to 1 first, as it would otherwise wrap to a huge number.
    UINT height = static_cast<UINT>(std::max(1, m_Format.textHeight));
    DDX_Text(dx, IDC_HEIGHT, height);
    DDV_MinMaxUInt(dx, height, 1, 254);
    m_Format.textHeight = static_cast<int>(height);
    DDX_Text(dx, IDC_FONT, m_Format.fontName);
    // Radio groups exchange an index counted from the group's first button, so the alignment is
    // held as a position and not as a control id.
    DDX_Radio(dx, IDC_LEFT, m_Format.horzAlign);
    DDX_Radio(dx, IDC_TOP, m_Format.vertAlign);
    DDX_Check(dx, IDC_BORDER_LEFT, m_Format.left);
    DDX_Check(dx, IDC_BORDER_TOP, m_Format.top);
    DDX_Check(dx, IDC_BORDER_RIGHT, m_Format.right);
    DDX_Check(dx, IDC_BORDER_BOTTOM, m_Format.bottom);
    // The pickers have no exchange function here: OnInitDialog loads them, and their colours are
    // read back only when saving.
    if (dx->m_bSaveAndValidate) {
        if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_FILL))) m_Format.fill = p->GetColour();
        if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_TEXT_COLOUR))) m_Format.text = p->GetColour();
    }
}

void CGridCellBox::OnButton(UINT id)
{
    if (id != IDC_FONT_BUTTON) return CDialog::OnButton(id);
    // Brings in what was typed before the font dialog opens; otherwise the UpdateData(false) at
    // the end would put older values over it. A field that fails its check stops the button.
    if (!UpdateData(true)) return;
    CString face = m_Format.fontName;
    int size = m_Format.textHeight;
    bool bold = false;
    if (ChooseFontDialog(face, size, bold, this) != IDOK) return;
    m_Format.fontName = face;
    m_Format.textHeight = std::max(1, size);
    UpdateData(false);
}

// ---------------------------------------------------------------- hand-over

void RegisterTableCommands(CVexoDoc* doc)
{
    if (!doc) return;
    // The enabling rules look up the view or table each time they run, so they follow the user's
    // switching between views.
    const auto needView = [](CCmdUI* ui) { ui->Enable(ActiveView2d() != nullptr); };
    const auto needTable = [](CCmdUI* ui) { ui->Enable(ActiveTable() != nullptr); };
    // An id that already has a handler keeps it, so calling this twice for one document changes
    // nothing.
    if (!doc->HasCommand(kCmdTable)) {
        doc->OnCommand(kCmdTable, [] { CmdTable(ActiveView2d()); });
        doc->OnUpdateCommand(kCmdTable, needView);
    }
    const std::pair<UINT, int (CGrid2D::*)()> ops[] = {
        {kCmdMerge, &CGrid2D::OnMergeCells},     {kCmdAlignLeft, &CGrid2D::OnAlignLeft},
        {kCmdAlignCenter, &CGrid2D::OnAlignCenter}, {kCmdAlignRight, &CGrid2D::OnAlignRight},
        {kCmdAlignTop, &CGrid2D::OnAlignTop},    {kCmdAlignVCenter, &CGrid2D::OnAlignVCenter},
        {kCmdAlignBottom, &CGrid2D::OnAlignBottom},
    };
    for (const auto& entry : ops) {
        const UINT id = entry.first;
        if (doc->HasCommand(id)) continue;
        // The method pointer is copied into the handler because the ops array is gone when this
        // function returns.
        doc->OnCommand(id, [op = entry.second] { RunOnTable(op); });
        doc->OnUpdateCommand(id, needTable);
    }
    if (!doc->HasCommand(kCmdPlanChart)) {
        doc->OnCommand(kCmdPlanChart, [] { CmdPlanChart(ActiveView2d()); });
        doc->OnUpdateCommand(kCmdPlanChart, needView);
    }
    if (!doc->HasCommand(kCmdCellFormat)) {
        doc->OnCommand(kCmdCellFormat, [] { CmdCellFormat(); });
        doc->OnUpdateCommand(kCmdCellFormat, needTable);
    }
}

// Passes plain function pointers that reach their state through Editing(), so there is no object
// to keep alive for them.
void InstallTableHooks()
{
    SetView2dMouseFilter(&MouseFilter);
    SetPlanChartEditor(&EditPlanChart);
}

// Esc reaches the program's input boxes rather than the editor: it cancels
// the editing, the first text going back into the cell.
void CancelTableEditing(CVexoDoc*) { CloseEditor(false); }

void ForgetTableEditing(CVexoDoc* doc)
{
    TableEditing& e = Editing();
    // Another document's editing is left alone; with no view recorded the cleanup below still
    // runs.
    if (e.view && DocOf(e.view) != doc) return;
    if (e.editor) {
        // Cleared before the window is destroyed, so the teardown cannot write into a table of the
        // closing document or open another editor; the typed text is dropped.
        e.editor->m_Editor.onEnd = nullptr;
        e.editor->DestroyWindow();
        e.closed.push_back(std::move(e.editor));
    }
    e.table = nullptr;
    e.view = nullptr;
    e.dragging = false;
}

// For the end of the program: each window is destroyed before its object is freed, and the retired
// editors and the kept table dialog go too.
void DropTableBoxes()
{
    TableEditing& e = Editing();
    if (e.editor) e.editor->DestroyWindow();
    e.editor.reset();
    e.closed.clear();
    e.table = nullptr;
    e.view = nullptr;
    g_TableBox.reset();
}

// Gives the recorded pointer as it stands; ActiveTable is the one that also checks the view and
// whether the table is still shown.
CGrid2D* EditedTable() { return Editing().table; }

// Null when no cell is open. The editor belongs to its window, so the pointer should be asked for
// afresh after any event that may end the edit.
CCellEditor* OpenCellEditor()
{
    TableEditing& e = Editing();
    return e.editor ? &e.editor->m_Editor : nullptr;
}
