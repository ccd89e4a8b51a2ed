/*
 * Controls for the dialogs: a button that unfolds into a column of pictures while the mouse is
 * held, a helper that moves controls with their parent's size, a list whose rows are dragged into
 * a new order, and a list of colours. The button works from one current index, which a press
 * unfolds around, movement changes and release settles. The resize helper measures in Init and
 * places from those measurements in OnSize, so Init has to come first. Both lists keep a value
 * with each row and tell their parent or owner of the result.
 */
#include "app/boxes/Controls.h"

#include "platform/messages.h"

#include <algorithm>

// ---------------------------------------------------------------- toggle button

namespace {

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr int kImageSide = 17;

// A push-button frame, sunk while pushed.
void DrawButtonFrame(CDC* dc, const CRect& r, bool pushed)
{
    dc->FillSolidRect(r, kFace);
    if (pushed) dc->Draw3dRect(r, kShadow, kLight);
    else dc->Draw3dRect(r, kLight, kShadow);
}

}  // namespace

CButtonToggle::~CButtonToggle()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Puts this button in the place of a dialog control, under the same id. The text and rectangle are
// read before the control is retired, because they come from it.
CWnd* CButtonToggle::CreateFromControl(CDialog* parent, UINT id, UINT)
{
    if (!parent) return nullptr;
    CWnd* control = parent->GetDlgItem(id);
    if (!control) return nullptr;
    m_Text = parent->GetDlgItemText(id);
    const CRect screen = control->GetWindowRect();
    const CPoint tl = parent->ScreenToClient(CPoint(screen.left, screen.top));
    const CRect rect(tl.x, tl.y, tl.x + screen.Width(), tl.y + screen.Height());
    parent->RetireControl(id);
    if (!CreateChild(parent, id, rect)) return nullptr;
    return this;
}

int CButtonToggle::AddItem(UINT bitmapId)
{
    auto item = std::make_unique<CButtonItem>();
    // The first item takes the measurements, so the window must exist by then and be folded: its
    // height becomes the height of one row. The position is kept in the parent's coordinates, as
    // the later MoveWindow calls need it.
    if (m_Items.empty()) {
        item->m_Visible = item->m_Pressed = 1;
        const CRect r = GetWindowRect();
        const CPoint tl = GetParent() ? GetParent()->ScreenToClient(CPoint(r.left, r.top)) : CPoint(r.left, r.top);
        m_X = tl.x;
        m_Y = tl.y;
        const CRect client = GetClientRect();
        m_Width = client.Width();
        m_ItemHeight = client.Height();
    }
    // An id of 0 gives an item without a picture, which Draw leaves blank.
    if (bitmapId) item->m_Bitmap.LoadBitmap(bitmapId);
    m_Items.push_back(std::move(item));
    return 0;
}

// Makes one item the chosen one, the only one visible and pressed. An index out of range changes
// nothing and returns 1. Nothing is repainted here.
int CButtonToggle::ResetItems(int index)
{
    if (index < 0 || index >= GetCount()) return 1;
    for (auto& item : m_Items) item->m_Pressed = item->m_Visible = 0;
    m_Current = index;
    m_Items[static_cast<size_t>(index)]->m_Visible = 1;
    m_Items[static_cast<size_t>(index)]->m_Pressed = 1;
    return 0;
}

int CButtonToggle::GetItemRect(int index, CRect& rect) const
{
    if (index < 0 || index >= GetCount()) return 1;
    rect = CRect(0, index * m_ItemHeight, m_Width, (index + 1) * m_ItemHeight);
    return 0;
}

// With m_Y 100, rows 20 high and item 2 of 4 current, the window runs from 60 to 140, and row 2 is
// again at 100 to 120.
void CButtonToggle::OnLButtonDown(UINT, CPoint)
{
    // Capture keeps the moves and the release coming here when the cursor leaves the window.
    SetCapture();
    for (auto& item : m_Items) item->m_Visible = 1;
    m_Expanded = 1;
    // Unfolded upwards so that the chosen row stays under the cursor.
    MoveWindow(CRect(m_X, m_Y - m_ItemHeight * m_Current, m_X + m_Width,
                     m_Y - m_ItemHeight * m_Current + m_ItemHeight * GetCount()));
    RedrawWindow();
}

