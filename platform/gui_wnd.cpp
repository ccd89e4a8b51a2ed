// Windows, drawing, bitmaps, timers, cursors and the clipboard on Qt.
#include "platform/qt_internal.h"

#include "platform/profile.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vexo_qt;

// Gives windows, drawing, bitmaps, cursors and the clipboard a working body on Qt. A toolkit event
// enters a Forwarding widget, which translates it and calls the virtual handler of the CWnd named
// in its link; OnPaint gets a CDC wrapped round a QPainter. CWnd and widget refer to each other,
// so the one that goes first must break the tie: the CWnd clears link.owner, and a watch on the
// widget's destroyed signal clears m_hWnd. A CDC keeps pen, brush and mapping itself and hands
// them to the painter, which may draw on a widget or on a CBitmap's image.
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace vexo_qt {

Qt::CursorShape CursorShape(HCURSOR c)
{
    switch (c) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

UINT KeyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Returns 0 for a key with no entry, and the key handlers then skip OnKeyDown and OnKeyUp. Letters
// and digits map by offset: Key_C is two past Key_A and gives 'A' + 2 = 'C', whatever the state of
// Shift.
UINT VirtualKey(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<UINT>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<UINT>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Both characters sit on one key of a US keyboard, and virtual keys name keys, not characters.
    // Slash and question mark share a code for the same reason.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Question:
    case Qt::Key_Slash: return VK_OEM_2;
    default: return 0;
    }
}

// The link is a member of each Forwarding instantiation, so each base is tried by its own cast. A
// base instantiated below but not listed here would get no timers, no file drops and null from
// FromHandle. Other widgets give null, which callers must expect.
WidgetLink* LinkOf(QWidget* w)
{
    if (!w) return nullptr;
    if (auto* f = dynamic_cast<Forwarding<QWidget>*>(w)) return &f->link;
    if (auto* f = dynamic_cast<Forwarding<QDialog>*>(w)) return &f->link;
    if (auto* f = dynamic_cast<Forwarding<QMainWindow>*>(w)) return &f->link;
    if (auto* f = dynamic_cast<Forwarding<QOpenGLWidget>*>(w)) return &f->link;
    if (auto* f = dynamic_cast<Forwarding<QToolBar>*>(w)) return &f->link;
    return nullptr;
}

static CPoint Pt(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

template <class Base>
void Forwarding<Base>::paintEvent(QPaintEvent* e)
{
    if (!link.owner || !paintThroughOwner) {
        Base::paintEvent(e);
        return;
    }
    // The painter is declared first and so destroyed last, because the CDC only borrows it. A
    // handler must not keep the CDC beyond OnPaint: both objects end with this call.
    QPainter painter(this);
    CDC dc(&painter);
    link.owner->OnPaint(&dc);
}

template <class Base>
void Forwarding<Base>::resizeEvent(QResizeEvent* e)
{
    Base::resizeEvent(e);
    if (link.owner) link.owner->OnSize(e->size().width(), e->size().height());
}

template <class Base>
void Forwarding<Base>::mousePressEvent(QMouseEvent* e)
{
    link.buttonsHeld = e->buttons();
    if (!link.owner) return Base::mousePressEvent(e);
    UINT f = KeyFlags(e->modifiers(), e->buttons());
    if (e->button() == Qt::LeftButton) link.owner->OnLButtonDown(f, Pt(e->position()));
    else if (e->button() == Qt::RightButton) link.owner->OnRButtonDown(f, Pt(e->position()));
    else if (e->button() == Qt::MiddleButton) link.owner->OnMButtonDown(f, Pt(e->position()));
    Base::mousePressEvent(e);
}

template <class Base>
void Forwarding<Base>::mouseReleaseEvent(QMouseEvent* e)
{
    link.buttonsHeld = e->buttons();
    if (!link.owner) return Base::mouseReleaseEvent(e);
    // By the time of a release, buttons() no longer counts the button that went up, so the flags
    // given to OnLButtonUp lack MK_LBUTTON.
    UINT f = KeyFlags(e->modifiers(), e->buttons());
    if (e->button() == Qt::LeftButton) link.owner->OnLButtonUp(f, Pt(e->position()));
    else if (e->button() == Qt::RightButton) link.owner->OnRButtonUp(f, Pt(e->position()));
    else if (e->button() == Qt::MiddleButton) link.owner->OnMButtonUp(f, Pt(e->position()));
    Base::mouseReleaseEvent(e);
}

namespace {
// True while the toolkit passes the second press of a left double click on as an ordinary press;
// IsDoubleClickPress reads it.
bool g_DoubleClickPress = false;

// The release of a press whose release went to a modal box, sent the way
// the window system's own goes: through the top-level window, which hands
// it to the widget that had the press and then lets go of the mouse.
void EndPressTakenByModalBox(QWidget* w, QMouseEvent* e)
{
    QWidget* top = w->window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle) {
        if (QWidget::mouseGrabber() == w) w->releaseMouse();
        return;
    }
    // The event goes to the top-level window, so the position must be in that window's
    // coordinates, not the widget's.
    const QPointF at = w->mapTo(top, e->position());
    QMouseEvent up(QEvent::MouseButtonRelease, at, e->globalPosition(), Qt::LeftButton, Qt::NoButton,
                   e->modifiers());
    // sendEvent delivers before it returns, so the handlers of the release have run by the time
    // the capture is checked below.
    QCoreApplication::sendEvent(handle, &up);
    // A capture the press took outlives a release the owner ignores.
    if (QWidget::mouseGrabber() == w) w->releaseMouse();
}
}  // namespace

template <class Base>
void Forwarding<Base>::mouseDoubleClickEvent(QMouseEvent* e)
{
    link.buttonsHeld = e->buttons();
    if (link.owner && e->button() == Qt::LeftButton) {
        link.owner->OnLButtonDblClk(KeyFlags(e->modifiers(), e->buttons()), Pt(e->position()));
        // A modal box the double click opened took the button's release:
        // this window, which had the press (and, through it, the toolkit's
        // hold of the mouse, and maybe a capture of its own), would never
        // see the button come up, and every later click would come here
        // wherever it was aimed. The press ends here instead, and the base
        // does not hand it on as a new one.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            EndPressTakenByModalBox(this, e);
            return;
        }
    }
    // The base hands the second press on as a press.
    const bool was = g_DoubleClickPress;
    // Base::mouseDoubleClickEvent calls mousePressEvent, so a left double click reaches the owner
    // as OnLButtonDblClk and then as OnLButtonDown; the flag lets the second be told from a plain
    // press. The old value is put back afterwards, in case one double click is handled inside
    // another.
    g_DoubleClickPress = e->button() == Qt::LeftButton;
    Base::mouseDoubleClickEvent(e);
    g_DoubleClickPress = was;
}

