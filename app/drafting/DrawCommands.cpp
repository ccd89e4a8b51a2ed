#include "app/drafting/DrawCommands.h"

#include "annotation/text.h"
#include "app/boxes/PointReadout.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "curves/figures/linerect.h"
#include "document/draft.h"
#include "document/plan_canvas.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "drafting/viewdraft.h"
#include "geometry/selectprim.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace draw2d;

namespace {

constexpr UINT kPromptPoint = 172;    // "Введите пожалуйста Точку"
constexpr UINT kPromptMove = 283;     // "Двигайте объект, пожалуйста."
constexpr UINT kPromptDraw = 286;     // "Рисуйте, пожалуйста линию."
constexpr UINT kPromptText = 438;     // "Укажите текст, пожалуйста"
constexpr UINT kPromptLine = 187;     // "Укажите Прямую, пожалуйста"
constexpr UINT kPromptScan = 240;     // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT kPromptSelect = 105;   // "Укажите объект, пожалуйста."

// The smallest figure a first click makes: a screen millimetre.
double MinimalSize(const CView2d* v) { return 1.0 / (v->m_State.m_ScaleX > 0.0 ? v->m_State.m_ScaleX : 1.0); }

CPoint3d Cursor(const CView2d* v) { return v->GetCursorModelPoint(true); }

// Whether the sheet shown (else the document) still holds the figure: an
// undo run from another window may have taken it while a command here
// kept hold of it.
bool Holds(CView2d* v, const CFigure* f)
{
    if (!f) return false;
    if (CDraft* sheet = v->GetDraft()) {
        for (CObject* o : sheet->ListFor(f))
            if (o == f) return true;
        return false;
    }
    auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument());
    if (!doc) return false;
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
        if (doc->FigureAt(i) == f) return true;
    return false;
}

void NoteChanged(CView2d* v)
{
    if (auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument())) doc->SetModifiedFlag(TRUE);
}

// ---------------------------------------------------------------- figures that follow the cursor
//
// The first click makes the figure at its point at the smallest size and
// adds it (one undo step); its release arms the drag: the figure follows
// the cursor with the button up until the next click, whose release
// finishes it and starts the command again for the next one.

struct RubberFigure {
    UINT id;
    UINT prompt;
    const char* stageText;  // the status text while the figure follows
    bool refuseEmpty;
    std::function<CFigure*(const CPoint3d& p, double size)> make;
    std::function<void(CFigure* f, const CPoint3d& p, const CPoint3d& c)> follow;
    // Per command, for the program's run: a command started in another view
    // begins again at stage 1.
    int stage = 0;
    CFigure* figure = nullptr;
    CPoint3d start;
};

void StartRubber(CView2d* view, RubberFigure& cmd);

void RubberCallback(RubberFigure& cmd, CView2d* v, int flag)
{
    if (flag == 1) {
        cmd.stage = 1;
        cmd.figure = nullptr;
        return;
    }
    switch (cmd.stage) {
    case 1: {
        cmd.start = Cursor(v);
        CFigure* f = cmd.make(cmd.start, MinimalSize(v));
        if (!f || v->AddFigure(f, cmd.refuseEmpty) != 0) {
            delete f;
            return;
        }
        cmd.figure = f;
        v->RedrawWindow();
        v->m_ReleaseCallback = [&cmd](CView2d* view, int fl, UINT, int, int) { RubberCallback(cmd, view, fl); };
        cmd.stage = 2;
        return;
    }
    case 2:
        cmd.stage = 3;
        v->m_Mode = 4;
        v->m_ReleaseAction = [&cmd](CView2d* view, int) {
            cmd.stage = 0;
            cmd.figure = nullptr;
            StartRubber(view, cmd);
        };
        if (cmd.stageText) SetStatusText(cmd.stageText);
        else SetStatusTextId(cmd.prompt);
        return;
    case 3:
        if (!Holds(v, cmd.figure)) {
            cmd.figure = nullptr;
            return;
        }
        cmd.follow(cmd.figure, cmd.start, Cursor(v));
        NoteChanged(v);
        v->RedrawWindow();
        return;
    default:
        return;
    }
}

