// The areas of the program. Each folder of app/ beside the shell is an area
// (the input boxes, the document commands, appearance, sketches, curves,
// surfaces, solids, and those still to come); it keeps its pages, dialogs
// and commands to itself and hands the shell one AppArea, declared in its
// "...Area.h" header. The shell names nothing else of an area: at each event
// of the program it calls every area, in the order of its list.
#pragma once

class CMainFrame;
class CVexoDoc;

struct AppArea {
    const char* name;
    // Once per program, when the shell installs its hooks: the area's own
    // hooks into the model and the view.
    void (*install)();
    // Once the main window exists: what the area adds to it.
    void (*frameReady)(CMainFrame* frame);
    // Once per document: the area's commands in the document's command map.
    void (*registerCommands)(CVexoDoc* doc);
    // Every input box is to close (Esc, the view closing its boxes): the
    // area's modeless boxes hide. None of them ends a command or calls its
    // caller.
    void (*closeInputBoxes)(CVexoDoc* doc);
    // A document is closing: every box bound to it lets it go.
    void (*documentClosing)(CVexoDoc* doc);
    // The document's parts, layers, parameters or figures changed: the
    // area's views of the project refill.
    void (*projectChanged)(CVexoDoc* doc);
    // The program ends: the area's own windows go.
    void (*exit)();
};

// The events, passed to every area that answers them. InstallAreas runs
// once however often it is called.
void InstallAreas();
void AreasFrameReady(CMainFrame* frame);
// Every area's commands, then the enabling rules of the figure commands
// (those need every handler in place). Once per document.
void RegisterDocumentCommands(CVexoDoc* doc);
void AreasCloseInputBoxes(CVexoDoc* doc);
void AreasDocumentClosing(CVexoDoc* doc);
void AreasProjectChanged(CVexoDoc* doc);
void AreasExit();
