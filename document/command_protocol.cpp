// Installing, running and ending interactive commands, Repeat, and the 3D
// view's presses, moves and releases as the command sees them.
#include "document/command_protocol.h"
#include "document/draft.h"

#include "document/figure.h"
#include "document/open_boxes.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <string>

namespace {
// The inert fallback. The pointer starts here and returns here, so the calls in this unit go
// through it without a null test.
CInteractionHooks g_NoInteraction;
CInteractionHooks* g_Interaction = &g_NoInteraction;

constexpr const char* kBadWorkFunction = "BAD work_function ==0";

// Evaluates one typed token over the active document's parameters. A
// decimal comma is read as a point: the expression grammar has no other use
// for it, and users type numbers the way their locale writes them.
int EvaluateTypedToken(const char* expression, double* value)
{
    // 2 means no active document and 1 a missing argument; the value is left untouched in both
    // cases. "2,5" is evaluated as "2.5".
    CVexoDoc* doc = GetActiveVexoDoc();
    if (!doc) return 2;
    if (!expression || !value) return 1;
    std::string text(expression);
    for (char& c : text)
        if (c == ',') c = '.';
    *value = doc->EvalExpression(text.c_str());
    return 0;
}

// The constructor runs during static initialization, so no start-up code has to call the
// installer.
struct EvaluatorInstaller {
    EvaluatorInstaller() { InstallDocumentParamEvaluator(); }
} g_InstallEvaluator;
}  // namespace

// The object is borrowed, not owned: it must outlive its installation. Null brings back the inert
// defaults.
void SetInteractionHooks(CInteractionHooks* hooks) { g_Interaction = hooks ? hooks : &g_NoInteraction; }
CInteractionHooks& GetInteractionHooks() { return *g_Interaction; }

void InstallDocumentParamEvaluator() { SetParamEvaluator(EvaluateTypedToken); }

// Keeps ids instead of the pointer. A figure lying on a sheet also records the sheet's id, which
// decides the lookup that Get uses; a figure without a document keeps only its own id and its
// part's.
void CFigureRef::Set(const CFigure* figure)
{
    m_Prim = CSelectPrim();
    m_Set = figure != nullptr;
    if (!figure) return;
    m_Prim.SetFigure(figure->m_ID, figure->m_PartID);
    if (const CVexoDoc* doc = figure->GetDocument())
        if (const CDraft* sheet = doc->SheetHolding(figure)) m_Prim.DraftID = sheet->m_ID;
}

CFigure* CFigureRef::Get(CVexoDoc* doc) const
{
    if (!m_Set || !doc) return nullptr;
    // A draft id of 0 means that no sheet was recorded, so part and figure id are enough;
    // otherwise the whole key has to be resolved.
    if (m_Prim.DraftID != 0) return doc->GetFigureOfPrim(&m_Prim);
    return doc->GetFigure(m_Prim.PartID, m_Prim.ID);
}

// ---------------------------------------------------------------------------
// Installing a command

CView3d* CVexoDoc::GetView3d() { return g_Interaction->GetView3d(this); }

// Only installs: the start call with flag 1 is made by mouse_input. Works without a 3D view too,
// then with no rubber line to end and no cursor to set.
void CVexoDoc::SetMouseInput(WorkFunction fn, const char* prompt)
{
    m_InputMode = INPUT_POINTS;
    CloseModelessBoxes();
    CView3d* view = GetView3d();
    if (view)
        if (CPickView* picker = g_Interaction->GetPicker(view)) picker->EndRubberLine();
    work_function = fn;
    SetStatusText(prompt);
    if (view) g_Interaction->SetCrossCursor(view);
}

void CVexoDoc::SetMouseInputById(WorkFunction fn, UINT promptId) { SetMouseInput(fn, LoadResString(promptId)); }

// Returns 1 for a null function and leaves the previous command installed. The function is
// installed before its start call, so a start that installs another function or ends the command
// has the last word.
int CVexoDoc::mouse_input(WorkFunction fn, const char* prompt, void* argument)
{
    g_Interaction->ClearStop();
    if (!fn) {
        ErrorBox(kBadWorkFunction);
        return 1;
    }
    g_Interaction->FocusMainWindow();
    SetMouseInput(fn, prompt);
    fn(1, this, argument);
    return 0;
}

int CVexoDoc::MouseInputById(WorkFunction fn, UINT promptId, void* argument)
{
    return mouse_input(fn, LoadResString(promptId), argument);
}

int CVexoDoc::SelectRect(WorkFunction fn, const char* prompt, void* argument)
{
    if (!fn) {
        ErrorBox(kBadWorkFunction);
        return 1;
    }
    work_function = fn;
    SetStatusText(prompt);
    if (CView3d* view = GetView3d()) g_Interaction->SetCrossCursor(view);
    fn(1, this, argument);
    // Set after the start call, so it overrides any input mode which that call chose. mouse_input
    // works the other way round.
    m_InputMode = INPUT_RUBBER_BAND;
    return 0;
}