void StartRubber(CView2d* view, RubberFigure& cmd)
{
    view->StartCommand([&cmd](CView2d* v, int flag, UINT, int, int) { RubberCallback(cmd, v, flag); }, cmd.prompt);
}

RubberFigure& Rectangle()
{
    static RubberFigure cmd{
        kCmdRectangle, kPromptPoint, "Change Radius!", false,
        [](const CPoint3d& p, double size) -> CFigure* { return new CLineRect(p, size, size); },
        [](CFigure* f, const CPoint3d& p, const CPoint3d& c) { static_cast<CLineRect*>(f)->SetCorners(p, c); },
        0, nullptr, CPoint3d()};
    return cmd;
}

RubberFigure& Line()
{
    static RubberFigure cmd{
        kCmdLine, kPromptPoint, nullptr, false,
        [](const CPoint3d& p, double size) -> CFigure* {
            return new CLineFig(p, CPoint3d(p.x + size, p.y + size, p.z));
        },
        [](CFigure* f, const CPoint3d&, const CPoint3d& c) {
            auto* line = static_cast<CLineFig*>(f);
            if (line->m_n >= 2) line->SetPoint(1, c, 0);
        },
        0, nullptr, CPoint3d()};
    return cmd;
}

RubberFigure& Circle()
{
    static RubberFigure cmd{
        kCmdCircle, kPromptPoint, "Change Radius!", true,
        [](const CPoint3d& p, double size) -> CFigure* { return new CCircle3D(p, size); },
        [](CFigure* f, const CPoint3d& p, const CPoint3d& c) {
            const double r = std::hypot(c.x - p.x, c.y - p.y);
            if (r > 0.0) static_cast<CCircle3D*>(f)->SetCircle(p, r);
        },
        0, nullptr, CPoint3d()};
    return cmd;
}

// ---------------------------------------------------------------- click-by-click polyline

void StartPolyline(CView2d* view)
{
    static CLineFig* line = nullptr;
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int x, int y) {
            if (flag == 1) {
                line = nullptr;
                return;
            }
            const CPoint3d p = Cursor(v);
            if (line && !Holds(v, line)) line = nullptr;
            if (!line) {
                auto* fresh = new CLineFig;
                fresh->AddPoint(p);
                if (v->AddFigure(fresh, false) != 0) {
                    delete fresh;
                    return;
                }
                line = fresh;
            } else {
                line->AddPoint(p);
                NoteChanged(v);
            }
            // A line follows the cursor from the last vertex.
            v->StartRubberLine(x, y);
            v->RedrawWindow();
        },
        kPromptPoint);
}

// ---------------------------------------------------------------- free-hand line

void StartFreehand(CView2d* view)
{
    static int stage = 0;
    static CPoint3d first;
    static CLineFig* line = nullptr;
    view->StartDragCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) {
                stage = 1;
                line = nullptr;
                return;
            }
            const CPoint3d c = Cursor(v);
            if (stage == 1) {
                // The line starts where the button went down.
                first = v->Mapping().ScreenToModel(v->m_PrevPoint.x, v->m_PrevPoint.y, true);
                stage = 2;
            }
            if (stage == 2) {
                auto* fresh = new CLineFig(first, c);
                if (v->AddFigure(fresh, true) != 0) {
                    delete fresh;
                    return;
                }
                line = fresh;
                stage = 3;
                v->m_ReleaseAction = [](CView2d* view, int) {
                    view->EndCommand();
                    line = nullptr;
                    StartFreehand(view);
                };
                v->RedrawWindow();
                return;
            }
            if (Holds(v, line)) {
                line->AddPoint(c);
                NoteChanged(v);
                v->RedrawWindow();
            }
        },
        kPromptDraw);
}

// ---------------------------------------------------------------- moving figures

