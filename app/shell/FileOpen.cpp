/*
 * Shows the bitmap stored at the start of a drawing file while the user browses in the Open
 * dialog. A change of file name leads through ShowPreview to LoadThumbnail, and the result is kept
 * in m_Preview for OnPaintPreview to draw. Nothing is loaded until OnInitDialog has marked the
 * pane as ready.
 */
#include "app/shell/FileOpen.h"

#include "platform/file.h"

#include <cstring>
#include <filesystem>
#include <vector>

CFileOpen::CFileOpen(bool open, const char* defExt, const char* fileName, DWORD flags, const char* filter, CWnd* parent)
    : CFileDialog(open, defExt, fileName, flags | OFN_ENABLETEMPLATE | OFN_ENABLESIZING, filter, parent)
{
    // The preview pane of the dialog's extension (125 x 100 dialog units).
    m_PreviewSize = CSize(190, 160);
}

void CFileOpen::OnInitDialog() { m_bPreviewReady = true; }

void CFileOpen::OnFileNameChange(const char* path)
{
    // The same path again is not read a second time.
    if (!path || m_strLastPreview == path) return;
    std::string ext = std::filesystem::path(path).extension().string();
    // Only the exact lower-case extension is previewed.
    if (ext != ".wrk") return;
    m_strLastPreview = path;
    ShowPreview(path);
}

void CFileOpen::OnFolderChange(const char*)
{
    // Forgetting the last path lets the same file be previewed again after a change of folder.
    m_strLastPreview.Empty();
    ShowPreview("");
}

void CFileOpen::ShowPreview(const char* path)
{
    if (!m_bPreviewReady) return;
    m_bHasPreview = path && std::strlen(path) > 4 && LoadThumbnail(path, m_Preview);
    RepaintPreview();
}

void CFileOpen::OnPaintPreview(CDC* dc, const CRect& r)
{
    dc->FillSolidRect(r, RGB(255, 255, 255));
    if (m_bHasPreview && !m_Preview.IsNull()) {
        dc->StretchBlt(r, m_Preview);
        return;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText("No preview", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool CFileOpen::LoadThumbnail(const char* path, CBitmap& out)
{
    out.DeleteObject();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    try {
        BYTE head[14];
        if (file.Read(head, 14) != 14 || head[0] != 'B' || head[1] != 'M') return false;
        // The record length is stored low byte first: bytes 0x36 0x10 0 0 give 0x1036, or 4150. It
        // counts the 14 header bytes already read.
        DWORD size = static_cast<DWORD>(head[2]) | static_cast<DWORD>(head[3]) << 8 | static_cast<DWORD>(head[4]) << 16 |
                     static_cast<DWORD>(head[5]) << 24;
        // A record shorter than its header or longer than the file is damaged.
        if (size < 14 + 40 || size > file.GetLength()) return false;
        // The size was checked against the file's length first, so a damaged header cannot ask for
        // a huge buffer.
        std::vector<BYTE> data(size);
        std::memcpy(data.data(), head, 14);
        if (file.Read(data.data() + 14, size - 14) != size - 14) return false;
        return out.LoadBmpData(data.data(), data.size());
    } catch (const std::exception&) {
        return false;
    }
}
