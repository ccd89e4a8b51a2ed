// Small controls that dialogs embed: a toggle button that unfolds into a
// strip of its images for a choice, the colour swatch list, and the anchoring
// of a resizable dialog's controls to its edges, and a report list whose rows
// the user reorders by dragging.
#pragma once

#include "platform/dialog.h"
#include "platform/listctrl.h"

#include <functional>
#include <memory>
#include <vector>

// A push button showing one of several small images; pressed, it unfolds
// into a vertical strip of all of them, and the image under the cursor at
// the release becomes the choice. Made in place of a dialog control.
class CButtonToggle : public CButton {
public:
    struct CButtonItem {
        CBitmap m_Bitmap;
        BYTE m_Pressed = 0;
        BYTE m_Visible = 0;
    };

    CButtonToggle() = default;
    ~CButtonToggle() override;

    // Stands in for the dialog's control of that id, with its rectangle and
    // id; null when the dialog has no such control.
    CWnd* CreateFromControl(CDialog* parent, UINT id, UINT style);
    // Adds an image (a resource id, 0 for none); the first one added is
    // chosen and fixes the button's place and row size. 0.
    int AddItem(UINT bitmapId);
    // Makes the index the choice; 1 when there is no such item.
    int ResetItems(int index);
    // The row of an item in the unfolded strip; 1 past the items.
    int GetItemRect(int index, CRect& rect) const;
    int GetCount() const { return static_cast<int>(m_Items.size()); }

    void OnPaint(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;

    int m_Current = 0;
    std::vector<std::unique_ptr<CButtonItem>> m_Items;
    int m_X = 0, m_Y = 0;
    int m_Width = 0;
    int m_ItemHeight = 0;
    BYTE m_Expanded = 0;
    CString m_Text;

private:
    void Draw(CDC* dc, const CRect& client);
};

// The dialog that owns a colour list: a double click asks it to take the
// chosen colour.
class CColorListOwner {
public:
    virtual ~CColorListOwner() = default;
    virtual void TakeColour(int deliver) = 0;
};

// A list of colour swatches with their names. Each entry's item data is its
// record (kept by the owner); a click chooses the entry, a double click
// hands it to the owner.
class CColorListBox : public CListBox {
public:
    struct CEntry {
        const char* m_Name;
        DWORD m_Rgb;  // 0xRRGGBB
    };
    explicit CColorListBox(CColorListOwner* owner = nullptr) : m_pOwner(owner) {}
    // Takes over the dialog's list control of that id; false without one.
    bool SubclassDlgItem(UINT id, CDialog* parent);
    // Appends an entry drawn as its colour beside its name; its index.
    int AddEntry(const CEntry* entry);
    // The owner dialog passes on the list's selection change and double
    // click.
    void OnClick();
    void OnDblClk();

    DWORD m_Colour = 0;  // 0xRRGGBB
    CString m_Name;
    int m_Chosen = 0;
    CColorListOwner* m_pOwner;
};

// Keeps a resizable dialog's controls anchored to its edges. Set up once
// (SetParent, AddControl for each anchored control, Init), then OnSize at
// every resize of the parent.
class CCtrlResize {
public:
    enum : int { ANCHOR_TOP = 1, ANCHOR_LEFT = 2, ANCHOR_RIGHT = 4, ANCHOR_BOTTOM = 8 };
    struct CControlInfo {
        virtual ~CControlInfo() = default;
        int m_Id = 0;
        int m_Flags = 0;
        CRect m_Rect;  // at initialisation, in the parent's client coordinates
        CWnd* m_pWnd = nullptr;
    };

    ~CCtrlResize();
    void SetParent(CWnd* parent) { m_pParent = parent; }
    // 0, or 1 without a parent or when the control does not exist.
    int AddControl(int id, int flags, const CRect& rect);
    // Records the parent's client size and every control's place; 1
    // without a parent.
    int Init();
    // Moves and sizes the controls for the parent's new client size.
    void OnSize();

    CWnd* m_pParent = nullptr;
    std::vector<CControlInfo*> m_Controls;  // owned
    CRect m_rcInitial;

private:
    CRect PlaceInParent(CWnd* control) const;
};

// A report list whose rows the user reorders by drag and drop. After a move
// the parent is told with message kMsgOrderChanged and reads the new order.
class CDragListCtrl : public CListCtrl {
public:
    static constexpr UINT kMsgOrderChanged = 1029;
    // Lets rows be dragged; the owning dialog calls it once the list exists.
    void RegisterDropTarget();
    bool OnBeginDrag(int row) override;
    // The dragged row moves before the row under the point (after it when it
    // came from above; to the end below the last row).
    void OnDrop(CPoint p) override;

    int m_DragItem = -1;
    // How the parent hears of a new order (the message's id).
    std::function<void(UINT message)> m_NotifyParent;
};
