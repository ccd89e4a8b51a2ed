// Frames, MDI, views, tabs, menus, accelerators, toolbars with flyouts, the
// status bar and docking bars, on Qt widgets.
#include "platform/qt_internal.h"

#include "platform/dialog.h"
#include "platform/document.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/winapp.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

using namespace vexo_qt;

// Builds the program's windows from Qt widgets and carries commands between them. Menu items,
// toolbar buttons, accelerators and flyout choices hold a numeric command id and end in
// CFrameWnd::RunCommand, which asks the routing whether the command is enabled and then routes the
// id again to run it. The routing goes from the active view to its document, then the frame, then,
// for the main frame, the application. The same routing with an update object sets enabled and
// checked state, for a menu as it opens and for toolbars on a 300 ms timer. Methods reach their Qt
// widget through m_hWnd, so the create or load call has to come first.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CFOToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingTabCtrlBar, CSizingControlBar)
IMPLEMENT_DYNAMIC(CTabWnd, CWnd)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CGLView, CView)

namespace {

// Name of the dynamic property that ties a Qt window to its frame object. MarkFrame writes it and
// FrameOfWidget reads it, so both must keep using the same name.
const char* kFrameProperty = "vexo_frame";

// The pointer is stored as an integer and gives the widget no ownership. A derived frame is
// converted to CFrameWnd* by the parameter before it is stored, which is what makes the cast back
// to CFrameWnd* in FrameOfWidget valid.
void MarkFrame(QWidget* w, CFrameWnd* f) { w->setProperty(kFrameProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(f))); }

// Starts at the widget itself and climbs through its parents, so the nearest marked window wins: a
// widget inside an MDI child finds the child frame before the main frame. A null widget gives
// null.
CFrameWnd* FrameOfWidget(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kFrameProperty);
        if (v.isValid()) return reinterpret_cast<CFrameWnd*>(v.toULongLong());
    }
    return nullptr;
}

// The update request handed to the routing for menu items and buttons.
class ActionCmdUI : public CCmdUI {
public:
    bool handled = false;
};

// PortableText reads the key names in their fixed English form, such as Ctrl+S, whatever language
// the desktop uses.
QKeySequence KeyOf(const std::string& key) { return QKeySequence(QString::fromStdString(key), QKeySequence::PortableText); }

// An abbreviation of a command's tip, drawn as the button image when the
// command has no picture of its own.
QIcon TextIcon(UINT id)
{
    QString tip = Q(CommandTip(id)).trimmed();
    // A command without a tip is shown by its number, so the button is not left blank.
    if (tip.isEmpty()) tip = QString::number(id);
    // Splits on spaces and hyphens, so a tip such as "Zoom In" gives two words and the letters
    // "ZI", and "Snap to end-point" gives four words, of which the first three make "Ste".
    QStringList words = tip.split(QRegularExpression(QStringLiteral("[\\s\\-]+")), Qt::SkipEmptyParts);
    QString abbr;
    for (const QString& w : words) {
        if (abbr.size() >= 3) break;
        // A word that begins with a symbol adds no letter. It does not count towards the three
        // either, because the limit is on letters gathered, not on words seen.
        if (w.at(0).isLetterOrNumber()) abbr += w.at(0);
    }
    // One initial would say too little for a single word, so its first three characters are used:
    // "Circle" becomes "Cir".
    if (words.size() == 1) abbr = tip.left(3);
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 110, 140));
    p.setBrush(QColor(225, 232, 245));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont f = p.font();
    // Three letters need the smaller size to fit inside the 24 pixel image; one or two can be
    // larger.
    f.setPixelSize(abbr.size() > 2 ? 9 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 40, 70));
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, abbr);
    p.end();
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    // Giving the disabled mode the same picture stops Qt from making a greyed one by itself.
    icon.addPixmap(pm, QIcon::Disabled);
    return icon;
}

}  // namespace

namespace vexo_qt {

// Tries the extensions in order and returns the first file that also decodes, so an unreadable
// .png still lets the .svg or .xpm of the same id be used. Id 128 is looked up first as
// ":/vexo/images/128.png". Callers must test for a null image, which means that nothing was found.
QImage ResourceImage(UINT id)
{
    for (const char* ext : {".png", ".svg", ".xpm"}) {
        QString path = QStringLiteral(":/vexo/images/%1%2").arg(id).arg(QString::fromLatin1(ext));
        if (QFile::exists(path)) {
            QImage img(path);
            if (!img.isNull()) return img;
        }
    }
    return {};
}

QIcon ResourceIcon(UINT id)
{
    QImage img = ResourceImage(id);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

// Uses the command's own picture if the resources have one and otherwise the drawn abbreviation,
// so toolbars and flyouts need no case of their own for a command without a picture.
QIcon CommandIcon(UINT id)
{
    QString path = QStringLiteral(":/vexo/icons/%1.png").arg(id);
    if (QFile::exists(path)) {
        QPixmap pm(path);
        QIcon icon;
        icon.addPixmap(pm, QIcon::Normal);
        // Disabled images keep their colours on the light background.
        QPixmap dim(pm.size());
        // A new pixmap has undefined contents, so it must be cleared before the half-transparent
        // picture is drawn over it.
        dim.fill(Qt::transparent);
        QPainter p(&dim);
        // Over the transparent ground this scales the picture's alpha: a solid pixel of 255 ends
        // at about 115, with its hue kept.
        p.setOpacity(0.45);
        p.drawPixmap(0, 0, pm);
        p.end();
        icon.addPixmap(dim, QIcon::Disabled);
        return icon;
    }
    return TextIcon(id);
}

QWidget* MainWidget()
{
    CFrameWnd* f = AfxGetMainWnd();
    return f ? W(f->m_hWnd) : nullptr;
}

void RouteFromWidget(QWidget* w, UINT id)
{
    // This frame counts only when there is no main frame; otherwise the lookup below replaces it.
    CFrameWnd* f = FrameOfWidget(w);
    // Commands always run through the main frame's chain so that the
    // active view and document see them.
    if (CFrameWnd* main = AfxGetMainWnd()) f = main;
    if (f) f->RunCommand(id);
}

}  // namespace vexo_qt

// ---------------------------------------------------------------- menus

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Takes a copy of the resource's items, so items appended later change this menu and not the
// shared resource. An unknown id returns false and leaves the present items as they were.
bool CMenu::LoadMenu(UINT id)
{
    const auto* items = FindMenuResource(id);
    if (!items) return false;
    m_Items = *items;
    return true;
}

// Returns a new menu with a copy of the popup's items on each call, so appending to it does not
// alter this menu. The result belongs to this menu through m_Subs and must not be deleted by the
// caller; growth of m_Subs moves the owning pointers, not the menus. An index out of range, or one
// that is not a popup, gives null.
CMenu* CMenu::GetSubMenu(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Items.size()) || !m_Items[static_cast<size_t>(index)].popup)
        return nullptr;
    auto sub = std::make_unique<CMenu>();
    sub->m_Items = m_Items[static_cast<size_t>(index)].items;
    m_Subs.push_back(std::move(sub));
    return m_Subs.back().get();
}

// A null text is stored as an empty one. An item added with id 0 is shown by FillMenu as a
// separator, so a real command needs another id.
void CMenu::AppendItem(UINT id, const char* text)
{
    Item i;
    i.id = id;
    i.text = text ? text : "";
    m_Items.push_back(i);
}

void CMenu::AppendSeparator() { m_Items.push_back(Item{}); }

