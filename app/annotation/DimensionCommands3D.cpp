#include "app/annotation/DimensionCommands3D.h"

#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "annotation/text.h"
#include "app/boxes/PointBox.h"
#include "document/command_protocol.h"
#include "document/draw_options.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <memory>

namespace {

using namespace dim3d;

constexpr UINT kPromptFirstLine = 174;    // "Введите, пожалуйста 1-ю прямую."
constexpr UINT kPromptSecondLine = 175;   // "Введите, пожалуйста 2-ю прямую."
constexpr UINT kPromptAnchor = 178;       // "Введите пожалуйста Точку привязки."
constexpr UINT kPromptPlace = 184;        // "Двигайте положение, пожалуйста!"
constexpr UINT kPromptFirstPoint = 185;   // "Укажите 1-ю точку, пожалуйста"
constexpr UINT kPromptSecondPoint = 186;  // "Укажите 2-ю точку, пожалуйста"
constexpr UINT kPromptLine = 187;         // "Укажите Прямую, пожалуйста"
constexpr UINT kPromptRadius = 188;       // "Укажите Радиус, пожалуйста."
constexpr UINT kPromptPointer = 240;      // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT kPromptDrag = 284;         // "Двигайте размер, пожалуйста."
constexpr UINT kPromptCircle = 441;       // "Укажите Окружность, пожалуйста"

constexpr DWORD kPointMask = 0x1fe7ffff;
constexpr DWORD kPerpendicularLineMask = 0x1fefffff;
constexpr DWORD kAngleLineMask = ~(1u << 20);  // every kind but 21
constexpr DWORD kRadiusMask = 0x1fe7ffff;
constexpr DWORD kDimensionMask = 1u << 26;
constexpr DWORD kTextMask = 1u << 25;

// What one running command holds between its calls. The dimension added to
// the document is found again by reference at every step, so that an undo
// in between leaves nothing to move rather than a freed figure; the
// horizontal and vertical kinds are the view's temporary figure until the
// drag drops them.
struct State {
    int stage = 1;
    CSelectPrim first, second;
    CPoint3d firstPoint;
    CPoint3d last;
    bool pressed = false;
    CView3d* view = nullptr;
    CDimension* temp = nullptr;  // owned by the view's temporaries
    CFigureRef made;
};
State g_State;
// The command running; kept across the restarts of the work function.
UINT g_Command = 0;

CView3d* ViewOf(void* argument)
{
    auto* v = static_cast<CView3d*>(argument);
    return v && CView3d::IsLive(v) ? v : nullptr;
}

CPoint3d CursorPoint(CView3d* view, CVexoDoc* doc)
{
    CPickView* picker = view ? GetInteractionHooks().GetPicker(view) : nullptr;
    return picker ? picker->GetCursorPoint() : doc->m_PickPoint;
}

// The temporary dimension while the view still holds it.
CDimension* Temp(const State& s)
{
    if (!s.temp || !s.view || !CView3d::IsLive(s.view)) return nullptr;
    const auto& all = s.view->m_TempFigures;
    return std::find(all.begin(), all.end(), s.temp) != all.end() ? s.temp : nullptr;
}

void DropTemp(State& s)
{
    if (CDimension* t = Temp(s)) {
        auto& all = s.view->m_TempFigures;
        all.erase(std::find(all.begin(), all.end(), t));
        delete t;
    }
    s.temp = nullptr;
}

UINT FirstPrompt(UINT command)
{
    switch (command) {
    case kCmdAngular: return kPromptFirstLine;
    case kCmdRadial: return kPromptRadius;
    case kCmdDiameter: return kPromptCircle;
    default: return kPromptFirstPoint;
    }
}

bool IsAxisKind(UINT command) { return command == kCmdHorizontal || command == kCmdVertical; }

void DimensionWork(int flag, CVexoDoc* doc, void* argument);

// The end of a placing drag: a horizontal or vertical dimension enters the
// document as a copy of the temporary one; then the next one is asked for.
void AfterPlacingDrag(int, CVexoDoc* doc, void*)
{
    if (!doc) return;
    State& s = g_State;
    if (CDimension* t = Temp(s)) {
        CFigure* copy = t->Clone(FALSE);
        DropTemp(s);
        if (copy && doc->AddFigure(copy, 1) == 0) {
            doc->WriteUndo(copy, 2);
            static_cast<CDimension*>(copy)->Update();
        } else {
            delete copy;
        }
        doc->RedrawActiveView();
    }
    doc->MouseInputById(&DimensionWork, g_Command == kCmdPerpendicular ? kPromptPointer : kPromptFirstPoint, nullptr);
}

// The horizontal command's first try and, when the two points stand one
// above the other (it measures 0), the vertical kind; and the other way.
CDimension* MakeAxisDimension(const State& s)
{
    const bool vertical = g_Command == kCmdVertical;
    std::unique_ptr<CDimension> d;
    if (vertical) d = std::make_unique<CDimensionVert>(s.first, s.second);
    else d = std::make_unique<CDimensionHor>(s.first, s.second);
    if (!(d->GetValue() > 0.0)) {
        if (vertical) d = std::make_unique<CDimensionHor>(s.first, s.second);
        else d = std::make_unique<CDimensionVert>(s.first, s.second);
    }
    if (!(d->GetValue() > 0.0)) return nullptr;
    return d.release();
}

// The dimension the cursor asks for: beside the two points the vertical
// kind, above or below them the horizontal one, in a corner the one shown.
void SwitchAxisKind(State& s, CVexoDoc* doc, const CPoint3d& c)
{
    CDimension* t = Temp(s);
    if (!t) return;
    const int kind = CDimension::GetLinearKind(doc, s.first, s.second, c);
    const bool isHor = DynamicDowncast<CDimensionHor>(t) != nullptr;
    if (!((kind == 1 && isHor) || (kind == 2 && !isHor))) return;
    std::unique_ptr<CDimension> other;
    if (kind == 1) other = std::make_unique<CDimensionVert>(s.first, s.second, c);
    else other = std::make_unique<CDimensionHor>(s.first, s.second, c);
    if (!(other->GetValue() > 0.0)) return;
    DropTemp(s);
    if (s.view->AddTempFigure(other.get()) == 0) s.temp = other.release();
}

// The second pick made: the dimension of the command.
void Place(State& s, CVexoDoc* doc, CView3d* view)
{
    if (IsAxisKind(g_Command)) {
        std::unique_ptr<CDimension> d(MakeAxisDimension(s));
        if (!d) {
            // Two picks at one place measure nothing: ask again.
            s.stage = 1;
            SetStatusTextId(kPromptFirstPoint);
            return;
        }
        const double value = d->GetValue();
        DropTemp(s);
        if (view->AddTempFigure(d.get()) != 0) {
            doc->end_scan();
            return;
        }
        s.temp = d.release();
        s.stage = 3;
        view->Redraw();
        SetStatusText(FormatString("Dist = %7.2f", value));
        return;
    }
    std::unique_ptr<CDimension> d;
    switch (g_Command) {
    case kCmdAligned: d = std::make_unique<CDimensionPar>(s.first, s.second); break;
    case kCmdPerpendicular: d = std::make_unique<CDimensionOrth>(s.first, s.second); break;
    case kCmdAngular: d = std::make_unique<CDimensionAngle>(s.first, s.second, s.firstPoint, doc->m_PickPoint); break;
    case kCmdRadial: d = std::make_unique<CDimensionRad>(s.first, doc->m_PickPoint); break;
    case kCmdDiameter: d = std::make_unique<CDimensionDiam>(s.first, doc->m_PickPoint); break;
    default: doc->end_scan(); return;
    }
    if (doc->AddFigure(d.get(), 1) != 0) {
        doc->end_scan();
        return;
    }
    CDimension* made = d.release();
    s.made.Set(made);
    doc->WriteUndo(made, 2);
    made->Update();
    doc->RedrawActiveView();
    SetStatusTextId(kPromptPlace);
    s.stage = 3;
    if (g_Command == kCmdRadial || g_Command == kCmdDiameter) {
        // The next press drags the text away at once; the release ends.
        s.pressed = false;
        doc->SetMouseMoveById(&DimensionWork, kPromptDrag);
    }
}

void DimensionWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    State& s = g_State;
    if (flag & 0xFFFF) {
        DropTemp(s);
        s = State();
        SetStatusTextId(FirstPrompt(g_Command));
        return;
    }
    CView3d* view = ViewOf(argument);
    if (!view) return;
    switch (s.stage) {
    case 1: {
        s.view = view;
        s.firstPoint = doc->m_PickPoint;
        int r = 1;
        if (g_Command == kCmdAngular) r = doc->PickLine(view, &s.first, kAngleLineMask);
        else if (g_Command == kCmdRadial || g_Command == kCmdDiameter) r = doc->PickRadius(view, &s.first, kRadiusMask);
        else r = doc->PickPoint(view, &s.first, kPointMask);
        if (r != 0) {
            doc->end_scan();
            return;
        }
        s.stage = 2;
        SetStatusTextId(g_Command == kCmdAngular         ? kPromptSecondLine
                        : g_Command == kCmdPerpendicular ? kPromptLine
                                                         : kPromptSecondPoint);
        return;
    }
    case 2: {
        int r = 0;
        if (g_Command == kCmdAngular) r = doc->PickLine(view, &s.second, kAngleLineMask);
        else if (g_Command == kCmdPerpendicular) r = doc->PickLine(view, &s.second, kPerpendicularLineMask);
        else if (g_Command != kCmdRadial && g_Command != kCmdDiameter)
            r = doc->PickPoint(view, &s.second, kPointMask);
        if (r != 0) {
            doc->end_scan();
            return;
        }
        Place(s, doc, view);
        return;
    }
    case 3:
        if (g_Command == kCmdRadial || g_Command == kCmdDiameter) {
            // The press that starts the drag.
            s.stage = 4;
            s.last = CursorPoint(view, doc);
            s.pressed = true;
            return;
        }
        // This click arms the drag: the next press takes the dimension and
        // every move carries it; the release drops it.
        s.stage = 4;
        s.pressed = false;
        doc->SetMouseMoveById(&DimensionWork, g_Command == kCmdHorizontal ? kPromptPlace : kPromptDrag);
        if (g_Command != kCmdAngular) doc->m_DragEndCallback = &AfterPlacingDrag;
        return;
    default: {
        const CPoint3d c = CursorPoint(view, doc);
        if (!s.pressed) {
            // The press: the drag runs from here.
            s.pressed = true;
            s.last = c;
            return;
        }
        if (IsAxisKind(g_Command)) SwitchAxisKind(s, doc, c);
        CDimension* d = IsAxisKind(g_Command) ? Temp(s) : DynamicDowncast<CDimension>(s.made.Get(doc));
        if (!d) return;
        if (g_Command == kCmdAngular) d->MoveText(s.last, c);
        else d->Drag(s.last, c, 0);
        s.last = c;
        if (!IsAxisKind(g_Command)) doc->SetModifiedFlag(TRUE);
        view->Redraw();
        return;
    }
    }
}

