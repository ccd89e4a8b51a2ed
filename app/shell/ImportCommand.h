// The Import command (32780 "Импорт"): a file chosen by its kind is read
// into the open document. A document file ("*.wrk") is merged as a new part
// after the merge box (dialog 161) has given its place, scale and name.
#pragma once

#include "document/vexodoc.h"
#include "platform/dialog.h"

#include <functional>

class CFileImport : public CDialog {
    DECLARE_DYNAMIC(CFileImport)
public:
    static constexpr UINT IDD = 161;
    enum : UINT { IDC_SCALE_X = 1056, IDC_SCALE_Y = 1057, IDC_SCALE_Z = 1058, IDC_LINK = 1059, IDC_POINT = 1060,
                  IDC_PART_NAME = 1289 };
    explicit CFileImport(const char* partName, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    INT_PTR DoModal() override;
    CString m_ScaleX = "1,0";
    CString m_ScaleY = "1,0";
    CString m_ScaleZ = "1,0";
    CString m_PointText = "0,0  0,0  0,0";
    CString m_PartName;
    // Kept for the dialog's check box; merging never links the file.
    BOOL m_bLink = 0;
};

// Answers the merge box in place of the user; an empty function brings
// back the real box.
void SetFileImportScript(std::function<INT_PTR(CFileImport&)> script);

// The merge box for a document being merged; false on Cancel.
bool AskMergeOptionsInBox(CDocumentHooks::MergeOptions& options);

namespace cmd {
inline constexpr UINT kImport = 32780;
}  // namespace cmd

// The command: the file dialog, then ImportFile.
int CmdImport(CVexoDoc* doc);
// Reads the chosen file by its extension (any case). After a read that
// succeeded the empty figures and empty layers the file brought are
// dropped (the document's own stay) and one undo step "File Import" that
// cannot be undone is left. A read that failed leaves the document as it
// was, undo list included. A kind without a reader is refused with a
// message and changes nothing.
void ImportFile(CVexoDoc* doc, const char* path);
void RegisterImportCommand(CVexoDoc* doc);
