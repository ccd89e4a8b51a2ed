/*
 * Writes the document to a file the user names, in the format its extension selects. CmdExport
 * checks the lock, asks for the path and hands it to ExportFile. The lock is tested only in
 * CmdExport, before the dialog opens.
 */
#include "app/exchange/ExportCommand.h"

#include "document/vexodoc.h"
#include "exchange/exchange_files.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "view3d/window/View3d.h"

namespace {

// The kinds the Export dialog offers, in the dialog's order.
constexpr const char* kExportFilter =
    "Файлы DXF (*.dxf)|*.dxf|Файлы САПР Tesmar (*.dat)|*.dat|IGES файлы (*.igs)|*.igs|TEXT файлы (*.txt)|*.txt|"
    "3D Studio (*.3ds)|*.3ds||";

}  // namespace

void ExportFile(CVexoDoc* doc, const char* path)
{
    if (!doc || !path) return;
    CWaitCursor wait;
    const CView3d* view = doc->GetView3d();
    // Without a 3D view the writer gets a null viewport.
    if (ExportExchangeFile(doc, path, view ? view->m_Viewport.viewport : nullptr) == ExchangeResult::Unknown)
        ErrorBox(FormatString("Экспорт в файлы \"%s\" не поддерживается.", ExchangeExtension(path).c_str()));
}

int CmdExport(CVexoDoc* doc)
{
    if (!doc) return 1;
    // A protected document is never exported, whoever knows the password.
    if (!doc->m_ExportPassword.IsEmpty()) {
        ErrorBox("File is protected to Export!\n Access Denied.");
        return 0;
    }
    // Set before the dialog, so a cancelled export still counts as the last command, while a
    // refused one does not.
    doc->SetLastCommand(&CmdExport);
    CFileDialog dialog(false, "dxf", nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                       kExportFilter);
    dialog.m_strTitle = "Экспорт в файл";
    if (dialog.DoModal() != IDOK) return 0;
    ExportFile(doc, dialog.GetPathName());
    return 0;
}