void StartMove(CView2d* view)
{
    static int stage = 0;
    static std::vector<CFigure*> moving;
    static CPoint3d last;
    static bool lockAxis = false;
    static int axis = 0;  // 0 undecided, 1 horizontal, 2 vertical
    view->StartDragCommand(
        [](CView2d* v, int flag, UINT keys, int, int) {
            if (flag == 1) {
                stage = 1;
                moving.clear();
                return;
            }
            const CPoint3d c = Cursor(v);
            if (stage == 1) {
                stage = 2;
                // The first move comes a few pixels after the press: the
                // press point is what the user aimed at.
                const CPoint3d press = v->Mapping().ScreenToModel(v->m_PrevPoint.x, v->m_PrevPoint.y, true);
                // The framed figures, else the one under the press.
                moving = v->m_Container.IsShown() ? v->m_Container.m_Figures : std::vector<CFigure*>{};
                bool pickedNow = false;
                if (moving.empty()) {
                    if (CFigure* f = v->FigureNear(press)) moving.push_back(f);
                    pickedNow = true;
                }
                if (moving.empty()) {
                    v->EndCommand();
                    return;
                }
                v->m_Container.Clear();
                // Ctrl on a figure picked now leaves a copy of it in place.
                if (pickedNow && (keys & MK_CONTROL) && moving.size() == 1) {
                    if (CFigure* copy = moving.front()->Clone(FALSE)) v->AddFigures({copy});
                }
                lockAxis = (keys & MK_SHIFT) != 0;
                axis = 0;
                last = press;
                v->RecordChanging(moving);
                v->m_ReleaseAction = [](CView2d* view, int) {
                    view->EndCommand();
                    moving.clear();
                    view->RedrawWindow();
                    StartMove(view);
                };
            }
            CPoint3d to = c;
            if (lockAxis) {
                if (axis == 0) axis = std::fabs(c.y - last.y) < std::fabs(c.x - last.x) ? 1 : 2;
                if (axis == 1) to.y = last.y;
                else to.x = last.x;
            }
            for (CFigure* f : moving)
                if (Holds(v, f)) f->MoveTo(last, to);
            last = to;
            NoteChanged(v);
            v->RedrawWindow();
        },
        kPromptMove);
}

// ---------------------------------------------------------------- texts into curves

// The text figure nearest to the model point on the sheet or in the
// document; null when there is none.
CText* NearestText(CView2d* v, const CPoint3d& p)
{
    CText* best = nullptr;
    double nearest = 1e15;
    const auto consider = [&](CObject* o) {
        auto* t = DynamicDowncast<CText>(o);
        if (!t || t->IsHiddenFlag()) return;
        const double d = t->DistanceXY(p);
        if (d < nearest) {
            nearest = d;
            best = t;
        }
    };
    if (CDraft* sheet = v->GetDraft()) {
        for (CObject* o : sheet->m_Figures) consider(o);
    } else if (auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument())) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return best;
}

void StartTextToCurves(CView2d* view)
{
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) return;
            v->EndCommand();
            CText* text = NearestText(v, Cursor(v));
            if (!text) return;
            // The glyph outlines come from the font, not from a device: a
            // small picture's context serves.
            CBitmap picture;
            picture.CreateBitmap(4, 4, RGB(255, 255, 255));
            CDC dc(picture);
            const std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(&dc);
            CObArray curves;
            const int failed = text->ToCurves(canvas.get(), &curves);
            std::vector<CFigure*> made;
            for (CObject* o : curves)
                if (auto* f = DynamicDowncast<CFigure>(o)) made.push_back(f);
            if (failed) {
                for (CFigure* f : made) delete f;
                return;
            }
            // The curves go where the text is: onto the sheet or into the
            // document, as one undo step.
            v->AddFigures(made);
            v->RedrawWindow();
        },
        kPromptText);
}

// ---------------------------------------------------------------- filled outline

void StartFilled(CView2d* view)
{
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) return;
            v->EndCommand();
            auto* curve = DynamicDowncast<CContour>(v->FigureNear(Cursor(v)));
            if (!curve) return;
            v->RecordChanging({curve});
            curve->SetFilled();
            NoteChanged(v);
            v->RedrawWindow();
            StartFilled(v);
        },
        kPromptLine);
}

// ---------------------------------------------------------------- moving a knot

