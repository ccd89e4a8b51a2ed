#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/AppArea.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/DocBinding.h"
#include "app/shell/ImportCommand.h"
#include "app/shell/LoadSteps.h"
#include "app/shell/MainFrm.h"
#include "app/shell/PasswordBox.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "view3d/core/render.h"
#include "view3d/window/view_shell.h"

namespace {

class ShellHooks : public CDocumentHooks {
public:
    bool HasMainWindow() override { return GetMainFrame() != nullptr; }
    void UpdateLayerCombo(CVexoDoc* doc, int close) override
    {
        if (CMainFrame* f = GetMainFrame()) f->UpdateLayerComboFor(doc, close != 0);
    }
    void ResetActiveView(CVexoDoc*) override
    {
        if (CMainFrame* f = GetMainFrame()) f->ResetActiveView();
    }
    void RedrawActiveView(CVexoDoc*) override
    {
        if (CMainFrame* f = GetMainFrame()) f->RedrawActiveChild();
    }
    // A protected file asks for its password; a file being merged asks for
    // its place first; a file just read gets its drawing tabs.
    bool AskPassword(CVexoDoc*, CString& out) override { return AskPasswordInBox(out); }
    bool AskMergeOptions(CVexoDoc*, MergeOptions& options) override { return AskMergeOptionsInBox(options); }
    void AfterLoad(CVexoDoc* doc) override { AfterDocumentLoad(doc); }
    void RecordMacroLine(CVexoDoc* doc, const char* line) override { docbinding::RecordMacroLine(doc, line); }
    void RefillProjectTree(CVexoDoc* doc) override { AreasProjectChanged(doc); }
    // The first 3D view keeps the state a document file stores; a document
    // without one keeps its own.
    CView3dState* GetView3dState(CVexoDoc* doc) override
    {
        CView3d* view = FindView3d(doc);
        return view ? static_cast<CView3dState*>(view) : nullptr;
    }
    // Likewise the first 2D view.
    CView2dState* GetView2dState(CVexoDoc* doc) override
    {
        if (!doc) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (auto* view = DynamicDowncast<CView2d>(doc->GetNextView(pos))) return &view->m_State;
        return nullptr;
    }
    // What a load had to say (skipped records, repairs) in the long-text box.
    void ShowLoadLog(CVexoDoc*, const CString& text) override
    {
        if (text.IsEmpty()) return;
        CMemFile file(reinterpret_cast<const BYTE*>(text.GetString()), static_cast<UINT>(text.GetLength()));
        CMessageBox box;
        box.ShowFile(&file);
    }
    bool MakeThumbnail(CVexoDoc* doc, int width, int height, std::vector<BYTE>& pixels) override
    {
        // The document's first 3D view shows the scene smaller and gives the
        // middle of its picture; a document without one is drawn offscreen
        // with the camera its file carries.
        // A drawing tab in front draws its drawing instead.
        if (CMainFrame* frame = GetMainFrame())
            if (auto* v2 = DynamicDowncast<CView2d>(frame->GetActiveView()); v2 && v2->GetDocument() == doc)
                return v2->MakeThumbnail(width, height, pixels);
        if (CView3d* own = FindView3d(doc)) return own->MakeThumbnail(width, height, pixels);
        if (!doc) return false;
        CView3dPicker camera;
        camera.CopyViewState(doc->m_HiddenView3d);
        return RenderDocumentToDib(camera, doc, width, height, pixels);
    }
};

// What the 3D views ask of the program around them.
class ViewShell : public CView3dShell {
public:
    void FocusMainWindow() override
    {
        if (CMainFrame* f = GetMainFrame()) f->SetFocus();
    }
    void ShowCursorPos(double x, double y, double z) override
    {
        if (CMainFrame* f = GetMainFrame()) f->ShowCursorPos(x, y, z);
    }
    void ShowPointBox(CPoint3d* point, CVexoDoc* doc, WorkFunction caller) override
    {
        ShowPoint3dBox(point, doc, caller);
    }
    // Each area's boxes in the order of the areas. Only the boxes go: none
    // of them ends a command or calls its caller.
    void CloseInputBoxes(CVexoDoc* doc) override { AreasCloseInputBoxes(doc); }
    // Esc in the view cancels the point box that waits, as its Cancel
    // button would (the command that asked then hears of it).
    bool CancelPointInput(CVexoDoc* doc) override
    {
        if (!doc) return false;
        if (doc->work_function == &Point3dBoxWork) {
            CPoint3dBox* box = GetPoint3dBox();
            if (!box) return false;
            box->OnCancel();
            return true;
        }
        if (doc->work_function == &Point2DBoxWork || doc->work_function == &Point2DDistanceWork) {
            CPoint2DBox* box = GetPoint2DBox();
            if (!box || box->m_pDoc != doc) return false;
            box->OnCancel();
            return true;
        }
        return false;
    }
    void ClearStop() override
    {
        if (CVexoApp* app = GetVexoApp()) app->ClearStop();
    }
    void RunCommandLast(CCommandLast* last) override
    {
        if (last) last->Run();
    }
    void RegisterDocumentCommands(CVexoDoc* doc) override { ::RegisterDocumentCommands(doc); }
    void RecordMacroLine(CVexoDoc* doc, const char* line) override { docbinding::RecordMacroLine(doc, line); }
};

CVexoDoc* ActiveVexoDoc()
{
    CMainFrame* f = GetMainFrame();
    return f ? DynamicDowncast<CVexoDoc>(f->GetActiveDocument()) : nullptr;
}

}  // namespace

void InstallShellHooks()
{
    static ShellHooks hooks;
    SetDocumentHooks(&hooks);
    static ViewShell view;
    SetView3dShell(&view);
    SetActiveDocumentProvider(&ActiveVexoDoc);
    InstallAreas();
}