namespace {

// Fills a Qt menu from menu items; every item's action carries its id.
void FillMenu(QMenu* menu, const std::vector<CMenu::Item>& items, CFrameWnd* frame)
{
    for (const auto& it : items) {
        if (it.popup) {
            QMenu* sub = menu->addMenu(Q(it.text.c_str()));
            // The nested call connects handlers of its own to the sub-menu, so each level brings
            // its items up to date when that level opens.
            FillMenu(sub, it.items, frame);
        } else if (it.id == 0) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(Q(it.text.c_str()));
            // The id in the action's data is what the handlers below read back; separators and
            // sub-menus carry none and so read as 0.
            a->setData(it.id);
            a->setStatusTip(Q(CommandPrompt(it.id)));
        }
    }
    // Item state is worked out anew each time the menu opens, not kept current in between. The
    // frame is captured as a plain pointer and must live as long as the menu can be shown.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, frame] {
        // Recent files: the first item with the first recent-file id stands
        // for the whole list.
        CWinApp* app = AfxGetApp();
        // This is a copy of the action list, so removing actions from the menu inside the loop
        // does not shift the indices being walked.
        QList<QAction*> acts = menu->actions();
        int mruAt = -1;
        for (int i = 0; i < acts.size(); ++i) {
            UINT id = acts[i]->data().toUInt();
            if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
                if (mruAt < 0) mruAt = i;
                // Of the recent-file range only the first item stays. Entries inserted at the last
                // opening are marked as extra and go here, to be built again from the present list
                // below.
                if (id != ID_FILE_MRU_FILE1 || acts[i]->property("vexo_mru_extra").toBool()) {
                    menu->removeAction(acts[i]);
                    // Taking an action out of the menu does not free it; without this the menu
                    // would gather dead actions at each opening.
                    acts[i]->deleteLater();
                }
            }
        }
        if (mruAt >= 0 && app && app->m_pRecentFileList) {
            QAction* first = acts[mruAt];
            CRecentFileList& mru = *app->m_pRecentFileList;
            // The item's original text is saved once, before a file name first overwrites it, so
            // that it can come back when the list is empty.
            if (!first->property("vexo_mru_text").isValid()) first->setProperty("vexo_mru_text", first->text());
            if (mru.GetSize() == 0) {
                first->setText(first->property("vexo_mru_text").toString());
            } else {
                first->setText(QStringLiteral("&1 %1").arg(Q(mru[0])));
                QAction* before = nullptr;
                QList<QAction*> now = menu->actions();
                int idx = static_cast<int>(now.indexOf(first));
                // The entries go in front of whatever follows the first one. If nothing follows,
                // the null pointer makes insertAction append. Inserting each new entry before this
                // same action keeps them in the order 2, 3, 4.
                if (idx + 1 < now.size()) before = now[idx + 1];
                for (int i = 1; i < mru.GetSize(); ++i) {
                    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Q(mru[i])), menu);
                    // The id is the first recent-file id plus the list index, while the label
                    // counts from 1: index 1 gets the second id and the label "&2".
                    a->setData(ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
                    a->setProperty("vexo_mru_extra", true);
                    menu->insertAction(before, a);
                }
            }
        }
        // The list is fetched again because the block above may have removed and added actions.
        for (QAction* a : menu->actions()) {
            UINT id = a->data().toUInt();
            if (!id || a->menu()) continue;
            if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && app && app->m_pRecentFileList) {
                // Recent files are enabled by the length of the list, without the routing. With
                // two files the offsets 0 and 1 are enabled; with none, 0 < 0 fails and the
                // placeholder is greyed.
                a->setEnabled(id - ID_FILE_MRU_FILE1 < static_cast<UINT>(app->m_pRecentFileList->GetSize()));
                continue;
            }
            ActionCmdUI ui;
            ui.m_nID = id;
            // Starting from disabled means that an item is usable only if the routing reports a
            // handler and the update object ends up enabled.
            ui.m_bEnabled = false;
            bool handled = frame->RouteCommand(id, &ui);
            a->setEnabled(handled && ui.m_bEnabled);
            // A negative m_nCheck means the command has no check state, 0 is unchecked and above 0
            // is checked. The action has to be made checkable first, since Qt ignores setChecked
            // on one that is not.
            a->setCheckable(ui.m_nCheck >= 0);
            if (ui.m_nCheck >= 0) a->setChecked(ui.m_nCheck > 0);
            if (!ui.m_strText.empty()) a->setText(Q(ui.m_strText.c_str()));
            int index = -1;
            if (CToolBar* bar = frame->FindButtonImage(id, &index)) {
                // The index counts the bar's ids, and LoadToolBar adds one Qt action for each id,
                // separators included, so it can be used directly on the Qt action list.
                auto* qbar = qobject_cast<QToolBar*>(W(bar->m_hWnd));
                QList<QAction*> bacts = qbar ? qbar->actions() : QList<QAction*>();
                if (index >= 0 && index < bacts.size()) {
                    // Disabled items show the picture itself, not a greyed one.
                    QPixmap pm = bacts[index]->icon().pixmap(QSize(20, 20));
                    QIcon icon;
                    icon.addPixmap(pm, QIcon::Normal);
                    icon.addPixmap(pm, QIcon::Disabled);
                    a->setIcon(icon);
                }
            } else {
                // Clears a picture left from an earlier opening, when a toolbar still had a button
                // for this command.
                a->setIcon(QIcon());
            }
        }
    });
    QObject::connect(menu, &QMenu::triggered, menu, [menu, frame](QAction* a) {
        // Only the menu that holds the action runs it (sub-menus report too).
        if (a->parent() != menu && !menu->actions().contains(a)) return;
        if (!menu->actions().contains(a)) return;
        UINT id = a->data().toUInt();
        if (id) frame->RunCommand(id);
    });
}

}  // namespace

// ---------------------------------------------------------------- control bars

void CControlBar::SetTitle(const char* title)
{
    if (m_hWnd) W(m_hWnd)->setWindowTitle(Q(title));
}

// Translates a mask of side bits into Qt areas, for toolbars and dock widgets alike, and applies
// the one that fits the bar's widget. Left and right together allow just these two edges; a mask
// of 0 allows none. The bar must have been created already, since nothing is remembered for later.
void CControlBar::EnableDocking(DWORD sides)
{
    Qt::ToolBarAreas areas;
    Qt::DockWidgetAreas dareas;
    if (sides & CBRS_ALIGN_LEFT) { areas |= Qt::LeftToolBarArea; dareas |= Qt::LeftDockWidgetArea; }
    if (sides & CBRS_ALIGN_RIGHT) { areas |= Qt::RightToolBarArea; dareas |= Qt::RightDockWidgetArea; }
    if (sides & CBRS_ALIGN_TOP) { areas |= Qt::TopToolBarArea; dareas |= Qt::TopDockWidgetArea; }
    if (sides & CBRS_ALIGN_BOTTOM) { areas |= Qt::BottomToolBarArea; dareas |= Qt::BottomDockWidgetArea; }
    if (auto* t = qobject_cast<QToolBar*>(W(m_hWnd))) t->setAllowedAreas(areas);
    if (auto* d = qobject_cast<QDockWidget*>(W(m_hWnd))) d->setAllowedAreas(dareas);
}

bool CControlBar::IsFloating() const
{
    if (auto* t = qobject_cast<QToolBar*>(W(m_hWnd))) return t->isFloating();
    if (auto* d = qobject_cast<QDockWidget*>(W(m_hWnd))) return d->isFloating();
    return false;
}

// Answers for toolbars in a main window; a floating bar, a dock widget or a bar without a main
// window gives 0. CFOToolBar uses the side to decide where a flyout opens.
DWORD CControlBar::GetDockSide() const
{
    auto* t = qobject_cast<QToolBar*>(W(m_hWnd));
    auto* mw = t ? qobject_cast<QMainWindow*>(t->parentWidget()) : nullptr;
    if (!t || !mw || t->isFloating()) return 0;
    switch (mw->toolBarArea(t)) {
    case Qt::LeftToolBarArea: return CBRS_ALIGN_LEFT;
    case Qt::RightToolBarArea: return CBRS_ALIGN_RIGHT;
    case Qt::BottomToolBarArea: return CBRS_ALIGN_BOTTOM;
    default: return CBRS_ALIGN_TOP;
    }
}

// ---------------------------------------------------------------- toolbars

namespace {

// Watches a toolbar button for press and release (flyouts).
class ButtonWatcher : public QObject {
public:
    ButtonWatcher(CToolBar* bar, QObject* parent) : QObject(parent), m_Bar(bar) {}
    // Turns mouse events of a button into calls on the bar with the button's index. It returns
    // false on each path, so the button still gets the event and an ordinary click goes on to
    // trigger its action.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* b = qobject_cast<QToolButton*>(o);
        if (!b) return false;
        // The bar's own buttons, or those of its button grid.
        QWidget* up = b->parentWidget();
        while (up && !qobject_cast<QToolBar*>(up)) up = up->parentWidget();
        auto* qbar = qobject_cast<QToolBar*>(up);
        if (!qbar) return false;
        QAction* action = b->defaultAction();
        if (action && action->property("vexo_source").isValid())
            action = qobject_cast<QAction*>(action->property("vexo_source").value<QObject*>());
        int index = static_cast<int>(qbar->actions().indexOf(action));
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_Bar->OnButtonPressed(index);
        else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_Bar->OnButtonReleased(index, b->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()));
        else if (e->type() == QEvent::Leave)
            m_Bar->OnButtonLeft();
        return false;
    }

private:
    CToolBar* m_Bar;
};

}  // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

bool CToolBar::CreateEx(CFrameWnd* frame, UINT id)
{
    m_pFrame = frame;
    auto* mw = frame ? qobject_cast<QMainWindow*>(W(frame->m_hWnd)) : nullptr;
    auto* bar = new Forwarding<QToolBar>(this, mw);
    bar->paintThroughOwner = false;
    bar->setIconSize(QSize(20, 20));
    // The object's address makes the name distinct among the toolbars alive at one time.
    bar->setObjectName(QStringLiteral("toolbar_%1").arg(reinterpret_cast<qulonglong>(this)));
    Attach(H(bar), id, frame, true);
    if (mw) mw->addToolBar(Qt::TopToolBarArea, bar);
    return true;
}

// Fills the bar and m_Ids side by side: entry i of m_Ids belongs to Qt action i, with 0 for a
// separator. The index-based methods rely on this match, so whatever adds or removes an action
// must keep both lists in step. The resource is looked up before anything is cleared, so a failed
// load leaves the old buttons in place.
bool CToolBar::LoadToolBar(UINT resourceId)
{
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    const auto* ids = FindToolbarResource(resourceId);
    if (!bar || !ids) return false;
    bar->clear();
    m_Ids.clear();
    auto* watcher = new ButtonWatcher(this, bar);
    for (UINT id : *ids) {
        m_Ids.push_back(id);
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(CommandIcon(id), Q(CommandTip(id)));
        a->setData(id);
        a->setToolTip(Q(CommandTip(id)));
        a->setStatusTip(Q(CommandPrompt(id)));
        // The id is read from the action when it fires, not captured here, because
        // SetButtonCommand may have given the button another command since.
        QObject::connect(a, &QAction::triggered, bar, [this, a] {
            if (m_pFrame) m_pFrame->RunCommand(a->data().toUInt());
        });
        QObject::connect(a, &QAction::hovered, bar, [this, bar, a] {
            // The index is looked up at the time of hovering, since actions may have been replaced
            // after loading.
            OnButtonHovered(static_cast<int>(bar->actions().indexOf(a)));
        });
        // The filter sits on the button widget because the action reports only a finished click,
        // while flyouts need the press, the release and the mouse leaving.
        if (QWidget* b = bar->widgetForAction(a)) b->installEventFilter(watcher);
    }
    return true;
}