int Start(CVexoDoc* doc, UINT command, DocCommandFn self)
{
    if (!doc) return 1;
    doc->SetLastCommand(self);
    DropTemp(g_State);
    g_Command = command;
    return doc->mouse_input(&DimensionWork, " ", nullptr);
}

// ---- Moving a placed dimension, its text, or a text ---------------------------

struct MoveState {
    int stage = 1;
    CFigureRef picked;
    CPoint3d last;
    int keys = 0;
};
MoveState g_Move;

void MoveWork(int flag, CVexoDoc* doc, void* argument);

void AfterMove(int, CVexoDoc* doc, void*)
{
    if (doc) doc->MouseMoveById(&MoveWork, kPromptDrag, nullptr);
}

void MoveWork(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    MoveState& s = g_Move;
    if (flag & 0xFFFF) {
        s = MoveState();
        return;
    }
    CView3d* view = ViewOf(argument);
    if (!view) return;
    if (s.stage == 1) {
        s.stage = 2;
        CFigure* f = doc->PickFigure(view, kDimensionMask | kTextMask);
        if (!f) {
            doc->end_scan();
            return;
        }
        s.picked.Set(f);
        s.last = CursorPoint(view, doc);
        CPickView* picker = GetInteractionHooks().GetPicker(view);
        s.keys = picker ? picker->m_DownFlags : 0;
        doc->WriteUndo(f, 0);
        doc->m_DragEndCallback = &AfterMove;
        return;
    }
    CFigure* f = s.picked.Get(doc);
    if (!f) return;
    const CPoint3d c = CursorPoint(view, doc);
    if (auto* d = DynamicDowncast<CDimension>(f)) {
        // Shift: the text goes where it is put; Ctrl: it slides along the
        // line; otherwise the dimension line moves.
        if (s.keys & MK_SHIFT) d->MoveText(s.last, c);
        else d->Drag(s.last, c, (s.keys & MK_CONTROL) ? 1 : 0);
    } else {
        f->MoveTo(s.last, c);
    }
    s.last = c;
    doc->SetModifiedFlag(TRUE);
    view->Redraw();
}