int CVexoDoc::SelectRectById(WorkFunction fn, UINT promptId, void* argument)
{
    return SelectRect(fn, LoadResString(promptId), argument);
}

void CVexoDoc::SetMouseMove(WorkFunction fn, const char* prompt)
{
    CView3d* view = GetView3d();
    // Without a 3D view there is nothing to drag in: the previous function, prompt and mode all
    // stay.
    if (!view) return;
    g_Interaction->SetCrossCursor(view);
    work_function = fn;
    SetStatusText(prompt);
    m_InputMode = INPUT_DRAG;
}

void CVexoDoc::SetMouseMoveById(WorkFunction fn, UINT promptId) { SetMouseMove(fn, LoadResString(promptId)); }

int CVexoDoc::mouse_move(WorkFunction fn, const char* prompt, void* argument)
{
    CloseModelessBoxes();
    if (!fn) {
        ErrorBox(kBadWorkFunction);
        return 1;
    }
    SetMouseMove(fn, prompt);
    fn(1, this, argument);
    return 0;
}

int CVexoDoc::MouseMoveById(WorkFunction fn, UINT promptId, void* argument)
{
    return mouse_move(fn, LoadResString(promptId), argument);
}

// Does not set work_function itself: after the start call the function goes to the selection
// together with the mask.
int CVexoDoc::SelectThenRun(WorkFunction fn, void* argument, DWORD mask)
{
    g_Interaction->ClearStop();
    if (!fn) {
        ErrorBox(kBadWorkFunction);
        return 1;
    }
    ClearViewTemporaries();
    fn(1, this, argument);
    m_Selection.BeginRectSelection(mask, fn);
    return 0;
}

// ---------------------------------------------------------------------------
// Ending a command

void CVexoDoc::FlushFigureChanges()
{
    // The flag stops a notification that leads back here from starting a second round.
    if (m_Flushing || m_ChangingFigures.empty()) return;
    m_Flushing = true;
    // A copy, because the member list may be cleared before the loop and may grow while sketches
    // are notified.
    const std::vector<FigureKey> changing = m_ChangingFigures;
    // While a command's drag runs the same figures go on changing.
    bool dragging = false;
    std::vector<CView3d*> views;
    g_Interaction->GetViews3d(this, views);
    if (views.empty())
        if (CView3d* first = GetView3d()) views.push_back(first);
    for (CView3d* v : views)
        if (CPickView* picker = g_Interaction->GetPicker(v))
            dragging = dragging || picker->m_ViewMode == view3d::kModeCommandDrag;
    // One view in a command drag is enough to keep the list, so the same figures are announced
    // again at the next flush.
    if (!dragging) m_ChangingFigures.clear();
    for (const FigureKey& k : changing) NotifySketches(GetFigure(k.part, k.id));
    m_Flushing = false;
}

// The function is cleared first, so the hooks and the open box called further down find no current
// command unless one of them installs it. The changes are flushed before the rubber lines end.
void CVexoDoc::end_scan()
{
    work_function = nullptr;
    SetStatusTextId(IDS_DONE);
    CView3d* first = GetView3d();
    if (first) g_Interaction->SetCrossCursor(first);
    m_InputMode = INPUT_POINTS;
    // What the ended command changed is announced a last time.
    FlushFigureChanges();
    std::vector<CView3d*> views;
    g_Interaction->GetViews3d(this, views);
    if (first && views.empty()) views.push_back(first);
    for (CView3d* v : views)
        if (CPickView* picker = g_Interaction->GetPicker(v)) picker->EndRubberLine();
    g_Interaction->EndViewCommands2d(this);
    g_Interaction->AfterEndScan(this);
    OpenBoxCommandEnded(this);
}

void CVexoDoc::CloseModelessBoxes()
{
    // The selection box first: it keeps its selection and calls no one.
    m_Selection.CloseWindow();
    g_Interaction->CloseModelessBoxes(this);
}

void CVexoDoc::ClearViewTemporaries()
{
    CView3d* view = GetView3d();
    // Without a 3D view even the figures' highlights and marks stay as they are.
    if (!view) return;
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = Get_Figure_by_index(i)) {
            f->Unhighlight();
            f->Unmark();
        }
    if (CPickView* picker = g_Interaction->GetPicker(view)) picker->ClearTemporaries();
}

// ---------------------------------------------------------------------------
// Repeat

int CVexoDoc::RunRepeat()
{
    // A document command takes precedence over a palette action. SetRepeatCallback therefore
    // clears m_LastCommand, or the new callback would never be reached.
    if (m_LastCommand) return m_LastCommand(this);
    if (m_RepeatCallback) return g_Interaction->RunCommandLast(m_RepeatCallback);
    return 0;
}