int CToolBar::GetCount() const { return static_cast<int>(m_Ids.size()); }

// Gives 0 both for a separator and for an index out of range, so callers can treat 0 as "no
// command here".
UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_Ids[static_cast<size_t>(index)] : 0;
}

// Returns the first match if a command appears twice. Id 0 is refused, or a search for it would
// find the first separator.
int CToolBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Ids[static_cast<size_t>(i)] == id && id != 0) return i;
    return -1;
}

// Bounds-checked access to the Qt action of a button index; null also when the handle is not a
// toolbar. Callers use this check to guard their own access to m_Ids.
static QAction* ActionAt(HWND h, int index)
{
    auto* bar = qobject_cast<QToolBar*>(W(h));
    if (!bar) return nullptr;
    QList<QAction*> acts = bar->actions();
    return index >= 0 && index < acts.size() ? acts[index] : nullptr;
}

void CToolBar::SetButtonInfo(int index, UINT id, int separatorWidth)
{
    // A button turned into a separator that holds a control (the layer
    // combo box): an empty spacer of the width until a control is set.
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    QAction* old = ActionAt(m_hWnd, index);
    if (!bar || !old) return;
    auto* spacer = new QWidget;
    spacer->setFixedWidth(separatorWidth);
    spacer->setProperty("vexo_id", id);
    // The new action goes in before the old one is removed, which puts it in the same place: for
    // index 3 the spacer takes 3, the old action moves to 4 and then goes. Later buttons keep
    // their indices.
    QAction* placed = bar->insertWidget(old, spacer);
    placed->setData(id);
    bar->removeAction(old);
    m_Ids[static_cast<size_t>(index)] = id;
}

// Puts the control's widget where the button or spacer stood, by the same insert-then-remove
// exchange as SetButtonInfo, and gives the new action the id already recorded for that index. The
// bar and the control must both have their windows; otherwise nothing changes.
void CToolBar::SetItemWidget(int index, CWnd* control)
{
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    QAction* old = ActionAt(m_hWnd, index);
    if (!bar || !old || !control || !control->m_hWnd) return;
    QAction* placed = bar->insertWidget(old, W(control->m_hWnd));
    placed->setData(m_Ids[static_cast<size_t>(index)]);
    bar->removeAction(old);
}

CRect CToolBar::GetItemRect(int index) const
{
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    QAction* a = ActionAt(m_hWnd, index);
    if (!bar || !a) return {};
    QRect r = bar->actionGeometry(a);
    // QRect's right and bottom name the last pixel inside, while the CRect made here ends one past
    // it. A button at x 10 and 24 wide has a Qt right of 33 and is returned with 34.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Lays out the actions the bar holds at this moment, so LoadToolBar has to come first. With fewer
// than two per row only the orientation changes and Qt's own buttons stay.
void CToolBar::SetColumns(int perRow)
{
    // A side-docked toolbar lays its buttons out in one column.
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    if (!bar) return;
    bar->setOrientation(Qt::Vertical);
    if (perRow < 2) return;
    // Qt has no wrapped rows for a docked toolbar: the buttons move into a
    // grid at the bar's end, each showing its action, while the actions
    // stay where they are (hidden), so button indices and the enabling
    // update are unchanged. A separator starts a new row after a gap.
    ButtonWatcher* watcher = nullptr;
    // Reuses the watcher LoadToolBar installed, so presses on the grid's buttons reach the same
    // bar object.
    for (QObject* child : bar->children())
        if (auto* w = dynamic_cast<ButtonWatcher*>(child)) watcher = w;
    auto* grid = new QWidget(bar);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int row = 0, column = 0;
    const QList<QAction*> actions = bar->actions();
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            // Ends a row that is partly filled; a row just completed has already moved on. With
            // two per row, A B C, separator, D puts C at row 1, the gap at row 2 and D at row 3.
            // With A B, separator, D the gap is row 1 and D is row 2.
            if (column) ++row;
            column = 0;
            layout->setRowMinimumHeight(row++, 6);
            a->setVisible(false);
            continue;
        }
        // A hidden action is a disabled one: the grid's button shows a
        // stand-in that runs the command and that the enabling update keeps
        // in step with the bar's action.
        auto* proxy = new QAction(a->icon(), a->text(), grid);
        proxy->setData(a->data());
        proxy->setToolTip(a->toolTip());
        proxy->setStatusTip(a->statusTip());
        proxy->setProperty("vexo_source", QVariant::fromValue<QObject*>(a));
        a->setProperty("vexo_proxy", QVariant::fromValue<QObject*>(proxy));
        QObject::connect(proxy, &QAction::triggered, bar, [this, proxy] {
            if (m_pFrame) m_pFrame->RunCommand(proxy->data().toUInt());
        });
        // Passing the hover to the bar's action reuses its handler from LoadToolBar, so the prompt
        // is found by the right index.
        QObject::connect(proxy, &QAction::hovered, bar, [a] { a->hover(); });
        auto* button = new QToolButton(grid);
        button->setDefaultAction(proxy);
        button->setAutoRaise(true);
        button->setIconSize(bar->iconSize());
        if (watcher) button->installEventFilter(watcher);
        layout->addWidget(button, row, column);
        if (++column == perRow) {
            column = 0;
            ++row;
        }
        a->setVisible(false);
    }
    // The grid becomes one more action after the listed ones, so the indices before it still match
    // m_Ids. It carries no id, and UpdateButtons therefore passes over it.
    bar->addWidget(grid);
}

void CToolBar::SetButtonCommand(int index, UINT id, bool marked)
{
    QAction* a = ActionAt(m_hWnd, index);
    if (!a) return;
    m_Ids[static_cast<size_t>(index)] = id;
    a->setData(id);
    a->setToolTip(Q(CommandTip(id)));
    a->setText(Q(CommandTip(id)));
    a->setStatusTip(Q(CommandPrompt(id)));
    QIcon icon = CommandIcon(id);
    if (marked) {
        // A red triangle in the lower right corner marks a flyout choice.
        QPixmap pm = icon.pixmap(QSize(20, 20));
        QPainter p(&pm);
        // The size is taken from the pixmap itself, which Qt may return smaller than asked. At 20
        // by 20 the triangle's corners are (16,19), (19,19) and (19,16).
        int w = pm.width(), h = pm.height();
        QPainterPath tri;
        tri.moveTo(w - 4, h - 1);
        tri.lineTo(w - 1, h - 1);
        tri.lineTo(w - 1, h - 4);
        tri.closeSubpath();
        p.fillPath(tri, QColor(255, 0, 0));
        p.end();
        icon = QIcon(pm);
    }
    a->setIcon(icon);
    // A bar without the column grid has no such property; the cast then gives null and the step is
    // passed over.
    if (auto* proxy = qobject_cast<QAction*>(a->property("vexo_proxy").value<QObject*>())) {
        proxy->setData(id);
        proxy->setToolTip(a->toolTip());
        proxy->setText(a->text());
        proxy->setStatusTip(a->statusTip());
        proxy->setIcon(icon);
    }
}

int CToolBar::HitTest(CPoint p) const
{
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    if (!bar) return -1;
    QAction* a = bar->actionAt(QPoint(p.x, p.y));
    return a ? static_cast<int>(bar->actions().indexOf(a)) : -1;
}

// Asks the routing about each command button and copies the answer to the action the user sees.
// The frame's timer calls it; a hidden bar is passed over, so its buttons are brought up to date
// only after it is shown again.
void CToolBar::UpdateButtons()
{
    auto* bar = qobject_cast<QToolBar*>(W(m_hWnd));
    if (!bar || !m_pFrame || bar->isHidden()) return;
    for (QAction* a : bar->actions()) {
        UINT id = a->data().toUInt();
        if (!id || a->isSeparator()) continue;
        // A button of the grid of a bar laid out in columns has a hidden
        // action and no widget of the bar's own; a widget that is not a
        // button (a combo) is no command.
        QWidget* w = bar->widgetForAction(a);
        // Three cases meet here. With a widget, only a real tool button goes on, so a combo box is
        // left alone. Without one, a visible action is skipped, and a hidden action goes on
        // because its button is in the grid.
        if (w ? !qobject_cast<QToolButton*>(w) : a->isVisible()) continue;
        ActionCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = false;
        bool handled = m_pFrame->RouteCommand(id, &ui);
        QAction* target = a;
        if (QObject* proxy = a->property("vexo_proxy").value<QObject*>()) target = qobject_cast<QAction*>(proxy);
        if (!target) continue;
        target->setEnabled(handled && ui.m_bEnabled);
        target->setCheckable(ui.m_nCheck >= 0);
        if (ui.m_nCheck >= 0) target->setChecked(ui.m_nCheck > 0);
    }
}

// A plain toolbar needs nothing here, as its commands run from the action's triggered signal.
// CFOToolBar overrides both for its flyouts.
void CToolBar::OnButtonPressed(int) {}
void CToolBar::OnButtonReleased(int, bool) {}

