// The construction steps of the primitive solids: recording them when a
// block or cylinder is made, and the rebuild functions that replay them.
#include "solids/solid_record.h"

#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <memory>

namespace {

// The document's current local system; the world without a document.
CSystemCoord CurrentSystem(const CSolid& solid)
{
    CSystemCoord cs;
    // A solid that belongs to no document yet takes the system of the active one.
    CVexoDoc* doc = solid.GetDocument() ? solid.GetDocument() : GetActiveDocumentForFigures();
    if (doc) doc->GetSystemCoord(cs);
    return cs;
}

int AddStep(CSolid& solid, DWORD code, CParamData* record) { return AddStepWithRecord(solid, code, record); }

int RebuildBlock(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataBlock*>(step->GetParamData());
    // A step holding another kind of record fails here, before the old geometry is cleared.
    if (!solid || !record) return 1;
    CParametr* dx = solid->GetParametr(record->m_IdDx);
    CParametr* dy = solid->GetParametr(record->m_IdDy);
    CParametr* dz = solid->GetParametr(record->m_IdDz);
    // CreateBlock only adds faces and dimensions, so the old ones must go first or the block would
    // be doubled. A parameter no longer found arrives there as null and fails the step with the
    // solid already emptied.
    solid->ClearGeometry();
    // The step's own number, when not 0, makes this a replay: the faces keep their numbering and
    // no second step is recorded.
    return solid->CreateBlock(&record->m_Origin, dx, dy, dz, step->m_IdPf);
}

int RebuildCylinder(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataCylinder*>(step->GetParamData());
    if (!solid || !record) return 1;
    CParametr* diameter = solid->GetParametr(record->m_IdDiameter);
    CParametr* height = solid->GetParametr(record->m_IdHeight);
    solid->ClearGeometry();
    // The result is held back because the change of systems below runs even when the build failed
    // part way.
    const int result = solid->CreateCylinder(&record->m_Origin, diameter, height, step->m_IdPf);
    // Built in the system the step was recorded in, shown in the current one;
    // the base point and frame stay.
    const CSystemCoord& f = record->m_Frame;
    solid->BodyFromCS(f.m_Origin, f.m_AxisX, f.m_AxisY, f.m_AxisZ);
    const CSystemCoord now = CurrentSystem(*solid);
    solid->BodyToCS(now.m_Origin, now.m_AxisX, now.m_AxisY, now.m_AxisZ);
    return result;
}

// The initializer runs during static initialization, so both step codes have their rebuild
// function without any explicit call.
const bool g_Registered = [] {
    RegisterParamRebuild(kStepBlock, &RebuildBlock);
    RegisterParamRebuild(kStepCylinder, &RebuildCylinder);
    return true;
}();

}  // namespace

int RecordBlockStep(CSolid& solid, const CPoint3d& corner, const CParametr& dx, const CParametr& dy,
                    const CParametr& dz)
{
    // The record keeps parameter ids, not values: if dx was 100 and is now 150, the replay builds
    // a block 150 long.
    auto* record = new (std::nothrow) CParamDataBlock(corner, dx.m_Id, dy.m_Id, dz.m_Id);
    if (!record) {
        ReportParamOutOfMemory();
        return 1;
    }
    record->m_Frame = CurrentSystem(solid);
    return AddStep(solid, kStepBlock, record);
}

int RecordCylinderStep(CSolid& solid, const CPoint3d& base, const CParametr& diameter, const CParametr& height)
{
    auto* record = new (std::nothrow) CParamDataCylinder(base, diameter.m_Id, height.m_Id);
    if (!record) {
        ReportParamOutOfMemory();
        return 1;
    }
    // Taken now because the current system may differ by the time of a replay; RebuildCylinder
    // reads it back as the system the step was built in.
    record->m_Frame = CurrentSystem(solid);
    return AddStep(solid, kStepCylinder, record);
}
