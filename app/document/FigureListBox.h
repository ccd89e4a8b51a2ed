// A drawn list of figures with two switches before each name: visible or
// hidden (x 0-20) and selectable or locked (x 21-40). The layer edit box
// lists the figures of its layer in it. The figures are borrowed.
#pragma once

#include "platform/wnd.h"

#include <set>
#include <vector>

class CBitmap;
class CFigure;

// The four switch pictures of the drawn layer and figure lists, loaded on
// first use: visible, hidden, selectable, locked.
enum { SWITCH_VISIBLE = 0, SWITCH_HIDDEN, SWITCH_SELECTABLE, SWITCH_LOCKED };
const CBitmap& SwitchPicture(int which);

class CFigureListBox : public CWnd {
public:
    static constexpr int kItemHeight = 20;
    // The owner (a window or a document) is only kept.
    explicit CFigureListBox(CObject* owner = nullptr) : m_pOwner(owner) {}

    void ResetContent();
    int AddFigure(CFigure* figure);
    int GetCount() const { return static_cast<int>(m_Items.size()); }
    CFigure* GetFigure(int index) const;
    std::vector<int> GetSelItems() const { return {m_Selected.begin(), m_Selected.end()}; }
    void SetSel(int index, bool select = true);
    int HitIndex(CPoint p) const;

    void OnPaint(CDC* dc) override;
    // Selects the item under the cursor (Ctrl toggles, Shift extends), then
    // a click on a switch flips it.
    void OnLButtonDown(UINT flags, CPoint p) override;
    // The switch at x of the item: up to 20 shows or hides the figure (a
    // group with its members) and redraws the active view; 21 to 40 clears
    // the lock flag of an unselectable figure and sets it on any other.
    void ClickSwitch(int index, int x);

    CObject* m_pOwner;
    std::vector<CFigure*> m_Items;
    std::set<int> m_Selected;
    int m_Current = -1;
};