void CButtonToggle::OnMouseMove(UINT, CPoint p)
{
    if (!m_Expanded || m_ItemHeight <= 0) return;
    for (auto& item : m_Items) item->m_Pressed = 0;
    // Negative positions are tested first because integer division rounds towards zero: -5 / 20
    // would give row 0.
    const int row = p.y < 0 ? -1 : p.y / m_ItemHeight;
    if (row < 0 || row >= GetCount()) {
        // Outside the rows the last one passed over stays chosen and pressed.
        if (m_Current < GetCount()) m_Items[static_cast<size_t>(m_Current)]->m_Pressed = 1;
        return;
    }
    m_Items[static_cast<size_t>(row)]->m_Pressed = 1;
    if (row != m_Current) {
        m_Current = row;
        Invalidate();
    }
}

void CButtonToggle::OnLButtonUp(UINT, CPoint p)
{
    ReleaseCapture();
    m_Expanded = 0;
    for (auto& item : m_Items) item->m_Pressed = item->m_Visible = 0;
    // The point is relative to the unfolded window, so the row is worked out before the window
    // folds. A release outside the rows keeps the current item.
    const int row = m_ItemHeight > 0 && p.y >= 0 ? p.y / m_ItemHeight : -1;
    if (row >= 0 && row < GetCount()) m_Current = row;
    if (m_Current < GetCount()) {
        m_Items[static_cast<size_t>(m_Current)]->m_Visible = 1;
        m_Items[static_cast<size_t>(m_Current)]->m_Pressed = 1;
    }
    MoveWindow(CRect(m_X, m_Y, m_X + m_Width, m_Y + m_ItemHeight));
    Invalidate();
}

void CButtonToggle::OnPaint(CDC* dc)
{
    if (dc) Draw(dc, GetClientRect());
}

void CButtonToggle::Draw(CDC* dc, const CRect& client)
{
    DrawButtonFrame(dc, client, false);
    for (int i = 0; i < GetCount(); ++i) {
        const CButtonItem& item = *m_Items[static_cast<size_t>(i)];
        if (!item.m_Visible) continue;
        // Folded, the current item has to land on row 0 of a window one row high: item 2 with
        // m_Current 2 gives 0.
        const int row = m_Expanded ? i : i - m_Current;
        if (m_Expanded) {
            CRect r;
            GetItemRect(i, r);
            r.DeflateRect(2, 2);
            DrawButtonFrame(dc, r, item.m_Pressed != 0);
        }
        if (item.m_Bitmap.IsNull()) continue;
        const CRect dest(client.left + 4, client.top + row * m_ItemHeight + 4, client.left + 4 + kImageSide,
                         client.top + row * m_ItemHeight + 4 + kImageSide);
        dc->StretchBlt(dest, item.m_Bitmap);
    }
}

// ---------------------------------------------------------------- resizing

CCtrlResize::~CCtrlResize()
{
    for (CControlInfo* info : m_Controls) delete info;
}

// Gives the control's rectangle in the parent's client coordinates, which MoveWindow expects for a
// child.
CRect CCtrlResize::PlaceInParent(CWnd* control) const
{
    const CRect screen = control->GetWindowRect();
    const CPoint tl = m_pParent->ScreenToClient(CPoint(screen.left, screen.top));
    return CRect(tl.x, tl.y, tl.x + screen.Width(), tl.y + screen.Height());
}

// The new record belongs to m_Controls and is freed in the destructor. The given rectangle holds
// until Init replaces it with the measured one.
int CCtrlResize::AddControl(int id, int flags, const CRect& rect)
{
    if (!m_pParent) return 1;
    CWnd* control = m_pParent->GetDlgItem(static_cast<UINT>(id));
    if (!control) return 1;
    auto* info = new CControlInfo;
    info->m_Id = id;
    info->m_Flags = flags;
    info->m_Rect = rect;
    info->m_pWnd = control;
    m_Controls.push_back(info);
    return 0;
}

// Takes the present layout as the base for OnSize, so it belongs after the AddControl calls.
// Called again, it makes the layout of that moment the new base.
int CCtrlResize::Init()
{
    if (!m_pParent) return 1;
    m_rcInitial = m_pParent->GetClientRect();
    for (CControlInfo* info : m_Controls) {
        info->m_pWnd = m_pParent->GetDlgItem(static_cast<UINT>(info->m_Id));
        if (info->m_pWnd) info->m_Rect = PlaceInParent(info->m_pWnd);
    }
    return 0;
}