void CToolBar::OnButtonHovered(int index)
{
    UINT id = GetItemID(index);
    if (!id || !IsStatusReady()) return;
    CStatusBar* status = m_pFrame ? m_pFrame->m_pStatusBar : nullptr;
    // The earlier text is saved only on the first prompt. Moving from button A to button B without
    // a leave in between therefore keeps the program's text and not A's prompt.
    if (!m_bPromptShown) m_strPromptBefore = status ? status->GetPaneText(0) : CString();
    m_strPromptShown = CommandPrompt(id);
    m_bPromptShown = true;
    SetStatusText(m_strPromptShown);
}

// Puts back the saved text only if the pane still shows the prompt this bar wrote. A message the
// program set in the meantime is kept.
void CToolBar::OnButtonLeft()
{
    if (!m_bPromptShown) return;
    m_bPromptShown = false;
    CStatusBar* status = m_pFrame ? m_pFrame->m_pStatusBar : nullptr;
    if (IsStatusReady() && status && status->GetPaneText(0) == m_strPromptShown) SetStatusText(m_strPromptBefore);
}

// ---------------------------------------------------------------- flyouts

class CFlyout : public QWidget {
public:
    // The flyout is a top-level popup without a Qt parent, so nothing in Qt frees it; the owning
    // toolbar does so in CloseFlyout. The ids are copied and must hold no separators, since each
    // one takes a cell.
    CFlyout(CFOToolBar* owner, const std::vector<UINT>& ids) : QWidget(nullptr, Qt::Popup), m_pOwner(owner), m_Ids(ids)
    {
        setMouseTracking(true);
        // Closing the popup must not delete it, because the toolbar still holds a pointer to it
        // until CloseFlyout.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // One row of 28 pixel cells with a one pixel border all round: three commands make a
        // window of 86 by 30.
        setFixedSize(static_cast<int>(m_Ids.size()) * kCell + 2, kCell + 2);
    }
    // Maps a point in the flyout to a cell, or -1 outside. The left border is taken off first: x 1
    // to 28 is cell 0 and x 29 is cell 1. With three cells x 85 gives 84 / 28 = 3, which is past
    // the end and so -1.
    int HitIndex(QPoint p) const
    {
        if (p.y() < 0 || p.y() >= height() || p.x() < 1) return -1;
        int i = (p.x() - 1) / kCell;
        return i < static_cast<int>(m_Ids.size()) ? i : -1;
    }
    UINT Command(int i) const { return i >= 0 && i < static_cast<int>(m_Ids.size()) ? m_Ids[static_cast<size_t>(i)] : 0; }
    int Count() const { return static_cast<int>(m_Ids.size()); }
    int m_nHot = -1;

protected:
    static constexpr int kCell = 28;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().dark().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        for (int i = 0; i < Count(); ++i) {
            QRect cell(1 + i * kCell, 1, kCell, kCell);
            if (i == m_nHot) {
                p.fillRect(cell.adjusted(1, 1, -1, -1), palette().highlight().color().lighter(170));
                p.setPen(palette().highlight().color());
                p.drawRect(cell.adjusted(1, 1, -2, -2));
            }
            CommandIcon(Command(i)).paint(&p, cell.adjusted(4, 4, -4, -4));
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        int hot = HitIndex(e->position().toPoint());
        // Repaints only when the highlighted cell changes, not for each mouse movement inside it.
        if (hot != m_nHot) {
            m_nHot = hot;
            setToolTip(hot >= 0 ? Q(CommandTip(Command(hot))) : QString());
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        int hot = HitIndex(e->position().toPoint());
        m_nHot = hot;
        CFOToolBar* owner = m_pOwner;
        // The choice runs from the event loop after this handler has returned, because it closes
        // the flyout and runs a command that may do anything. With the toolbar's widget as context
        // the call is dropped if that widget is destroyed first. A release outside the cells
        // closes the flyout without a choice.
        QTimer::singleShot(0, W(owner->m_hWnd), [owner, hot] {
            if (hot >= 0) owner->ChooseFromFlyout(hot);
            else owner->CloseFlyout();
        });
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A popup also receives presses made outside it, and these dismiss the flyout. A press
        // inside does nothing yet, as the release makes the choice.
        if (!rect().contains(e->position().toPoint())) {
            CFOToolBar* owner = m_pOwner;
            QTimer::singleShot(0, W(owner->m_hWnd), [owner] { owner->CloseFlyout(); });
        }
    }

private:
    CFOToolBar* m_pOwner;
    std::vector<UINT> m_Ids;
};

CFOToolBar::CFOToolBar() = default;

CFOToolBar::~CFOToolBar()
{
    // The flyout has no Qt parent, so it would outlive the bar if it were not closed here.
    CloseFlyout();
}

// The flyout is stored under the command the button shows now, not under its index. The buttons
// must therefore be loaded first; an index out of range is ignored.
void CFOToolBar::AddFlyout(int buttonIndex, UINT toolbarResource)
{
    if (buttonIndex < 0 || buttonIndex >= GetCount()) return;
    m_Flyouts.emplace_back(GetItemID(buttonIndex), toolbarResource);
    m_bHasFlyouts = true;
}

int CFOToolBar::FlyoutResourceOf(UINT command) const
{
    for (const auto& [cmd, res] : m_Flyouts)
        if (cmd == command) return static_cast<int>(res);
    return -1;
}

// Records the button and, if its command has a flyout, starts a 500 ms timer. Holding the button
// that long opens the flyout through OnTimer; an earlier release stops the timer in
// OnButtonReleased. The recorded index is later used by OpenFlyout and ChooseFromFlyout.
void CFOToolBar::OnButtonPressed(int index)
{
    m_nPressed = index;
    if (index < 0) return;
    int res = FlyoutResourceOf(GetItemID(index));
    if (res < 0) return;
    m_nFlyoutId = static_cast<UINT>(res);
    SetTimer(1, 500);
}

void CFOToolBar::OnTimer(UINT_PTR id)
{
    if (id != 1) return CToolBar::OnTimer(id);
    OpenFlyout();
}

// Opens the flyout of the button recorded by OnButtonPressed, using the index and resource id set
// there. It returns false, with any earlier flyout closed, when the resource is unknown or no
// button is recorded.
bool CFOToolBar::OpenFlyout()
{
    CloseFlyout();
    // The timer repeats by itself, so it is stopped here, or the flyout would be opened afresh
    // every half second.
    KillTimer(1);
    const auto* ids = FindToolbarResource(m_nFlyoutId);
    if (!ids || m_nPressed < 0) return false;
    // Separators are left out, so a flyout index counts commands alone and differs from the index
    // in the resource: 10, 0, 11 gives 10 at 0 and 11 at 1.
    std::vector<UINT> cmds;
    for (UINT c : *ids)
        if (c) cmds.push_back(c);
    m_pFlyout = new CFlyout(this, cmds);
    CRect r = GetItemRect(m_nPressed);
    CPoint tl = ClientToScreen({r.left, r.top});
    CPoint br = ClientToScreen({r.right, r.bottom});
    DWORD side = GetDockSide();
    // Beside a vertical bar the flyout opens to the right of the button; for a bar at the top, at
    // the bottom or floating it opens below it.
    if (side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_RIGHT) m_FlyoutPos = {br.x, tl.y};
    else m_FlyoutPos = {tl.x, br.y};
    m_pFlyout->move(m_FlyoutPos.x, m_FlyoutPos.y);
    // The pressed button's release goes to the flyout now.
    if (auto* bar = qobject_cast<QToolBar*>(W(m_hWnd)))
        if (QAction* a = ActionAt(m_hWnd, m_nPressed))
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setDown(false);
    m_pFlyout->show();
    m_pFlyout->setFocus();
    return true;
}

CPoint CFOToolBar::FlyoutPosition() const { return m_FlyoutPos; }

void CFOToolBar::ChooseFromFlyout(int flyoutIndex)
{
    if (!m_pFlyout) return;
    // The command has to be read before CloseFlyout, which clears the pointer to the flyout.
    UINT cmd = m_pFlyout->Command(flyoutIndex);
    CloseFlyout();
    if (!cmd || m_nPressed < 0) return;
    UINT pressedCmd = GetItemID(m_nPressed);
    // The entry is filed under the new command, or the next long press would not find it. If the
    // button showed 101 with flyout 500 and 103 is chosen, (101, 500) becomes (103, 500). This
    // must come before SetButtonCommand changes the button.
    for (auto& entry : m_Flyouts)
        if (entry.first == pressedCmd) {
            entry.first = cmd;
            break;
        }
    SetButtonCommand(m_nPressed, cmd, true);
    // RunCommand checks the command's state itself, so choosing a disabled command changes the
    // button but runs nothing.
    if (m_pFrame) m_pFrame->RunCommand(cmd);
}

void CFOToolBar::CloseFlyout()
{
    if (!m_pFlyout) return;
    CFlyout* f = m_pFlyout;
    // The member is cleared first, so a second call during the hide finds nothing to do. The
    // deletion waits for the event loop, since the flyout's own events may still be in progress.
    m_pFlyout = nullptr;
    f->hide();
    f->deleteLater();
}

void CFOToolBar::OnButtonReleased(int, bool)
{
    // A release within the half second is a plain click: the flyout stays closed and the button's
    // action runs its command.
    KillTimer(1);
}

// ---------------------------------------------------------------- status bar

// The status bar's pane of that index, as its panes were made.
static QLabel* PaneOf(QStatusBar* bar, int index)
{
    if (!bar) return nullptr;
    // Panes are found by the number stored on the label, not by the order of children, because
    // ordinary and permanent panes sit in different places on the bar.
    for (QLabel* l : bar->findChildren<QLabel*>())
        if (l->property("vexo_pane").isValid() && l->property("vexo_pane").toInt() == index) return l;
    return nullptr;
}

namespace {

// The prompts of buttons and menu entries under the mouse go to the first
// pane, the one line where the program talks to the user. The toolkit
// would paint them as a message of its own across the pane while the
// pane's text stays: two texts over each other. Leaving gives back the
// text from before, unless the program has written another meanwhile.
class StatusTipToPane : public QObject {
public:
    explicit StatusTipToPane(QStatusBar* bar) : QObject(bar), m_Bar(bar) {}

protected:
    // Handles Qt's status tip events and passes on the rest. Returning true keeps the main window
    // from showing the tip as its own message; when there is no first pane, false lets Qt do just
    // that.
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::StatusTip) return QObject::eventFilter(obj, e);
        QLabel* pane = PaneOf(m_Bar, 0);
        if (!pane) return false;
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (!tip.isEmpty()) {
            // Saved once for a run of tips, so going from one menu entry to the next does not take
            // the first entry's prompt for the program's text.
            if (!m_Showing) m_Before = pane->text();
            m_Showing = true;
            m_Shown = tip;
            // An empty tip is how Qt says that the mouse has left; it is handled in the branch
            // below.
            pane->setText(tip);
        } else if (m_Showing) {
            m_Showing = false;
            if (pane->text() == m_Shown) pane->setText(m_Before);
        }
        return true;
    }

private:
    QStatusBar* m_Bar;
    QString m_Before, m_Shown;
    bool m_Showing = false;
};

}  // namespace