template <class Base>
void Forwarding<Base>::mouseMoveEvent(QMouseEvent* e)
{
    link.buttonsHeld = e->buttons();
    if (link.owner) link.owner->OnMouseMove(KeyFlags(e->modifiers(), e->buttons()), Pt(e->position()));
    Base::mouseMoveEvent(e);
}

template <class Base>
void Forwarding<Base>::wheelEvent(QWheelEvent* e)
{
    // True from the owner ends the event here; false hands it to the base. One notch of an
    // ordinary wheel is a delta of 120, the unit Windows uses as well.
    if (link.owner &&
        link.owner->OnMouseWheel(KeyFlags(e->modifiers(), e->buttons()), static_cast<short>(e->angleDelta().y()),
                                 Pt(e->position()))) {
        e->accept();
        return;
    }
    Base::wheelEvent(e);
}

// An owner gets up to two calls for a press: OnKeyDown for a key known to VirtualKey, then OnChar
// if the key produced text. Typing a small c gives OnKeyDown with 'C' and OnChar with 'c'; an
// arrow key gives OnKeyDown alone.
template <class Base>
void Forwarding<Base>::keyPressEvent(QKeyEvent* e)
{
    if (!link.owner) return Base::keyPressEvent(e);
    UINT vk = VirtualKey(e->key());
    // Asked before the handlers run: they may close the window.
    const bool ownTab = (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && link.owner->WantsTabKey();
    if (vk) link.owner->OnKeyDown(vk, static_cast<UINT>(e->count()), 0);
    if (!e->text().isEmpty()) link.owner->OnChar(e->text().at(0).unicode(), 1, 0);
    if (ownTab) {
        // Taken here: passed on, the parent would move the focus with it.
        e->accept();
        return;
    }
    Base::keyPressEvent(e);
}

template <class Base>
bool Forwarding<Base>::focusNextPrevChild(bool next)
{
    // Refused, the toolkit hands the Tab key to keyPressEvent.
    if (link.owner && link.owner->WantsTabKey()) return false;
    return Base::focusNextPrevChild(next);
}

template <class Base>
void Forwarding<Base>::keyReleaseEvent(QKeyEvent* e)
{
    UINT vk = VirtualKey(e->key());
    if (link.owner && vk) link.owner->OnKeyUp(vk, 1, 0);
    Base::keyReleaseEvent(e);
}

template <class Base>
void Forwarding<Base>::timerEvent(QTimerEvent* e)
{
    // The map runs from the owner's timer id to the toolkit's, so it is searched backwards here.
    // The return straight after OnTimer matters: the handler may call SetTimer or KillTimer, which
    // change the map being walked.
    for (auto& [id, qid] : link.timers)
        if (qid == e->timerId()) {
            if (link.owner) link.owner->OnTimer(id);
            return;
        }
    Base::timerEvent(e);
}

template <class Base>
void Forwarding<Base>::focusInEvent(QFocusEvent* e)
{
    Base::focusInEvent(e);
    if (link.owner) link.owner->OnSetFocus();
}

template <class Base>
void Forwarding<Base>::focusOutEvent(QFocusEvent* e)
{
    Base::focusOutEvent(e);
    if (link.owner) link.owner->OnKillFocus();
}

template <class Base>
void Forwarding<Base>::contextMenuEvent(QContextMenuEvent* e)
{
    // Screen coordinates, unlike the points of the mouse handlers, which are relative to the
    // widget.
    if (link.owner) link.owner->OnContextMenu(Pt(e->globalPos()));
}

template <class Base>
void Forwarding<Base>::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag has to be accepted here before the toolkit will deliver its drop to dropEvent.
    if (link.acceptDrops && e->mimeData()->hasUrls()) e->acceptProposedAction();
    else Base::dragEnterEvent(e);
}

template <class Base>
void Forwarding<Base>::dropEvent(QDropEvent* e)
{
    if (!link.acceptDrops || !link.owner) return Base::dropEvent(e);
    std::vector<CString> files;
    // URLs that are not local files are left out, so a drop of web links alone reaches no handler.
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) files.push_back(C(u.toLocalFile()));
    e->acceptProposedAction();
    if (!files.empty()) link.owner->OnDropFiles(files);
}

template <class Base>
void Forwarding<Base>::closeEvent(QCloseEvent* e)
{
    // The CWnd decides; it destroys the window when it agrees. Nothing
    // closes while a drag waits for input (it would pull the drag's figures
    // and views away under it); the close can be asked again afterwards.
    e->ignore();
    if (CWnd::IsAnyWindowWaitingForInput()) return;
    if (link.owner) link.owner->OnClose();
}

// The member definitions above are in this source file, so the linker finds them just for the
// bases instantiated here. A new base needs a line here and a cast in LinkOf.
template class Forwarding<QWidget>;
template class Forwarding<QDialog>;
template class Forwarding<QMainWindow>;
template class Forwarding<QOpenGLWidget>;
template class Forwarding<QToolBar>;

QWidget* MakePlainWidget(CWnd* owner, QWidget* parent)
{
    return new Forwarding<QWidget>(owner, parent);
}

}  // namespace vexo_qt

bool CWnd::IsDoubleClickPress() { return vexo_qt::g_DoubleClickPress; }

// ---------------------------------------------------------------- CWnd

namespace {
// Each attached widget tells its CWnd when Qt deletes it (with a parent).
std::map<const CWnd*, QMetaObject::Connection>& Watches()
{
    // Never destroyed: windows with static storage outlive ordinary statics.
    static auto* watches = new std::map<const CWnd*, QMetaObject::Connection>;
    return *watches;
}

// Has to run before the CWnd goes away, since the lambda that Attach connects holds a raw pointer
// to it.
void Unwatch(const CWnd* wnd)
{
    auto it = Watches().find(wnd);
    if (it == Watches().end()) return;
    QObject::disconnect(it->second);
    Watches().erase(it);
}
}  // namespace

CWnd::CWnd() = default;

// The order matters. The watch goes before the widget, so that the deletion does not write to this
// object; link.owner is cleared so that events sent during the deletion do not call handlers of a
// half-destroyed window. Child widgets are deleted with w, and their own watches clear the handles
// of their CWnds. A borrowed widget is left standing.
CWnd::~CWnd()
{
    AbortInputWaits(this);
    Unwatch(this);
    if (m_hWnd && m_bOwned) {
        QWidget* w = W(m_hWnd);
        if (WidgetLink* l = LinkOf(w)) l->owner = nullptr;
        m_hWnd = nullptr;
        delete w;
    }
}

