// Message boxes and status-bar prompts. Every part of the program reports
// through these free functions; they go to one replaceable sink: the GUI
// shows them, tests capture them, a run without a GUI prints them.
#pragma once

#include "platform/types.h"

#include <string>

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_ICONMASK = 0xF0,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class CMessageSink {
public:
    virtual ~CMessageSink() = default;
    // Shows a modal message; returns the button pressed (IDOK, IDYES, ...).
    virtual int ShowMessage(const char* text, const char* caption, UINT flags) = 0;
    // Puts a prompt into the status bar's message pane.
    virtual void ShowStatus(const char* text) = 0;
};

// Installs a sink (null: back to the console sink). Returns the previous one.
CMessageSink* SetMessageSink(CMessageSink* sink);
CMessageSink* GetMessageSink();

// Status texts are dropped until the main frame declares itself ready.
void SetStatusReady(bool ready);
bool IsStatusReady();

// The answer a non-interactive run gives to a question: the safe one
// (IDOK for OK, IDNO for Yes/No, IDCANCEL where there is a Cancel).
int DefaultAnswer(UINT flags);

// Caption "The Error!" with the error icon; returns the button pressed.
int ErrorBox(const char* text);
// Loads the string-table text and shows it with ErrorBox; returns 0.
int ErrorBoxId(UINT id);
// Caption " The information" with the caller's buttons and icon.
int InfoBox(const char* text, UINT flags = MB_OK);
// Loads the text; the caller's flags plus the information icon.
int InfoBoxId(UINT id, UINT flags = MB_OK);
// After an 8-bit file was written: the characters its code page could not
// hold and what was written instead, told once; nothing when none.
void TellReplacedCharacters();
void SetStatusText(const char* text);
void SetStatusTextId(UINT id);
// The text the status bar was last given (empty before the first).
std::string LastStatusText();
// A message box with the program's name as caption.
int AfxMessageBox(const char* text, UINT flags = MB_OK);
int AfxMessageBox(UINT id, UINT flags = MB_OK);
