/*
 * Turns a CPrintJob into pages through Qt, on a printer picked in a dialog, in a PDF file or in a
 * preview window. Those three paths set up a QPrinter with SetUp and hand it to PrintPages, which
 * calls the job's drawPage callback page by page. The preview runs that loop again for each
 * repaint request, and PreviewMouse feeds mouse input to the job's callbacks, which can ask for
 * such a repaint. PrintJobPage draws nothing and only reads the page measures back from a printer
 * set up the same way.
 */
#include "platform/printing.h"

#include "platform/atomic_file.h"
#include "platform/qt_internal.h"
#include "platform/winapp.h"
#include "platform/wnd.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

using namespace vexo_qt;

namespace {

// Falls back to the main window when there is no parent or its window has not been created.
QWidget* Parent(CWnd* parent) { return parent && parent->m_hWnd ? W(parent->m_hWnd) : MainWidget(); }

// Has to run before a painter opens the printer. Paper sizes are hundredths of a millimetre, so
// 21000 by 29700 becomes 210 by 297 mm; landscape then turns that sheet. Full page with zero
// margins puts the origin at the paper's corner.
void SetUp(QPrinter& printer, const CPrintJob& job)
{
    printer.setResolution(job.resolution);
    printer.setFullPage(true);
    printer.setPageSize(
        QPageSize(QSizeF(job.paperWidth / 100.0, job.paperHeight / 100.0), QPageSize::Millimeter));
    printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(Q(job.title));
    printer.setCreator("Vexo");
}

bool PrintPages(QPrinter& printer, const CPrintJob& job, bool preview)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int count = job.PageCount();
    int first = 1, last = count;
    // A fromPage of 0 means no range was chosen, and the preview ignores ranges. With 5 pages, a
    // range of 3 to 9 is cut to 3 to 5.
    if (!preview && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    for (int page = first; page <= last; ++page) {
        // Only between pages: begin() has already opened the first one.
        if (page > first) printer.newPage();
        // Keeps a pen, clip or transform set by one page from leaking into the next.
        painter.save();
        CDC dc(&painter);
        if (job.drawPage) job.drawPage(dc, page, preview);
        painter.restore();
    }
    painter.end();
    return true;
}

// Mouse drags over the preview's page move or scale the drawing.
class PreviewMouse : public QObject {
public:
    // Neither the job nor the widget is owned; both must outlive this filter.
    PreviewMouse(const CPrintJob& job, QPrintPreviewWidget* widget) : m_Job(job), m_Widget(widget) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) break;
            m_Last = m->position().toPoint();
            m_Down = true;
            UINT flags = 0;
            if (m->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
            if (m->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
            if (m_Job.previewPress) m_Job.previewPress(flags);
            return true;
        }
        case QEvent::MouseMove: {
            if (!m_Down || !w) break;
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            // Steps are relative to the last event, and y is flipped so that up is positive: from
            // (100,200) to (110,190) gives dx 10, dy 10.
            const int dx = p.x() - m_Last.x(), dy = m_Last.y() - p.y();
            m_Last = p;
            if (m_Job.previewDrag && m_Job.previewDrag(dx, dy, w->width(), w->height())) m_Widget->updatePreview();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!m_Down) break;
            m_Down = false;
            if (m_Job.previewRelease) m_Job.previewRelease();
            m_Widget->updatePreview();
            return true;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(e);
            // Wheel turns with a modifier key, or without a handler in the job, are left to the
            // widget.
            if (wheel->modifiers() != Qt::NoModifier || !m_Job.previewWheel) break;
            if (m_Job.previewWheel(wheel->angleDelta().y())) m_Widget->updatePreview();
            return true;
        }
        default: break;
        }
        return QObject::eventFilter(obj, e);
    }

private:
    const CPrintJob& m_Job;
    QPrintPreviewWidget* m_Widget;
    QPoint m_Last;
    bool m_Down = false;
};

}  // namespace

// Sizes come back with the orientation applied: 21000 by 29700 in landscape yields 297 and 210.
// The dpi is the value the printer holds, not a copy of the job's.
void PrintJobPage(const CPrintJob& job, int& horzSizeMm, int& vertSizeMm, int& dpi)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUp(printer, job);
    const QRectF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    horzSizeMm = static_cast<int>(std::lround(mm.width()));
    vertSizeMm = static_cast<int>(std::lround(mm.height()));
    dpi = printer.resolution();
}

INT_PTR PrintWithDialog(const CPrintJob& job, CWnd* parent)
{
    AfxEnsureToolkit();
    QPrinter printer(QPrinter::HighResolution);
    SetUp(printer, job);
    const int count = job.PageCount();
    printer.setFromTo(1, count);
    QPrintDialog dlg(&printer, Parent(parent));
    dlg.setMinMax(1, count);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    ModalScope modal;
    if (dlg.exec() != QDialog::Accepted) return IDCANCEL;
    // Printing to a file writes PDF whatever the name ends with.
    if (!printer.outputFileName().isEmpty()) printer.setOutputFormat(QPrinter::PdfFormat);
    // A painter that cannot start is reported as IDCANCEL, just like a cancelled dialog.
    return PrintPages(printer, job, false) ? IDOK : IDCANCEL;
}

bool PrintToPdfFile(const CPrintJob& job, const char* path, CString* why)
{
    AfxEnsureToolkit();
    const QString target = Q(path);
    const QFileInfo info(target);
    // For "plan.pdf" this is ".plan.pdf.part" in the same folder, so the rename below need not
    // cross file systems.
    const QString temp = info.dir().filePath("." + info.fileName() + ".part");
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUp(printer, job);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        if (!PrintPages(printer, job, false)) {
            if (why) *why = "the PDF file cannot be written";
            QFile::remove(temp);
            return false;
        }
    }
    // QFile::rename refuses to replace an existing file, so the old one goes first, and only once
    // PrintPages has succeeded.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        if (why) *why = "the PDF file cannot be put in place";
        QFile::remove(temp);
        return false;
    }
    return true;
}

INT_PTR PrintPreview(const CPrintJob& job, CWnd* parent)
{
    AfxEnsureToolkit();
    QPrinter printer(QPrinter::HighResolution);
    SetUp(printer, job);
    QPrintPreviewDialog dlg(&printer, Parent(parent));
    dlg.setWindowTitle(Q(job.title));
    auto* widget = dlg.findChild<QPrintPreviewWidget*>();
    // Emitted for each preview update, so drawPage must cope with being called repeatedly for the
    // same page.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&job](QPrinter* p) { PrintPages(*p, job, true); });
    if (auto* bar = dlg.findChild<QToolBar*>(); bar && widget) {
        bar->addSeparator();
        for (const CPrintJob::Button& b : job.previewButtons) {
            QAction* a = bar->addAction(Q(b.text));
            auto action = b.action;
            QObject::connect(a, &QAction::triggered, widget, [action, widget] {
                if (action && action()) widget->updatePreview();
            });
        }
    }
    // Declared after the dialog so that it is destroyed first, while the widgets it filters still
    // exist.
    std::unique_ptr<PreviewMouse> mouse;
    if (widget) {
        mouse = std::make_unique<PreviewMouse>(job, widget);
        // The pages are drawn on the graphics view's viewport.
        for (QWidget* w : widget->findChildren<QWidget*>())
            if (w->objectName() == "qt_scrollarea_viewport") w->installEventFilter(mouse.get());
    }
    ModalScope modal;
    return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
