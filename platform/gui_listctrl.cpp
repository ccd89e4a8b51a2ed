// The report list on a tree widget without branches.
#include "platform/listctrl.h"

#include "platform/qt_internal.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace vexo_qt;

namespace {

// Shows a flat table as the top-level items of a QTreeWidget and passes its clicks and row drags
// to the owning CListCtrl. The control's methods find the widget through m_hWnd on each call, and
// without one they do nothing or return -1, 0, false or an empty value. A row number is the item's
// current position, so it changes when rows before it are inserted or deleted. In a drag,
// startDrag asks OnBeginDrag for leave and dropEvent hands the point to OnDrop, which has to do
// any reordering itself.
class ListWidget : public QTreeWidget {
public:
    explicit ListWidget(CListCtrl* owner, QWidget* parent) : QTreeWidget(parent), m_Owner(owner)
    {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // A tree widget starts with one column; InsertColumn counts from none.
        setColumnCount(0);
        setHeaderLabels({});
    }
    // Set to null by the control's destructor, so each handler tests it before calling.
    CListCtrl* m_Owner;

protected:
    int RowAt(const QPoint& p) const
    {
        QTreeWidgetItem* item = itemAt(p);
        return item ? indexOfTopLevelItem(item) : -1;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The base class goes first, so the selection is already up to date when the owner hears
        // of the click. A click below the last row reports -1.
        QTreeWidget::mousePressEvent(e);
        if (m_Owner && e->button() == Qt::LeftButton) m_Owner->OnItemClick(RowAt(e->position().toPoint()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTreeWidget::mouseDoubleClickEvent(e);
        if (m_Owner && e->button() == Qt::LeftButton) m_Owner->OnItemDblClk(RowAt(e->position().toPoint()));
    }
    // Replaces the base version, which would delete the dragged row itself after a move.
    void startDrag(Qt::DropActions) override
    {
        QTreeWidgetItem* item = currentItem();
        if (!item || !m_Owner) return;
        const int row = indexOfTopLevelItem(item);
        if (!m_Owner->OnBeginDrag(row)) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        // The drop side does not read this row number; it recognises the drag by its source
        // widget.
        data->setData(QStringLiteral("application/x-vexo-row"), QByteArray::number(row));
        drag->setMimeData(data);
        // Blocks until the drag ends, so the owner's OnDrop may already have changed the rows when
        // it returns; item and row must not be used after it.
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->source() == this) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->source() == this) e->acceptProposedAction();
        else e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // The base class is not called, so the toolkit moves no items on its own.
        if (e->source() != this || !m_Owner) return e->ignore();
        e->setDropAction(Qt::MoveAction);
        e->accept();
        // The point is in viewport coordinates, the same that HitTest takes, so OnDrop can pass it
        // straight on to find the target row.
        const QPoint p = e->position().toPoint();
        m_Owner->OnDrop(CPoint(p.x(), p.y()));
    }
};

// Null also when the handle's widget is of another class, so callers need one test only.
ListWidget* List(HWND h) { return dynamic_cast<ListWidget*>(W(h)); }

}  // namespace

CListCtrl::~CListCtrl()
{
    // The widget may outlive this object; its later events must not reach a destroyed owner.
    if (auto* l = List(m_hWnd)) l->m_Owner = nullptr;
}

bool CListCtrl::Create(CWnd* parent, UINT id, const CRect& rect)
{
    QWidget* p = parent && parent->m_hWnd ? W(parent->m_hWnd) : nullptr;
    auto* l = new ListWidget(this, p);
    if (!rect.IsRectEmpty()) l->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(H(l), id, parent, true);
    l->show();
    return true;
}

int CListCtrl::InsertColumn(int column, const char* heading, int width)
{
    ListWidget* l = List(m_hWnd);
    if (!l) return -1;
    QStringList headings;
    for (int i = 0; i < l->columnCount(); ++i) headings << l->headerItem()->text(i);
    // An index out of range is moved to the nearest end: with two columns, 5 becomes 2 and the
    // heading is appended. The caller gets the index really used.
    column = std::clamp(column, 0, static_cast<int>(headings.size()));
    headings.insert(column, Q(heading));
    l->setColumnCount(static_cast<int>(headings.size()));
    l->setHeaderLabels(headings);
    // The width can be set only now that the column exists.
    l->setColumnWidth(column, width);
    return column;
}

