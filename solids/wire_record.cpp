// The steps of the wire, sheet, profile, frame and two-section solids: what
// the operations record and the rebuild functions that replay them under
// their own operation numbers, so the faces come back with the same ids.
#include "solids/wire_record.h"

#include "curves/figures/contour.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/solid.h"

#include <memory>

namespace {

// Pairs two halves of a solid's history: functions that append a step holding curve references and
// parameter ids, and functions that build the body again from such a step. A step code ties the
// halves together, since the code given when recording is the one its rebuild function is
// registered under. On replay the references and ids are resolved afresh through the document and
// the solid, the old geometry is cleared, and the solid's own creation method runs with the step's
// operation number. In the rebuild functions 1 reports failure.
CSystemCoord CurrentSystemOf(const CSolid& solid)
{
    CSystemCoord cs;
    CVexoDoc* doc = solid.GetDocument() ? solid.GetDocument() : GetActiveDocumentForFigures();
    if (doc) doc->GetSystemCoord(cs);
    return cs;
}

CVexoDoc* DocumentOf(const CFigure* figure)
{
    // A figure without a document of its own falls back to the active one, so the result can still
    // be null and CurveOf tests for it.
    return figure->GetDocument() ? figure->GetDocument() : GetActiveDocumentForFigures();
}

int AppendStep(CSolid& solid, DWORD code, CParamData* record) { return AddStepWithRecord(solid, code, record); }

// The figure a reference names as a curve; null when it no longer resolves.
CContour* CurveOf(CFigure* owner, const CSelectPrim& ref)
{
    CVexoDoc* doc = DocumentOf(owner);
    if (!doc) return nullptr;
    // The reference is const here while the lookup takes a pointer to a modifiable one, so a local
    // copy is passed and the record's reference stays as stored.
    CSelectPrim prim = ref;
    return dynamic_cast<CContour*>(doc->GetFigureOfPrim(&prim));
}

// Arguments and record type are checked before anything is cleared, so a step of the wrong kind
// leaves the present body as it was. A guide that no longer resolves is not stopped here: it goes
// to CreateWire as null, after the clearing.
int RebuildWire(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataWire*>(step->GetParamData());
    if (!solid || !record) return 1;
    CContour* guide = CurveOf(figure, record->m_Guide);
    CParametr* diameter = solid->GetParametr(record->m_IdDiameter);
    solid->ClearGeometry();
    return solid->CreateWire(guide, diameter, step->m_IdPf);
}

int RebuildSheet(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataSheet*>(step->GetParamData());
    if (!solid || !record) return 1;
    CContour* gener = CurveOf(figure, record->m_Gener);
    CParametr* thick = solid->GetParametr(record->m_IdThick);
    CParametr* depth = solid->GetParametr(record->m_IdDepth);
    solid->ClearGeometry();
    // The side is the one input kept in the record by value; the thickness and depth are found
    // again through their ids.
    return solid->CreateSheet(gener, thick, depth, record->m_Side, step->m_IdPf);
}

int RebuildProfile(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataProfile*>(step->GetParamData());
    if (!solid || !record) return 1;
    CParametr* a = solid->GetParametr(record->m_IdParamA);
    CParametr* b = solid->GetParametr(record->m_IdParamB);
    CParametr* t = solid->GetParametr(record->m_IdParamT);
    CParametr* length = solid->GetParametr(record->m_IdParamLen);
    solid->ClearGeometry();
    // CreateProfile takes t ahead of the length, the reverse of the order in RecordProfileStep and
    // the record's constructor. All are parameter pointers, so a swap would compile unnoticed.
    const int result =
        solid->CreateProfile(static_cast<int>(record->m_ProfileKind), a, b, t, length, step->m_IdPf);
    // Built in the system the step was recorded in, shown in the current one.
    const CSystemCoord& f = record->m_Frame;
    solid->BodyFromCS(f.m_Origin, f.m_AxisX, f.m_AxisY, f.m_AxisZ);
    const CSystemCoord now = CurrentSystemOf(*solid);
    solid->BodyToCS(now.m_Origin, now.m_AxisX, now.m_AxisY, now.m_AxisZ);
    return result;
}

int RebuildFrame(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataFrame*>(step->GetParamData());
    if (!solid || !record) return 1;
    CContour* profile = CurveOf(figure, record->m_Gener);
    // Leaving before ClearGeometry keeps the existing body when the profile curve is gone. The
    // comma expression shows the message and then yields 1.
    if (!profile) return ErrorBox("contour==NULL"), 1;
    CParametr* width = solid->GetParametr(record->m_IdWidth);
    CParametr* height = solid->GetParametr(record->m_IdHeight);
    solid->ClearGeometry();
    // Folds any nonzero result into 1.
    return solid->CreateFrame(profile, width, height, step->m_IdPf) ? 1 : 0;
}

int RebuildTwoSections(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    CParamData* record = step->GetParamData();
    if (!solid) return 1;
    CVexoDoc* doc = DocumentOf(figure);
    // Indexes 0 and 1 follow the order in which RecordTwoSectionsStep adds the curves. Both are
    // resolved before the geometry is cleared, so losing either one leaves the body in place.
    auto* first = dynamic_cast<CContour*>(record->GetSourceFigure(doc, 0));
    if (!first) return ErrorBox("contour==NULL"), 1;
    auto* second = dynamic_cast<CContour*>(record->GetSourceFigure(doc, 1));
    if (!second) return ErrorBox("contour==NULL"), 1;
    solid->ClearGeometry();
    return solid->CreateByTwoSections(first, second, step->m_IdPf) ? 1 : 0;
}

// The constant exists for its initializer, which registers the functions during static
// initialization. A new kind of step needs its line here under the same code its recording
// function uses.
const bool g_Registered = [] {
    RegisterParamRebuild(kStepWire, &RebuildWire);
    RegisterParamRebuild(kStepSheet, &RebuildSheet);
    RegisterParamRebuild(kStepProfile, &RebuildProfile);
    RegisterParamRebuild(kStepFrame, &RebuildFrame);
    RegisterParamRebuild(kStepTwoSections, &RebuildTwoSections);
    return true;
}();

}  // namespace

