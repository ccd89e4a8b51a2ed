// Sections moved along something: the tapered extrusion of a sketch, rolled
// profiles laid along polylines and sections swept along guides. Each takes
// its operation number last: 0 builds and records a new step, any other
// number replays that step and records nothing.
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/profile_common.h"
#include "solids/profile_record.h"
#include "architecture/smartline.h"
#include "solids/solid.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr UINT kImpossibleGeometry = 363;

CVexoDoc* DocOf(const CFigure* f)
{
    return f && f->GetDocument() ? f->GetDocument() : GetActiveDocumentForFigures();
}

// The sketch's own +Z (-Z reversed), in the document's current axes.
CPoint3d SketchDirection(CFigure& sketch, int reverse)
{
    CSystemCoord frame;
    sketch.GetSystemCoord(frame);
    // A value other than 1 keeps the forward direction.
    CPoint3d v(0, 0, reverse == 1 ? -1.0 : 1.0);
    v.DirToWorld(frame);
    CSystemCoord doc;
    if (CVexoDoc* d = DocOf(&sketch)) d->GetSystemCoord(doc);
    // The direction goes through world axes, because the sketch's frame and the document's current
    // system can differ.
    v.DirToLocal(doc);
    v.Normalize();
    return v;
}

// A point inside the closed sketch: the centroid of its outline.
CPoint3d InnerPoint(CContour& sketch)
{
    std::unique_ptr<CLine> line(sketch.Approximate(0.1));
    CPoint3d sum;
    if (!line || line->np() == 0) return sum;
    int n = line->np();
    // The closing point repeats the first and would be counted twice. A square from (0,0) to
    // (10,10) sums to (20,20) over four points and gives (5,5); with the repeat it would give
    // (4,4).
    if (n > 1 && line->GetPoint(0)->DistanceTo(*line->GetPoint(n - 1)) < 1e-6) --n;
    for (int i = 0; i < n; ++i) sum = sum + *line->GetPoint(i);
    return sum * (1.0 / n);
}

// A parameter outside every table holding the line's length ("%6.1f").
CParametr LengthParam(CLineFig& line)
{
    // The value is read back from the text, so both agree and the length is rounded to one
    // decimal: 123.456 becomes 123.5.
    const CString text = FormatString("%6.1f", line.GetLength());
    return CParametr(0, "", std::atof(text.GetString()), text);
}

// The system at the line's start whose Z runs towards the line's last point.
CSystemCoord LineSystem(CLineFig& line)
{
    const CPoint3d a = *line.GetPoint(0);
    // Points between the first and last are ignored, so a bent polyline gives the direction of its
    // chord.
    const CPoint3d b = *line.GetLastPoint();
    CPoint3d d;
    d.SetUnitDirection(a, b);
    // The system from a direction looks along it (its Z is the reverse).
    return CSystemCoord(a, d * -1.0);
}

}  // namespace

// ---- Tapered extrusion ------------------------------------------------------------------

int CSolid::Extrude(CParamDataExtrude* rec, int op)
{
    if (!rec) return ErrorBox("CParamDataExtrude==NULL"), 1;
    CVexoDoc* doc = DocOf(this);
    auto* sketch = doc ? dynamic_cast<CContour*>(doc->GetFigureOfPrim(&rec->m_Sketch)) : nullptr;
    if (!sketch) return ErrorBox("gener==NULL"), 1;
    CParametr* pd1 = GetParametr(rec->m_IdDist1);
    if (!pd1) return ErrorBox("pd1==NULL"), 1;
    CParametr* pd2 = GetParametr(rec->m_IdDist2);
    if (!pd2) return ErrorBox("pd2==NULL"), 1;
    // A slope id of 0 means no taper, and the straight extrusion does the whole job, including its
    // own recording since it gets op unchanged.
    CParametr* slope = rec->m_IdSlopeAngle ? GetParametr(rec->m_IdSlopeAngle) : nullptr;
    if (!slope) return ExtrudeContour(sketch, rec->m_Reverse, pd1, pd2, op);
    const double d1 = pd1->m_Value, d2 = pd2->m_Value;
    // With a slope parameter present, the far distance must exceed the near one; this is checked
    // before the angle, so it holds for a zero angle as well.
    if (d2 <= d1) return ErrorBoxId(kImpossibleGeometry), 1;
    // The angle is taken from the parameter's expression text, not from its stored value.
    const double angle = SlopeAngleOfText(slope->GetExpression().GetString());
    if (angle == 0.0) return ExtrudeContour(sketch, rec->m_Reverse, pd1, pd2, op);

    // The tapered sides follow the smart line's segments and fillets.
    auto* smart = dynamic_cast<CSmartLine*>(sketch);
    if (!smart) return ErrorBox("gener==NULL"), 1;
    // A new build tags its faces and dimensions with the next operation number, while a replay
    // reuses the number it was given.
    const int number = op ? op : m_NextOperation;
    CPoint3d v = SketchDirection(*sketch, rec->m_Reverse);
    auto cap = std::make_unique<CSurface>();
    if (MakeSectionCap(*cap, {sketch})) return 1;
    cap->Move(v, d1);
    // The near cap sits d1 along the direction and faces backwards, away from the body.
    OrientFace(*cap, v * -1.0);
    if (AddSurface(cap.get(), number)) return 1;
    // The solid holds the surface once AddSurface has succeeded; on the failure path above the
    // pointer still deletes it.
    cap.release();

    CPoint3d P = InnerPoint(*sketch), S, t;
    sketch->GetStart(S, t);
    CPoint3d u;
    u.SetUnitDirection(P, S);
    // The far plane lies d2 along the direction; with d1 = 5 and d2 = 25 the body spans 20.
    CPlane far(P + v * d2, v);
    if (CreateFromSplineSections(smart, &v, &far, angle, d1, d2, &P, &u, number)) return 1;
    // Both dimensions start at the sketch's first point, so they show the distances from the
    // sketch and not the body's height.
    AddDim(new CDimens3D(S, S + v * d1, pd1, 0), number);
    AddDim(new CDimens3D(S, S + v * d2, pd2, 0), number);
    if (op == 0) RecordProfileStep(*this, kStepExtrude, rec->Clone());
    return 0;
}

