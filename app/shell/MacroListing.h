// Macro recording and playback. While recording is on (one switch for the
// program, command 33224), a few user actions append their command line to
// the active document's listing: opening a file, switching a layer's or a
// part's visibility in the layer list, and the 3D view's scene parameters.
// The listing dialog CListingBox (dialog 732, menu 733) edits the listing,
// opens and saves it as a "*.lst" file and runs it on the document's first
// 3D view.
//
// A listing is 8-bit text in the program's code page with lines ended by
// carriage return and line feed; a line is a command name (digits after the
// name are ignored), "=" and the argument. Lines shorter than 2 characters
// and lines beginning with "#" are skipped.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

#include <vector>

class CVexoDoc;
class CView3d;

namespace macro {

// The longest line a listing may hold.
inline constexpr int kMaxLineLength = 359;
// The longest wait a "Sleep" line may ask for, milliseconds.
inline constexpr int kMaxSleep = 60000;

// The listing's lines, without their line ends. A last line without a line
// end is a line too. false when a line is longer than kMaxLineLength; its
// number (from 1) is then in longLine and nothing is returned.
bool SplitListing(const char* text, std::vector<CString>& lines, int* longLine);
// The command of a line: the text before its first "=" (leading "=" signs
// skipped) cut to its first run of non-digits (leading digits skipped); the
// argument is the rest of the line after that "=".
void SplitCommand(const CString& line, CString& name, CString& argument);
// Up to max decimal numbers separated by blanks; the count read.
int ReadNumbers(const char* text, double* out, int max);

// The program's recording switch (off at start).
bool IsRecording();
void SetRecording(bool on);

}  // namespace macro

class CListingBox : public CDialog {
public:
    static constexpr UINT IDD = 732;
    static constexpr UINT IDC_LISTING = 1706;
    static constexpr UINT IDC_RUN = 1707;
    static constexpr UINT ID_MACRO_OPEN = 33207;
    static constexpr UINT ID_MACRO_SAVE = 33208;
    static constexpr UINT ID_MACRO_NEW = 33209;
    static constexpr UINT ID_SCENE_PARAMETERS = 33225;

    explicit CListingBox(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    // Appends the text and shows the new listing when the dialog is open.
    void AppendLine(const char* text);
    // Command 33209 "Новый".
    void Clear();
    // Commands 33207 "Открыть" and 33208 "Сохранить" with their file dialogs.
    void OnOpen();
    void OnSave();
    // The file's whole text becomes the listing; false (it said why) when it
    // cannot be read.
    bool LoadFile(const char* path);
    // The listing's characters into the file (created or emptied); false
    // when it cannot be written (it said why).
    bool SaveFile(const char* path);
    // Button 1707 "Выполнить": takes the listing, closes the dialog, asks to
    // keep the active document's unsaved work, resets it to a new document
    // and runs the listing on its first 3D view.
    void OnRun();
    // Runs the listing on m_Doc and m_View as they are; 0 when every line
    // ran, 1 when the run stopped (it said why, where the line's command
    // says so).
    int Run(const CString& listing);

    CString m_Listing;
    int m_RedrawEach = 0;
    CVexoDoc* m_Doc = nullptr;
    int m_StepDelay = 1000;
    CView3d* m_View = nullptr;

private:
    // 0 when the command ran; found is false for a name no command has.
    int RunCommand(const CString& name, const CString& argument, bool& found);
    void ShowListing();
    void Wait(int milliseconds);
};

// The document's listing dialog, made on first use and kept with it.
CListingBox& GetListingBox(CVexoDoc* doc);
// Appends the line and a line end to the document's listing while
// recording is on; nothing otherwise.
void RecordMacroLine(CVexoDoc* doc, const char* text);
// Commands 33224 "Писать Макро" (with its check mark) and 33206
// "Редактирование Макро...".
void RegisterMacroCommands(CVexoDoc* doc);
