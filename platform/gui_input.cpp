// Nested input loops: a window waits for its own next input message while
// everything else (paints, timers, other windows) goes on, and synthetic
// input for scripted runs and tests.
//
// The wait runs a local event loop with an event filter on the window's
// widget. The first mouse, wheel or key event aimed at the widget becomes the
// message; the loop may still deliver the rest of its current batch, so
// further input of the widget is held back in order and queued again in
// front of everything else when the wait ends: the next wait takes it next,
// or, when nobody waits, the widget gets it as usual. Keys reach the waiting
// window before any shortcut does; the window's own accelerators are applied
// by its PreTranslateMessage.
#include "platform/qt_internal.h"

#include "platform/frame.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace vexo_qt;

namespace {

CPoint ClientPoint(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

Qt::KeyboardModifiers Modifiers(UINT flags)
{
    Qt::KeyboardModifiers m;
    if (flags & MK_SHIFT) m |= Qt::ShiftModifier;
    if (flags & MK_CONTROL) m |= Qt::ControlModifier;
    return m;
}

Qt::MouseButtons Buttons(UINT flags)
{
    Qt::MouseButtons b;
    if (flags & MK_LBUTTON) b |= Qt::LeftButton;
    if (flags & MK_RBUTTON) b |= Qt::RightButton;
    if (flags & MK_MBUTTON) b |= Qt::MiddleButton;
    return b;
}

// The toolkit key of a virtual key (the inverse of VirtualKey).
int ToolkitKey(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_2: return Qt::Key_Slash;
    default: return Qt::Key_unknown;
    }
}

// The message an input event of a widget stands for; false for any other event.
bool ToMessage(QEvent* e, MSG& msg)
{
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        const Qt::MouseButton b = m->button();
        const int which = b == Qt::LeftButton ? 0 : (b == Qt::RightButton ? 1 : (b == Qt::MiddleButton ? 2 : -1));
        static const UINT press[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT release[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        if (e->type() == QEvent::MouseMove) msg.message = WM_MOUSEMOVE;
        else if (which < 0) return false;
        else if (e->type() == QEvent::MouseButtonRelease) msg.message = release[which];
        else if (e->type() == QEvent::MouseButtonDblClick && which == 0) msg.message = WM_LBUTTONDBLCLK;
        else msg.message = press[which];
        msg.wParam = msg.flags = KeyFlags(m->modifiers(), m->buttons());
        msg.pt = ClientPoint(m->position());
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        msg.message = WM_MOUSEWHEEL;
        msg.wParam = msg.flags = KeyFlags(w->modifiers(), w->buttons());
        msg.pt = ClientPoint(w->position());
        msg.wheelDelta = static_cast<short>(w->angleDelta().y());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT vk = VirtualKey(k->key());
        if (!vk && k->text().isEmpty()) return false;
        msg.message = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = vk;
        msg.flags = KeyFlags(k->modifiers(), Qt::NoButton);
        msg.repeat = static_cast<UINT>(std::max(1, k->count()));
        msg.charCode = k->text().isEmpty() ? 0 : k->text().at(0).unicode();
        msg.nativeKey = k->keyCombination().toCombined();
        return true;
    }
    default:
        return false;
    }
}

// One running wait.
struct InputWait : QObject {
    QEventLoop loop;
    MSG msg;
    bool taken = false;
    bool aborted = false;
    WidgetLink* link = nullptr;
    std::vector<std::unique_ptr<QEvent>> held;

    // The first message is the wait's; what follows is kept, in order.
    void Offer(QEvent* e, const MSG& m, bool own)
    {
        if (!taken) {
            msg = m;
            taken = true;
            loop.exit();
            if (own) delete e;
        } else {
            held.emplace_back(own ? e : e->clone());
        }
    }

    // A mouse event that shows a button up which the window last saw held:
    // its release went elsewhere (outside the window after the pointer was
    // taken away, another application, a grab by a popup). The release is
    // given first, where the event happened, so that no drag waits for it
    // forever.
    void OfferLostReleases(QMouseEvent* m)
    {
        if (!link) return;
        Qt::MouseButtons lost = link->buttonsHeld & ~m->buttons();
        if (m->type() == QEvent::MouseButtonRelease) lost &= ~Qt::MouseButtons(m->button());
        link->buttonsHeld = m->buttons();
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (!(lost & b)) continue;
            auto* release = new QMouseEvent(QEvent::MouseButtonRelease, m->position(), m->globalPosition(), b,
                                            m->buttons(), m->modifiers());
            MSG r;
            ToMessage(release, r);
            Offer(release, r, true);
        }
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // While the window waits, its keys are its own: no shortcut of the
        // frame may take them first.
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        MSG m;
        if (!ToMessage(e, m)) return false;
        if (auto* mouse = dynamic_cast<QMouseEvent*>(e)) OfferLostReleases(mouse);
        Offer(e, m, false);
        return true;
    }
};