// ---- Rolled profiles --------------------------------------------------------------------

int CSolid::CreateProfileByLine(CLineFig* line, int kind, CParametr* a, CParametr* b, CParametr* t, int op)
{
    if (!line || line->GetPointCount() < 2) return ErrorBox("line==NULL!\nCreateProfileByLine"), 1;
    // The length is taken from the line on each run and isn't stored in the record, so a replay
    // follows a line that has changed.
    CParametr length = LengthParam(*line);
    const int number = op ? op : m_NextOperation;
    // The profile is built at the origin first and then placed on the line. It gets the resolved
    // number instead of op, so a nonzero one keeps the inner call from recording a step of its
    // own.
    if (CreateProfile(kind, a, b, t, &length, number)) return 1;
    const CSystemCoord cs = LineSystem(*line);
    BodyFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    if (op == 0)
        RecordProfileStep(*this, kStepProfileByLine,
                          new CParamDataProfileLine(CSelectPrim(line), static_cast<WORD>(kind), a->m_Id, b->m_Id,
                                                    t->m_Id));
    return 0;
}

int CSolid::CreateProfileEx(short kind, CParametr* a, CParametr* b, CParametr* t, CParametr* len, int placement,
                            int op)
{
    if (!a) return ErrorBox("Parameter a==NULL"), 1;
    if (!b) return ErrorBox("Parameter b==NULL"), 1;
    if (!t) return ErrorBox("Parameter t==NULL"), 1;
    if (!len) return ErrorBox("Parameter Len==NULL"), 1;
    // Reduces the placement to 0 or 1, the form that is also recorded.
    const BYTE centred = placement ? 1 : 0;
    CObArray outlines;
    if (MakeProfileOutlines(&outlines, kind, a, b, t, centred)) {
        // The array doesn't own its outlines, so whatever was added before the failure is deleted
        // here.
        for (CObject* o : outlines) delete o;
        return 1;
    }
    const int number = op ? op : m_NextOperation;
    int failed = 0;
    // A round tube has no outlines and is made directly from a and t; b must still be present
    // because of the checks above.
    if (kind == 3) {
        CPoint3d base, dir(0, 0, 1);
        failed = CreateTube(&base, &dir, a, t, len, number);
    } else {
        failed = ExtrudeLines(&outlines, 0, nullptr, len, number);
    }
    // The outlines were needed just for the extrusion and are deleted whether it succeeded or not.
    for (CObject* o : outlines) delete o;
    // A body without any dimension counts as failed too, even if the build itself reported
    // success.
    if (failed || GetDimCount() == 0) return 1;
    if (kind != 3) {
        const CPoint3d O;
        AddDim(new CDimens3D(O, CPoint3d(a->m_Value, 0, 0), a, 0), number);
        AddDim(new CDimens3D(O, CPoint3d(0, b->m_Value, 0), b, 0), number);
        AddDim(new CDimens3D(O, CPoint3d(t->m_Value, 0, 0), t, 0), number);
    }
    if (op == 0) {
        auto* record = new CParamDataProfileEx(static_cast<DWORD>(kind), a->m_Id, b->m_Id, len->m_Id, t->m_Id, centred);
        // Keeps the system in force at recording, since a replay may happen while another one is
        // current; RebuildProfileEx reads it to put the body back.
        record->m_Frame = CurrentSystemOf(*this);
        RecordProfileStep(*this, kStepProfileEx, record);
    }
    return 0;
}

