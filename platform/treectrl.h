// A tree of text items, each with item data, whose labels the user may
// edit in place. The owner learns of the user's actions through the
// virtual notifications; the tree itself changes nothing but the label.
#pragma once

#include "platform/wnd.h"

#include <cstdint>

using HTREEITEM = void*;

// Where a new item goes among its siblings.
inline HTREEITEM const TVI_ROOT = nullptr;
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0xFFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0xFFFE));

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl() = default;
    ~CTreeCtrl() override;

    // A child of the parent at the rectangle (parent client coordinates).
    bool Create(CWnd* parent, UINT id, const CRect& rect);
    // Labels may be edited in place (a double click stays a double click;
    // F2 or a slow second click starts the edit).
    void SetLabelEdit(bool on = true);

    // A new item under the parent (TVI_ROOT: at the top level), at the
    // first or last place or after the given sibling. Null on failure.
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    // All items at every depth.
    int GetCount() const;

    bool SetItemData(HTREEITEM item, DWORD_PTR data);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    CString GetItemText(HTREEITEM item) const;
    bool SetItemText(HTREEITEM item, const char* text);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM item);
    bool Expand(HTREEITEM item, bool open = true);
    // Starts the in-place edit of the item's label.
    void EditLabel(HTREEITEM item);

    // The selected item changed (null: none).
    virtual void OnSelChanged(HTREEITEM item);
    virtual void OnItemClick(HTREEITEM item);
    virtual void OnItemDblClk(HTREEITEM item);
    // The user finished editing a label with this text (never called for a
    // cancelled edit); the label already shows the text.
    virtual void OnEndLabelEdit(HTREEITEM item, const char* text);
    // The context menu was asked for over the item (null: none) at the
    // screen point.
    virtual void OnItemContextMenu(HTREEITEM item, CPoint screen);
};