// The waits of each window, innermost last.
std::map<const CWnd*, std::vector<InputWait*>>& Waits()
{
    static auto* waits = new std::map<const CWnd*, std::vector<InputWait*>>;
    return *waits;
}

}  // namespace

namespace vexo_qt {

void AbortInputWaits(const CWnd* wnd)
{
    auto it = Waits().find(wnd);
    if (it == Waits().end()) return;
    for (InputWait* w : it->second) {
        w->aborted = true;
        w->loop.exit();
    }
}

}  // namespace vexo_qt

bool CWnd::WaitForInputMessage(MSG& msg)
{
    QWidget* widget = W(m_hWnd);
    if (!widget || !QCoreApplication::instance() || QCoreApplication::closingDown()) return false;
    InputWait wait;
    std::vector<InputWait*>& mine = Waits()[this];
    mine.push_back(&wait);
    QPointer<QWidget> guard(widget);
    auto gone = QObject::connect(widget, &QObject::destroyed, &wait, [&wait] {
        wait.aborted = true;
        wait.loop.exit();
    });
    wait.link = LinkOf(widget);
    widget->installEventFilter(&wait);
    // Input already queued is taken before the loop may sleep. A wait that
    // starts while a batch of queued events is being handed out (a press
    // posted together with its moves and release, as scripted input and
    // held input come) would otherwise sleep: the toolkit counts the rest
    // of that batch as delivered already and wakes only for new events.
    QCoreApplication::sendPostedEvents();
    if (!wait.taken && !wait.aborted) wait.loop.exec();
    if (guard) {
        guard->removeEventFilter(&wait);
        QObject::disconnect(gone);
        // Input that arrived after the message goes back in front, in order.
        for (auto& e : wait.held) QCoreApplication::postEvent(guard, e.release(), Qt::HighEventPriority + 1);
    }
    // The window's object may be gone by now: only the registry is touched.
    auto it = Waits().find(this);
    if (it != Waits().end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), &wait), list.end());
        if (list.empty()) Waits().erase(it);
    }
    if (wait.aborted || !wait.taken) return false;
    msg = wait.msg;
    return true;
}

namespace vexo_qt {

ModalScope::ModalScope()
{
    m_Focus = QApplication::focusWidget();
    if (!m_Focus) m_Focus = QApplication::activeWindow();
    if (!m_Focus) m_Focus = MainWidget();
    ReleaseMouseGrab();
}

ModalScope::~ModalScope()
{
    // Another modal window still open keeps the keyboard.
    if (!m_Focus || !m_Focus->isVisible() || QApplication::activeModalWidget()) return;
    m_Focus->activateWindow();
    m_Focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace vexo_qt

bool CWnd::IsAnyWindowWaitingForInput() { return !Waits().empty(); }

void CWnd::DispatchInputMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: OnMouseMove(msg.wParam, msg.pt); break;
    case WM_LBUTTONDOWN: OnLButtonDown(msg.wParam, msg.pt); break;
    case WM_LBUTTONUP: OnLButtonUp(msg.wParam, msg.pt); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(msg.wParam, msg.pt); break;
    case WM_RBUTTONDOWN: OnRButtonDown(msg.wParam, msg.pt); break;
    case WM_RBUTTONUP: OnRButtonUp(msg.wParam, msg.pt); break;
    case WM_MBUTTONDOWN: OnMButtonDown(msg.wParam, msg.pt); break;
    case WM_MBUTTONUP: OnMButtonUp(msg.wParam, msg.pt); break;
    case WM_MOUSEWHEEL: OnMouseWheel(msg.wParam, msg.wheelDelta, msg.pt); break;
    case WM_KEYDOWN:
        if (msg.wParam) OnKeyDown(msg.wParam, msg.repeat, 0);
        if (msg.charCode) OnChar(msg.charCode, msg.repeat, 0);
        break;
    case WM_KEYUP:
        if (msg.wParam) OnKeyUp(msg.wParam, 1, 0);
        break;
    default: break;
    }
}