void CVexoDoc::SetRepeatCallback(CCommandLast* callback)
{
    m_LastCommand = nullptr;
    m_RepeatCallback = callback;
}

// ---------------------------------------------------------------------------
// The 3D view's mouse, as the command sees it

bool CVexoDoc::DeliverButtonDown(CView3d* view, int x, int y, int keyFlags)
{
    CPickView* picker = g_Interaction->GetPicker(view);
    if (!picker) return false;
    // All three positions start at the pressed pixel, so a drag begins with no displacement.
    picker->m_DownPos[0] = picker->m_MovePos[0] = picker->m_LastMouse[0] = x;
    picker->m_DownPos[1] = picker->m_MovePos[1] = picker->m_LastMouse[1] = y;
    picker->m_DownFlags = keyFlags;
    // A rubber-band press is taken even without a work function, and no pick point is computed for
    // it.
    if (m_InputMode == INPUT_RUBBER_BAND) {
        picker->m_SavedViewMode = picker->m_ViewMode;
        picker->m_ViewMode = view3d::kModeRubberSelect;
        if (work_function) work_function(0, this, view);
        return true;
    }
    if (!work_function) return false;
    m_PickPoint = picker->GetCursorPoint();
    picker->m_ClickPoint = m_PickPoint;
    // Read before the call, since the function may change the input mode. With mode 3 the press is
    // delivered, the mode falls back to 0 and the view enters the command drag, so the moves that
    // follow reach the function.
    const bool drag = m_InputMode == INPUT_DRAG;
    work_function(0, this, view);
    if (drag) {
        m_InputMode = INPUT_POINTS;
        picker->m_ViewMode = view3d::kModeCommandDrag;
    }
    return true;
}

bool CVexoDoc::DeliverMouseMove(CView3d* view, int x, int y, int /*keyFlags*/)
{
    CPickView* picker = g_Interaction->GetPicker(view);
    if (!picker) return false;
    picker->m_LastMouse[0] = x;
    picker->m_LastMouse[1] = y;
    // Outside a command drag only the last mouse position is updated; m_MovePos keeps its value
    // and the move is left to the caller.
    if (picker->m_ViewMode != view3d::kModeCommandDrag) return false;
    picker->m_MovePos[0] = x;
    picker->m_MovePos[1] = y;
    if (work_function) work_function(0, this, view);
    return true;
}

bool CVexoDoc::DeliverButtonUp(CView3d* view, int x, int y, int /*keyFlags*/)
{
    CPickView* picker = g_Interaction->GetPicker(view);
    if (!picker) return false;
    picker->m_LastMouse[0] = x;
    picker->m_LastMouse[1] = y;
    // Grips are refreshed on every release that has a picker, before it is known whether a command
    // was dragging.
    UpdateGrips();
    g_Interaction->UpdateGrips(this);
    const short mode = picker->m_ViewMode;
    if (mode != view3d::kModeRubberSelect && mode != view3d::kModeCommandDrag) return false;
    // Must precede end_scan: its flush takes a view still in kModeCommandDrag for a running drag
    // and would keep the list of changed figures.
    picker->m_ViewMode = view3d::kModeIdle;
    // When the frame takes the release, the command stays installed and the drag-end callback
    // stays pending.
    if (mode == view3d::kModeCommandDrag && g_Interaction->FrameTakesRelease(this, view)) return true;
    // Runs before the callback, so a command that the callback installs is not ended here.
    end_scan();
    // The callback may install a new drag end of its own: clear it first.
    if (WorkFunction callback = m_DragEndCallback) {
        m_DragEndCallback = nullptr;
        callback(0, this, view);
    }
    return true;
}

// Reports only whether the press was taken. In point mode an idle view leaves the command
// installed for the next click; in drag mode the release ends it at once, unless the frame takes
// it.
bool CVexoDoc::DeliverClick(CView3d* view, int x, int y, int keyFlags)
{
    const bool taken = DeliverButtonDown(view, x, y, keyFlags);
    DeliverButtonUp(view, x, y, keyFlags);
    return taken;
}

// The old prompt is saved in the initializer, before the body replaces it.
CModalEditPrompt::CModalEditPrompt(UINT promptId) : m_Before(LastStatusText()) { SetStatusTextId(promptId); }

CModalEditPrompt::~CModalEditPrompt()
{
    // Asks for the document active when the edit ends, which need not be the one active when it
    // began.
    const CVexoDoc* doc = GetActiveVexoDoc(false);
    if (doc && doc->work_function) SetStatusText(m_Before.c_str());
    else SetStatusTextId(IDS_DONE);
}
