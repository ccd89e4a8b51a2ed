// The steps of Boolean operations, trims by a face and cuts by a sketch:
// recording them, and the rebuild functions that replay them together with
// a solid's mirror.
#include "solids/boolean_record.h"

#include "curves/figures/contour.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <memory>
#include <new>

namespace {

// Records solid operations as history steps and replays them on rebuild. Each Record function
// fills a CParamData with the operand and a distance or kind, then hands it to the solid under a
// step code. The lambda at the end of the namespace ties those codes to Rebuild functions, which
// read the same fields back, find the operand again and run the operation with the step's own
// m_IdPf. What a Record function stores must therefore match what its Rebuild function reads. Both
// sides return 0 for success and 1 for failure.
int AddStep(CSolid& solid, DWORD code, std::unique_ptr<CParamData> record)
{
    return AddStepWithRecord(solid, code, record.release());
}

CSolid* SolidOf(CFigure* figure, CParamFunction* step)
{
    // The argument check comes first because the callers go on to use step->m_Data without testing
    // it themselves.
    if (!CheckRebuildArguments(figure, step)) return nullptr;
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) ErrorBox("fig==NULL");
    return solid;
}

int RebuildBoolean(CFigure* figure, CParamFunction* step, int subtract)
{
    CSolid* solid = SolidOf(figure, step);
    if (!solid) return 1;
    CSelectPrim ref;
    // Source 0 is the tool that RecordBooleanStep added; it is looked up again at each replay, not
    // kept as a pointer.
    step->m_Data->GetSource(ref, 0);
    CSolid* tool = solid->FindToolSolid(ref);
    if (!tool) return 1;
    return subtract ? solid->Subtract(tool, step->m_IdPf) : solid->Unite(tool, step->m_IdPf);
}

int RebuildSubtract(CFigure* figure, CParamFunction* step) { return RebuildBoolean(figure, step, 1); }

int RebuildUnite(CFigure* figure, CParamFunction* step) { return RebuildBoolean(figure, step, 0); }

int RebuildCutBySketch(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = SolidOf(figure, step);
    if (!solid) return 1;
    // The sketch is found through the solid's document, and a source that is gone or is not a
    // contour stops the replay before the solid is cut.
    auto* contour = dynamic_cast<CContour*>(step->m_Data->GetFirstSourceFigure(solid->GetDocument()));
    if (!contour) {
        ErrorBox("contour==NULL");
        return 1;
    }
    return solid->CutBySketch(contour, step->m_Data->m_Kind != 0 ? 1 : 0, step->m_IdPf);
}

int RebuildTrimByFace(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = SolidOf(figure, step);
    if (!solid) return 1;
    CSelectPrim face;
    step->m_Data->GetSource(face, 0);
    return solid->TrimByFace(face, static_cast<float>(step->m_Data->m_Distance), step->m_IdPf);
}

// A solid mirrors its faces only: its frame was placed when the history was
// first built, and the earlier steps have just rebuilt the faces in it. Other
// figures mirror as a whole, as their own motions do.
int RebuildMirror(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    if (auto* solid = dynamic_cast<CSolid*>(figure)) return solid->MirrorFaces(step->m_Data->m_Plane);
    CPlane plane;
    if (!UnitPlane(step->m_Data->m_Plane, plane)) {
        ErrorBox("Плоскость зеркала не задана");
        return 1;
    }
    figure->Mirror(plane);
    return 0;
}

// The bool exists only so that its initialiser runs during static initialisation, which puts the
// five functions in the table without a call from elsewhere.
const bool g_Registered = [] {
    RegisterParamRebuild(kStepSubtract, &RebuildSubtract);
    RegisterParamRebuild(kStepUnite, &RebuildUnite);
    RegisterParamRebuild(kStepCutBySketch, &RebuildCutBySketch);
    RegisterParamRebuild(kStepTrimByFace, &RebuildTrimByFace);
    RegisterParamRebuild(kStepMirror, &RebuildMirror);
    return true;
}();

}  // namespace

int RecordBooleanStep(CSolid& solid, int subtract, const CSolid& tool)
{
    auto record = std::unique_ptr<CParamData>(new (std::nothrow) CParamData);
    // If the tool cannot be referenced no step is added, and the unique_ptr frees the record on
    // return.
    if (record && record->AddFigure(&tool)) return 1;
    return AddStep(solid, subtract ? kStepSubtract : kStepUnite, std::move(record));
}

int RecordTrimByFaceStep(CSolid& solid, const CSelectPrim& face, float offset)
{
    auto record = std::unique_ptr<CParamData>(new (std::nothrow) CParamData);
    if (record) {
        record->AddSource(face);
        record->m_Distance = offset;
    }
    return AddStep(solid, kStepTrimByFace, std::move(record));
}

int RecordCutBySketchStep(CSolid& solid, const CFigure& contour, int flip)
{
    auto record = std::unique_ptr<CParamData>(new (std::nothrow) CParamData);
    if (record) {
        if (record->AddFigure(&contour)) return 1;
        record->m_Kind = flip ? 1 : 0;
    }
    return AddStep(solid, kStepCutBySketch, std::move(record));
}

int CSolid::MirrorFaces(const CPlane& given)
{
    CPlane plane;
    CSystemCoord cs;
    // All checks come before the first coordinate changes, so a refused mirror leaves the body as
    // it was.
    if (!UnitPlane(given, plane) || cs.SetZFromPlane(plane) != 0) {
        ErrorBox("Плоскость зеркала не задана");
        return 1;
    }
    if (IsEmpty()) {
        ErrorBox("Нечего отражать: у тела нет граней.");
        return 1;
    }
    // In the plane's own system the mirror is just a change of sign in Z. For the plane z = 5, a
    // point at z = 8 has local z 3, becomes -3 and returns to z = 2. The cells, surfaces and
    // contours must all be flipped between the two conversions, or they would no longer agree.
    BodyToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    m_CellFace.MirrorZ();
    for (CSurface* f : m_Surface) f->MirrorZ();
    for (CContour* c : m_Contours) c->MirrorLocalZ();
    BodyFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    // The old tessellation belongs to the unmirrored shape, so it is marked as out of date.
    m_Tessellated = 0;
    return 0;
}
