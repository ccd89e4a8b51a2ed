// Common dialogs and the desktop: file, colour, font, printer and page
// setup dialogs; opening documents and web pages with the desktop's opener;
// starting helper programs by argument vector (never through a shell).
#pragma once

#include "platform/wnd.h"

#include <functional>
#include <string>
#include <vector>

class CFileDialog {
public:
    enum : DWORD { OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_ENABLESIZING = 0x800000,
                   OFN_ENABLETEMPLATE = 0x40, OFN_FILEMUSTEXIST = 0x1000 };
    // filter: "Name (*.ext)|*.ext|...|"
    CFileDialog(bool open, const char* defExt = nullptr, const char* fileName = nullptr, DWORD flags = 0,
                const char* filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_strPath; }
    // What a script answering in place of the user chose.
    void SetPathName(const char* path) { m_strPath = path; }
    CString GetFileName() const;
    // An optional check box below the standard controls (none while its
    // text is empty); its state goes in and comes out in m_bCheckBox.
    CString m_CheckBoxText;
    int m_bCheckBox = 0;
    CString m_strTitle;
    CString m_strInitialDir;
    int m_nFilterIndex = 1;
    DWORD m_nFlags;

    // A preview area beside the file list (pixels); OnFileNameChange and
    // OnFolderChange are called while the dialog runs, OnPaintPreview when
    // the area needs drawing.
    CSize m_PreviewSize;
    virtual void OnInitDialog() {}
    virtual void OnFileNameChange(const char* path) { (void)path; }
    virtual void OnFolderChange(const char* folder) { (void)folder; }
    virtual void OnPaintPreview(CDC* dc, const CRect& r) { (void)dc; (void)r; }
    void RepaintPreview();
    CString GetCurrentSelection() const { return m_strCurrent; }

protected:
    bool m_bOpen;
    CString m_strDefExt;
    CString m_strFilter;
    CString m_strPath;
    CString m_strCurrent;
    CWnd* m_pParent;
    void* m_pPreviewWidget = nullptr;
};

// Answers file dialogs in place of the user (programs driven without a
// display): the script sets the path and the check box; an empty function
// restores the real dialog.
void SetFileDialogScript(std::function<INT_PTR(CFileDialog& dialog)> script);

// Colour: IDOK with the chosen colour.
INT_PTR ChooseColorDialog(COLORREF& color, CWnd* parent = nullptr);
// Answers colour dialogs in place of the user (programs driven without a
// display); an empty function restores the real dialog.
void SetColorDialogScript(std::function<INT_PTR(COLORREF& color)> script);

// The colour dialog as a class: the initial colour in, the chosen one out.
class CColorDialog : public CObject {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    // IDOK when a colour was chosen (GetColor), IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_Color; }
    DWORD m_Flags;

protected:
    COLORREF m_Color;
    CWnd* m_pParent;
};
// Font: family, point size and bold.
INT_PTR ChooseFontDialog(CString& family, int& pointSize, bool& bold, CWnd* parent = nullptr);
// Printer selection with the orientation (1 portrait, 2 landscape).
INT_PTR PrintSetupDialog(int& orientation, CWnd* parent = nullptr);
// Page setup; the paper size in hundredths of a millimetre.
INT_PTR PageSetupDialog(int& paperWidth, int& paperHeight, CWnd* parent = nullptr);

// Opens a file or address with the desktop's opener; false when none ran.
// The opener reports later whether it found a program for the target: when
// it ends with a failure, onFailure runs from the event loop.
bool ShellOpen(const char* target, const char* workingFolder = nullptr, std::function<void()> onFailure = {});
// Shows an HTML file (with its pictures and links) in the program's help
// window, at the anchor when one is given; false when the file cannot be
// read. The window is made once and stays until the program ends.
bool ShowHelpWindow(const char* htmlFile, const char* anchor = nullptr);
// The file the help window shows while it is open, else empty.
std::string HelpWindowPage();
void CloseHelpWindow();
// Starts a program found on PATH with the arguments; false when none.
bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const char* workingFolder = nullptr);
// The first of the known calculator programs found on PATH, or empty.
std::string FindCalculatorProgram();
std::string FindOnPath(const std::string& program);