// The figure whose knot (vertex, centre, anchor) lies nearest to the model
// point within the pick tolerance; null when none.
CFigure* KnotNear(CView2d* v, const CPoint3d& q, CSelectPrim& prim)
{
    double best = v->GetPickTolerance();
    CFigure* found = nullptr;
    const auto consider = [&](CObject* o) {
        auto* f = DynamicDowncast<CFigure>(o);
        if (!f || (v->GetDraft() ? f->IsHiddenFlag() : f->IsHidden())) return;
        CSelectPrim p;
        if (const double d = f->PickPoint(q, &p); d < best) {
            best = d;
            found = f;
            prim = p;
        }
    };
    if (CDraft* sheet = v->GetDraft()) {
        for (CObject* o : sheet->m_Figures) consider(o);
    } else if (auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument())) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return found;
}

void StartMoveKnot(CView2d* view, UINT prompt)
{
    static int stage = 0;
    static CFigure* figure = nullptr;
    static CSelectPrim prim;
    static CPoint3d last;
    view->StartDragCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) {
                stage = 1;
                figure = nullptr;
                return;
            }
            const CPoint3d c = Cursor(v);
            if (stage == 1) {
                stage = 2;
                // The knot under the press, which came a few pixels before
                // this first move.
                const CPoint3d press = v->Mapping().ScreenToModel(v->m_PrevPoint.x, v->m_PrevPoint.y, true);
                figure = KnotNear(v, press, prim);
                if (!figure) {
                    v->EndCommand();
                    return;
                }
                last = press;
                v->RecordChanging({figure});
                SetStatusTextId(111);
                v->m_ReleaseAction = [](CView2d* view, int) {
                    view->EndCommand();
                    figure = nullptr;
                    view->RedrawWindow();
                    StartMoveKnot(view, kPromptMove);
                };
            }
            if (!Holds(v, figure)) return;
            CPoint3d knot;
            if (figure->GetPoint(&prim, knot) != 0 ||
                figure->MoveKnot(&prim, CPoint3d(knot.x + c.x - last.x, knot.y + c.y - last.y, knot.z), nullptr) != 0) {
                figure = nullptr;
                v->EndCommand();
                return;
            }
            last = c;
            NoteChanged(v);
            v->RedrawWindow();
        },
        prompt);
}

// ---------------------------------------------------------------- parts added to the views

void StartAddParts(CView2d* view)
{
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            CDraft* sheet = v->GetDraft();
            auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument());
            if (!sheet || !doc) {
                v->EndCommand();
                return;
            }
            if (flag == 1) {
                // Every view at once; the click then names one more.
                for (CObject* o : sheet->m_Views) AddDocumentFiguresToView(doc, DynamicDowncast<CFigure>(o));
                v->RedrawWindow();
                // The projection's progress took the status bar.
                SetStatusTextId(442);
                return;
            }
            v->EndCommand();
            AddDocumentFiguresToView(doc, sheet->FindNearestView(Cursor(v)));
            v->RedrawWindow();
        },
        442);
}

// ---------------------------------------------------------------- line width and style

// The document's own width and style boxes take the document's selection:
// the framed figures, else the curve clicked, become it and the document's
// command runs. (The boxes hold document figures; a sheet's are not.)
void RunWithSelection(CView2d* v, UINT id, const std::vector<CFigure*>& figures)
{
    auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument());
    if (!doc || figures.empty()) return;
    doc->FreeSelected();
    for (CFigure* f : figures) doc->m_Selection.AddFigure(f);
    v->m_Container.Clear();
    doc->OnCmdMsg(id, nullptr);
    v->RedrawWindow();
}

void StartLineAttribute(CView2d* view, UINT id)
{
    if (view->m_Container.IsShown()) {
        const std::vector<CFigure*> framed = view->m_Container.m_Figures;
        RunWithSelection(view, id, framed);
        return;
    }
    // Without a frame: the curves of a rectangle dragged (or of a click).
    SetStatusTextId(176);
    view->StartSelectThenRun([id](CView2d* v, int flag, UINT, int, int) {
        if (flag == 1) return;
        std::vector<CFigure*> curves;
        for (CFigure* f : v->m_Container.m_Figures)
            if (DynamicDowncast<CContour>(f)) curves.push_back(f);
        RunWithSelection(v, id, curves);
        v->m_Container.Clear();
        v->RedrawWindow();
    });
}