// Replaces an earlier tie without deleting the earlier widget. An owned widget may be deleted by
// this object or by its toolkit parent: if the parent does so first, the destroyed signal clears
// m_hWnd and the destructor finds nothing left to delete.
void CWnd::Attach(HWND hwnd, UINT id, CWnd* parent, bool owned)
{
    Unwatch(this);
    if (QWidget* w = W(hwnd)) Watches()[this] = QObject::connect(w, &QObject::destroyed, [this] {
        m_hWnd = nullptr;
        Unwatch(this);
    });
    m_hWnd = hwnd;
    m_nID = id;
    m_pParent = parent;
    m_bOwned = owned;
    // A borrowed wrapper keeps the control's own id (an up-down shares its
    // number control's widget under a second id).
    if (QWidget* w = W(hwnd); w && owned) w->setProperty("vexo_id", id);
}

// Gives up the widget without destroying it. With the watch gone, this object no longer learns of
// the widget's end, so the receiver of the handle must see to it.
HWND CWnd::Detach()
{
    Unwatch(this);
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    m_bOwned = false;
    return h;
}

// Goes by the widget's link, so a widget that is not a Forwarding type gives null even when a CWnd
// is attached to it.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    WidgetLink* l = LinkOf(W(hwnd));
    return l ? l->owner : nullptr;
}

// An empty rect leaves size and place to the toolkit or a layout. Without a parent the widget
// becomes a top-level window.
bool CWnd::CreateChild(CWnd* parent, UINT id, const CRect& rect)
{
    QWidget* p = parent ? W(parent->m_hWnd) : nullptr;
    QWidget* w = MakePlainWidget(this, p);
    if (!rect.IsRectEmpty()) w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    Attach(H(w), id, parent, true);
    w->show();
    return true;
}

bool CWnd::CreatePopup(CWnd* owner, const CRect& rect)
{
    QWidget* o = owner ? W(owner->m_hWnd) : nullptr;
    QWidget* w = MakePlainWidget(this, o);
    // These flags make a top-level window although the widget has a parent: it floats by itself,
    // yet is still deleted with its owner. They are set before show, because changing window flags
    // hides a widget.
    w->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    w->setCursor(Qt::ArrowCursor);
    Attach(H(w), 0, owner, true);
    w->show();
    return true;
}

// The handle is gone at once, while an owned widget lives on until the event loop deletes it. That
// delay lets a handler close its own window: the Forwarding method that called it can still finish
// on a live widget. A second call finds m_hWnd null and stops early.
void CWnd::DestroyWindow()
{
    AbortInputWaits(this);
    if (!m_hWnd) return;
    QWidget* w = W(m_hWnd);
    if (WidgetLink* l = LinkOf(w)) l->owner = nullptr;
    Unwatch(this);
    m_hWnd = nullptr;
    if (m_bOwned) {
        w->hide();
        // Nothing of the window may call back into its objects any more.
        w->blockSignals(true);
        // Blocking does not hold back the destroyed signal, so child windows attached to these
        // widgets still have their handles cleared when the deletion comes.
        for (QObject* c : w->findChildren<QObject*>()) c->blockSignals(true);
        w->deleteLater();
    }
}

void CWnd::ShowWindow(int cmd)
{
    QWidget* w = W(m_hWnd);
    if (!w) return;
    switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWMINIMIZED: w->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: w->showNormal(); break;
    default: w->show(); break;
    }
    // Showing a top-level window normally also makes it the active one, so
    // its keyboard shortcuts work at once; a desktop without a window
    // manager would otherwise leave no window with the keyboard.
    if (w->isWindow() && cmd != SW_HIDE && cmd != SW_SHOWMINIMIZED && !w->isActiveWindow()) w->activateWindow();
}

// isHidden speaks for this widget alone, so a child counts as visible even while its parent is not
// shown.
bool CWnd::IsWindowVisible() const { return m_hWnd && !W(m_hWnd)->isHidden(); }
void CWnd::EnableWindow(bool enable) { if (m_hWnd) W(m_hWnd)->setEnabled(enable); }
bool CWnd::IsWindowEnabled() const { return m_hWnd && W(m_hWnd)->isEnabled(); }
void CWnd::SetWindowText(const char* text) { if (m_hWnd) W(m_hWnd)->setWindowTitle(Q(text)); }
CString CWnd::GetWindowText() const { return m_hWnd ? C(W(m_hWnd)->windowTitle()) : CString(); }

void CWnd::MoveWindow(const CRect& r)
{
    if (m_hWnd) W(m_hWnd)->setGeometry(r.left, r.top, r.Width(), r.Height());
}

CRect CWnd::GetClientRect() const
{
    if (!m_hWnd) return {};
    QRect r = W(m_hWnd)->rect();
    return {0, 0, r.width(), r.height()};
}