bool CStatusBar::Create(CFrameWnd* frame, UINT id)
{
    auto* mw = frame ? qobject_cast<QMainWindow*>(W(frame->m_hWnd)) : nullptr;
    if (!mw) return false;
    auto* bar = new QStatusBar(mw);
    mw->setStatusBar(bar);
    // Status tips climb from the widget under the mouse to the main window, so one filter there
    // catches those of menus and buttons alike. The filter is a child of the status bar and goes
    // with it.
    mw->installEventFilter(new StatusTipToPane(bar));
    Attach(H(bar), id, frame, false);
    // The frame needs this link for SetMessageText, and toolbars use it to read and restore the
    // first pane.
    frame->m_pStatusBar = this;
    return true;
}

// Makes one pane for each id and numbers it by its place in the array, which is the index
// SetPaneText and GetPaneText use. Id 0 makes the pane that takes the spare width; another id
// names a string that serves only to measure the pane, which starts empty.
bool CStatusBar::SetIndicators(const UINT* ids, int count)
{
    auto* bar = qobject_cast<QStatusBar*>(W(m_hWnd));
    if (!bar) return false;
    for (int i = 0; i < count; ++i) {
        auto* l = new QLabel;
        l->setProperty("vexo_pane", i);
        if (ids[i] == 0) {
            l->setText(QString());
            bar->addWidget(l, 1);
        } else {
            QString sizing = Q(LoadResString(ids[i]));
            // The string's width plus 12 pixels is the least width: a 40 pixel text gives 52. The
            // pane does not shrink when its text is shorter or empty.
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(sizing) + 12);
            l->setFrameShape(QFrame::StyledPanel);
            l->setFrameShadow(QFrame::Sunken);
            bar->addPermanentWidget(l);
        }
    }
    return true;
}

static QLabel* Pane(HWND h, int index)
{
    return PaneOf(qobject_cast<QStatusBar*>(W(h)), index);
}

void CStatusBar::SetPaneText(int index, const char* text)
{
    if (QLabel* l = Pane(m_hWnd, index)) l->setText(Q(text));
}

CString CStatusBar::GetPaneText(int index) const
{
    QLabel* l = Pane(m_hWnd, index);
    return l ? C(l->text()) : CString();
}

void CStatusBar::AddControl(CWnd* control)
{
    auto* bar = qobject_cast<QStatusBar*>(W(m_hWnd));
    if (bar && control && control->m_hWnd) bar->addPermanentWidget(W(control->m_hWnd));
}

// ---------------------------------------------------------------- docking bars

bool CSizingControlBar::Create(const char* title, CFrameWnd* frame, CSize size, UINT id)
{
    auto* mw = frame ? qobject_cast<QMainWindow*>(W(frame->m_hWnd)) : nullptr;
    auto* dock = new QDockWidget(Q(title), mw);
    dock->setObjectName(QStringLiteral("dock_%1").arg(id));
    // A dock widget holds a single widget, so this container with its layout takes the content;
    // SetChild and AddView both rely on the layout being there.
    auto* inner = new QWidget;
    inner->setLayout(new QVBoxLayout);
    inner->layout()->setContentsMargins(0, 0, 0, 0);
    // The wanted width is capped as a minimum, so a wide bar can still be narrowed: 300 gives a
    // minimum of 240, 200 stays 200, and 0 or less gives 80.
    inner->setMinimumWidth(size.cx > 0 ? std::min(size.cx, 240) : 80);
    dock->setWidget(inner);
    dock->resize(size.cx, size.cy);
    Attach(H(dock), id, frame, false);
    if (mw) mw->addDockWidget(Qt::LeftDockWidgetArea, dock);
    return true;
}

// Moves the child's widget into the dock's container. The show at the end is needed, because Qt
// hides a widget when its parent changes.
void CSizingControlBar::SetChild(CWnd* child)
{
    auto* dock = qobject_cast<QDockWidget*>(W(m_hWnd));
    if (!dock || !child || !child->m_hWnd) return;
    W(child->m_hWnd)->setParent(dock->widget());
    dock->widget()->layout()->addWidget(W(child->m_hWnd));
    W(child->m_hWnd)->show();
}

namespace {

// The scrolling holder of a tab page: it asks the bar for no room of its own,
// so the bar keeps its size whatever the page holds.
class PageScroller : public QScrollArea {
public:
    QSize sizeHint() const override { return QSize(0, 0); }
};

}  // namespace

// Creates a page of the given class and adds it as a tab; the tab widget itself is made with the
// first page. Returns null, with no tab added, when there is no dock, no class or the class does
// not make a window. The page is then handed to the parent frame, so the caller should not delete
// the returned pointer.
CWnd* CSizingTabCtrlBar::AddView(const char* label, const CRuntimeClass* cls)
{
    auto* dock = qobject_cast<QDockWidget*>(W(m_hWnd));
    if (!dock || !cls) return nullptr;
    QWidget* inner = dock->widget();
    auto* tabs = inner->findChild<QTabWidget*>();
    if (!tabs) {
        tabs = new QTabWidget(inner);
        tabs->setDocumentMode(true);
        tabs->setTabPosition(QTabWidget::South);
        inner->layout()->addWidget(tabs);
    }
    CObject* obj = cls->CreateObject();
    auto* page = DynamicDowncast<CWnd>(obj);
    if (!page) {
        // The object was made here and nobody else knows it, so it is freed here when it turns out
        // not to be a window.
        delete obj;
        return nullptr;
    }
    // A page made from a dialog template is built from it; any other page
    // is a plain window.
    if (!page->m_hWnd) {
        // Only a page that did not make its window on construction is built here, which keeps an
        // existing window from being created twice.
        if (auto* form = DynamicDowncast<CDialog>(page)) form->CreateAsChild(this);
        else page->CreateChild(nullptr, 0);
    }
    // A page larger than the bar scrolls instead of stretching the bar and
    // holding the main window's size up.
    auto* scroll = new PageScroller;
    scroll->setFrameShape(QFrame::NoFrame);
    // The page grows with the bar, and scroll bars appear only once the bar is smaller than the
    // page's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(W(page->m_hWnd));
    tabs->addTab(scroll, Q(label));
    m_Pages.push_back(page);
    if (auto* f = DynamicDowncast<CFrameWnd>(m_pParent)) f->AdoptWindow(page);
    return page;
}

int CSizingTabCtrlBar::GetTabCount() const { return static_cast<int>(m_Pages.size()); }
CWnd* CSizingTabCtrlBar::GetPage(int i) const { return i >= 0 && i < GetTabCount() ? m_Pages[static_cast<size_t>(i)] : nullptr; }

// ---------------------------------------------------------------- tab window

bool CTabWnd::Create(CWnd* parent, UINT id, bool tabsOnTop)
{
    // m_Tabs runs parallel to the Qt tabs, so it must start empty together with the new tab
    // widget.
    m_Tabs.clear();
    QWidget* p = parent ? W(parent->m_hWnd) : nullptr;
    auto* tabs = new QTabWidget(p);
    tabs->setDocumentMode(true);
    tabs->setTabPosition(tabsOnTop ? QTabWidget::North : QTabWidget::South);
    tabs->setIconSize(QSize(16, 16));
    Attach(H(tabs), id, parent, true);
    // Reports a tab chosen by the user. AddTab, ActivateTab and DeleteTab block the tab widget's
    // signals, so changes made through them do not come back here. Index -1, meaning that no tab
    // is left, is not passed on.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int index) {
        if (m_OnTabSelected && index >= 0) m_OnTabSelected(index);
    });
    if (p && p->layout()) p->layout()->addWidget(tabs);
    tabs->show();
    return true;
}

