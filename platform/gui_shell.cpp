// Common dialogs and the desktop, on Qt.
#include "platform/shell.h"

#include "platform/qt_internal.h"
#include "platform/winapp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLocale>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexo_qt;

namespace {

// The filter "Name (*.ext)|*.ext|..." as Qt name filters.
QStringList NameFilters(const CString& filter)
{
    QStringList out;
    QStringList parts = Q(filter).split(QLatin1Char('|'));
    // Takes name and pattern pairs; a last part without a partner is dropped, and an empty name
    // ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        // Qt separates patterns by blanks, not semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        // Qt reads the patterns from the parentheses, so they must be there and must match.
        // "Images|*.png;*.jpg" gives "Images (*.png *.jpg)", and "Pictures (all)|*.bmp" gives
        // "Pictures (*.bmp)".
        if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (%1)").arg(patterns);
        else if (!name.contains(patterns)) name = name.left(name.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (%1)").arg(patterns);
        out << name;
    }
    return out;
}

// A fixed-size area that leaves its painting to the owner's OnPaintPreview. The owner is not owned
// here and must outlive the widget, which holds because the widget is made and used within the
// owner's DoModal.
class PreviewArea : public QWidget {
public:
    PreviewArea(CFileDialog* owner, QSize size) : m_Owner(owner) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CDC dc(&p);
        m_Owner->OnPaintPreview(&dc, CRect(0, 0, width(), height()));
    }

private:
    CFileDialog* m_Owner;
};

}  // namespace

// Only stores the settings. The file name is kept in m_strPath, which is the suggestion before
// DoModal and the chosen path after IDOK.
CFileDialog::CFileDialog(bool open, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent)
    : m_nFlags(flags), m_bOpen(open), m_strDefExt(defExt), m_strFilter(filter), m_strPath(fileName), m_pParent(parent)
{
}

CFileDialog::~CFileDialog() = default;

CString CFileDialog::GetFileName() const
{
    return C(QFileInfo(Q(m_strPath)).fileName());
}

void CFileDialog::RepaintPreview()
{
    // The pointer is set only while DoModal has a preview on show, so calls at other times do
    // nothing. update() queues a repaint and does not paint at once.
    if (m_pPreviewWidget) static_cast<QWidget*>(m_pPreviewWidget)->update();
}

namespace {
// Being local to the function, the script is constructed on first use, whatever the order of
// static initialisation.
std::function<INT_PTR(CFileDialog&)>& FileScript()
{
    static std::function<INT_PTR(CFileDialog&)> script;
    return script;
}
}  // namespace

// While a script is set, it answers for every CFileDialog in place of the Qt dialog; an empty
// function brings the dialog back.
void SetFileDialogScript(std::function<INT_PTR(CFileDialog& dialog)> script) { FileScript() = std::move(script); }

namespace vexo_qt {
void FitFileDialog(QFileDialog& dlg, QWidget* parent, bool withPreview)
{
    // Qt's own first size leaves room for the names only: the size, type and
    // date columns of the detail view were cut off, the more so with a
    // preview beside the list.
    QSize want(withPreview ? 1000 : 820, 560);
    // At most nine tenths of the free screen: with 1000 by 600 available, 1000 by 560 shrinks to
    // 900 by 540. Without a parent there is no such limit.
    if (QScreen* screen = parent ? parent->screen() : nullptr)
        want = want.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dlg.resize(dlg.sizeHint().expandedTo(want));
    // Looks up the detail view by the object name Qt gives it; if it is not found, the columns are
    // left alone.
    if (auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        tree->header()->resizeSection(0, 280);
        // The list fills in later, so the date column is sized from a date
        // written the way the list writes it, not from its contents.
        const QString date = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        // The extra letters and 16 pixels leave slack for dates wider than today's. The column is
        // only ever widened.
        const int dateWidth = tree->fontMetrics().horizontalAdvance(date + QStringLiteral("MMMM")) + 16;
        if (tree->header()->count() > 3 && tree->header()->sectionSize(3) < dateWidth)
            tree->header()->resizeSection(3, dateWidth);
    }
}

}  // namespace vexo_qt

