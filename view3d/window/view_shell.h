// What a 3D view window asks of the application around it, so that the view
// never includes the shell: the options it reads at every use, and the few
// services of the main window, the point input box, the application and the
// document's command table.
//
// The option pages answer the options (app/shell/OptionSystem.cpp installs them
// with the option system itself); the shell installs the services at
// start-up (InstallShellHooks). The defaults are a view with no program
// around it: no options set, no main window, no boxes.
#pragma once

#include "document/command_protocol.h"
#include "platform/types.h"

class CCommandLast;
class CPoint3d;
class CVexoDoc;

class CView3dOptions {
public:
    virtual ~CView3dOptions() = default;
    // "Catch Dist" of the modelling page, pixels; 0 or less: the view keeps
    // its own.
    virtual int CatchDist() const { return 0; }
    // "Angle Alignment" of the modelling page: a rubber line within this
    // many degrees of an axis snaps onto it (0: no alignment).
    virtual double AngleAlignment() const { return 0.0; }
    // The drawing page: axis lengths follow the view, the rotation speed
    // (0 or less: the view's own), the wheel speed (below 1: the view's own)
    // and its reversal, fixed text heights, every figure's name shown.
    virtual bool AxesLengthVariable() const { return false; }
    virtual int RotateViewSpeed() const { return 0; }
    virtual int WheelSpeed() const { return 0; }
    virtual bool WheelReverse() const { return false; }
    virtual bool FixedTextHeight() const { return false; }
    virtual bool ShowNames() const { return false; }
};

void SetView3dOptions(const CView3dOptions* options);
const CView3dOptions& GetView3dOptions();

class CView3dShell {
public:
    virtual ~CView3dShell() = default;
    // The main window takes the keyboard focus.
    virtual void FocusMainWindow() {}
    // The cursor's world point in the main window's status bar.
    virtual void ShowCursorPos(double /*x*/, double /*y*/, double /*z*/) {}
    // Shows the 3D point input box for a point of the view; the caller's
    // work function hears when the point is taken.
    virtual void ShowPointBox(CPoint3d* /*point*/, CVexoDoc*, WorkFunction /*caller*/) {}
    // A new command starts in the document: hides its input boxes (the
    // selection box aside, which the document hides itself).
    virtual void CloseInputBoxes(CVexoDoc*) {}
    // Esc while the document runs a command: true when the point input box
    // owned the command and cancelled it; false leaves the ending to the view.
    virtual bool CancelPointInput(CVexoDoc*) { return false; }
    // Clears the application's stop request of long operations.
    virtual void ClearStop() {}
    // Runs a palette's Repeat action.
    virtual void RunCommandLast(CCommandLast*) {}
    // The shell's commands that act on the document (its command table),
    // registered when the view registers its own.
    virtual void RegisterDocumentCommands(CVexoDoc*) {}
    // One line of the macro being recorded for the document (nothing while
    // no macro is recorded).
    virtual void RecordMacroLine(CVexoDoc*, const char* /*line*/) {}
};

void SetView3dShell(CView3dShell* shell);
CView3dShell& GetView3dShell();