bool CWnd::PreTranslateMessage(const MSG&) { return false; }

bool CWnd::TranslateAccelerator(UINT tableId, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !msg.nativeKey) return false;
    const auto* table = FindAcceleratorResource(tableId);
    if (!table) return false;
    for (const CAccelerator& acc : *table) {
        const QKeySequence seq(QString::fromStdString(acc.key), QKeySequence::PortableText);
        if (seq.count() == 1 && seq[0].toCombined() == msg.nativeKey) {
            SendCommand(acc.command);
            return true;
        }
    }
    return false;
}

namespace {

// The command of the table's entry for a key with its modifiers; 0 when none.
UINT AcceleratorCommand(UINT tableId, int combined)
{
    const auto* table = FindAcceleratorResource(tableId);
    if (!table || !combined) return 0;
    for (const CAccelerator& acc : *table) {
        const QKeySequence seq(QString::fromStdString(acc.key), QKeySequence::PortableText);
        if (seq.count() == 1 && seq[0].toCombined() == combined) return acc.command;
    }
    return 0;
}

// Claims the table's keys for the window: the shortcut pass is told the key
// is the widget's own, and the key press then runs the command.
class AcceleratorFilter : public QObject {
public:
    AcceleratorFilter(CWnd* owner, UINT table, QObject* parent) : QObject(parent), m_Table(table), m_Owner(owner) {}
    UINT m_Table;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const UINT id = AcceleratorCommand(m_Table, k->keyCombination().toCombined());
        if (!id) return false;
        k->accept();
        if (e->type() == QEvent::ShortcutOverride) return true;
        m_Owner->SendCommand(id);
        return true;
    }

private:
    CWnd* m_Owner;
};

}  // namespace

void CWnd::UseAccelerators(UINT tableId)
{
    QWidget* w = W(m_hWnd);
    if (!w) return;
    if (auto* f = w->findChild<AcceleratorFilter*>(QString(), Qt::FindDirectChildrenOnly)) {
        f->m_Table = tableId;
        return;
    }
    w->installEventFilter(new AcceleratorFilter(this, tableId, w));
}

void PostInputMessage(CWnd* wnd, const MSG& msg)
{
    QWidget* w = wnd ? W(wnd->m_hWnd) : nullptr;
    if (!w) return;
    const QPointF local(msg.pt.x, msg.pt.y);
    const QPointF global = w->mapToGlobal(local);
    const UINT f = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ? msg.flags : msg.wParam;
    const Qt::KeyboardModifiers mods = Modifiers(f);
    const Qt::MouseButtons held = Buttons(f);
    QEvent* e = nullptr;
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
        Qt::MouseButtons buttons = held;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
        if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
        return new QMouseEvent(type, local, global, button, buttons, mods);
    };
    switch (msg.message) {
    case WM_MOUSEMOVE: e = mouse(QEvent::MouseMove, Qt::NoButton); break;
    case WM_LBUTTONDOWN: e = mouse(QEvent::MouseButtonPress, Qt::LeftButton); break;
    case WM_LBUTTONUP: e = mouse(QEvent::MouseButtonRelease, Qt::LeftButton); break;
    case WM_LBUTTONDBLCLK: e = mouse(QEvent::MouseButtonDblClick, Qt::LeftButton); break;
    case WM_RBUTTONDOWN: e = mouse(QEvent::MouseButtonPress, Qt::RightButton); break;
    case WM_RBUTTONUP: e = mouse(QEvent::MouseButtonRelease, Qt::RightButton); break;
    case WM_MBUTTONDOWN: e = mouse(QEvent::MouseButtonPress, Qt::MiddleButton); break;
    case WM_MBUTTONUP: e = mouse(QEvent::MouseButtonRelease, Qt::MiddleButton); break;
    case WM_MOUSEWHEEL:
        e = new QWheelEvent(local, global, QPoint(), QPoint(0, msg.wheelDelta), held, mods, Qt::NoScrollPhase, false);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        const QString text = msg.charCode ? QString(QChar(static_cast<char16_t>(msg.charCode))) : QString();
        e = new QKeyEvent(msg.message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, ToolkitKey(msg.wParam),
                          mods, text, false, static_cast<quint16>(std::max<UINT>(1, msg.repeat)));
        break;
    }
    default: return;
    }
    QCoreApplication::postEvent(w, e);
}