// Returns the new tab's index, or -1 if the tab widget or the window does not exist yet. Signals
// are blocked because Qt makes the first tab current at once, which would otherwise be reported as
// the user's choice.
int CTabWnd::AddTab(CWnd* window, const char* label)
{
    auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd));
    if (!tabs || !window || !window->m_hWnd) return -1;
    QSignalBlocker block(tabs);
    int i = tabs->addTab(W(window->m_hWnd), Q(label));
    m_Tabs.push_back(window);
    return i;
}

void CTabWnd::SetTabIcon(int index, UINT icon)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd))) tabs->setTabIcon(index, ResourceIcon(icon));
}

// Switches the tab without calling m_OnTabSelected, so code that reacts to a selection can call
// this without starting a loop. The caller must do whatever else the switch calls for.
void CTabWnd::ActivateTab(int index)
{
    auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd));
    if (!tabs || index < 0 || index >= tabs->count()) return;
    QSignalBlocker block(tabs);
    tabs->setCurrentIndex(index);
}

int CTabWnd::GetActiveTab() const
{
    auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd));
    return tabs ? tabs->currentIndex() : -1;
}

CWnd* CTabWnd::GetActiveWnd() const { return GetTabWnd(GetActiveTab()); }

int CTabWnd::FindTab(const CWnd* window) const
{
    for (size_t i = 0; i < m_Tabs.size(); ++i)
        if (m_Tabs[i] == window) return static_cast<int>(i);
    return -1;
}

CWnd* CTabWnd::GetTabWnd(int index) const
{
    return index >= 0 && index < GetTabCount() ? m_Tabs[static_cast<size_t>(index)] : nullptr;
}

CString CTabWnd::GetTabLabel(int index) const
{
    auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd));
    return tabs ? C(tabs->tabText(index)) : CString();
}

void CTabWnd::SetTabLabel(int index, const char* label)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd))) tabs->setTabText(index, Q(label));
}

// Removes the tab and destroys its window. Qt's removeTab only takes the page out, so the window
// needs its own DestroyWindow. It leaves m_Tabs first, so that FindTab and GetTabWnd no longer
// return it while it is going. If another tab becomes current, m_OnTabSelected is not told.
void CTabWnd::DeleteTab(int index)
{
    auto* tabs = qobject_cast<QTabWidget*>(W(m_hWnd));
    if (!tabs || index < 0 || index >= GetTabCount()) return;
    QSignalBlocker block(tabs);
    CWnd* wnd = m_Tabs[static_cast<size_t>(index)];
    tabs->removeTab(index);
    m_Tabs.erase(m_Tabs.begin() + index);
    if (wnd) wnd->DestroyWindow();
}

int CTabWnd::GetTabCount() const { return static_cast<int>(m_Tabs.size()); }

// ---------------------------------------------------------------- frames

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    m_Adopted.clear();
}

void CFrameWnd::AdoptWindow(CWnd* wnd)
{
    if (wnd) m_Adopted.emplace_back(wnd);
}

void CFrameWnd::DestroyWindow()
{
    // Decided before anything is torn down, because the application's pointer to this frame is
    // cleared on the next line. Quit comes last, when the window is gone.
    bool main = AfxGetMainWnd() == this && AfxGetApp();
    if (main) AfxGetApp()->m_pMainWnd = nullptr;
    CWnd::DestroyWindow();
    if (main) AfxGetApp()->Quit(0);
}

namespace {

// Builds the menu bar and the shortcuts of a resource id. A missing menu resource leaves the
// present menu bar alone, and top-level items that are not popups are passed over.
void InstallMenusAndAccels(CFrameWnd* frame, QMainWindow* mw, UINT resourceId)
{
    if (const auto* items = FindMenuResource(resourceId)) {
        QMenuBar* bar = mw->menuBar();
        bar->clear();
        for (const auto& it : *items) {
            if (!it.popup) continue;
            QMenu* m = bar->addMenu(Q(it.text.c_str()));
            FillMenu(m, it.items, frame);
        }
    }
    if (const auto* accels = FindAcceleratorResource(resourceId)) {
        for (const auto& acc : *accels) {
            auto* a = new QAction(mw);
            a->setShortcut(KeyOf(acc.key));
            a->setShortcutContext(Qt::WindowShortcut);
            UINT id = acc.command;
            QObject::connect(a, &QAction::triggered, mw, [frame, id] { frame->RunCommand(id); });
            // A shortcut works only if its action belongs to a widget of the window; adding it to
            // the main window does this without showing the action in a menu.
            mw->addAction(a);
        }
    }
}

}  // namespace

// Creates the main window, then its menus, then lets OnCreate add bars and OnCreateClient the
// content. The window is marked and attached before these calls, since bars and views made in them
// look up their frame's widget. If either refuses, loading stops with false and the update timer
// is never started.
bool CFrameWnd::LoadFrame(UINT resourceId, CWnd* parent, CCreateContext* context)
{
    AfxEnsureToolkit();
    m_nIDResource = resourceId;
    auto* mw = new Forwarding<QMainWindow>(this, parent ? W(parent->m_hWnd) : nullptr);
    mw->paintThroughOwner = false;
    mw->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    MarkFrame(mw, this);
    Attach(H(mw), resourceId, parent, true);
    QImage icon = ResourceImage(resourceId);
    if (!icon.isNull()) mw->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    InstallMenusAndAccels(this, mw, resourceId);
    if (!OnCreate()) return false;
    if (!OnCreateClient(context)) return false;
    // Toolbar buttons follow their commands' state as the program idles.
    auto* idle = new QTimer(mw);
    QObject::connect(idle, &QTimer::timeout, mw, [mw] {
        // Bars are looked up anew at each tick, so one added or deleted since the last tick needs
        // no registration.
        for (QToolBar* t : mw->findChildren<QToolBar*>())
            if (auto* owner = DynamicDowncast<CToolBar>(CWnd::FromHandle(H(t)))) owner->UpdateButtons();
    });
    idle->start(300);
    return true;
}

bool CFrameWnd::OnCreate() { return true; }
bool CFrameWnd::OnCreateClient(CCreateContext*) { return true; }
CView* CFrameWnd::GetActiveView() const { return m_pActiveView; }

// The new view is stored before the two notices go out, so both views already see the final state
// through GetActiveView. The old view is told first, then the new one. Passing null leaves no
// active view, and setting the same view again sends nothing.
void CFrameWnd::SetActiveView(CView* view)
{
    if (m_pActiveView == view) return;
    CView* old = m_pActiveView;
    m_pActiveView = view;
    if (old) old->OnActivateView(false);
    if (view) view->OnActivateView(true);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

// The search starts at the parent widget, so asking for a frame gives the frame around it and not
// the frame itself: for an MDI child this is the main frame.
CFrameWnd* CFrameWnd::GetParentFrame(const CWnd* wnd)
{
    if (!wnd || !wnd->m_hWnd) return nullptr;
    QWidget* w = W(wnd->m_hWnd)->parentWidget();
    return FrameOfWidget(w);
}

// Offers a command to the view, its document, this frame and then the application, and stops at
// the first that takes it, so a view can override what the application does for the same id. With
// an update object the call asks for the command's state; with null it runs the command. The
// application is asked only by the main frame.
bool CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui)
{
    CView* view = GetActiveView();
    if (view && view->OnCmdMsg(id, ui)) return true;
    CDocument* doc = view ? view->GetDocument() : GetActiveDocument();
    if (doc && doc->OnCmdMsg(id, ui)) return true;
    if (CCmdTarget::OnCmdMsg(id, ui)) return true;
    if (AfxGetMainWnd() == this && AfxGetApp() && AfxGetApp()->OnCmdMsg(id, ui)) return true;
    return false;
}

bool CFrameWnd::RouteCommand(UINT id, CCmdUI* ui) { return OnCmdMsg(id, ui); }

// True only if some handler took the request and the update object came out enabled; a command
// nobody handles counts as disabled.
bool CFrameWnd::IsCommandEnabled(UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_bEnabled = false;
    return RouteCommand(id, &ui) && ui.m_bEnabled;
}

// Gives the check state as the update object holds it after routing: negative for none, 0 for
// unchecked, above 0 for checked. An unhandled command leaves the object's initial value.
int CFrameWnd::GetCommandCheck(UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    RouteCommand(id, &ui);
    return ui.m_nCheck;
}

void CFrameWnd::RunCommand(UINT id)
{
    // A command its update disables does not run (as from a greyed item).
    if (!IsCommandEnabled(id)) return;
    // The second routing, without an update object, is the one that runs the command.
    RouteCommand(id, nullptr);
}

void CFrameWnd::EnableDocking(DWORD) {}

// Places a bar at one edge. An unknown side or 0 puts a toolbar at the top and a dock widget on
// the left. For a bar already in the window, Qt moves it to the new area.
void CFrameWnd::DockControlBar(CControlBar* bar, DWORD side)
{
    auto* mw = qobject_cast<QMainWindow*>(W(m_hWnd));
    if (!mw || !bar || !bar->m_hWnd) return;
    if (auto* t = qobject_cast<QToolBar*>(W(bar->m_hWnd))) {
        Qt::ToolBarArea area = side == CBRS_ALIGN_LEFT ? Qt::LeftToolBarArea
                             : side == CBRS_ALIGN_RIGHT ? Qt::RightToolBarArea
                             : side == CBRS_ALIGN_BOTTOM ? Qt::BottomToolBarArea
                                                         : Qt::TopToolBarArea;
        mw->addToolBar(area, t);
    } else if (auto* d = qobject_cast<QDockWidget*>(W(bar->m_hWnd))) {
        Qt::DockWidgetArea area = side == CBRS_ALIGN_RIGHT ? Qt::RightDockWidgetArea
                                : side == CBRS_ALIGN_TOP ? Qt::TopDockWidgetArea
                                : side == CBRS_ALIGN_BOTTOM ? Qt::BottomDockWidgetArea
                                                            : Qt::LeftDockWidgetArea;
        mw->addDockWidget(area, d);
    }
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show, bool)
{
    if (!bar || !bar->m_hWnd) return;
    W(bar->m_hWnd)->setVisible(show);
}