int CSolid::CreateProfileByLineEx(CLineFig* line, int kind, CParametr* a, CParametr* b, CParametr* t, int placement,
                                  int op)
{
    if (!line || line->GetPointCount() < 2) return ErrorBox("line==NULL!\nCreateProfileByLine"), 1;
    CParametr length = LengthParam(*line);
    const int number = op ? op : m_NextOperation;
    const BYTE centred = placement ? 1 : 0;
    // Passing the resolved number makes CreateProfileEx skip its own recording when that number
    // isn't 0, so the step added below stands for the whole operation.
    if (CreateProfileEx(static_cast<short>(kind), a, b, t, &length, centred, number)) return 1;
    const CSystemCoord cs = LineSystem(*line);
    BodyFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    if (op == 0)
        RecordProfileStep(*this, kStepProfileByLineEx,
                          new CParamDataProfileLineEx(CSelectPrim(line), static_cast<WORD>(kind), a->m_Id, b->m_Id,
                                                      t->m_Id, centred));
    return 0;
}

// ---- Sweeps ---------------------------------------------------------------------------------

int CSolid::CreateSwept(CObArray* sections, CContour* guide, int kind, int op)
{
    if (!guide) return ErrorBox("guide ==NULL"), 1;
    std::unique_ptr<CSpline> spline(guide->ToSpline());
    // A sweep needs a direction, so at least two nodes.
    if (!spline || spline->m_n7 < 2) return ErrorBoxId(kImpossibleGeometry), 1;
    const int number = op ? op : m_NextOperation;
    if (CreateFromGeneratorsAlongGuide(sections, spline.get(), kind, number)) return 1;
    if (op == 0) {
        auto* record = new CParamData;
        // The order matters: the guide goes in first and the sections after it, and RebuildSwept
        // reads them back by those positions.
        record->AddFigure(guide);
        if (sections)
            for (CObject* o : *sections)
                if (auto* f = dynamic_cast<CFigure*>(o)) record->AddFigure(f);
        // The sweep kind is stored too, because the replay passes it on unchanged.
        record->m_Kind = static_cast<DWORD>(kind);
        RecordProfileStep(*this, kStepSwept, record);
    }
    return 0;
}

int CSolid::CreateSweptEx(CParamDataProfileConstruction* rec, int op)
{
    if (!rec) return ErrorBox("data=NULL"), 1;
    CVexoDoc* doc = DocOf(this);
    auto* profile = doc ? dynamic_cast<CContour*>(rec->GetSecondSourceFigure(doc)) : nullptr;
    std::unique_ptr<CFigure> copy(profile ? profile->Clone(FALSE) : nullptr);
    // Also stops the case without a document, so the guide lookup below has one.
    if (!copy) return ErrorBox("gener=NULL"), 1;
    auto* guide = dynamic_cast<CContour*>(rec->GetFirstSourceFigure(doc));
    if (!guide) return ErrorBox("guide=NULL"), 1;

    // Same placement order as in the construction's Build: turn about Z first, then shift along
    // the unrotated axes.
    copy->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100), rec->m_Angle);
    copy->Move(CPoint3d(1, 0, 0), rec->m_DeltaX);
    copy->Move(CPoint3d(0, 1, 0), rec->m_DeltaY);

    CPoint3d p, q;
    if (guide->GetStart(p, q) || q.Normalize()) return ErrorBoxId(kImpossibleGeometry), 1;
    CPoint3d r;
    q.GetPerpendicular(r);
    r.Normalize();
    // Perpendicular to both the guide and r, so r and s span the plane across the guide's start.
    CPoint3d s = r.Cross(q);
    s.Normalize();
    // Keeps the section's second axis from pointing down. Turning s and q together preserves the
    // frame's handedness, where turning one alone would mirror the section.
    if (s.Dot(CPoint3d(0, 0, 1)) <= 0.0) {
        s = s * -1.0;
        q = q * -1.0;
    }
    copy->FromCS(CSystemCoord(p, r, s, q));

    // The whole guide becomes a single spline here, so the result is one body with no mitre cuts
    // at the corners.
    std::unique_ptr<CSpline> spline(guide->ToSpline());
    if (!spline || spline->m_n7 < 2) return ErrorBoxId(kImpossibleGeometry), 1;
    CObArray sections;
    sections.Add(copy.get());
    if (CreateFromGeneratorsAlongGuide(&sections, spline.get(), 1, op ? op : m_NextOperation)) return 1;
    // The clone keeps the step's record separate from the caller's.
    if (op == 0) RecordProfileStep(*this, kStepSweptEx, rec->Clone());
    return 0;
}
