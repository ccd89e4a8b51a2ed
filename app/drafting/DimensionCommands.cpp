#include "app/drafting/DimensionCommands.h"

#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "app/shell/Views.h"
#include "document/command_protocol.h"
#include "document/draft.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <memory>

namespace {

constexpr UINT kPromptFirstPoint = 185;   // "Укажите 1-ю точку, пожалуйста"
constexpr UINT kPromptSecondPoint = 186;  // "Укажите 2-ю точку, пожалуйста"
constexpr UINT kPromptLine = 187;         // "Укажите Прямую, пожалуйста"
constexpr UINT kPromptRadius = 188;       // "Укажите Радиус, пожалуйста."
constexpr UINT kPromptPlace = 184;        // "Двигайте положение, пожалуйста!"
constexpr UINT kPromptFirstLine = 174;    // "Введите, пожалуйста 1-ю прямую."
constexpr UINT kPromptSecondLine = 175;   // "Введите, пожалуйста 2-ю прямую."
constexpr UINT kPromptMove = 284;         // "Двигайте размер, пожалуйста."
constexpr UINT kZeroSize = 372;           // "Размер =0?!"

enum class Pick { Point, Line, Radius };

// The nearest point, line or circle of the sheet's (or the document's)
// figures within the pick tolerance of a model point; false when none. The
// figure picked goes to `figure` when asked for.
bool PickNear(CView2d* v, const CPoint3d& q, Pick kind, CSelectPrim& out, CFigure** figure = nullptr)
{
    double best = v->GetPickTolerance();
    bool found = false;
    const auto consider = [&](CObject* o) {
        auto* f = DynamicDowncast<CFigure>(o);
        if (!f || DynamicDowncast<CDimension>(o) || f->IsHidden()) return;
        CSelectPrim prim;
        double d = 1e15;
        switch (kind) {
        case Pick::Point: d = f->PickPoint(q, &prim); break;
        case Pick::Line: d = f->PickLine(q, &prim); break;
        case Pick::Radius: d = f->PickRadius(q, &prim); break;
        }
        if (d < best) {
            best = d;
            out = prim;
            found = true;
            if (figure) *figure = f;
        }
    };
    CDraft* sheet = v->GetDraft();
    if (sheet) {
        // The sheet's own figures first (they win a tie), then the figures
        // the views show: such a record keeps the view it was picked through,
        // so the dimension follows the view's placement and scale.
        for (CObject* o : sheet->m_Figures) consider(o);
        bool viaView = false;
        for (CObject* o : sheet->m_Views) {
            const double before = best;
            consider(o);
            if (best < before) viaView = true;
        }
        if (found) {
            out.DraftID = sheet->m_ID;
            if (!viaView) out.ViaView = 0;
        }
    } else if (CVexoDoc* doc = v->GetDocument() ? DynamicDowncast<CVexoDoc>(v->GetDocument()) : nullptr) {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) consider(doc->FigureAt(i));
    }
    return found;
}

// The records of the two ends of a picked straight piece, found again as
// the figure's own points (they carry the line record's sheet); false when
// the figure cannot name both ends as points.
bool LineEnds(CFigure* figure, const CSelectPrim& line, CSelectPrim& a, CSelectPrim& b)
{
    CPoint3d pa, pb;
    if (!figure || figure->GetLine(&line, pa, pb) != 0) return false;
    const double close = 1e-6 * (1.0 + pa.DistanceTo(pb));
    if (!(figure->PickPoint(pa, &a) <= close) || !(figure->PickPoint(pb, &b) <= close)) return false;
    a.DraftID = b.DraftID = line.DraftID;
    a.ViaView = b.ViaView = line.ViaView;
    return true;
}

// The linear kinds take either a point (the first of two) or a straight
// piece, which gives both ends at once.
bool TakesWholeLine(UINT command)
{
    return command == kCmdDimHorizontal || command == kCmdDimVertical || command == kCmdDimAligned;
}