void CFrameWnd::RecalcLayout()
{
    if (QWidget* w = W(m_hWnd))
        if (w->layout()) w->layout()->activate();
}

void CFrameWnd::SetMenuResource(UINT menuId)
{
    if (auto* mw = qobject_cast<QMainWindow*>(W(m_hWnd))) InstallMenusAndAccels(this, mw, menuId);
}

// Registers a toolbar as a source of menu pictures, once at most. The order matters:
// FindButtonImage returns the first registered bar that has the command. The pointers are not
// owned, so a bar must live as long as the frame's menus are used.
void CFrameWnd::AddMenuImages(CToolBar* toolbar)
{
    if (!toolbar) return;
    for (CToolBar* t : m_MenuImageBars)
        if (t == toolbar) return;
    m_MenuImageBars.push_back(toolbar);
}

CToolBar* CFrameWnd::FindButtonImage(UINT id, int* index) const
{
    for (CToolBar* t : m_MenuImageBars) {
        int i = t->CommandToIndex(id);
        if (i >= 0) {
            if (index) *index = i;
            return t;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

bool CFrameWnd::IsMaximized() const { return m_hWnd && W(m_hWnd)->isMaximized(); }
void CFrameWnd::ShowMaximized() { if (m_hWnd) W(m_hWnd)->showMaximized(); }

// Gives the rectangle to save for the next start: for a maximised or minimised window the one it
// returns to, else the present one. If Qt has no valid normal geometry, the present one serves.
// The +1 turns Qt's inclusive edges into exclusive ones, so 0 to 799 becomes 0 to 800 and
// SetNormalRect gets back the width 800.
CRect CFrameWnd::GetNormalRect() const
{
    if (!m_hWnd) return {};
    QWidget* w = W(m_hWnd);
    QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    if (!r.isValid()) r = w->geometry();
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void CFrameWnd::SetNormalRect(const CRect& r)
{
    if (m_hWnd && !r.IsRectEmpty()) W(m_hWnd)->setGeometry(r.left, r.top, r.Width(), r.Height());
}

void CFrameWnd::SetMessageText(const char* text)
{
    if (m_pStatusBar) m_pStatusBar->SetPaneText(0, text);
}

void CFrameWnd::OnClose() { DestroyWindow(); }

// ---------------------------------------------------------------- MDI

namespace {

// The Qt side of an MDI child. Its close button does not close it: the event is refused and passed
// to the owner's OnClose, which may ask about unsaved changes and decides whether the window goes.
class SubWindow : public QMdiSubWindow {
public:
    explicit SubWindow(CMDIChildWnd* owner) : m_Owner(owner) { setAttribute(Qt::WA_DeleteOnClose, false); }
    // Set to null when the owner leaves its window. Code that gets from a Qt sub-window to the
    // frame object must allow for null here.
    CMDIChildWnd* m_Owner;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (m_Owner) m_Owner->OnClose();
    }
};

}  // namespace

bool CMDIFrameWnd::LoadFrame(UINT resourceId, CWnd* parent, CCreateContext* context)
{
    AfxEnsureToolkit();
    m_nIDResource = resourceId;
    auto* mw = new Forwarding<QMainWindow>(this, parent ? W(parent->m_hWnd) : nullptr);
    mw->paintThroughOwner = false;
    MarkFrame(mw, this);
    Attach(H(mw), resourceId, parent, true);
    auto* area = new QMdiArea(mw);
    area->setViewMode(QMdiArea::SubWindowView);
    area->setBackground(QColor(128, 128, 128));
    mw->setCentralWidget(area);
    // The handler looks the frame up by its handle each time, so it does nothing once the frame
    // object is gone. Qt passes null when no sub-window is active, and this goes on as a null
    // child.
    QObject::connect(area, &QMdiArea::subWindowActivated, mw, [mw](QMdiSubWindow* sub) {
        auto* self = DynamicDowncast<CMDIFrameWnd>(CWnd::FromHandle(H(mw)));
        if (!self) return;
        auto* s = dynamic_cast<SubWindow*>(sub);
        self->OnChildActivated(s ? s->m_Owner : nullptr);
    });
    QImage icon = ResourceImage(resourceId);
    if (!icon.isNull()) mw->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    InstallMenusAndAccels(this, mw, resourceId);
    if (!OnCreate()) return false;
    auto* idle = new QTimer(mw);
    QObject::connect(idle, &QTimer::timeout, mw, [mw] {
        // The frame object may be gone while its window waits for deletion.
        auto* self = DynamicDowncast<CMDIFrameWnd>(CWnd::FromHandle(H(mw)));
        if (!self) return;
        for (QToolBar* t : mw->findChildren<QToolBar*>())
            if (auto* owner = DynamicDowncast<CToolBar>(CWnd::FromHandle(H(t)))) owner->UpdateButtons();
        // Child titles are refreshed by polling, so a document need not announce a change: "Plan"
        // becomes "Plan *" within about 300 ms of being modified.
        for (CMDIChildWnd* c : self->GetChildren())
            if (CDocument* d = c->GetActiveDocument())
                c->SetTitle((d->GetTitle() + (d->IsModified() ? " *" : "")).GetString());
    });
    idle->start(300);
    (void)context;
    return true;
}

static QMdiArea* AreaOf(HWND h)
{
    auto* mw = qobject_cast<QMainWindow*>(W(h));
    return mw ? qobject_cast<QMdiArea*>(mw->centralWidget()) : nullptr;
}

// Qt reports no active sub-window while the program's window is not the active one, so the current
// one is tried next and then the last in the list. Commands thus still reach a document while the
// focus is elsewhere. Null means there are no children, or the one found has lost its owner.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    QMdiArea* area = AreaOf(m_hWnd);
    if (!area) return nullptr;
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub) sub = area->currentSubWindow();
    if (!sub && !area->subWindowList().isEmpty()) sub = area->subWindowList().back();
    auto* s = dynamic_cast<SubWindow*>(sub);
    return s ? s->m_Owner : nullptr;
}

// Leaves out sub-windows whose owner is already gone, so the returned pointers can be used
// directly.
std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildren() const
{
    std::vector<CMDIChildWnd*> out;
    if (QMdiArea* area = AreaOf(m_hWnd))
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* s = dynamic_cast<SubWindow*>(sub); s && s->m_Owner) out.push_back(s->m_Owner);
    return out;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    QMdiArea* area = AreaOf(m_hWnd);
    // The plain cast holds because CMDIChildWnd::LoadFrame attaches a SubWindow, never another
    // kind of widget, as a child's handle.
    if (area && child && child->m_hWnd) area->setActiveSubWindow(static_cast<QMdiSubWindow*>(W(child->m_hWnd)));
}

CView* CMDIFrameWnd::GetActiveView() const
{
    CMDIChildWnd* c = MDIGetActive();
    return c ? c->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* c = MDIGetActive();
    return c ? c->GetActiveDocument() : nullptr;
}

// Without an open child the main frame itself is returned, so the result is never null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* c = MDIGetActive();
    return c ? static_cast<CFrameWnd*>(c) : this;
}

void CMDIFrameWnd::MDICascade()
{
    QMdiArea* a = AreaOf(m_hWnd);
    if (!a) return;
    // Qt places the windows in steps but sizes each to its size hint, which
    // for a view with no preferred size is little more than the title bar.
    // Each window instead reaches from its own corner to the far edges less
    // the steps still to come, and never drops below half the area.
    a->cascadeSubWindows();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : a->subWindowList())
        if (sub->isVisible() && !sub->isMinimized()) shown << sub;
    if (shown.isEmpty()) return;
    QSize area = a->viewport()->size();
    int farX = 0, farY = 0;
    for (QMdiSubWindow* sub : shown) {
        farX = std::max(farX, sub->x());
        farY = std::max(farY, sub->y());
    }
    // The largest offset is taken off so that the last window still ends inside the area. In an
    // area 1000 wide with windows at 0, 30 and 60, each becomes 940 wide. If the offsets reach
    // 600, half the area, 500, is used instead of 400.
    int w = std::max(area.width() - farX, area.width() / 2);
    int h = std::max(area.height() - farY, area.height() / 2);
    for (QMdiSubWindow* sub : shown) sub->resize(std::max(w, sub->minimumWidth()), std::max(h, sub->minimumHeight()));
}

void CMDIFrameWnd::MDITile()
{
    if (QMdiArea* a = AreaOf(m_hWnd)) a->tileSubWindows();
}

