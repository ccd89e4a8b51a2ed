// Private to the window half: the Qt widgets behind our window classes.
// Only platform/*.cpp of the window half include this.
#pragma once

#include "platform/dialog.h"
#include "platform/frame.h"
#include "platform/wnd.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMainWindow>
#include <QMap>
#include <QOpenGLWidget>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>

class QFileDialog;

#include <map>
#include <string>

namespace vexo_qt {

inline QString Q(const char* s) { return QString::fromUtf8(s ? s : ""); }
inline QString Q(const CString& s) { return QString::fromUtf8(s.GetString()); }
inline CString C(const QString& s) { return CString(s.toUtf8().toStdString()); }
inline QWidget* W(HWND h) { return reinterpret_cast<QWidget*>(h); }
inline HWND H(QWidget* w) { return reinterpret_cast<HWND>(w); }
inline QColor Color(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF Ref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

Qt::CursorShape CursorShape(HCURSOR c);
UINT KeyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
UINT VirtualKey(int qtKey);

// The state every forwarding widget keeps for its CWnd.
struct WidgetLink {
    CWnd* owner = nullptr;
    std::map<UINT_PTR, int> timers;  // our id -> Qt timer id
    bool acceptDrops = false;
    // The mouse buttons the widget last saw held: a drag whose release went
    // elsewhere (another application took the pointer, a window grabbed it)
    // is told it ended by the next input that shows the button up.
    Qt::MouseButtons buttonsHeld;
};

// Forwards a widget's events to its CWnd.
template <class Base>
class Forwarding : public Base {
public:
    template <class... A>
    explicit Forwarding(CWnd* owner, A&&... a) : Base(std::forward<A>(a)...)
    {
        link.owner = owner;
        this->setMouseTracking(true);
    }
    ~Forwarding() override
    {
        if (link.owner) link.owner->m_hWnd = nullptr;
    }
    WidgetLink link;
    bool paintThroughOwner = true;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool focusNextPrevChild(bool next) override;
};

WidgetLink* LinkOf(QWidget* w);
// Makes the forwarding widget for a plain CWnd.
QWidget* MakePlainWidget(CWnd* owner, QWidget* parent);
QIcon CommandIcon(UINT id);
QIcon ResourceIcon(UINT id);
QImage ResourceImage(UINT id);
QImage& BitmapImage(const CBitmap& b);
// Encodes the image in the format its file name asks for (PNG when the name
// says none the toolkit writes) and writes it through the atomic writer;
// false with *error set when encoding or writing fails.
bool SaveImageAtomically(const QImage& image, const char* path, std::string* error = nullptr);
// Reads the reader's picture into out, unless its head claims more pixels
// than the program shows or than a file of fileBytes bytes of its format
// can describe: those are refused before any pixel is made.
bool ReadBoundedImage(QImageReader& reader, long long fileBytes, QImage& out);
QWidget* MainWidget();
// A modal window opened while a view holds the mouse (a command that opens a
// dialog from its click) would never receive a click, so the grab ends
// first, as a window that loses its input to a modal one loses its capture.
inline void ReleaseMouseGrab()
{
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}
// Around a modal window: the grab ends first (above), and afterwards the
// widget that had the keyboard gets it back, its window made the active one
// again. Without that (no window manager does it on every desktop) the
// keys after the dialog went nowhere: shortcuts such as Ctrl+E did nothing
// until the user clicked into the window.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    QPointer<QWidget> m_Focus;
};
// Gives a file dialog of our own room for its detail view's columns.
void FitFileDialog(QFileDialog& dialog, QWidget* parent, bool withPreview);
// Routes a command from a widget to the frame that holds it.
void RouteFromWidget(QWidget* w, UINT id);
// Ends every nested input wait of a window that is going away.
void AbortInputWaits(const CWnd* wnd);

}  // namespace vexo_qt

namespace vexo_qt {
extern template class Forwarding<QWidget>;
extern template class Forwarding<QDialog>;
extern template class Forwarding<QMainWindow>;
extern template class Forwarding<QOpenGLWidget>;
extern template class Forwarding<QToolBar>;
}  // namespace vexo_qt