int CListCtrl::GetColumnCount() const { return List(m_hWnd) ? List(m_hWnd)->columnCount() : 0; }

int CListCtrl::InsertItem(int index, const char* text)
{
    ListWidget* l = List(m_hWnd);
    if (!l) return -1;
    // Clamped like a column: with three rows, 10 appends as row 3 and -1 inserts as row 0.
    index = std::clamp(index, 0, l->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(text));
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    l->insertTopLevelItem(index, item);
    return index;
}

bool CListCtrl::SetItemText(int index, int column, const char* text)
{
    ListWidget* l = List(m_hWnd);
    // topLevelItem gives null for an index out of range, so the one test below covers both a
    // missing widget and a missing row.
    QTreeWidgetItem* item = l ? l->topLevelItem(index) : nullptr;
    if (!item || column < 0) return false;
    item->setText(column, Q(text));
    return true;
}

CString CListCtrl::GetItemText(int index, int column) const
{
    ListWidget* l = List(m_hWnd);
    QTreeWidgetItem* item = l ? l->topLevelItem(index) : nullptr;
    return item ? C(item->text(column)) : CString();
}

bool CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    ListWidget* l = List(m_hWnd);
    QTreeWidgetItem* item = l ? l->topLevelItem(index) : nullptr;
    if (!item) return false;
    // Kept under a role of its own on column 0, apart from the visible text, and widened to 64
    // bits so that a pointer-sized value survives the round trip.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    ListWidget* l = List(m_hWnd);
    QTreeWidgetItem* item = l ? l->topLevelItem(index) : nullptr;
    // A missing row and a row without data both give 0.
    return item ? static_cast<DWORD_PTR>(item->data(0, Qt::UserRole).toULongLong()) : 0;
}

bool CListCtrl::DeleteItem(int index)
{
    ListWidget* l = List(m_hWnd);
    if (!l || index < 0 || index >= l->topLevelItemCount()) return false;
    // takeTopLevelItem only detaches the item and leaves it to the caller to delete.
    delete l->takeTopLevelItem(index);
    return true;
}

void CListCtrl::DeleteAllItems()
{
    if (ListWidget* l = List(m_hWnd)) l->clear();
}

int CListCtrl::GetItemCount() const { return List(m_hWnd) ? List(m_hWnd)->topLevelItemCount() : 0; }

int CListCtrl::HitTest(CPoint p) const
{
    ListWidget* l = List(m_hWnd);
    if (!l) return -1;
    QTreeWidgetItem* item = l->itemAt(QPoint(p.x, p.y));
    return item ? l->indexOfTopLevelItem(item) : -1;
}

CRect CListCtrl::GetItemRect(int index) const
{
    ListWidget* l = List(m_hWnd);
    QTreeWidgetItem* item = l ? l->topLevelItem(index) : nullptr;
    if (!item) return {};
    const QRect r = l->visualItemRect(item);
    // QRect's right and bottom lie inside the rectangle, CRect's just outside: a row covering x =
    // 0 to 99 gets right = 100 and so a width of 100.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void CListCtrl::EnableRowDrag(bool on)
{
    ListWidget* l = List(m_hWnd);
    if (!l) return;
    l->setDragEnabled(on);
    l->setAcceptDrops(on);
    // Drag events of a scroll area arrive at its viewport, so that has to accept drops as well.
    l->viewport()->setAcceptDrops(on);
    l->setDropIndicatorShown(on);
    l->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

// Refuses by default: rows can be dragged only when a derived class allows it here and
// EnableRowDrag is on.
bool CListCtrl::OnBeginDrag(int) { return false; }
void CListCtrl::OnDrop(CPoint) {}
void CListCtrl::OnItemClick(int) {}
void CListCtrl::OnItemDblClk(int) {}