int RecordWireStep(CSolid& solid, const CContour& guide, const CParametr& diameter)
{
    return AppendStep(solid, kStepWire, new (std::nothrow) CParamDataWire(CSelectPrim(&guide), diameter.m_Id));
}

int RecordSheetStep(CSolid& solid, const CContour& gener, const CParametr& thick, const CParametr& depth, BYTE side)
{
    return AppendStep(solid, kStepSheet,
                      new (std::nothrow) CParamDataSheet(CSelectPrim(&gener), thick.m_Id, depth.m_Id, side));
}

int RecordProfileStep(CSolid& solid, DWORD kind, const CParametr& a, const CParametr& b, const CParametr& length,
                      const CParametr& t)
{
    auto* record = new (std::nothrow) CParamDataProfile(kind, a.m_Id, b.m_Id, length.m_Id, t.m_Id);
    // The system is captured at recording time because the document's current one may differ by
    // the time of a replay, and RebuildProfile needs the original to convert the body out of it.
    if (record) record->m_Frame = CurrentSystemOf(solid);
    return AppendStep(solid, kStepProfile, record);
}

int RecordFrameStep(CSolid& solid, const CContour& profile, const CParametr& width, const CParametr& height)
{
    return AppendStep(solid, kStepFrame,
                      new (std::nothrow) CParamDataFrame(CSelectPrim(&profile), width.m_Id, height.m_Id, 0));
}

int RecordTwoSectionsStep(CSolid& solid, const CContour& first, const CContour& second)
{
    auto* record = new (std::nothrow) CParamData;
    // A nonzero result from AddFigure means failure, and the second curve is not tried once the
    // first fails. The record has not been handed to AppendStep yet, so it is deleted here.
    if (record && (record->AddFigure(&first) || record->AddFigure(&second))) {
        delete record;
        return 1;
    }
    return AppendStep(solid, kStepTwoSections, record);
}