// ---- The text at a point ------------------------------------------------------

CPoint3d g_TextPoint;
// What the next text starts with: the last one's size, angle and face.
struct TextDefaults {
    bool set = false;
    int height = 5;
    int angle = 0;
    CString face;
};
TextDefaults g_TextDefaults;

void Text3DWork(int flag, CVexoDoc* doc, void*)
{
    if (!doc || (flag & 0xFFFF)) return;
    TextDefaults& t = g_TextDefaults;
    if (!t.set) {
        t.height = static_cast<int>(GetDraftOptions().sizeTextDefault);
        t.face = GetDraftOptions().fontName;
        t.set = true;
    }
    auto text = std::make_unique<CText>(CString(), g_TextPoint, t.height, t.angle);
    text->SetFontName(t.face);
    text->EditProperties();
    // The dialog's prompt goes with it: the command is over.
    SetStatusTextId(IDS_DONE);
    if (text->m_Text.IsEmpty()) return;
    t.height = static_cast<int>(text->m_fHeight);
    t.angle = text->m_nAngle;
    t.face = text->m_FontName;
    if (doc->AddFigure(text.get(), 1) != 0) return;
    doc->WriteUndo(text.release(), 2);
    doc->RedrawActiveView();
}

}  // namespace

int CmdHorizontalDimension3D(CVexoDoc* doc) { return Start(doc, kCmdHorizontal, &CmdHorizontalDimension3D); }
int CmdVerticalDimension3D(CVexoDoc* doc) { return Start(doc, kCmdVertical, &CmdVerticalDimension3D); }
int CmdParallelDimension3D(CVexoDoc* doc) { return Start(doc, kCmdAligned, &CmdParallelDimension3D); }
int CmdPerpendicularDimension3D(CVexoDoc* doc)
{
    return Start(doc, kCmdPerpendicular, &CmdPerpendicularDimension3D);
}
int CmdAngularDimension3D(CVexoDoc* doc) { return Start(doc, kCmdAngular, &CmdAngularDimension3D); }
int CmdRadialDimension3D(CVexoDoc* doc) { return Start(doc, kCmdRadial, &CmdRadialDimension3D); }
int CmdDiameterDimension3D(CVexoDoc* doc) { return Start(doc, kCmdDiameter, &CmdDiameterDimension3D); }

