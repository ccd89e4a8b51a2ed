// The sketch extrusion of the solid page and its rebuild: without a slope
// angle it is the plain extrusion of a contour (which records its own
// step); with one, a bottom cap and tapered side faces up to a far cap.
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/section_lines.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Builds the solid of a sketch extrusion from a stored record and replays it when the history is
// rebuilt. The record names the sketch and its distance and slope parameters by id, so a replay
// picks up their current values. With no slope, or a slope of zero, control passes to
// ExtrudeContour; otherwise the near cap is made here and CreateFromSplineSections adds the
// tapered sides and the far cap. An op of 0 means a new operation, which takes the next number and
// records a step, while a replay passes the step's number and records nothing.
constexpr UINT IDS_IMPOSSIBLE = 363;  // "Невозможная геометрия"

}  // namespace

int CSolid::Extrude(CParamDataExtrude* rec, int op)
{
    if (!rec) {
        ErrorBox("CParamDataExtrude==NULL");
        return 1;
    }
    CVexoDoc* doc = GetDocument() ? GetDocument() : GetActiveDocumentForFigures();
    // The lookup takes a pointer to the reference, so it works on a local copy and the record's
    // own reference stays out of its reach.
    CSelectPrim prim = rec->m_Sketch;
    auto* sketch = dynamic_cast<CSmartLine*>(doc ? doc->GetFigureOfPrim(&prim) : nullptr);
    if (!sketch) {
        ErrorBox("gener==NULL");
        return 1;
    }
    CParametr* first = GetParametr(rec->m_IdDist1);
    CParametr* second = GetParametr(rec->m_IdDist2);
    if (!first) {
        ErrorBox("pd1==NULL");
        return 1;
    }
    if (!second) {
        ErrorBox("pd2==NULL");
        return 1;
    }
    CParametr* slope = rec->m_IdSlopeAngle ? GetParametr(rec->m_IdSlopeAngle) : nullptr;
    if (!slope) return ExtrudeContour(sketch, rec->m_Reverse, first, second, op);
    const double d1 = first->m_Value, d2 = second->m_Value;
    // Written as a negation so that a NaN distance is refused too; equal distances would give a
    // solid of no height.
    if (!(d2 > d1)) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    // The parameter holds degrees and the tangent taken later needs radians: 45 becomes about
    // 0.785.
    const double angle = slope->m_Value * std::numbers::pi / 180.0;
    if (angle == 0.0) return ExtrudeContour(sketch, rec->m_Reverse, first, second, op);

    const int number = op ? op : m_NextOperation;
    CPoint3d v = SectionDirection(*sketch, rec->m_Reverse);
    short clockwise = 0;
    auto cap = std::make_unique<CSurface>();
    if (cap->MakePlanar(sketch, clockwise)) return 1;
    cap->Move(v, d1);
    if (rec->m_Reverse != 1) cap->FlipNormals();
    if (AddSurface(cap.get(), number)) return 1;
    // Until AddSurface succeeds the unique_ptr owns the cap and frees it on a failure; afterwards
    // the solid owns it, so the pointer must be let go.
    cap.release();
    const CPoint3d* start = sketch->GetPoint(0);
    if (!start) return 1;
    // The inner point: the mean of the outline's vertices.
    CPoint3d P;
    {
        std::unique_ptr<CLine> poly(sketch->Approximate(0.1));
        if (!poly || poly->np() < 1) return 1;
        for (int i = 0; i < poly->np(); ++i) P = P + *poly->GetPoint(i);
        P = P * (1.0 / poly->np());
    }
    CPoint3d u;
    u.SetUnitDirection(P, *start);
    CPlane far(P + v * d2, v);
    if (CreateFromSplineSections(sketch, &v, &far, angle, d1, d2, &P, &u, number)) return 1;
    const CPoint3d S = *start;
    AddDim(new CDimens3D(S, S + v * d1, first, 0), number);
    AddDim(new CDimens3D(S, S + v * d2, second, 0), number);
    if (op == 0) {
        // The step gets its own clone because rec still belongs to the caller, and during a replay
        // it belongs to the step being replayed.
        CParamData* copy = rec->Clone();
        if (copy) AddSolidStep(*this, kStepExtrude, copy);
    }
    return 0;
}

namespace {

int RebuildExtrude(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataExtrude*>(step->GetParamData());
    if (!solid || !record) return 1;
    // This step builds the body from nothing, so the old faces must go first or the new ones would
    // be added beside them.
    solid->ClearGeometry();
    return solid->Extrude(record, step->m_IdPf);
}

const bool g_Registered = [] {
    RegisterParamRebuild(kStepExtrude, &RebuildExtrude);
    return true;
}();

}  // namespace
