// The "Hole" step: its record made from a hole description and back, and the
// rebuild that drills the hole again under the step's own number.
#include "solids/hole_record.h"

#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <memory>
#include <new>

namespace {

// Converts a hole between HOLE_STRUCT, which points at live parameters, and CParamDataHole, which
// stores their ids. Recording runs through MakeHoleRecord into a new history step; a rebuild runs
// through HoleFromRecord into CreateHoles. Id 0 stands for a missing parameter in both directions.
// A field added to one conversion needs its counterpart in the other, or it is lost on replay.
DWORD IdOf(const CParametr* p) { return p ? p->m_Id : 0; }

int RebuildHoles(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataHole*>(step->GetParamData());
    if (!solid || !record) return 1;
    // A local description: when a drill of kind 2 finds one wall, CreateHoles changes the kind to
    // 1 here, while the record keeps 2 for later rebuilds.
    HOLE_STRUCT hole;
    HoleFromRecord(*solid, *record, hole);
    // A modifying step: it drills into what the earlier steps left.
    return solid->CreateHoles(&hole, step->m_IdPf);
}

const bool g_Registered = [] {
    RegisterParamRebuild(kStepHole, &RebuildHoles);
    return true;
}();

}  // namespace

// The caller owns the returned record.
CParamDataHole* MakeHoleRecord(const HOLE_STRUCT& hole)
{
    auto* record = new (std::nothrow) CParamDataHole;
    if (!record) {
        ReportParamOutOfMemory();
        return nullptr;
    }
    record->m_HoleLead = hole.m_HoleLead;
    record->m_FaceId = hole.m_FaceId;
    record->m_Edge1 = hole.m_Edge1;
    record->m_Edge2 = hole.m_Edge2;
    record->m_IdDist1 = IdOf(hole.m_Dist1);
    record->m_IdDist2 = IdOf(hole.m_Dist2);
    record->m_IdDiameter = IdOf(hole.m_Diameter);
    record->m_IdDepth = IdOf(hole.m_Depth);
    record->m_HoleKind = static_cast<DWORD>(hole.m_HoleKind);
    record->m_Threaded = static_cast<DWORD>(hole.m_Threaded);
    record->m_IdThreadLength = IdOf(hole.m_ThreadLength);
    record->m_Count1 = static_cast<DWORD>(hole.m_Count1);
    record->m_Count2 = static_cast<DWORD>(hole.m_Count2);
    record->m_IdStep1 = IdOf(hole.m_Step1);
    record->m_IdStep2 = IdOf(hole.m_Step2);
    return record;
}

void HoleFromRecord(CSolid& solid, const CParamDataHole& record, HOLE_STRUCT& hole)
{
    auto lookUp = [&](DWORD id) { return id ? solid.GetParametr(id) : nullptr; };
    hole.m_HoleLead = record.m_HoleLead;
    hole.m_FaceId = record.m_FaceId;
    hole.m_Edge1 = record.m_Edge1;
    hole.m_Edge2 = record.m_Edge2;
    hole.m_Dist1 = lookUp(record.m_IdDist1);
    hole.m_Dist2 = lookUp(record.m_IdDist2);
    hole.m_Diameter = lookUp(record.m_IdDiameter);
    hole.m_Depth = lookUp(record.m_IdDepth);
    hole.m_ThreadLength = lookUp(record.m_IdThreadLength);
    hole.m_HoleKind = static_cast<int>(record.m_HoleKind);
    hole.m_Threaded = static_cast<int>(record.m_Threaded);
    hole.m_Count1 = static_cast<int>(record.m_Count1);
    hole.m_Count2 = static_cast<int>(record.m_Count2);
    // With counts 0 and 3, step 1 stays null and step 2 is looked up; CreateHoleArray then drills
    // three holes along the second distance.
    hole.m_Step1 = record.m_Count1 ? lookUp(record.m_IdStep1) : nullptr;
    hole.m_Step2 = record.m_Count2 ? lookUp(record.m_IdStep2) : nullptr;
}

int RecordHoleStep(CSolid& solid, const HOLE_STRUCT& hole)
{
    std::unique_ptr<CParamDataHole> record(MakeHoleRecord(hole));
    if (!record) return 1;
    std::unique_ptr<CParamFunction> step;
    // make_unique throws where the record's allocation returns null; both end in the same message
    // and 1, and the record is freed on the way out.
    try {
        step = std::make_unique<CParamFunction>(static_cast<int>(kStepHole));
    } catch (const std::bad_alloc&) {
        ReportParamOutOfMemory();
        return 1;
    }
    if (step->SetParamData(record.release())) return 1;
    if (solid.AddParamFunction(step.get())) return 1;
    // Let go only once the solid has accepted the step; after a refusal the unique_ptr still
    // deletes it.
    step.release();
    return 0;
}