int CmdMoveDimension3D(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdMoveDimension3D);
    return doc->MouseMoveById(&MoveWork, kPromptDrag, nullptr);
}

int CmdText3D(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdText3D);
    ShowPoint3dBox(&g_TextPoint, doc, &Text3DWork);
    SetStatusTextId(kPromptAnchor);
    return 0;
}

void RegisterDimensionCommands3D(CView3d* view)
{
    if (!view) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {kCmdHorizontal, &CmdHorizontalDimension3D},   {kCmdVertical, &CmdVerticalDimension3D},
        {kCmdAligned, &CmdParallelDimension3D},        {kCmdPerpendicular, &CmdPerpendicularDimension3D},
        {kCmdAngular, &CmdAngularDimension3D},         {kCmdRadial, &CmdRadialDimension3D},
        {kCmdDiameter, &CmdDiameterDimension3D},       {kCmdMove, &CmdMoveDimension3D},
        {kCmdText3D, &CmdText3D},
    };
    for (const auto& [id, run] : commands) {
        const DocCommandFn fn = run;
        view->OnCommand(id, [view, fn] { fn(view->GetDocument()); });
        view->OnUpdateCommand(id, [view](CCmdUI* ui) { ui->Enable(view->GetDocument() != nullptr); });
    }
}