// Right and bottom lie one past the last pixel, the Windows way: a 200 by 80 widget at 100, 50
// gives 100, 50, 300, 130. A title bar or border drawn by the window manager is not included.
CRect CWnd::GetWindowRect() const
{
    if (!m_hWnd) return {};
    QWidget* w = W(m_hWnd);
    QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return {tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

CPoint CWnd::ClientToScreen(CPoint p) const
{
    if (!m_hWnd) return p;
    QPoint g = W(m_hWnd)->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

CPoint CWnd::ScreenToClient(CPoint p) const
{
    if (!m_hWnd) return p;
    QPoint g = W(m_hWnd)->mapFromGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

// Asks for a repaint later, and several requests before the next paint are merged. UpdateWindow
// paints before it returns.
void CWnd::Invalidate(bool) { if (m_hWnd) W(m_hWnd)->update(); }
void CWnd::UpdateWindow() { if (m_hWnd) W(m_hWnd)->repaint(); }
void CWnd::SetFocus() { if (m_hWnd) W(m_hWnd)->setFocus(); }
bool CWnd::HasFocus() const { return m_hWnd && W(m_hWnd)->hasFocus(); }
namespace {
// Not destroyed at exit, so no cursor image is freed after the application object is gone.
std::map<HCURSOR, QCursor>& CustomCursors()
{
    static auto* cursors = new std::map<HCURSOR, QCursor>;
    return *cursors;
}
}  // namespace

// Takes four bytes per pixel in rows without gaps: a 32 by 32 cursor needs 4096 bytes, and its
// second row starts at byte 128. A bad size or too short a buffer is ignored silently; a repeated
// id replaces the earlier image.
void RegisterCursorImage(HCURSOR id, int width, int height, const std::vector<BYTE>& rgba, int hotX, int hotY)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
    QImage img(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), rgba.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    CustomCursors()[id] = QCursor(QPixmap::fromImage(img), hotX, hotY);
}

bool IsCursorRegistered(HCURSOR id) { return CustomCursors().count(id) != 0; }

void CWnd::SetCursorShape(HCURSOR cursor)
{
    if (!m_hWnd) return;
    // A registered image wins over the standard shape of the same id; an id found in neither place
    // gives the arrow.
    auto it = CustomCursors().find(cursor);
    if (it != CustomCursors().end()) W(m_hWnd)->setCursor(it->second);
    else W(m_hWnd)->setCursor(CursorShape(cursor));
}
void CWnd::SetCapture() { if (m_hWnd) W(m_hWnd)->grabMouse(); }
void CWnd::ReleaseCapture() { if (m_hWnd) W(m_hWnd)->releaseMouse(); }
bool CWnd::HasCapture() const { return m_hWnd && QWidget::mouseGrabber() == W(m_hWnd); }

void CWnd::CenterOnCursor()
{
    QWidget* w = W(m_hWnd);
    if (!w) return;
    // A window not yet shown may not have its proper size, and the centring below depends on it.
    if (!w->isVisible()) w->adjustSize();
    const QPoint pointer = QCursor::pos();
    QRect g(QPoint(0, 0), w->size());
    g.moveCenter(pointer);
    if (QScreen* screen = QGuiApplication::screenAt(pointer) ? QGuiApplication::screenAt(pointer) : w->screen()) {
        const QRect area = screen->availableGeometry();
        // Right and bottom are corrected before left and top, so a window larger than the screen
        // keeps its top left corner in sight. With an area of 0 to 1919 across and the pointer at
        // 1900, a window 200 wide is centred at 1801 to 2000 and moved back to 1720 to 1919.
        if (g.right() > area.right()) g.moveRight(area.right());
        if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
        if (g.left() < area.left()) g.moveLeft(area.left());
        if (g.top() < area.top()) g.moveTop(area.top());
    }
    w->move(g.topLeft());
}

void CWnd::CenterWindow()
{
    QWidget* w = W(m_hWnd);
    if (!w) return;
    // The parent's top-level window is the guide only while it is visible; otherwise the window
    // goes to the middle of its screen.
    QWidget* over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QRect area = over && over->isVisible() ? over->frameGeometry()
                                           : (w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    QRect g = w->frameGeometry();
    g.moveCenter(area.center());
    w->move(g.topLeft());
}

void CWnd::BringWindowToTop()
{
    if (!m_hWnd) return;
    W(m_hWnd)->raise();
    W(m_hWnd)->activateWindow();
}

// Setting an id that is already running restarts it with the new interval. The old toolkit timer
// is killed first, since otherwise it would go on firing with no entry in the map. Returns 0 when
// there is no Forwarding widget to receive the events.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    QWidget* w = W(m_hWnd);
    WidgetLink* l = LinkOf(w);
    if (!l) return 0;
    KillTimer(id);
    l->timers[id] = w->startTimer(static_cast<int>(elapseMs));
    return id;
}

void CWnd::KillTimer(UINT_PTR id)
{
    QWidget* w = W(m_hWnd);
    WidgetLink* l = LinkOf(w);
    if (!l) return;
    auto it = l->timers.find(id);
    if (it == l->timers.end()) return;
    w->killTimer(it->second);
    l->timers.erase(it);
}

// Both switches are needed: the widget's own lets the toolkit deliver drag events, and the link's
// makes dragEnterEvent and dropEvent take them.
void CWnd::DragAcceptFiles(bool accept)
{
    QWidget* w = W(m_hWnd);
    if (WidgetLink* l = LinkOf(w)) l->acceptDrops = accept;
    if (w) w->setAcceptDrops(accept);
}

void CWnd::SendCommand(UINT id)
{
    if (CFrameWnd* f = CFrameWnd::GetParentFrame(this)) f->RunCommand(id);
    else OnCmdMsg(id, nullptr);
}

// The default handlers do nothing, so a derived class overrides just the events it needs. Two
// differ: OnMouseWheel returns false, which passes the wheel on to the base widget, and OnClose
// destroys the window.
void CWnd::OnPaint(CDC*) {}
void CWnd::OnSize(int, int) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
bool CWnd::OnMouseWheel(UINT, short, CPoint) { return false; }
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSetFocus() {}
void CWnd::OnKillFocus() {}
void CWnd::OnContextMenu(CPoint) {}
void CWnd::OnDropFiles(const std::vector<CString>&) {}
// An override refuses a close by not calling DestroyWindow; closeEvent has already ignored the
// toolkit's own close.
void CWnd::OnClose() { DestroyWindow(); }

// Asks for the modifiers held at this moment, not those of the last event handled. Keys other than
// Shift, Ctrl and Alt read as not pressed.
bool GetKeyState(UINT vk)
{
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
    case VK_SHIFT: return m & Qt::ShiftModifier;
    case VK_CONTROL: return m & Qt::ControlModifier;
    case VK_MENU: return m & Qt::AltModifier;
    default: return false;
    }
}

// The shape is set on the widget under the pointer and stays with it after the pointer leaves.
void SetCursor(HCURSOR cursor)
{
    if (QWidget* w = QApplication::widgetAt(QCursor::pos())) w->setCursor(CursorShape(cursor));
}

HCURSOR LoadStandardCursor(int idc) { return idc; }

CSize GetScreenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {1280, 1024};
    QRect r = s->availableGeometry();
    return {r.width(), r.height()};
}

// The smallest rectangle round the usable areas of the screens, so it may take in spots that no
// screen shows. It can start at negative coordinates when a screen lies left of the primary one:
// callers must use left and top, not assume 0.
CRect GetDesktopRect()
{
    QRect all;
    for (QScreen* s : QGuiApplication::screens()) all = all.united(s->availableGeometry());
    if (all.isEmpty()) return {0, 0, 1280, 1024};
    return {all.x(), all.y(), all.x() + all.width(), all.y() + all.height()};
}

// Event handlers run inside this call and may change or close the caller's window, so the caller
// must check its state afterwards.
void PumpWaitingMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The toolkit keeps override cursors on a stack, so nested objects each undo their own.
// Constructor and destructor make the same test for a widget application, which keeps the pairs
// balanced.
CWaitCursor::CWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- CBitmap

struct CBitmap::Impl {
    QImage image;
};

namespace vexo_qt {
QImage& BitmapImage(const CBitmap& b) { return b.GetImpl()->image; }
}  // namespace vexo_qt

CBitmap::CBitmap() : m_pImpl(std::make_unique<Impl>()) {}
CBitmap::~CBitmap() = default;
// Copying is cheap: QImage shares its pixels until one of the copies is written to.
CBitmap::CBitmap(const CBitmap& o) : m_pImpl(std::make_unique<Impl>(*o.m_pImpl)) {}
CBitmap& CBitmap::operator=(const CBitmap& o)
{
    *m_pImpl = *o.m_pImpl;
    return *this;
}

bool CBitmap::LoadBitmap(UINT id)
{
    m_pImpl->image = ResourceImage(id);
    return !m_pImpl->image.isNull();
}

namespace {
// Pictures come from files anyone may have made. Every loaded picture is
// kept as 32-bit ARGB: an indexed picture may use palette entries it does
// not have, and read as it stands each such pixel would be looked up (and
// complained about on the terminal) again on every read; converted once,
// they are all transparent black (GetPixel reads black, drawing shows what
// lies beneath). A picture too large to convert is not loaded.
bool Keep(QImage& into, const QImage& loaded)
{
    into = loaded.isNull() || loaded.format() == QImage::Format_ARGB32 ? loaded
                                                                        : loaded.convertToFormat(QImage::Format_ARGB32);
    return !into.isNull();
}
}  // namespace

// Both ways in keep to what the picture's bytes can describe, as the
// picture codec does: a head of a hundred bytes may claim millions of
// pixels, and the toolkit would make them all before finding the data short.
bool CBitmap::LoadFile(const char* path)
{
    // Emptied first, so a failed load leaves a null bitmap and not the old picture.
    m_pImpl->image = QImage();
    if (!path) return false;
    QImageReader reader(Q(path));
    QImage loaded;
    ReadBoundedImage(reader, QFileInfo(Q(path)).size(), loaded);
    return Keep(m_pImpl->image, loaded);
}

bool CBitmap::LoadBmpData(const BYTE* data, size_t size)
{
    m_pImpl->image = QImage();
    // A BMP file opens with a header of 14 bytes whose first two are BM; anything shorter cannot
    // be one.
    if (!data || size < 14 || data[0] != 'B' || data[1] != 'M') return false;
    // The toolkit counts bytes in an int.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    // fromRawData borrows the bytes without copying them, so the caller's data must stay unchanged
    // until the decoding is done.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage loaded;
    ReadBoundedImage(reader, static_cast<long long>(size), loaded);
    return Keep(m_pImpl->image, loaded);
}

void CBitmap::CreateBitmap(int width, int height, COLORREF fill)
{
    m_pImpl->image = QImage(width, height, QImage::Format_ARGB32);
    m_pImpl->image.fill(Color(fill));
}

// Takes RGBA rows without padding: 3 by 2 pixels need 24 bytes, and the second row starts at byte
// 12. The product is worked out in size_t because an int would overflow: 30000 by 30000 pixels
// need 3.6 billion bytes. Too little data leaves the bitmap null.
void CBitmap::SetPixels(int width, int height, const std::vector<BYTE>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        m_pImpl->image = QImage();
        return;
    }
    QImage img(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), rgba.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    m_pImpl->image = img.convertToFormat(QImage::Format_ARGB32);
}

