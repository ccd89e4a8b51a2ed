// The help window: the program's HTML manual in a browser window of its own,
// so that the manual opens without any desktop viewer.
#include "platform/shell.h"

#include "platform/qt_internal.h"
#include "platform/winapp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

using namespace vexo_qt;

namespace {

// Keeps one help window for the whole process and shows local HTML pages in it. ShowHelpWindow
// checks the file, builds the window if there is none and loads the page; closing or Esc merely
// hides the window, so its page and history are there at the next call. The functions share the
// state held by TheHelpWindow.
struct HelpWindow {
    // Reads null once the widget is destroyed, for example by its parent. The browser is a child
    // of the window and its plain pointer is not reset, so test the window before using it.
    QPointer<QWidget> window;
    QTextBrowser* browser = nullptr;
};

HelpWindow& TheHelpWindow()
{
    static HelpWindow help;
    return help;
}

// Made once, on the first call; closed, it is only hidden.
HelpWindow& MakeHelpWindow()
{
    HelpWindow& h = TheHelpWindow();
    if (h.window) return h;
    auto* w = new QWidget(MainWidget(), Qt::Window);
    w->setObjectName(QStringLiteral("HelpWindow"));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* browser = new QTextBrowser(w);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    auto* back = new QPushButton(QString::fromUtf8("Назад"), w);
    auto* forward = new QPushButton(QString::fromUtf8("Вперёд"), w);
    auto* home = new QPushButton(QString::fromUtf8("Содержание"), w);
    // Both start disabled because there is no history yet; the browser's availability signals
    // switch them from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    QObject::connect(home, &QPushButton::clicked, browser, &QTextBrowser::home);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // The title is known only after a page has loaded, so it is set on each change of source,
    // links followed by the user included.
    QObject::connect(browser, &QTextBrowser::sourceChanged, w, [w, browser] {
        QString title = browser->documentTitle();
        w->setWindowTitle(title.isEmpty() ? QString::fromUtf8("Руководство пользователя") : title);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);
    // Esc closes the window, as it does a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(close, &QShortcut::activated, w, &QWidget::hide);
    w->resize(900, 700);
    h.window = w;
    h.browser = browser;
    return h;
}

}  // namespace

bool ShowHelpWindow(const char* htmlFile, const char* anchor)
{
    QFileInfo file(Q(htmlFile));
    // Checked before anything is created, so a missing manual leaves no empty window behind and
    // the caller can act on false.
    if (!file.isFile() || !file.isReadable()) return false;
    AfxEnsureToolkit();
    HelpWindow& h = MakeHelpWindow();
    // The path is made absolute so that the URL does not depend on the current directory and
    // compares equal to the browser's source below.
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (anchor && *anchor) url.setFragment(Q(anchor));
    // Asking again for the page and anchor already loaded keeps the reader's history and place.
    if (h.browser->source() != url) {
        h.browser->clearHistory();
        h.browser->setSource(url);
    }
    h.window->show();
    h.window->raise();
    h.window->activateWindow();
    return true;
}

std::string HelpWindowPage()
{
    // Uses TheHelpWindow, not MakeHelpWindow, so that asking does not create a window. A hidden
    // window gives an empty string, like none at all.
    HelpWindow& h = TheHelpWindow();
    if (!h.window || !h.window->isVisible() || !h.browser) return {};
    return h.browser->source().toLocalFile().toStdString();
}

void CloseHelpWindow()
{
    HelpWindow& h = TheHelpWindow();
    if (h.window) h.window->hide();
}
