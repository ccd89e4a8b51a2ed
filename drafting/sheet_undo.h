// Undo of the figures of one drawing sheet: figures added, deleted or
// changed on the sheet (the document's undo knows only its own figures).
// The 2D view that shows the sheet keeps the steps and forgets them when it
// shows another sheet.
#pragma once

#include <memory>
#include <vector>

class CDraft;
class CFigure;

class CSheetUndo {
public:
    CSheetUndo() = default;
    ~CSheetUndo();
    CSheetUndo(const CSheetUndo&) = delete;
    CSheetUndo& operator=(const CSheetUndo&) = delete;

    // A figure the sheet took. With joinLast the step is undone together
    // with the one before it (several figures of one command).
    void RecordAdded(CFigure* figure, bool joinLast = false);
    // A figure taken off the sheet (detached, not destroyed): the undo
    // keeps it until it is put back or forgotten.
    void RecordDeleted(CFigure* figure, bool joinLast = false);
    // A figure about to change: a copy of it as it is now.
    void RecordChanged(CFigure* figure, bool joinLast = false);
    // A figure that changed, with its copy from before (owned from then on).
    void RecordChangedFrom(CFigure* figure, CFigure* before);

    bool CanUndo() const { return !m_Steps.empty(); }
    // The last step undone on the sheet; false when there is none or the
    // sheet no longer holds the figure it names.
    bool Undo(CDraft& sheet);
    void Clear();

private:
    struct Step {
        enum Kind { kAdded, kDeleted, kChanged } kind;
        CFigure* figure;  // added or changed: the sheet's; deleted: owned here
        CFigure* before;  // changed: the copy, owned here
        bool joined;      // undone together with the step before
    };
    // Undoes one recorded step; false when the sheet no longer holds its figure.
    bool UndoStep(CDraft& sheet, Step& step);
    std::vector<Step> m_Steps;
};