// Runs the script if one is set, otherwise a Qt dialog built from the members. The path and filter
// index change only when a file is accepted.
INT_PTR CFileDialog::DoModal()
{
    if (FileScript()) return FileScript()(*this) == IDOK ? IDOK : IDCANCEL;
    AfxEnsureToolkit();
    QWidget* parent = m_pParent && m_pParent->m_hWnd ? W(m_pParent->m_hWnd) : MainWidget();
    QFileDialog dlg(parent, Q(m_strTitle));
    // Our own widgets go into the dialog, so it is Qt's and not the desktop's.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question is switched off when the flag is
    // absent.
    if (!m_bOpen && !(m_nFlags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = NameFilters(m_strFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The filter index counts from 1; a value out of range leaves Qt's own choice.
        if (m_nFilterIndex >= 1 && m_nFilterIndex <= filters.size()) dlg.selectNameFilter(filters[m_nFilterIndex - 1]);
    }
    if (!m_strDefExt.IsEmpty()) dlg.setDefaultSuffix(Q(m_strDefExt));
    if (!m_strInitialDir.IsEmpty()) dlg.setDirectory(Q(m_strInitialDir));
    // Comes after setDirectory because an absolute path also switches to its own folder, which
    // then wins over the initial one.
    if (!m_strPath.IsEmpty()) dlg.selectFile(Q(m_strPath));
    PreviewArea* preview = nullptr;
    if (m_PreviewSize.cx > 0 && m_PreviewSize.cy > 0) {
        preview = new PreviewArea(this, QSize(m_PreviewSize.cx, m_PreviewSize.cy));
        // Adds a column to the right of Qt's own grid, spanning all its rows; the layout makes the
        // preview a child of the dialog.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        m_pPreviewWidget = preview;
        // Both notifications are connected only when there is a preview. m_strCurrent follows
        // folders too, but OnFileNameChange is called for files alone.
        QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [this](const QString& path) {
            m_strCurrent = C(path);
            if (QFileInfo(path).isFile()) OnFileNameChange(m_strCurrent);
        });
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [this](const QString& dir) {
            OnFolderChange(C(dir).GetString());
        });
    }
    QCheckBox* check = nullptr;
    if (!m_CheckBoxText.IsEmpty()) {
        check = new QCheckBox(Q(m_CheckBoxText));
        check->setChecked(m_bCheckBox != 0);
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(check, grid->rowCount(), 0, 1, -1);
    }
    // After the extra widgets are in, so that the size hint counts them.
    FitFileDialog(dlg, parent, preview != nullptr);
    // Called with the dialog fully built but not yet shown; RepaintPreview can already be used
    // here.
    OnInitDialog();
    ModalScope modal;
    int r = dlg.exec();
    // The check box state is taken over even when the dialog is cancelled.
    if (check) m_bCheckBox = check->isChecked() ? 1 : 0;
    // The preview dies with the dialog, so the pointer is cleared before any return below.
    m_pPreviewWidget = nullptr;
    if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return IDCANCEL;
    m_strPath = C(dlg.selectedFiles().front());
    QStringList all = dlg.nameFilters();
    // A filter that is not in the list gives -1 + 1 = 0, meaning none.
    m_nFilterIndex = static_cast<int>(all.indexOf(dlg.selectedNameFilter())) + 1;
    return IDOK;
}

namespace {
std::function<INT_PTR(COLORREF&)>& ColorScript()
{
    static std::function<INT_PTR(COLORREF&)> script;
    return script;
}
}  // namespace

void SetColorDialogScript(std::function<INT_PTR(COLORREF& color)> script) { ColorScript() = std::move(script); }

IMPLEMENT_DYNAMIC(CColorDialog, CObject)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_Flags(flags), m_Color(initial), m_pParent(parent)
{
}

// Works on a copy, so m_Color keeps its old value unless the result is IDOK.
INT_PTR CColorDialog::DoModal()
{
    COLORREF c = m_Color;
    if (ChooseColorDialog(c, m_pParent) != IDOK) return IDCANCEL;
    m_Color = c;
    return IDOK;
}

INT_PTR ChooseColorDialog(COLORREF& color, CWnd* parent)
{
    if (ColorScript()) {
        // The script may change its copy freely; the caller's colour is touched only on IDOK.
        COLORREF c = color;
        const INT_PTR r = ColorScript()(c);
        if (r == IDOK) color = c;
        return r == IDOK ? IDOK : IDCANCEL;
    }
    AfxEnsureToolkit();
    ModalScope modal;
    QColor c = QColorDialog::getColor(Color(color), parent && parent->m_hWnd ? W(parent->m_hWnd) : MainWidget());
    // Qt signals a cancelled dialog by an invalid colour.
    if (!c.isValid()) return IDCANCEL;
    color = Ref(c);
    return IDOK;
}

// The family, size and bold flag are both input and result, and stay as they were on cancel. A
// size of zero or less starts the dialog at 10 points.
INT_PTR ChooseFontDialog(CString& family, int& pointSize, bool& bold, CWnd* parent)
{
    AfxEnsureToolkit();
    bool ok = false;
    QFont initial(Q(family), pointSize > 0 ? pointSize : 10);
    initial.setBold(bold);
    QFont f = QFontDialog::getFont(&ok, initial, parent && parent->m_hWnd ? W(parent->m_hWnd) : MainWidget());
    if (!ok) return IDCANCEL;
    family = C(f.family());
    pointSize = f.pointSize();
    bold = f.bold();
    return IDOK;
}