// The dimension under a model point, of the sheet or the document.
CDimension* DimensionNear(CView2d* v, const CPoint3d& q)
{
    return DynamicDowncast<CDimension>(v->FigureNear(q));
}

// What one running dimension command holds between clicks.
struct DimState {
    UINT command = 0;
    int stage = 0;
    CSelectPrim first, second;
    CPoint3d firstPoint, lastPoint;
    std::unique_ptr<CDimension> made;
};

UINT FirstPrompt(UINT command)
{
    switch (command) {
    case kCmdDimAngular: return kPromptFirstLine;
    case kCmdDimRadial:
    case kCmdDimDiameter: return kPromptRadius;
    default: return kPromptFirstPoint;
    }
}

// The dimension of the command from the two picks; null (with the reason
// shown) when it measures nothing.
CDimension* Make(DimState& s, const CPoint3d& at)
{
    std::unique_ptr<CDimension> d;
    switch (s.command) {
    case kCmdDimHorizontal:
    case kCmdDimVertical: {
        const bool vertical = s.command == kCmdDimVertical;
        if (vertical) d = std::make_unique<CDimensionVert>(s.first, s.second);
        else d = std::make_unique<CDimensionHor>(s.first, s.second);
        if (d->GetValue() == 0.0) {
            // Two points one above the other make the other kind.
            if (vertical) d = std::make_unique<CDimensionHor>(s.first, s.second);
            else d = std::make_unique<CDimensionVert>(s.first, s.second);
        }
        if (d->GetValue() == 0.0) {
            ErrorBoxId(kZeroSize);
            return nullptr;
        }
        break;
    }
    case kCmdDimAligned: d = std::make_unique<CDimensionPar>(s.first, s.second); break;
    case kCmdDimPerpendicular: d = std::make_unique<CDimensionOrth>(s.first, s.second); break;
    case kCmdDimAngular: d = std::make_unique<CDimensionAngle>(s.first, s.second, s.firstPoint, at); break;
    case kCmdDimRadial: d = std::make_unique<CDimensionRad>(s.first, at); break;
    case kCmdDimDiameter: d = std::make_unique<CDimensionDiam>(s.first, at); break;
    default: return nullptr;
    }
    if (d->GetValue() == 0.0) return nullptr;
    d->UpdateScale();
    return d.release();
}

void Restart(CView2d* v, UINT command);

// Hands the placed dimension to the sheet or the document.
void Finish(CView2d* v, DimState& s)
{
    CDimension* d = s.made.release();
    if (d && v->AddFigure(d, true) != 0) delete d;
    v->RedrawWindow();
    Restart(v, s.command);
}