// ---------------------------------------------------------------- trimming
//
// The figures framed when the command starts (else those of a rectangle
// dragged then) are the cutting lines; each click takes the piece of the
// curve under the cursor that lies between its nearest crossings with them.
// A piece left over beyond the cut becomes a figure of its own and cuts
// too. One undo step a click.

std::vector<CFigure*>& TrimCutters()
{
    static std::vector<CFigure*> cutters;
    return cutters;
}

// The curve nearest to the model point within the pick tolerance.
CContour* CurveNear(CView2d* v, const CPoint3d& q)
{
    double best = v->GetPickTolerance();
    CContour* found = nullptr;
    const auto consider = [&](CObject* o) {
        auto* c = DynamicDowncast<CContour>(o);
        if (!c || c->IsEmpty() || (v->GetDraft() ? c->IsHiddenFlag() : c->IsHidden())) return;
        if (const double d = c->DistanceXY(q); d < best) {
            best = d;
            found = c;
        }
    };
    if (CDraft* sheet = v->GetDraft()) {
        for (CObject* o : sheet->m_Figures) consider(o);
    } else if (auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument())) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return found;
}

std::vector<CPoint3d> Vertices(CContour* c)
{
    std::vector<CPoint3d> out;
    const int n = c->GetPointCount();
    for (int i = 0; i < n; ++i)
        if (const CPoint3d* p = c->GetPoint(i)) out.push_back(*p);
    return out;
}