bool CBitmap::IsNull() const { return m_pImpl->image.isNull(); }
CSize CBitmap::GetSize() const { return {m_pImpl->image.width(), m_pImpl->image.height()}; }

// Outside the picture the result is 0, the same value as black.
COLORREF CBitmap::GetPixel(int x, int y) const
{
    if (!m_pImpl->image.valid(x, y)) return 0;
    return Ref(m_pImpl->image.pixelColor(x, y));
}

bool CBitmap::SaveFile(const char* path) const { return SaveImageAtomically(m_pImpl->image, path); }
void CBitmap::DeleteObject() { m_pImpl->image = QImage(); }

// ---------------------------------------------------------------- CDC

namespace {

// The drawing faces the documents name, mapped once onto packaged faces
// that hold Cyrillic letters.
void SubstituteDrawingFaces()
{
    // The static makes the lambda run once, however often the function is called. The
    // substitutions must be in place before a font of these names is used, hence the calls at the
    // head of SelectFont and TextPath.
    static const bool done = [] {
        QFont::insertSubstitutions("isocpeur", {"DejaVu Sans Condensed", "DejaVu Sans"});
        QFont::insertSubstitutions("ISOCPEUR", {"DejaVu Sans Condensed", "DejaVu Sans"});
        QFont::insertSubstitution("Symbol", "DejaVu Sans");
        return true;
    }();
    (void)done;
}

// A text in the Symbol face: its 8-bit codes arrive as the Windows-1251
// letters of those codes; the signs the drawings use become their Unicode
// signs (diameter, degree, plus-minus).
QString FaceText(const QFont& font, const QString& text)
{
    if (font.family().compare("Symbol", Qt::CaseInsensitive) != 0) return text;
    QString out = text;
    out.replace(QChar(0x0416), QChar(0x2300));  // 0xC6: the diameter sign
    return out;
}

}  // namespace

struct CDC::Impl {
    QPainter* painter = nullptr;
    // Set just for a CDC on a bitmap, where painter points at it; otherwise painter belongs to the
    // caller.
    std::unique_ptr<QPainter> own;
    QColor text = Qt::black;
    QColor back = Qt::white;
    bool transparent = false;
    int rop = R2_COPYPEN;
    CPen pen;
    CDCMapping map;
    QTransform base;  // the painter's own transform, under the mapping
    // The font selected in logical units (SelectFont); height 0 when the
    // font was set in points (SetFont).
    QFont font;
    int fontHeight = 0;
    int escapement = 0;

