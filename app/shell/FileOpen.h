// The Open dialog with a preview pane that shows the thumbnail stored at
// the start of a "*.wrk" file without loading the document.
#pragma once

#include "platform/shell.h"

class CFileOpen : public CFileDialog {
public:
    CFileOpen(bool open, const char* defExt, const char* fileName, DWORD flags, const char* filter,
              CWnd* parent = nullptr);
    void OnInitDialog() override;
    void OnFileNameChange(const char* path) override;
    void OnFolderChange(const char* folder) override;
    void OnPaintPreview(CDC* dc, const CRect& r) override;
    void ShowPreview(const char* path);
    // The thumbnail record at the start of the file; false when the file
    // cannot be read or does not start with one.
    static bool LoadThumbnail(const char* path, CBitmap& out);

    CString m_strLastPreview;
    bool m_bPreviewReady = false;
    CBitmap m_Preview;
    bool m_bHasPreview = false;
};