bool SameVertices(const std::vector<CPoint3d>& a, const std::vector<CPoint3d>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// A polyline with the rectangle's vertices, line attributes and layer.
CLineFig* PlainPolyline(CLineRect* rect)
{
    auto* plain = new CLineFig(static_cast<const CLine*>(rect));
    plain->CopyContour(rect);
    plain->m_ID = 0;
    for (INT_PTR i = 0; i < rect->m_Fillets.GetSize(); ++i) plain->AddFillet(rect->m_Fillets[i]);
    return plain;
}

// The cut on a sheet, made on a copy of the curve: the copy takes the
// curve's place, so that the sheet's undo puts the curve back as it was and
// takes the copy and the piece away.
bool TrimOnSheet(CView2d* v, CDraft* sheet, CContour* curve, const CPoint3d& p)
{
    std::vector<CFigure*>& cutters = TrimCutters();
    // A rectangle that loses a piece is a rectangle no more: a plain
    // polyline is cut in its place.
    std::unique_ptr<CFigure> copy;
    if (auto* rect = DynamicDowncast<CLineRect>(curve)) copy.reset(PlainPolyline(rect));
    else copy.reset(curve->Clone(TRUE));
    auto* work = DynamicDowncast<CContour>(copy.get());
    if (!work) return false;
    const std::vector<CPoint3d> before = Vertices(work);
    // The curve's document would record the cut in the document's undo and
    // take pieces into the document: the copy has none while it is cut.
    work->SetDocument(nullptr);
    std::unique_ptr<CFigure> piece;
    {
        // The curve itself is among the cutters perhaps: its copy is not.
        std::vector<CFigure*> set;
        for (CFigure* f : cutters)
            if (f != curve) set.push_back(f);
        const CCuttingSet cutting(set);
        piece.reset(work->CutPieceAt(nullptr, p));
    }
    work->SetDocument(curve->GetDocument());
    if (piece) piece->SetDocument(curve->GetDocument());
    if (!piece && !work->IsEmpty() && SameVertices(before, Vertices(work))) return false;
    if (!sheet->DetachFigure(curve)) return false;
    CSheetUndo& undo = v->m_SheetUndo;
    undo.RecordDeleted(curve);
    const auto at = std::find(cutters.begin(), cutters.end(), static_cast<CFigure*>(curve));
    if (work->IsEmpty()) {
        if (at != cutters.end()) cutters.erase(at);
    } else {
        CFigure* kept = copy.release();
        sheet->AddFigure(kept);
        undo.RecordAdded(kept, true);
        if (at != cutters.end()) *at = kept;
    }
    if (piece && !piece->IsEmpty()) {
        CFigure* taken = piece.release();
        taken->Unhighlight();
        sheet->AddFigure(taken);
        undo.RecordAdded(taken, true);
        cutters.push_back(taken);
    }
    return true;
}

// The cut in the document: the curve records its own undo copy in the
// document's open group; the piece added and the curve removed when
// nothing is left of it join the group, which closes as one step.
bool TrimInDocument(CVexoDoc* doc, CContour* curve, const CPoint3d& p)
{
    std::vector<CFigure*>& cutters = TrimCutters();
    const std::vector<CPoint3d> before = Vertices(curve);
    CFigure* piece = nullptr;
    {
        const CCuttingSet cutting(cutters);
        piece = curve->CutPieceAt(nullptr, p);
    }
    if (piece) {
        piece->Unhighlight();
        if (doc->AddFigure(piece, 1) == 0) {
            doc->UndoCollectAdded(piece);
            cutters.push_back(piece);
        } else {
            delete piece;
            piece = nullptr;
        }
    }
    if (curve->IsEmpty()) {
        std::erase(cutters, static_cast<CFigure*>(curve));
        curve->Unhighlight();
        // A circle's cut keeps a whole copy of it as deleted already.
        if (!DynamicDowncast<CCircle3D>(curve)) doc->UndoCollectDeleted(curve);
        doc->RemoveFigure(curve);
        if (DynamicDowncast<CCircle3D>(curve)) delete curve;
    }
    const CUndoRedo* undo = doc->GetUndo();
    const bool pending = undo && (!undo->m_Added.empty() || !undo->m_Deleted.empty() || !undo->m_Changed.empty());
    if (pending) doc->EndUndoGroup();
    return pending || piece;
}

void TrimAt(CView2d* v, const CPoint3d& p)
{
    std::vector<CFigure*>& cutters = TrimCutters();
    // Cutting lines an undo took away meanwhile cut no more.
    std::erase_if(cutters, [v](CFigure* f) { return !Holds(v, f); });
    CContour* curve = CurveNear(v, p);
    if (!curve) return;
    bool done = false;
    if (CDraft* sheet = v->GetDraft()) done = TrimOnSheet(v, sheet, curve, p);
    else if (auto* doc = DynamicDowncast<CVexoDoc>(v->GetDocument())) done = TrimInDocument(doc, curve, p);
    v->m_Container.Clear();
    if (done) NoteChanged(v);
    v->RedrawWindow();
    SetStatusText("Yes sir.Point next part to trim");
}

void StartTrimClicks(CView2d* v)
{
    v->StartCommand(
        [](CView2d* view, int flag, UINT, int, int) {
            if (flag == 1) return;
            TrimAt(view, Cursor(view));
        },
        0);
    SetStatusText("Point part to trim");
}

void StartTrim(CView2d* view)
{
    TrimCutters().clear();
    const auto takeFramed = [](CView2d* v) {
        std::vector<CFigure*>& cutters = TrimCutters();
        cutters.clear();
        for (CFigure* f : v->m_Container.m_Figures)
            if (DynamicDowncast<CContour>(f)) cutters.push_back(f);
        v->m_Container.Clear();
    };
    if (view->m_Container.IsShown() && view->m_Container.m_Figures.size() >= 2) {
        takeFramed(view);
        StartTrimClicks(view);
        return;
    }
    // The cutting lines first: a rectangle dragged over them (or a click).
    SetStatusTextId(kPromptSelect);
    view->StartSelectThenRun([takeFramed](CView2d* v, int flag, UINT, int, int) {
        if (flag == 1) return;
        takeFramed(v);
        if (TrimCutters().empty()) {
            v->EndCommand();
            v->RedrawWindow();
            return;
        }
        StartTrimClicks(v);
        v->RedrawWindow();
    });
}

// ---------------------------------------------------------------- point scanning

// The 2D view the user works in, when the active view is one.
CView2d* ActiveView2dHere()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? DynamicDowncast<CView2d>(frame->GetActiveView()) : nullptr;
}