    bool Mapped() const { return map.mode != MM_TEXT; }
    // The selected font's height in device pixels.
    int FontPixels() const
    {
        // The sign is dropped because an upward y axis has a negative scale: a height of 30 at a
        // scale of -0.5 gives 15 pixels. The floor of 1 is there because the toolkit refuses a
        // size of 0.
        return std::max(1, static_cast<int>(std::lround(std::abs(fontHeight * map.ScaleY()))));
    }
    // Has to follow each change to map, or the painter would draw by another mapping than LPtoDP
    // reckons with. The mapping stands first in the product, so a logical point is scaled and
    // shifted by it before base is applied.
    void Apply()
    {
        const QTransform m(map.ScaleX(), 0, 0, map.ScaleY(), map.viewportOrgX, map.viewportOrgY);
        painter->setWorldTransform(m * base);
    }
    // The metrics of the device a painter draws on: a widget stands for its
    // whole screen, anything else for itself.
    void TakeDevice()
    {
        QPaintDevice* dev = painter ? painter->device() : nullptr;
        if (!dev) return;
        map.device.dpiX = dev->logicalDpiX() > 0 ? dev->logicalDpiX() : 96.0;
        map.device.dpiY = dev->logicalDpiY() > 0 ? dev->logicalDpiY() : 96.0;
        map.device.widthPx = dev->width();
        map.device.heightPx = dev->height();
        if (dev->devType() == QInternal::Widget) {
            const QWidget* w = static_cast<const QWidget*>(dev);
            if (const QScreen* screen = w->screen()) {
                map.device.widthPx = screen->geometry().width();
                map.device.heightPx = screen->geometry().height();
                map.device.dpiX = screen->logicalDotsPerInchX();
                map.device.dpiY = screen->logicalDotsPerInchY();
            }
        }
        // Read once, when the CDC is made. A transform set on the painter from outside later is
        // overwritten by the next Apply.
        base = painter->worldTransform();
    }
};

// The pointer must be to a QPainter already active on its device. It stays the caller's and must
// outlive the CDC.
CDC::CDC(void* painter) : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->painter = static_cast<QPainter*>(painter);
    m_pImpl->TakeDevice();
}

// Draws straight into the bitmap's image, so the target must outlive the CDC and must not be
// loaded anew while the CDC exists.
CDC::CDC(CBitmap& target) : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->own = std::make_unique<QPainter>(&BitmapImage(target));
    m_pImpl->painter = m_pImpl->own.get();
    m_pImpl->TakeDevice();
}

CDC::~CDC() = default;

// The brush of filled shapes: none, solid or hatched.
static QBrush MakeBrush(COLORREF colour, bool none, int hatch, const CDCMapping& m)
{
    if (none) return QBrush(Qt::NoBrush);
    if (hatch < 0) return QBrush(Color(colour));
    static const Qt::BrushStyle kStyles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The style indexes this table, so its order must match the HS_ constants; SelectHatchBrush
    // turns a style outside the range into -1, a solid brush. In the transform below, a scale of
    // -0.5 is met by -2, and the two cancel.
    QBrush b(Color(colour), kStyles[hatch]);
    // The hatch keeps its pixel spacing and its slant whatever the mapping:
    // the pattern undoes the mapping's scale and mirror.
    b.setTransform(QTransform(1.0 / m.ScaleX(), 0, 0, 1.0 / m.ScaleY(), 0, 0));
    return b;
}

// A pen of 3 device dots at a scale of -0.5 becomes 6 logical units wide, which the mapping brings
// back to 3 dots. A width of 0 is the toolkit's cosmetic pen, one pixel at every scale.
static QPen MakePen(const CPen& p, const CDCMapping& m)
{
    QPen pen(Color(p.color));
    pen.setWidth(p.width);
    // A width in the device's own dots: as many logical units as make them
    // (a preview then shows the line as wide as the paper will).
    if (p.deviceWidth && p.width > 0 && m.mode != MM_TEXT) pen.setWidthF(p.width / std::abs(m.ScaleY()));
    pen.setStyle(p.style == PS_DASH ? Qt::DashLine : (p.style == PS_DOT ? Qt::DotLine : Qt::SolidLine));
    if (p.style == PS_NULL) pen.setStyle(Qt::NoPen);
    return pen;
}

// Starts at the current position and leaves it at the end point, so calls in a row make a
// connected line. The pen is set each time because text and Draw3dRect leave other pens in the
// painter.
void CDC::LineTo(int x, int y)
{
    QPainter* p = m_pImpl->painter;
    p->setPen(MakePen(m_pImpl->pen, m_pImpl->map));
    p->drawLine(m_Pos.x, m_Pos.y, x, y);
    m_Pos = {x, y};
}

