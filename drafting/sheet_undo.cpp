/*
 * Undoes sheet edits from the back of one list of steps, which also decides who deletes what. An
 * added figure stays the sheet's, while a deleted figure and a copy from before a change belong to
 * the list until an undo hands them to the sheet or Clear destroys them. Steps hold plain
 * pointers, so they must be undone newest first.
 */
#include "drafting/sheet_undo.h"

#include "document/draft.h"
#include "document/figure.h"

namespace {

// Where the figure stands in its list of the sheet (views have their own).
INT_PTR IndexOf(CDraft& sheet, const CFigure* figure)
{
    const CObArray& list = sheet.ListFor(figure);
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list.GetAt(i) == figure) return i;
    return -1;
}

}  // namespace

CSheetUndo::~CSheetUndo() { Clear(); }

void CSheetUndo::RecordAdded(CFigure* figure, bool joinLast)
{
    // Joining is dropped on an empty list, so the oldest recorded step starts a group.
    if (figure) m_Steps.push_back({Step::kAdded, figure, nullptr, joinLast && !m_Steps.empty()});
}

void CSheetUndo::RecordDeleted(CFigure* figure, bool joinLast)
{
    if (figure) m_Steps.push_back({Step::kDeleted, figure, nullptr, joinLast && !m_Steps.empty()});
}

void CSheetUndo::RecordChanged(CFigure* figure, bool joinLast)
{
    if (!figure) return;
    CFigure* copy = figure->Clone(TRUE);
    if (copy) m_Steps.push_back({Step::kChanged, figure, copy, joinLast && !m_Steps.empty()});
}

void CSheetUndo::RecordChangedFrom(CFigure* figure, CFigure* before)
{
    if (!figure || !before) {
        delete before;
        return;
    }
    m_Steps.push_back({Step::kChanged, figure, before, false});
}

bool CSheetUndo::Undo(CDraft& sheet)
{
    if (m_Steps.empty()) return false;
    // A step joined to the one before goes back with it.
    bool ok = true;
    for (;;) {
        Step step = m_Steps.back();
        m_Steps.pop_back();
        // UndoStep stands left of && so that it runs even after a failure. Steps A, B joined and C
        // joined are undone as C, B, A.
        ok = UndoStep(sheet, step) && ok;
        if (!step.joined || m_Steps.empty()) break;
    }
    return ok;
}

bool CSheetUndo::UndoStep(CDraft& sheet, Step& step)
{
    switch (step.kind) {
    case Step::kAdded: {
        const INT_PTR i = IndexOf(sheet, step.figure);
        if (i < 0) return false;
        sheet.ListFor(step.figure).RemoveAt(i);
        delete step.figure;
        return true;
    }
    case Step::kDeleted:
        // It comes back with the id it had.
        sheet.ListFor(step.figure).Add(step.figure);
        return true;
    case Step::kChanged: {
        const INT_PTR i = IndexOf(sheet, step.figure);
        if (i < 0) {
            delete step.before;
            return false;
        }
        // The copy takes the same index, so the list order is kept. The old figure is deleted
        // last, since ListFor and the comparison below still use its address.
        sheet.ListFor(step.figure).SetAt(i, step.before);
        // Earlier steps name the figure by its place in memory.
        for (Step& s : m_Steps)
            if (s.figure == step.figure) s.figure = step.before;
        delete step.figure;
        return true;
    }
    }
    return false;
}

void CSheetUndo::Clear()
{
    for (const Step& s : m_Steps) {
        if (s.kind == Step::kDeleted) delete s.figure;
        delete s.before;
    }
    m_Steps.clear();
}