void StartScanPoints(CView2d* view)
{
    auto* doc = DynamicDowncast<CVexoDoc>(view->GetDocument());
    const bool shown = ShowPointReadout(doc, [view] {
        // Only the view still in front can be the one scanning.
        if (CView2d* v = ActiveView2dHere(); v == view && v->m_Mode == 5) {
            v->EndCommand();
            v->RedrawWindow();
            SetStatusTextId(166);  // "Готово."
        }
    });
    if (!shown) return;
    view->StartCommand(
        [](CView2d* v, int flag, UINT, int, int) {
            if (flag == 1) return;
            auto* d = DynamicDowncast<CVexoDoc>(v->GetDocument());
            CSelectPrim prim;
            CFigure* figure = KnotNear(v, Cursor(v), prim);
            CPoint3d p;
            if (!figure || figure->GetPoint(&prim, p) != 0) {
                // A click on empty paper ends the scanning.
                ErrorBoxId(IDS_POINT_NOT_FOUND);
                ClosePointReadout(d);
                return;
            }
            ShowReadoutPoint(d, p, prim.Index);
            v->ShowPointMarker(p);
        },
        kPromptScan);
}

}  // namespace

bool StartDrawCommand(CView2d* view, UINT id)
{
    if (!view) return false;
    std::function<void()> run;
    switch (id) {
    case kCmdRectangle:
        run = [view] { StartRubber(view, Rectangle()); };
        break;
    case kCmdLine:
        run = [view] { StartRubber(view, Line()); };
        break;
    case kCmdCircle:
        run = [view] { StartRubber(view, Circle()); };
        break;
    case kCmdPolyline:
        run = [view] { StartPolyline(view); };
        break;
    case kCmdFreehand:
        run = [view] { StartFreehand(view); };
        break;
    case kCmdMove:
        run = [view] { StartMove(view); };
        break;
    case kCmdTextCurves:
        run = [view] { StartTextToCurves(view); };
        break;
    case kCmdFilled:
        run = [view] { StartFilled(view); };
        break;
    case kCmdMoveKnot:
        run = [view] { StartMoveKnot(view, kPromptPoint); };
        break;
    case kCmdAddParts:
        run = [view] { StartAddParts(view); };
        break;
    case kCmdTrim:
        run = [view] { StartTrim(view); };
        break;
    case kCmdScanPoints:
        run = [view] { StartScanPoints(view); };
        break;
    case kCmdLineWidth:
    case kCmdLineStyle:
        run = [view, id] { StartLineAttribute(view, id); };
        break;
    default:
        return false;
    }
    // A command started ends the one running; "Повторить" starts it again.
    if (view->m_Mode != 0) view->EndCommand();
    view->m_RepeatHandler = run;
    run();
    return true;
}

