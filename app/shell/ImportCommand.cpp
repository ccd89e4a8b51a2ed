#include "app/shell/ImportCommand.h"

#include "document/undo.h"
#include "exchange/exchange_files.h"
#include "platform/wnd.h"
#include "view3d/window/View3d.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/shell.h"

#include <filesystem>
#include <utility>

namespace {

std::function<INT_PTR(CFileImport&)> g_Script;

// The kinds the Import dialog offers, in the dialog's order.
constexpr const char* kImportFilter =
    "3D Studio (*.3ds)|*.3ds|Файлы DXF (*.dxf)|*.dxf|Файлы HPGL (*.plt)|*.plt|IGES файлы (*.igs)|*.igs|"
    "Файлы САПР Korvel (*.txt)|*.txt|Файлы Zintar (*.wrk)|*.wrk||";

}  // namespace

IMPLEMENT_DYNAMIC(CFileImport, CDialog)

CFileImport::CFileImport(const char* partName, CWnd* parent) : CDialog(IDD, parent), m_PartName(partName ? partName : "")
{
}

void CFileImport::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_LINK, m_bLink);
    DDX_Text(dx, IDC_SCALE_X, m_ScaleX);
    DDV_MaxChars(dx, m_ScaleX, 20);
    DDX_Text(dx, IDC_SCALE_Y, m_ScaleY);
    DDV_MaxChars(dx, m_ScaleY, 20);
    DDX_Text(dx, IDC_SCALE_Z, m_ScaleZ);
    DDV_MaxChars(dx, m_ScaleZ, 20);
    DDX_Text(dx, IDC_POINT, m_PointText);
    DDV_MaxChars(dx, m_PointText, 60);
    DDX_Text(dx, IDC_PART_NAME, m_PartName);
}

INT_PTR CFileImport::DoModal()
{
    if (g_Script) return m_nModalResult = static_cast<int>(g_Script(*this));
    return CDialog::DoModal();
}

void SetFileImportScript(std::function<INT_PTR(CFileImport&)> script) { g_Script = std::move(script); }

bool AskMergeOptionsInBox(CDocumentHooks::MergeOptions& options)
{
    CFileImport box(options.partName);
    box.m_PointText = options.offset;
    box.m_ScaleX = options.scaleX;
    box.m_ScaleY = options.scaleY;
    box.m_ScaleZ = options.scaleZ;
    if (box.DoModal() != IDOK) return false;
    options.offset = box.m_PointText;
    options.scaleX = box.m_ScaleX;
    options.scaleY = box.m_ScaleY;
    options.scaleZ = box.m_ScaleZ;
    options.partName = box.m_PartName;
    return true;
}

void ImportFile(CVexoDoc* doc, const char* path)
{
    if (!doc || !path) return;
    const std::string ext = ExchangeExtension(path);
    int failedLine = 0;
    ImportSnapshot before(doc);
    bool failed = false;
    // What the reader says on the status line (a summary of what it
    // joined or skipped) is said again after the undo step's own text.
    SetStatusText("");
    if (ext == "wrk") {
        // A merge that stopped half-way keeps what it had merged, as it
        // always did; only the tidying and the undo reset are left out.
        failed = doc->OpenAndMerge(path) == 0;
    } else if (CanImportExtension(ext)) {
        CWaitCursor wait;
        bool fitView = false;
        failed = ImportExchangeFile(doc, path, &failedLine, &fitView) == ExchangeResult::Failed;
        if (failed) before.Restore();
        else if (CView3d* view = fitView ? doc->GetView3d() : nullptr) view->FitToScene();
    } else {
        // A kind without a reader changes nothing: no clean-up, the undo
        // list stays as it was.
        ErrorBox(FormatString("Импорт файлов \"%s\" не поддерживается.", ext.c_str()));
        return;
    }
    const std::string said = LastStatusText();
    if (failed) {
        // The reader has said what went wrong; the document is as it was
        // before, its undo list included.
        doc->RedrawActiveView();
    } else {
        // What the import added is tidied (the user's own empty figures
        // and layers are left alone), and the steps before it can no longer
        // be undone. The import itself can: its one step "File Import" takes
        // away the figures a file brought (a merged document may also have
        // changed materials and settings, so its step stays a plain one).
        before.TidyAdded();
        doc->RedrawActiveView();
        CUndoRedo* undo = doc->GetUndo();
        if (undo) undo->Clear();
        if (undo && ext != "wrk") {
            before.CollectAddedForUndo();
            doc->WriteUndoCollected();
            undo->NameLastStep("File Import");
        } else {
            doc->WriteUndoCommand("File Import");
        }
    }
    // Said last, so the undo step's own status text does not hide it.
    if (failedLine > 0) SetStatusText(FormatString("Ошибка чтения файла на %d-й строке!", failedLine));
    else if (!said.empty()) SetStatusText(said.c_str());
}

int CmdImport(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdImport);
    CFileDialog dialog(true, nullptr, nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                       kImportFilter);
    dialog.m_strTitle = "Импорт файла";
    // The DXF reader's inch switch, kept from the last import.
    dialog.m_CheckBoxText = "Преобразовать Дюймы в Миллиметры";
    dialog.m_bCheckBox = doc->m_ImportInches ? 1 : 0;
    if (dialog.DoModal() != IDOK) return 0;
    doc->m_ImportInches = dialog.m_bCheckBox ? 1 : 0;
    ImportFile(doc, dialog.GetPathName());
    return 0;
}

void RegisterImportCommand(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kImport)) return;
    doc->OnCommand(cmd::kImport, [doc] { CmdImport(doc); });
}
