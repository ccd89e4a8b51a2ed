// The tree control on a tree widget with one column and no header.
#include "platform/treectrl.h"

#include "platform/qt_internal.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace vexo_qt;

namespace {

// Shows a tree of labelled items in a Qt tree widget and passes the user's choices, clicks, edits
// and right clicks to the virtual handlers of the CTreeCtrl that owns it. An HTREEITEM is the
// address of a QTreeWidgetItem, so a handle is good just as long as its item lives. Calls that
// change items hold a Filling guard, which keeps the signals they cause from coming back as user
// edits. Widget and owner point at each other; the owner's destructor clears the widget's pointer
// back.
class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(CTreeCtrl* owner, QWidget* parent) : QTreeWidget(parent), m_Owner(owner)
    {
        setColumnCount(1);
        setHeaderHidden(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
            if (m_Owner && !m_Filling) m_Owner->OnSelChanged(item);
        });
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
            if (m_Owner) m_Owner->OnItemClick(item);
        });
        connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
            if (m_Owner) m_Owner->OnItemDblClk(item);
        });
        // The toolkit sends this for a change of any item data, not just the text, so SetItemData
        // needs the guard too. The UTF-8 text is a temporary: a handler that keeps it must copy
        // it.
        connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
            if (m_Owner && !m_Filling) m_Owner->OnEndLabelEdit(item, item->text(0).toUtf8().constData());
        });
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            if (!m_Owner) return;
            // A right click on empty space finds no item; the current item is passed instead, and
            // that may be null.
            QTreeWidgetItem* item = itemAt(p);
            if (item) setCurrentItem(item);
            const QPoint g = viewport()->mapToGlobal(p);
            m_Owner->OnItemContextMenu(item ? item : currentItem(), CPoint(g.x(), g.y()));
        });
    }
    CTreeCtrl* m_Owner;
    // Set while the program itself changes items, so that only the user's
    // edits and choices are reported.
    bool m_Filling = false;
    bool m_LabelEdit = false;
};

TreeWidget* Tree(HWND h) { return dynamic_cast<TreeWidget*>(W(h)); }
QTreeWidgetItem* Item(HTREEITEM h) { return static_cast<QTreeWidgetItem*>(h); }

// Restores the earlier value rather than false, so a guard nested in another does not turn
// reporting on too early.
struct Filling {
    explicit Filling(TreeWidget* t) : tree(t), was(t->m_Filling) { t->m_Filling = true; }
    ~Filling() { tree->m_Filling = was; }
    TreeWidget* tree;
    bool was;
};

// Counts descendants at every depth: two children, one of them with three of its own, give 2 + 3 =
// 5.
int CountBelow(QTreeWidgetItem* item)
{
    int n = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) n += CountBelow(item->child(i));
    return n;
}

}  // namespace

CTreeCtrl::~CTreeCtrl()
{
    if (auto* t = Tree(m_hWnd)) t->m_Owner = nullptr;
}

bool CTreeCtrl::Create(CWnd* parent, UINT id, const CRect& rect)
{
    QWidget* p = parent && parent->m_hWnd ? W(parent->m_hWnd) : nullptr;
    auto* t = new TreeWidget(this, p);
    if (!rect.IsRectEmpty()) t->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(H(t), id, parent, true);
    t->show();
    return true;
}

// Call this before filling the tree: InsertItem gives the editable flag to items made while it is
// on, and earlier items are not revisited.
void CTreeCtrl::SetLabelEdit(bool on)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t) return;
    t->m_LabelEdit = on;
    t->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t) return nullptr;
    Filling f(t);
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(text));
    if (t->m_LabelEdit) item->setFlags(item->flags() | Qt::ItemIsEditable);
    QTreeWidgetItem* p = Item(parent);
    const int count = p ? p->childCount() : t->topLevelItemCount();
    int index = count;
    if (after == TVI_FIRST) {
        index = 0;
    } else if (after != TVI_LAST && after) {
        QTreeWidgetItem* a = Item(after);
        const int i = p ? p->indexOfChild(a) : t->indexOfTopLevelItem(a);
        // With siblings A, B and C, inserting after A gives index 1. An item that is not a child
        // of this parent is found at -1, and the new one goes last.
        if (i >= 0) index = i + 1;
    }
    if (p) p->insertChild(index, item);
    else t->insertTopLevelItem(index, item);
    return item;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t || !item) return false;
    Filling f(t);
    // Deleting an item takes it out of the widget and deletes its children, so their handles die
    // too.
    delete Item(item);
    return true;
}

void CTreeCtrl::DeleteAllItems()
{
    if (TreeWidget* t = Tree(m_hWnd)) {
        Filling f(t);
        t->clear();
    }
}

int CTreeCtrl::GetCount() const
{
    TreeWidget* t = Tree(m_hWnd);
    return t ? CountBelow(t->invisibleRootItem()) : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t || !item) return false;
    Filling f(t);
    Item(item)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? static_cast<DWORD_PTR>(Item(item)->data(0, Qt::UserRole).toULongLong()) : 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const { return item ? C(Item(item)->text(0)) : CString(); }

bool CTreeCtrl::SetItemText(HTREEITEM item, const char* text)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t || !item) return false;
    Filling f(t);
    Item(item)->setText(0, Q(text));
    return true;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    TreeWidget* t = Tree(m_hWnd);
    return t && t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    QTreeWidgetItem* i = Item(item);
    return i && i->childCount() ? i->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    TreeWidget* t = Tree(m_hWnd);
    QTreeWidgetItem* i = Item(item);
    if (!t || !i) return nullptr;
    // A top-level item has no parent() although it hangs from the invisible root.
    QTreeWidgetItem* p = i->parent() ? i->parent() : t->invisibleRootItem();
    const int k = p->indexOfChild(i);
    return k >= 0 && k + 1 < p->childCount() ? p->child(k + 1) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return item ? Item(item)->parent() : nullptr; }

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    TreeWidget* t = Tree(m_hWnd);
    return t ? t->currentItem() : nullptr;
}

// Not guarded by Filling: a change of the current item made here reaches OnSelChanged before the
// call returns.
bool CTreeCtrl::SelectItem(HTREEITEM item)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t) return false;
    t->setCurrentItem(Item(item));
    return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, bool open)
{
    if (!item) return false;
    Item(item)->setExpanded(open);
    return true;
}

// Opens the editor even with the edit triggers off, but the item must carry the editable flag from
// InsertItem.
void CTreeCtrl::EditLabel(HTREEITEM item)
{
    TreeWidget* t = Tree(m_hWnd);
    if (!t || !item) return;
    t->setCurrentItem(Item(item));
    t->editItem(Item(item), 0);
}

void CTreeCtrl::OnSelChanged(HTREEITEM) {}
void CTreeCtrl::OnItemClick(HTREEITEM) {}
void CTreeCtrl::OnItemDblClk(HTREEITEM) {}
void CTreeCtrl::OnEndLabelEdit(HTREEITEM, const char*) {}
void CTreeCtrl::OnItemContextMenu(HTREEITEM, CPoint) {}