void InstallDrawCommands(CView2d* view)
{
    if (!view) return;
    for (UINT id : {kCmdRectangle, kCmdLine, kCmdCircle, kCmdPolyline, kCmdFreehand, kCmdMove, kCmdTextCurves,
                    kCmdFilled, kCmdMoveKnot, kCmdScanPoints}) {
        view->OnCommand(id, [view, id] { StartDrawCommand(view, id); });
        view->OnUpdateCommand(id, [view](CCmdUI* ui) { ui->Enable(view->GetDocument() != nullptr); });
    }
    // Trimming wants two figures at least: a cutting line and a curve.
    view->OnCommand(kCmdTrim, [view] { StartDrawCommand(view, kCmdTrim); });
    view->OnUpdateCommand(kCmdTrim, [view](CCmdUI* ui) { ui->Enable(view->GetObjectCount() >= 2); });
    // A view that shows the document's figures themselves, kept up to date.
    view->OnCommand(kCmdLiveView, [view] {
        CDraft* sheet = view->GetDraft();
        auto* doc = DynamicDowncast<CVexoDoc>(view->GetDocument());
        if (!sheet || !doc) return;
        auto* live = new CViewDraft;
        live->BuildLiveView(doc);
        // One step of the sheet's undo, as every object the sheet takes.
        if (view->AddFigure(live, false) != 0) {
            delete live;
            return;
        }
        doc->SetModifiedFlag(TRUE);
        view->RedrawWindow();
    });
    view->OnUpdateCommand(kCmdLiveView, [view](CCmdUI* ui) { ui->Enable(view->GetDraft() != nullptr); });
    // "Отчет": on a sheet the sheet's own report, else the document's.
    view->OnCommand(kCmdReport, [view] {
        if (CDraft* sheet = view->GetDraft()) {
            const CString text = SheetReportText(*sheet);
            CMemFile file(reinterpret_cast<const BYTE*>(text.GetString()), static_cast<UINT>(text.GetLength()));
            CMessageBox box;
            box.ShowFile(&file);
        } else if (auto* doc = DynamicDowncast<CVexoDoc>(view->GetDocument())) {
            doc->OnCmdMsg(kCmdReport, nullptr);
        }
    });
    view->OnCommand(kCmdAddParts, [view] { StartDrawCommand(view, kCmdAddParts); });
    view->OnUpdateCommand(kCmdAddParts, [view](CCmdUI* ui) { ui->Enable(view->GetDraft() != nullptr); });
    // The outlines of the sheet's views on and off.
    view->OnCommand(kCmdOutlines, [view] {
        if (CDraft* sheet = view->GetDraft()) {
            sheet->ToggleOutlines();
            view->RedrawWindow();
        }
    });
    view->OnUpdateCommand(kCmdOutlines, [view](CCmdUI* ui) {
        CDraft* sheet = view->GetDraft();
        ui->Enable(sheet != nullptr);
        ui->SetCheck(sheet && sheet->m_ShowOutlines ? 1 : 0);
    });
    // The width and style boxes take the curves of the document or of the
    // sheet shown; a sheet's change is a step of the sheet's undo.
    for (UINT id : {kCmdLineWidth, kCmdLineStyle}) {
        view->OnCommand(id, [view, id] { StartDrawCommand(view, id); });
        view->OnUpdateCommand(id, [view](CCmdUI* ui) { ui->Enable(view->GetDocument() && view->GetObjectCount() > 0); });
    }
}

int AddDocumentFiguresToView(CVexoDoc* doc, CFigure* figure)
{
    auto* view = DynamicDowncast<CViewDraft>(figure);
    if (!doc || !view || view->m_Live) return 0;
    int added = 0;
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) {
        CFigure* f = doc->FigureAt(i);
        if (!f || f->IsHidden()) continue;
        // A figure the view was made from is not taken twice.
        bool known = false;
        for (INT_PTR k = 0; k < view->m_Sources.GetSize(); ++k) {
            const CDraftFigure* r = view->m_Sources.GetAt(k);
            if (r && r->m_FigureID == f->m_ID && r->m_PartID == f->m_PartID) known = true;
        }
        if (known) continue;
        if (view->AddSource(f) == 0) ++added;
    }
    if (added > 0) {
        view->Reproject();
        doc->SetModifiedFlag(TRUE);
    }
    return added;
}

bool DeleteShownSheet(CVexoDoc* doc, CView2d* view)
{
    if (!doc || !view) return false;
    CDraft* sheet = view->GetDraft();
    if (!sheet) return false;
    INT_PTR index = -1;
    for (INT_PTR i = 0; i < doc->m_Drafts.GetSize(); ++i)
        if (doc->m_Drafts.GetAt(i) == sheet) index = i;
    if (index < 0) return false;
    view->EndCommand();
    // Every view of the document lets go of the sheet; the tab that showed
    // it closes.
    for (CView* v : doc->Views())
        if (auto* v2 = DynamicDowncast<CView2d>(v); v2 && v2->GetDraft() == sheet) v2->SetDraft(nullptr);
    if (CMainFrame* frame = GetVexoApp() ? GetVexoApp()->GetMainFrame() : nullptr;
        frame && frame->GetActiveView() == view)
        frame->RemoveDraftTab();
    doc->m_Drafts.RemoveAt(index);
    delete sheet;
    doc->SetModifiedFlag(TRUE);
    return true;
}