void CCtrlResize::OnSize()
{
    if (!m_pParent || !m_pParent->IsWindowVisible()) return;
    const CRect now = m_pParent->GetClientRect();
    // The change is counted from the size at Init, not from the last call, so repeated resizing
    // does not add up errors.
    const int dx = now.Width() - m_rcInitial.Width();
    const int dy = now.Height() - m_rcInitial.Height();
    for (CControlInfo* info : m_Controls) {
        CWnd* control = m_pParent->GetDlgItem(static_cast<UINT>(info->m_Id));
        if (!control) return;
        const CRect& r0 = info->m_Rect;
        int l = r0.left, t = r0.top, r = r0.right, b = r0.bottom;
        if (info->m_Flags & ANCHOR_RIGHT) r += dx;
        if (info->m_Flags & ANCHOR_BOTTOM) b += dy;
        // The right and bottom edges must be final before these two lines. For a control from 10
        // to 60 and dx 30, ANCHOR_RIGHT alone moves it to 40 to 90, while adding ANCHOR_LEFT
        // stretches it to 10 to 90.
        if (!(info->m_Flags & ANCHOR_TOP)) t = b - r0.Height();
        if (!(info->m_Flags & ANCHOR_LEFT)) l = r - r0.Width();
        control->MoveWindow(CRect(l, t, r, b));
        control->Invalidate(false);
    }
}

// ---------------------------------------------------------------- drag list

void CDragListCtrl::RegisterDropTarget() { EnableRowDrag(true); }

bool CDragListCtrl::OnBeginDrag(int row)
{
    if (row < 0 || row >= GetItemCount()) return false;
    m_DragItem = row;
    SetStatusText(FormatString("OnBegindrag  nItem=%d", row).GetString());
    return true;
}

// Moves the row by inserting a copy and deleting the original. With rows A B C D, dropping B on D
// inserts at 4 and then deletes row 1, giving A C D B. A drop below the rows counts as the end.
void CDragListCtrl::OnDrop(CPoint p)
{
    const int count = GetItemCount();
    int target = HitTest(p);
    if (target < 0) target = count;
    int dragged = m_DragItem;
    if (dragged < 0 || dragged >= count || target == dragged) return;
    // Moving down, the row goes after the target; moving up, before it.
    const int at = dragged < target ? std::min(target + 1, count) : target;
    InsertItem(at, GetItemText(dragged, 0).GetString());
    // A row inserted at or above the dragged one pushes it down: dragging row 3 onto row 1 leaves
    // the original at 4. The index must follow before the data is copied and the row deleted.
    if (at <= dragged) m_DragItem = ++dragged;
    SetItemData(at, GetItemData(dragged));
    // Column 0 was already filled by InsertItem.
    for (int column = 1; column < GetColumnCount(); ++column)
        SetItemText(at, column, GetItemText(dragged, column).GetString());
    DeleteItem(dragged);
    if (m_NotifyParent) m_NotifyParent(kMsgOrderChanged);
}

// ---------------------------------------------------------------- colour list

bool CColorListBox::SubclassDlgItem(UINT id, CDialog* parent)
{
    CWnd* control = parent ? parent->GetDlgItem(id) : nullptr;
    if (!control) return false;
    Attach(control->GetSafeHwnd(), id, parent, false);
    return true;
}

// The row keeps the caller's pointer, not a copy, so the entry must outlive the row. A null entry
// gives -1, and a failed AddString passes its negative result on.
int CColorListBox::AddEntry(const CEntry* entry)
{
    if (!entry) return -1;
    const int at = AddString(entry->m_Name ? entry->m_Name : "");
    if (at < 0) return at;
    SetItemData(at, reinterpret_cast<DWORD_PTR>(entry));
    // The record holds red in the high byte, a colour reference in the low.
    const DWORD rgb = entry->m_Rgb;
    SetItemSwatch(at, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    return at;
}

void CColorListBox::OnClick()
{
    const int at = GetCurSel();
    if (at < 0) return;
    const auto* entry = reinterpret_cast<const CEntry*>(GetItemData(at));
    if (!entry) return;
    m_Chosen = 1;
    // The colour is kept in the entry's own byte order, red high, unlike the swatch. Without a
    // selected row the earlier choice stays.
    m_Colour = entry->m_Rgb;
    m_Name = entry->m_Name ? entry->m_Name : "";
}

void CColorListBox::OnDblClk()
{
    if (m_pOwner) m_pOwner->TakeColour(1);
}