void CDC::Rectangle(const CRect& r)
{
    QPainter* p = m_pImpl->painter;
    p->setPen(MakePen(m_pImpl->pen, m_pImpl->map));
    p->setBrush(MakeBrush(m_Brush, m_bNullBrush, m_Hatch, m_pImpl->map));
    // With y running upward, top is greater than bottom, so the mapped rectangle is normalized.
    // Unmapped, right and bottom are left out as on Windows, while the toolkit's outline covers
    // one pixel more than the width it is given: for 0 to 10, a width of 9 paints pixels 0 to 9.
    // Ellipse does the same.
    if (m_pImpl->Mapped()) p->drawRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
    else p->drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

void CDC::Ellipse(const CRect& r)
{
    QPainter* p = m_pImpl->painter;
    p->setPen(MakePen(m_pImpl->pen, m_pImpl->map));
    p->setBrush(MakeBrush(m_Brush, m_bNullBrush, m_Hatch, m_pImpl->map));
    if (m_pImpl->Mapped()) p->drawEllipse(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
    else p->drawEllipse(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

// Drawn as one path rather than as separate lines, so corners are joined and a dash pattern runs
// on through them.
void CDC::Polyline(const CPoint* pts, int count)
{
    if (count < 2) return;
    QPainter* p = m_pImpl->painter;
    p->setPen(MakePen(m_pImpl->pen, m_pImpl->map));
    // A polyline is never filled, whatever brush the last polygon left in
    // the painter (a closed one would otherwise come out solid).
    p->setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(pts[0].x, pts[0].y));
    for (int i = 1; i < count; ++i) path.lineTo(pts[i].x, pts[i].y);
    p->drawPath(path);
}

// No outline is involved, so the full width is passed, without the 1 that Rectangle takes off: 0
// to 10 fills pixels 0 to 9.
void CDC::FillSolidRect(const CRect& r, COLORREF c)
{
    if (m_pImpl->Mapped())
        m_pImpl->painter->fillRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized(), Color(c));
    else
        m_pImpl->painter->fillRect(r.left, r.top, r.Width(), r.Height(), Color(c));
}

// The second colour is drawn last and so takes the top right and bottom left corners, which both
// pairs of lines touch.
void CDC::Draw3dRect(const CRect& r, COLORREF tl, COLORREF br)
{
    QPainter* p = m_pImpl->painter;
    p->setPen(Color(tl));
    p->drawLine(r.left, r.bottom - 1, r.left, r.top);
    p->drawLine(r.left, r.top, r.right - 1, r.top);
    p->setPen(Color(br));
    p->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    p->drawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
}

void CDC::TextOut(int x, int y, const char* text)
{
    QPainter* p = m_pImpl->painter;
    QString s = Q(text);
    if (m_pImpl->Mapped()) {
        // Text is drawn in device pixels at the mapped point, never mirrored
        // by the upward y of the mapping.
        const QPointF at = p->worldTransform().map(QPointF(x, y));
        // The point had to be mapped before this, while the painter still held the mapping; the
        // next line replaces it with base. The restore at the end brings mapping, font and pen
        // back.
        p->save();
        p->setWorldTransform(m_pImpl->base);
        QFont f = m_pImpl->font;
        if (m_pImpl->fontHeight != 0) f.setPixelSize(m_pImpl->FontPixels());
        p->setFont(f);
        QFontMetrics fm(f);
        p->translate(at);
        // Escapement counts tenths of a degree anticlockwise, the toolkit whole degrees clockwise:
        // 900 becomes -90, text running upward. The background is filled after the turn, so it
        // tilts with the text.
        p->rotate(-m_pImpl->escapement / 10.0);
        if (!m_pImpl->transparent) p->fillRect(0, 0, fm.horizontalAdvance(s), fm.height(), m_pImpl->back);
        p->setPen(m_pImpl->text);
        // The given point is the top left corner of the text, while drawText wants the baseline,
        // one ascent lower.
        p->drawText(0, fm.ascent(), s);
        p->restore();
        return;
    }
    QFontMetrics fm(p->font());
    if (!m_pImpl->transparent)
        p->fillRect(x, y, fm.horizontalAdvance(s), fm.height(), m_pImpl->back);
    p->setPen(m_pImpl->text);
    p->drawText(x, y + fm.ascent(), s);
}

// Here y is the baseline, so the background starts one ascent above it. The text is drawn under
// base in either map mode, which makes the escapement work without a mapping too.
void CDC::TextOutBaseline(int x, int y, const char* text)
{
    QPainter* p = m_pImpl->painter;
    const QString s = Q(text);
    const QPointF at = p->worldTransform().map(QPointF(x, y));
    p->save();
    p->setWorldTransform(m_pImpl->base);
    QFont f = m_pImpl->font;
    if (m_pImpl->Mapped() && m_pImpl->fontHeight != 0) f.setPixelSize(m_pImpl->FontPixels());
    p->setFont(f);
    p->translate(at);
    p->rotate(-m_pImpl->escapement / 10.0);
    if (!m_pImpl->transparent) {
        QFontMetrics fm(f);
        p->fillRect(0, -fm.ascent(), fm.horizontalAdvance(s), fm.height(), m_pImpl->back);
    }
    p->setPen(m_pImpl->text);
    p->drawText(0, 0, FaceText(f, s));
    p->restore();
}

// Gives the outline of the text with the start of its baseline at 0, 0 and y running upward, hence
// the negated y. The font's pixel size is set to height, so the points come out in the units of
// height. False means bad input or a text with no outline at all.
bool CDC::TextPath(const char* face, int height, const char* text, std::vector<PathElement>& path)
{
    path.clear();
    if (!text || !*text || height <= 0) return false;
    SubstituteDrawingFaces();
    QFont f(Q(face));
    f.setPixelSize(height);
    f.setStyleStrategy(QFont::PreferOutline);
    QPainterPath qp;
    qp.addText(0, 0, f, FaceText(f, Q(text)));
    for (int i = 0; i < qp.elementCount(); ++i) {
        const QPainterPath::Element e = qp.elementAt(i);
        // A curve takes three elements in a row: C holds its first control point, the next D the
        // second, and the D after that the end point.
        char kind = 'L';
        if (e.type == QPainterPath::MoveToElement) kind = 'M';
        else if (e.type == QPainterPath::CurveToElement) kind = 'C';
        else if (e.type == QPainterPath::CurveToDataElement) kind = 'D';
        path.push_back({kind, e.x, -e.y});
    }
    return !path.empty();
}

// Where flags clash, centre wins over right and vertical centre over bottom. Unless the background
// is transparent, the whole rectangle is filled, not just the part behind the text. The result is
// the height the text took, which may exceed the rectangle's.
int CDC::DrawText(const char* text, CRect r, UINT flags)
{
    QPainter* p = m_pImpl->painter;
    int align = (flags & DT_CENTER) ? Qt::AlignHCenter : ((flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : ((flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    if (flags & DT_WORDBREAK) align |= Qt::TextWordWrap;
    QRect rect(r.left, r.top, r.Width(), r.Height());
    if (!m_pImpl->transparent) p->fillRect(rect, m_pImpl->back);
    p->setPen(m_pImpl->text);
    QRect used;
    p->drawText(rect, align, Q(text), &used);
    return used.height();
}

// Measures with the font that TextOut would use and turns the pixels back into logical units: 40
// pixels at a scale of 0.5 are 80 units.
CSize CDC::GetTextExtent(const char* text) const
{
    if (m_pImpl->Mapped()) {
        QFont f = m_pImpl->font;
        if (m_pImpl->fontHeight != 0) f.setPixelSize(m_pImpl->FontPixels());
        QFontMetrics fm(f);
        return {static_cast<int>(std::lround(fm.horizontalAdvance(Q(text)) / std::abs(m_pImpl->map.ScaleX()))),
                static_cast<int>(std::lround(fm.height() / std::abs(m_pImpl->map.ScaleY())))};
    }
    QFontMetrics fm(m_pImpl->painter->font());
    return {fm.horizontalAdvance(Q(text)), fm.height()};
}

void CDC::StretchBlt(const CRect& dest, const CBitmap& bitmap)
{
    if (bitmap.IsNull()) return;
    m_pImpl->painter->drawImage(QRect(dest.left, dest.top, dest.Width(), dest.Height()), BitmapImage(bitmap));
}

void CDC::BitBlt(int x, int y, const CBitmap& bitmap)
{
    if (!bitmap.IsNull()) m_pImpl->painter->drawImage(x, y, BitmapImage(bitmap));
}

// Nothing reaches the painter yet; the shape methods apply the pen as they draw. The old pen is
// returned so the caller can put it back.
CPen CDC::SelectPen(const CPen& pen)
{
    CPen old = m_pImpl->pen;
    m_pImpl->pen = pen;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF old = Ref(m_pImpl->text);
    m_pImpl->text = Color(c);
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF old = Ref(m_pImpl->back);
    m_pImpl->back = Color(c);
    return old;
}

// Drawing a figure twice in R2_NOT or R2_XORPEN brings the old pixels back, which is how a figure
// that follows the mouse is wiped: 0xF0 xor 0x3C is 0xCC, and 0xCC xor 0x3C is 0xF0 again. Any
// further mode is taken as R2_COPYPEN.
int CDC::SetROP2(int mode)
{
    const int old = m_pImpl->rop;
    if (mode != R2_NOT && mode != R2_XORPEN) mode = R2_COPYPEN;
    m_pImpl->rop = mode;
    if (QPainter* p = m_pImpl->painter) {
        // Whole pixels only: a blended edge would not come back when drawn
        // a second time.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setCompositionMode(mode == R2_NOT      ? QPainter::RasterOp_NotDestination
                              : mode == R2_XORPEN ? QPainter::RasterOp_SourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
    }
    return old;
}

int CDC::SetBkMode(int mode)
{
    int old = m_pImpl->transparent ? TRANSPARENT : OPAQUE;
    m_pImpl->transparent = mode == TRANSPARENT;
    return old;
}

void CDC::SetFont(const char* family, int pointSize, bool bold)
{
    QFont f(Q(family), pointSize);
    f.setBold(bold);
    m_pImpl->painter->setFont(f);
    m_pImpl->font = f;
    // Zero marks a size in points, which the text methods leave alone whatever the mapping.
    m_pImpl->fontHeight = 0;
    m_pImpl->escapement = 0;
}

void CDC::SelectFont(const char* family, int height, int escapement, bool bold, bool italic)
{
    SubstituteDrawingFaces();
    QFont f(Q(family));
    f.setBold(bold);
    f.setItalic(italic);
    m_pImpl->font = f;
    m_pImpl->fontHeight = height;
    m_pImpl->escapement = escapement;
    // In MM_TEXT a logical unit is a pixel, so the size can be fixed now and the painter given the
    // font. Under a mapping the scale may still change, so the text methods work out the pixel
    // size at each call.
    if (!m_pImpl->Mapped() && height != 0) {
        f.setPixelSize(std::max(1, std::abs(height)));
        m_pImpl->painter->setFont(f);
        m_pImpl->font = f;
    }
}


void CDC::SelectHatchBrush(int style, COLORREF c)
{
    m_Brush = c;
    m_bNullBrush = false;
    m_Hatch = (style >= HS_HORIZONTAL && style <= HS_DIAGCROSS) ? style : -1;
}

// The toolkit closes the outline from the last point to the first. Where it crosses itself, the
// default odd-even rule leaves areas covered twice unfilled.
void CDC::Polygon(const CPoint* pts, int count)
{
    if (!pts || count < 2) return;
    QPainter* p = m_pImpl->painter;
    p->setPen(MakePen(m_pImpl->pen, m_pImpl->map));
    p->setBrush(MakeBrush(m_Brush, m_bNullBrush, m_Hatch, m_pImpl->map));
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x, pts[i].y);
    p->drawPolygon(poly);
}

// Knows two modes: a request for anything but MM_LOMETRIC gives MM_TEXT.
int CDC::SetMapMode(int mode)
{
    const int old = m_pImpl->map.mode;
    m_pImpl->map.mode = (mode == MM_LOMETRIC) ? MM_LOMETRIC : MM_TEXT;
    m_pImpl->Apply();
    return old;
}

int CDC::GetMapMode() const { return m_pImpl->map.mode; }

bool CDC::IsPrinting() const
{
    QPaintDevice* dev = m_pImpl->painter ? m_pImpl->painter->device() : nullptr;
    return dev && dev->devType() == QInternal::Printer;
}
const CDeviceMetrics& CDC::GetDeviceMetrics() const { return m_pImpl->map.device; }

// Lets the CDC work to the measures of another device, as a print preview does; Apply passes the
// resulting scale to the painter.
void CDC::SetDeviceMetrics(const CDeviceMetrics& metrics)
{
    m_pImpl->map.device = metrics;
    m_pImpl->Apply();
}

int CDC::GetDeviceCaps(int index) const { return m_pImpl->map.device.GetDeviceCaps(index); }

CSize CDC::GetWindowExt() const
{
    return {static_cast<int>(m_pImpl->map.WindowExtX()), static_cast<int>(m_pImpl->map.WindowExtY())};
}

void CDC::SetViewportOrg(int x, int y)
{
    m_pImpl->map.viewportOrgX = x;
    m_pImpl->map.viewportOrgY = y;
    m_pImpl->Apply();
}

// Covers the whole device, not the painter's clip region. The corners are not put in order, so
// with y running upward bottom is smaller than top.
CRect CDC::GetClipBox() const
{
    QPaintDevice* dev = m_pImpl->painter->device();
    CPoint corners[2] = {{0, 0}, {dev ? dev->width() : 0, dev ? dev->height() : 0}};
    DPtoLP(corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Works in place and by the mapping alone; the painter's base transform is not included. Rounding
// means a trip there and back can move a point: at a scale of 0.5 and no offset, 3 becomes 1.5, is
// rounded to 2 and comes back as 4.
void CDC::LPtoDP(CPoint* pts, int count) const
{
    const CDCMapping& m = m_pImpl->map;
    for (int i = 0; i < count; ++i)
        pts[i] = {static_cast<int>(std::lround(m.ToDeviceX(pts[i].x))),
                  static_cast<int>(std::lround(m.ToDeviceY(pts[i].y)))};
}

void CDC::DPtoLP(CPoint* pts, int count) const
{
    const CDCMapping& m = m_pImpl->map;
    for (int i = 0; i < count; ++i)
        pts[i] = {static_cast<int>(std::lround(m.ToLogicalX(pts[i].x))),
                  static_cast<int>(std::lround(m.ToLogicalY(pts[i].y)))};
}

// ---------------------------------------------------------------- clipboard

bool SetClipboardText(const char* text)
{
    // The toolkit gives no clipboard without an application object, so the clipboard functions
    // test for it first.
    if (!QGuiApplication::clipboard()) return false;
    QGuiApplication::clipboard()->setText(Q(text));
    return true;
}

CString GetClipboardText()
{
    return QGuiApplication::clipboard() ? C(QGuiApplication::clipboard()->text()) : CString();
}

bool SetClipboardBitmap(const CBitmap& bitmap)
{
    if (!QGuiApplication::clipboard() || bitmap.IsNull()) return false;
    QGuiApplication::clipboard()->setImage(BitmapImage(bitmap));
    return true;
}