void Restart(CView2d* v, UINT command)
{
    auto state = std::make_shared<DimState>();
    state->command = command;
    v->StartCommand(
        [state](CView2d* view, int flag, UINT keys, int, int) {
            DimState& s = *state;
            if (flag == 1) {
                s.stage = 1;
                return;
            }
            const CPoint3d q = view->GetCursorModelPoint(true);
            const bool round = s.command == kCmdDimRadial || s.command == kCmdDimDiameter;
            switch (s.stage) {
            case 1: {
                const Pick kind = s.command == kCmdDimAngular ? Pick::Line : round ? Pick::Radius : Pick::Point;
                if (!PickNear(view, q, kind, s.first)) {
                    // No point near: a straight piece there is measured
                    // between its ends, placed from this click on.
                    CSelectPrim line;
                    CFigure* figure = nullptr;
                    if (TakesWholeLine(s.command) && PickNear(view, q, Pick::Line, line, &figure) &&
                        LineEnds(figure, line, s.first, s.second)) {
                        s.firstPoint = q;
                        s.made.reset(Make(s, q));
                        if (!s.made) {
                            view->EndCommand();
                            return;
                        }
                        s.lastPoint = q;
                        s.stage = 3;
                        view->RedrawWindow();
                        SetStatusTextId(kPromptPlace);
                        return;
                    }
                    view->EndCommand();
                    return;
                }
                s.firstPoint = q;
                s.stage = 2;
                SetStatusTextId(s.command == kCmdDimAngular        ? kPromptSecondLine
                                : s.command == kCmdDimPerpendicular ? kPromptLine
                                                                    : kPromptSecondPoint);
                return;
            }
            case 2: {
                if (!round) {
                    const Pick kind = s.command == kCmdDimAngular || s.command == kCmdDimPerpendicular ? Pick::Line
                                                                                                        : Pick::Point;
                    if (!PickNear(view, q, kind, s.second)) {
                        view->EndCommand();
                        return;
                    }
                }
                s.made.reset(Make(s, q));
                if (!s.made) {
                    view->EndCommand();
                    return;
                }
                if (round) {
                    Finish(view, s);
                    return;
                }
                s.lastPoint = q;
                s.stage = 3;
                SetStatusTextId(kPromptPlace);
                return;
            }
            default: {
                CDimension* d = s.made.get();
                if (s.command == kCmdDimHorizontal || s.command == kCmdDimVertical) {
                    // The cursor beside the points asks for the vertical kind,
                    // above or below them for the horizontal one.
                    const int kind = CDimension::GetLinearKind(d->GetDocument(), s.first, s.second, q);
                    const bool isHor = DynamicDowncast<CDimensionHor>(d) != nullptr;
                    if ((kind == 1 && isHor) || (kind == 2 && !isHor)) {
                        std::unique_ptr<CDimension> other;
                        if (kind == 1) other = std::make_unique<CDimensionVert>(s.first, s.second, q);
                        else other = std::make_unique<CDimensionHor>(s.first, s.second, q);
                        if (other->GetValue() != 0.0) {
                            other->UpdateScale();
                            s.made = std::move(other);
                            d = s.made.get();
                        }
                    }
                }
                d->Drag(s.lastPoint, q, (keys & MK_CONTROL) ? 1 : 0);
                Finish(view, s);
                return;
            }
            }
        },
        FirstPrompt(command));
    // The marker shows what the next click takes: the point or line near
    // the cursor, or for the round kinds the circle whose radius it measures.
    if (v->m_Callback) v->SetSnapMarker(command == kCmdDimRadial || command == kCmdDimDiameter ? 3 : 1);
}

void RestartMove(CView2d* v)
{
    auto picked = std::make_shared<CDimension*>(nullptr);
    auto from = std::make_shared<CPoint3d>();
    v->StartCommand(
        [picked, from](CView2d* view, int flag, UINT keys, int, int) {
            if (flag == 1) return;
            const CPoint3d q = view->GetCursorModelPoint(true);
            if (!*picked) {
                *picked = DimensionNear(view, q);
                if (!*picked) {
                    view->EndCommand();
                    return;
                }
                *from = q;
                if (CDraft* sheet = view->GetDraft(); sheet) view->m_SheetUndo.RecordChanged(*picked);
                else if (CVexoDoc* doc = (*picked)->GetDocument()) doc->WriteUndo(*picked, 0);
                return;
            }
            // Shift: the text moves freely; Ctrl: it slides along the line.
            if (keys & MK_SHIFT) (*picked)->MoveText(*from, q);
            else (*picked)->Drag(*from, q, (keys & MK_CONTROL) ? 1 : 0);
            if (CVexoDoc* doc = (*picked)->GetDocument()) doc->SetModifiedFlag(TRUE);
            view->RedrawWindow();
            RestartMove(view);
        },
        kPromptMove);
}

}  // namespace

void CmdDimension(CView2d* view, UINT command)
{
    if (!view) {
        // The 3D view's own placing of dimensions is still to come.
        InfoBox("Размеры ставятся в окне чертежа.");
        return;
    }
    if (command == kCmdDimMove) RestartMove(view);
    else Restart(view, command);
}