// Tells the child that was active that it no longer is, then tells the new one. The last child is
// remembered only as an address and may have been destroyed since, so it is looked up among the
// living children before it is called. A repeat for the same child sends nothing, a null child
// only deactivates, and a change of main frame forgets the last child.
void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* child)
{
    static CMDIChildWnd* s_last = nullptr;
    static CMDIFrameWnd* s_frame = nullptr;
    if (s_frame != this) s_last = nullptr;
    s_frame = this;
    if (s_last == child) return;
    std::vector<CMDIChildWnd*> alive = GetChildren();
    bool lastAlive = std::find(alive.begin(), alive.end(), s_last) != alive.end();
    if (s_last && lastAlive) s_last->OnMDIActivate(false);
    s_last = child;
    if (child) child->OnMDIActivate(true);
}

bool CMDIChildWnd::LoadFrame(UINT resourceId, CWnd* parent, CCreateContext* context)
{
    AfxEnsureToolkit();
    m_nIDResource = resourceId;
    // Without a given parent the child goes to the main frame. The result becomes m_pParent in
    // Attach, which is where GetMDIFrame finds it later.
    auto* mdi = DynamicDowncast<CMDIFrameWnd>(parent ? parent : AfxGetMainWnd());
    QMdiArea* area = mdi ? AreaOf(mdi->m_hWnd) : nullptr;
    auto* sub = new SubWindow(this);
    auto* client = MakePlainWidget(this, nullptr);
    static_cast<Forwarding<QWidget>*>(client)->paintThroughOwner = false;
    client->setLayout(new QVBoxLayout);
    client->layout()->setContentsMargins(0, 0, 0, 0);
    sub->setWidget(client);
    MarkFrame(sub, this);
    Attach(H(sub), resourceId, mdi, true);
    QImage icon = ResourceImage(resourceId);
    if (!icon.isNull()) sub->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    if (!OnCreate()) return false;
    if (!OnCreateClient(context)) return false;
    // The window joins the area last, after OnCreateClient, so that Qt's activation of it comes
    // when the content has been created. A child that fails before this point never appears.
    if (area) area->addSubWindow(sub);
    return true;
}

CMDIChildWnd::~CMDIChildWnd()
{
    if (!m_hWnd) return;
    auto* sub = static_cast<SubWindow*>(W(m_hWnd));
    // The link is cut before the sub-window is removed, because the removal can activate another
    // window or send events, and these must not reach an object being destroyed. After
    // DestroyWindow the handle is expected to be null, and the destructor has nothing left to do.
    sub->m_Owner = nullptr;
    if (CMDIFrameWnd* f = GetMDIFrame())
        if (QMdiArea* area = AreaOf(f->m_hWnd)) area->removeSubWindow(sub);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const { return DynamicDowncast<CMDIFrameWnd>(m_pParent); }

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* f = GetMDIFrame()) f->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    if (m_hWnd) W(m_hWnd)->showMaximized();
}

void CMDIChildWnd::OnMDIActivate(bool) {}

CDocument* CMDIChildWnd::GetActiveDocument()
{
    CView* v = GetActiveView();
    // The frame's own document pointer serves when there is no active view.
    return v ? v->GetDocument() : m_pDocument;
}

void CMDIChildWnd::SetTitle(const char* title)
{
    if (m_hWnd) W(m_hWnd)->setWindowTitle(Q(title));
}

void CMDIChildWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    if (doc && tmpl) {
        // The last window of a document closes the document.
        if (!doc->SaveModified()) return;
        tmpl->RemoveDocument(doc);
        return;
    }
    DestroyWindow();
}

// Takes the sub-window out of the MDI area before the base class destroys it. The owner link is
// cleared first for the same reason as in the destructor, and a second call returns at once.
void CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd) return;
    auto* sub = static_cast<SubWindow*>(W(m_hWnd));
    sub->m_Owner = nullptr;
    if (CMDIFrameWnd* f = GetMDIFrame())
        if (QMdiArea* area = AreaOf(f->m_hWnd)) area->removeSubWindow(sub);
    CFrameWnd::DestroyWindow();
}

// ---------------------------------------------------------------- views

CView::~CView()
{
    // A view destroyed without DestroyWindow must still leave its document's list, or the document
    // would go on updating a dead view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

// Makes a plain widget for the view and joins it to the document in the context. Without a context
// or document the view is still created, and m_pDocument stays as it was.
bool CView::CreateView(CWnd* parent, CCreateContext* context)
{
    QWidget* p = parent ? W(parent->m_hWnd) : nullptr;
    QWidget* w = MakePlainWidget(this, p);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setAutoFillBackground(false);
    Attach(H(w), 0xE900, parent, true);
    if (context && context->m_pCurrentDoc) {
        m_pDocument = context->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return true;
}

void CView::DestroyWindow()
{
    // The view leaves the document before its window goes, so no update reaches it without a
    // window. Clearing the pointer afterwards keeps the destructor from removing it a second time.
    if (m_pDocument) m_pDocument->RemoveView(this);
    m_pDocument = nullptr;
    CWnd::DestroyWindow();
}

// The first update is an ordinary one with no sender and no hint, which by default repaints the
// view. A class that overrides OnUpdate gets this first call too.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }
void CView::OnDraw(CDC*) {}
void CView::OnActivateView(bool) {}
void CView::OnPaint(CDC* dc) { OnDraw(dc); }

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its GL driver when the X display closes, which is before the
// leak checker runs at exit; the driver's own leaks then come without a
// library name, and the suppression list, which names the driver, cannot
// match them. Sanitizer builds keep the loaded driver until the process ends.
void KeepGLDriverLoaded()
{
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE keeps it in
    // memory even when its last user closes it. The names were gathered first, so nothing is
    // opened while the list of libraries is being walked.
    for (const auto& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGLDriverLoaded() {}
#endif

// Passes Qt's three OpenGL callbacks to the view. Each one checks link.owner first, since Qt may
// call the widget when it no longer has an owner.
class GLWidget : public Forwarding<QOpenGLWidget> {
public:
    GLWidget(CGLView* owner, QWidget* parent) : Forwarding<QOpenGLWidget>(owner, parent), m_View(owner)
    {
        paintThroughOwner = false;
    }
    CGLView* m_View;

protected:
    void initializeGL() override
    {
        // At this point Qt has made the context, so the driver is in memory and can be found by
        // name.
        KeepGLDriverLoaded();
        if (link.owner) m_View->OnInitGL();
    }
    void paintGL() override
    {
        if (link.owner) m_View->OnDrawGL();
    }
    void resizeGL(int w, int h) override
    {
        if (link.owner) m_View->OnResizeGL(w, h);
    }
};

}  // namespace

// These two Qt platforms have no real display, so views on them are made without OpenGL.
bool IsGLAvailable()
{
    QString p = QGuiApplication::platformName();
    return !(p == QLatin1String("offscreen") || p == QLatin1String("minimal"));
}

// Without OpenGL the view becomes a plain widget and OnDraw fills it with the background colour.
// m_bGL records which kind was made, and the methods that cast to QOpenGLWidget must test it
// first.
bool CGLView::CreateView(CWnd* parent, CCreateContext* context)
{
    if (!IsGLAvailable()) {
        m_bGL = false;
        return CView::CreateView(parent, context);
    }
    QWidget* p = parent ? W(parent->m_hWnd) : nullptr;
    auto* w = new GLWidget(this, p);
    w->setFocusPolicy(Qt::StrongFocus);
    Attach(H(w), 0xE900, parent, true);
    m_bGL = true;
    if (context && context->m_pCurrentDoc) {
        m_pDocument = context->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return true;
}

void CGLView::OnInitGL() {}
void CGLView::OnResizeGL(int, int) {}
void CGLView::OnDrawGL() {}

void CGLView::OnDraw(CDC* dc) { dc->FillSolidRect(GetClientRect(), m_BackColor); }

// Needed before OpenGL calls made outside the three callbacks, for which Qt makes the context
// current itself; DoneCurrent ends such a stretch. On a view without OpenGL both do nothing.
void CGLView::MakeCurrent()
{
    if (m_bGL && m_hWnd) static_cast<QOpenGLWidget*>(W(m_hWnd))->makeCurrent();
}

void CGLView::DoneCurrent()
{
    if (m_bGL && m_hWnd) static_cast<QOpenGLWidget*>(W(m_hWnd))->doneCurrent();
}

void CGLView::Redraw()
{
    if (!m_hWnd) return;
    // This only asks for a repaint; Qt joins several requests made before the next one into a
    // single drawing.
    W(m_hWnd)->update();
}

// Returns the view's picture: with OpenGL from the frame buffer, otherwise by painting the plain
// widget into an image. Without a window the bitmap comes back as constructed.
CBitmap CGLView::GrabImage()
{
    CBitmap b;
    if (!m_hWnd) return b;
    if (m_bGL) BitmapImage(b) = static_cast<QOpenGLWidget*>(W(m_hWnd))->grabFramebuffer();
    else BitmapImage(b) = W(m_hWnd)->grab().toImage();
    return b;
}

// Shows a context menu at a screen position and returns once it is closed. The main frame is
// preferred, so its commands go through the active view and document; the window's own frame
// serves only when there is none.
void CWnd::TrackPopupMenu(CMenu& menu, CPoint screen)
{
    CFrameWnd* frame = AfxGetMainWnd();
    if (!frame) frame = CFrameWnd::GetParentFrame(this);
    if (!frame) return;
    QMenu popup(W(m_hWnd));
    FillMenu(&popup, menu.Items(), frame);
    // The call waits until the menu closes. The chosen command runs from the menu's triggered
    // signal inside it, so the popup can live on the stack.
    popup.exec(QPoint(screen.x, screen.y));
}
