// The steps of the tapered extrusion, the sweeps and the profiles along
// lines: recording them, and the rebuild functions that replay them under
// their own operation numbers.
#include "solids/profile_record.h"

#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "platform/collections.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <memory>

// Without a document the default system is returned, so callers needn't check.
CSystemCoord CurrentSystemOf(const CFigure& figure)
{
    CSystemCoord cs;
    CVexoDoc* doc = figure.GetDocument() ? figure.GetDocument() : GetActiveDocumentForFigures();
    if (doc) doc->GetSystemCoord(cs);
    return cs;
}

int RecordProfileStep(CFigure& figure, DWORD code, CParamData* record)
{
    return AddStepWithRecord(figure, code, record);
}

namespace {

// Takes the figure unchecked; callers use it after Prepare has succeeded, when it can't be null.
CVexoDoc* DocOf(CFigure* f) { return f->GetDocument() ? f->GetDocument() : GetActiveDocumentForFigures(); }

// Finds the solid and the step's record, with the record type taken from the caller's pointer. It
// fails on a record of another type, and the callers return before ClearGeometry, so the existing
// body survives.
template <class Record>
bool Prepare(CFigure* figure, CParamFunction* step, CSolid*& solid, Record*& record)
{
    if (!CheckRebuildArguments(figure, step)) return false;
    solid = dynamic_cast<CSolid*>(figure);
    record = dynamic_cast<Record*>(step->GetParamData());
    return solid && record;
}

int RebuildExtrude(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = nullptr;
    CParamDataExtrude* record = nullptr;
    if (!Prepare(figure, step, solid, record)) return 1;
    // The old faces go first, since the replay adds its own to whatever the solid holds.
    solid->ClearGeometry();
    // The step's own number makes this a replay: the results keep that number and no second step
    // is recorded.
    return solid->Extrude(record, step->m_IdPf);
}

int RebuildSwept(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = nullptr;
    CParamData* record = nullptr;
    if (!Prepare(figure, step, solid, record)) return 1;
    CVexoDoc* doc = DocOf(solid);
    auto* guide = doc ? dynamic_cast<CContour*>(record->GetFirstSourceFigure(doc)) : nullptr;
    CObArray sections;
    // Source 0 is the guide, so the sections start at 1; a source that can't be found any more is
    // left out.
    for (int i = 1; i < record->GetNumSources(); ++i)
        if (CFigure* f = record->GetSourceFigure(doc, i)) sections.Add(f);
    solid->ClearGeometry();
    // A missing guide is passed on as null, and CreateSwept reports it and returns 1.
    return solid->CreateSwept(&sections, guide, static_cast<int>(record->m_Kind), step->m_IdPf);
}

int RebuildSweptEx(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = nullptr;
    CParamDataProfileConstruction* record = nullptr;
    if (!Prepare(figure, step, solid, record)) return 1;
    solid->ClearGeometry();
    return solid->CreateSweptEx(record, step->m_IdPf);
}

// Serves both kinds of profile along a line. The record's type, not the step code, decides which
// one is replayed.
int RebuildProfileByLine(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = nullptr;
    CParamDataProfileLine* record = nullptr;
    if (!Prepare(figure, step, solid, record)) return 1;
    CVexoDoc* doc = DocOf(solid);
    auto* line = doc ? dynamic_cast<CLineFig*>(doc->GetFigureOfPrim(&record->m_Line)) : nullptr;
    CParametr* a = solid->GetParametr(record->m_IdSize1);
    CParametr* b = solid->GetParametr(record->m_IdSize2);
    CParametr* t = solid->GetParametr(record->m_IdSize3);
    solid->ClearGeometry();
    // The extended record derives from the plain one, so Prepare accepts both and this cast must
    // come before the plain call.
    if (auto* ex = dynamic_cast<CParamDataProfileLineEx*>(record))
        return solid->CreateProfileByLineEx(line, record->m_ProfileKind, a, b, t, static_cast<int>(ex->m_Placement),
                                            step->m_IdPf);
    return solid->CreateProfileByLine(line, record->m_ProfileKind, a, b, t, step->m_IdPf);
}

int RebuildProfileEx(CFigure* figure, CParamFunction* step)
{
    CSolid* solid = nullptr;
    CParamDataProfileEx* record = nullptr;
    if (!Prepare(figure, step, solid, record)) return 1;
    CParametr* a = solid->GetParametr(record->m_IdParamA);
    CParametr* b = solid->GetParametr(record->m_IdParamB);
    CParametr* t = solid->GetParametr(record->m_IdParamT);
    CParametr* len = solid->GetParametr(record->m_IdParamLen);
    solid->ClearGeometry();
    // The result is kept until the end, because the body still has to be moved between systems
    // before returning.
    const int result = solid->CreateProfileEx(static_cast<short>(record->m_ProfileKind), a, b, t, len,
                                              static_cast<int>(record->m_Placement), step->m_IdPf);
    // Built in the system the step was recorded in, shown in the current one.
    const CSystemCoord& f = record->m_Frame;
    // With a recorded origin at (50,0,0), a current one at (100,0,0) and equal axes, a point built
    // at (10,0,0) goes to (60,0,0) and is then shown at (-40,0,0).
    solid->BodyFromCS(f.m_Origin, f.m_AxisX, f.m_AxisY, f.m_AxisZ);
    const CSystemCoord now = CurrentSystemOf(*solid);
    solid->BodyToCS(now.m_Origin, now.m_AxisX, now.m_AxisY, now.m_AxisZ);
    return result;
}

// Initialising this constant runs the registrations at program start; its value carries no
// meaning. kStepFrame isn't in the list: the construction rebuilds that step through Build and
// runs its history from the second step.
const bool g_Registered = [] {
    RegisterParamRebuild(kStepExtrude, &RebuildExtrude);
    RegisterParamRebuild(kStepSwept, &RebuildSwept);
    RegisterParamRebuild(kStepSweptEx, &RebuildSweptEx);
    RegisterParamRebuild(kStepProfileByLine, &RebuildProfileByLine);
    RegisterParamRebuild(kStepProfileByLineEx, &RebuildProfileByLine);
    RegisterParamRebuild(kStepProfileEx, &RebuildProfileEx);
    return true;
}();

}  // namespace
