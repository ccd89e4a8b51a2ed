/*
 * Draws borrowed figures as rows of fixed height and turns clicks into selection changes and
 * switch flips. The row index links everything: it is the position in m_Items, the value kept in
 * m_Selected and the result of HitIndex. A click settles the selection first and then goes to
 * ClickSwitch, which changes the figure itself. The list must be reset before its figures are
 * deleted.
 */
#include "app/document/FigureListBox.h"

#include "app/shell/MainFrm.h"
#include "document/figure.h"
#include "document/vexodoc.h"

const CBitmap& SwitchPicture(int which)
{
    // One set of pictures serves all the lists. The ids stand in the order of the SWITCH_
    // constants, and `which` must be 0 to 3.
    static CBitmap pictures[4];
    static bool loaded = false;
    if (!loaded) {
        const UINT ids[4] = {170, 171, 172, 174};
        for (int i = 0; i < 4; ++i) pictures[i].LoadBitmap(ids[i]);
        loaded = true;
    }
    return pictures[which];
}

void CFigureListBox::ResetContent()
{
    // The selection holds row numbers, which would mean other figures after a refill, so it is
    // emptied together with the items.
    m_Items.clear();
    m_Selected.clear();
    m_Current = -1;
    Invalidate();
}

int CFigureListBox::AddFigure(CFigure* figure)
{
    m_Items.push_back(figure);
    Invalidate();
    return static_cast<int>(m_Items.size()) - 1;
}

CFigure* CFigureListBox::GetFigure(int index) const
{
    return index >= 0 && index < GetCount() ? m_Items[static_cast<size_t>(index)] : nullptr;
}

void CFigureListBox::SetSel(int index, bool select)
{
    if (index < 0 || index >= GetCount()) return;
    if (select) m_Selected.insert(index);
    else m_Selected.erase(index);
    Invalidate();
}

int CFigureListBox::HitIndex(CPoint p) const
{
    // With rows of 20, y = 45 gives row 2. The test for y >= 0 is needed because division rounds
    // toward zero: y = -5 would otherwise hit row 0.
    const int i = p.y / kItemHeight;
    return p.y >= 0 && i < GetCount() ? i : -1;
}

void CFigureListBox::OnPaint(CDC* dc)
{
    const CRect client = GetClientRect();
    dc->FillSolidRect(client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetCount(); ++i) {
        CFigure* f = m_Items[static_cast<size_t>(i)];
        if (!f) continue;
        CRect r(0, i * kItemHeight, client.right, (i + 1) * kItemHeight);
        const bool selected = m_Selected.count(i) != 0;
        dc->FillSolidRect(r, selected ? RGB(205, 220, 240) : RGB(240, 240, 240));
        // A push-button frame, pressed when the item is selected.
        dc->Draw3dRect(r, selected ? RGB(120, 120, 120) : RGB(255, 255, 255),
                       selected ? RGB(255, 255, 255) : RGB(120, 120, 120));
        // The pictures start at x = 2 and x = 22 and the name at x = 42, which matches the ranges
        // tested in ClickSwitch.
        dc->BitBlt(r.left + 2, r.top + 2, SwitchPicture(f->IsHidden() ? SWITCH_HIDDEN : SWITCH_VISIBLE));
        r.left += 20;
        dc->BitBlt(r.left + 2, r.top + 2, SwitchPicture(f->IsUnselectable() ? SWITCH_LOCKED : SWITCH_SELECTABLE));
        r.left += 20;
        r.DeflateRect(2, 2);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->DrawText(f->m_Name, r, DT_LEFT | DT_WORDBREAK);
    }
}

void CFigureListBox::OnLButtonDown(UINT flags, CPoint p)
{
    const int i = HitIndex(p);
    if (i < 0) return;
    if (flags & MK_CONTROL) {
        // erase returns how many entries it removed; 0 means the row was not selected, so it is
        // added.
        if (!m_Selected.erase(i)) m_Selected.insert(i);
    } else if ((flags & MK_SHIFT) && !m_Selected.empty()) {
        // The set is sorted, so the range starts at the lowest selected row, not at the last one
        // clicked. With 2 and 6 selected, Shift on 4 adds 3 and 4 and keeps 6.
        const int from = *m_Selected.begin();
        for (int k = std::min(from, i); k <= std::max(from, i); ++k) m_Selected.insert(k);
    } else {
        m_Selected = {i};
    }
    m_Current = i;
    Invalidate();
    ClickSwitch(i, p.x);
}

void CFigureListBox::ClickSwitch(int index, int x)
{
    if (x > 40) return;
    CFigure* f = GetFigure(index);
    CMainFrame* frame = GetMainFrame();
    auto* doc = frame ? DynamicDowncast<CVexoDoc>(frame->GetActiveDocument()) : nullptr;
    // Without an active document neither switch works, although only the visibility switch redraws
    // it.
    if (!f || !doc) return;
    if (x <= 20) {
        if (f->IsHidden()) f->Show();
        else f->Hide();
        doc->RedrawActiveView();
    } else if (f->IsUnselectable()) {
        f->m_Flags &= ~FIG_LOCKED;
    } else {
        f->m_Flags |= FIG_LOCKED;
    }
    Invalidate();
}
