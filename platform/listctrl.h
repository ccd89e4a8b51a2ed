// A report list: rows of several text columns with item data, whose rows
// the user can drag within the list. What a drag means is the owner's: the
// list reports the start of a drag and the drop, and moves nothing itself.
#pragma once

#include "platform/wnd.h"

class CListCtrl : public CWnd {
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    // A child of the parent at the rectangle (parent client coordinates).
    bool Create(CWnd* parent, UINT id, const CRect& rect);

    int InsertColumn(int column, const char* heading, int width = 100);
    int GetColumnCount() const;
    // Inserts a row before `index` (at the end past the rows) with the
    // first column's text; its index.
    int InsertItem(int index, const char* text);
    bool SetItemText(int index, int column, const char* text);
    CString GetItemText(int index, int column) const;
    bool SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    // The row at a point of the list's client area (its rows' area), -1
    // when there is none.
    int HitTest(CPoint p) const;
    // The rectangle of a row in the list's client area (empty when none).
    CRect GetItemRect(int index) const;
    // Rows may be dragged: a press and move on a row starts OnBeginDrag,
    // a release over the list drops at that point (OnDrop).
    void EnableRowDrag(bool on = true);

    // A drag of that row begins; the drag runs once this returns true.
    virtual bool OnBeginDrag(int row);
    // The dragged row was dropped at the point (client coordinates).
    virtual void OnDrop(CPoint p);
    // A click and a double click of the left button: the row under the
    // pointer, -1 beside the rows.
    virtual void OnItemClick(int row);
    virtual void OnItemDblClk(int row);
};