// Orientation is 2 for landscape, and any other value is read as portrait; the result is 1 or 2.
// The rest of what the user picks goes with the local printer.
INT_PTR PrintSetupDialog(int& orientation, CWnd* parent)
{
    AfxEnsureToolkit();
    QPrinter printer;
    printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dlg(&printer, parent && parent->m_hWnd ? W(parent->m_hWnd) : MainWidget());
    ModalScope modal;
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return IDOK;
}

// Sizes are hundredths of a millimetre in both directions. The rectangle read back includes the
// orientation, so A4 turned to landscape returns 29700 by 21000. Adding 0.5 rounds to the nearest
// unit.
INT_PTR PageSetupDialog(int& paperWidth, int& paperHeight, CWnd* parent)
{
    AfxEnsureToolkit();
    QPrinter printer;
    printer.setPageSize(QPageSize(QSizeF(paperWidth / 100.0, paperHeight / 100.0), QPageSize::Millimeter));
    QPageSetupDialog dlg(&printer, parent && parent->m_hWnd ? W(parent->m_hWnd) : MainWidget());
    ModalScope modal;
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    paperWidth = static_cast<int>(mm.width() * 100 + 0.5);
    paperHeight = static_cast<int>(mm.height() * 100 + 0.5);
    return IDOK;
}

// Gives an empty string when the program is not found.
std::string FindOnPath(const std::string& program)
{
    QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    return found.toStdString();
}

// A name with a slash is used as it stands, any other is searched for on the path. A folder that
// does not exist is ignored, leaving the current working directory. True means the program was
// started and says nothing about how it ends.
bool StartProgram(const std::string& program, const std::vector<std::string>& args, const char* folder)
{
    std::string exe = program.find('/') != std::string::npos ? program : FindOnPath(program);
    if (exe.empty()) return false;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    QString wd = folder && *folder && QDir(Q(folder)).exists() ? Q(folder) : QString();
    return QProcess::startDetached(QString::fromStdString(exe), list, wd);
}

namespace {

// Starts the opener as our own child so that its exit status can be read,
// in a process group of its own, without a shell. Unlike a detached start
// this tells a missing browser apart from a page that opened; the opener is
// not waited for, and it outlives the program if it must.
pid_t SpawnOpener(const std::string& exe, const std::vector<std::string>& args, const char* folder)
{
    // The array borrows its pointers from exe and args, which must stay unchanged until the spawn
    // call returns. It has to end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child's own pid; it takes effect only with the
    // flag set above.
    posix_spawnattr_setpgroup(&attr, 0);
    // Changes the folder in the child alone; our own working directory stays as it is.
    if (folder && *folder && QDir(Q(folder)).exists()) posix_spawn_file_actions_addchdir_np(&actions, folder);
    pid_t pid = 0;
    int r = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number directly, with 0 for success.
    return r == 0 ? pid : -1;
}

// Polls the opener until it ends; a failure status calls onFailure.
// The failure handler usually shows a modal box, whose event loop would
// carry out the timer's pending deletion while the timer's own slot (and
// the handler stored in it) is still running. So the handler is posted to
// run from the event loop after the slot has returned, holding its own copy.
void WatchOpener(pid_t pid, std::function<void()> onFailure)
{
    // Owned by the application object, so a watch still running at exit is cleaned up with it.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, onFailure = std::move(onFailure)] {
        int status = 0;
        // Gives 0 while the opener runs. Once it has ended, this call also collects its status, so
        // no zombie process is left.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0) return;
        timer->stop();
        // Being killed by a signal or losing track of the child counts as failure too, not only a
        // nonzero exit status.
        bool failed = r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (failed && onFailure)
            QMetaObject::invokeMethod(QCoreApplication::instance(), onFailure, Qt::QueuedConnection);
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace

// Uses the first opener that is installed and does not go on to the next if that one fails. False
// means nothing was started, and onFailure is then not called; after true, a later failure arrives
// through onFailure from the event loop.
bool ShellOpen(const char* target, const char* folder, std::function<void()> onFailure)
{
    if (!target || !*target) return false;
    // The target goes as one argument: nothing in it is read by a shell.
    for (const char* opener : {"xdg-open", "gio", "kde-open", "gnome-open"}) {
        std::string exe = FindOnPath(opener);
        if (exe.empty()) continue;
        std::vector<std::string> args;
        // gio is a general tool and needs its "open" subcommand before the target.
        if (std::string(opener) == "gio") args.push_back("open");
        args.push_back(target);
        // Needed before WatchOpener, whose timer hangs on the application object.
        AfxEnsureToolkit();
        pid_t pid = SpawnOpener(exe, args, folder);
        if (pid <= 0) return false;
        WatchOpener(pid, std::move(onFailure));
        return true;
    }
    return false;
}

// The list order is the order of preference; the result is the full path of the first one
// installed, or empty if there is none.
std::string FindCalculatorProgram()
{
    for (const char* calc : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc"}) {
        std::string exe = FindOnPath(calc);
        if (!exe.empty()) return exe;
    }
    return {};
}
