// The rebuild functions of the extrusion, revolution, conic and quilt
// steps: each clears the solid and runs its operation again under the
// step's own number, so the faces come back with the same ids.
#include "architecture/smartline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/section_lines.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

namespace {

// Turns recorded steps back into geometry. The initialiser at the end registers a rebuild function
// for each step kind; such a function checks its figure and step, resolves the record's sources
// and parameters to live objects, clears the figure and calls the operation. Arguments it refuses
// give 1 before anything is cleared. Solids look their sources up through DocumentOf, which falls
// back on the active document when the solid has none of its own. RecordFreeSurfaceConic works the
// other way and writes the record that RebuildFreeSurfaceConic later reads.
CVexoDoc* DocumentOf(CSolid& solid)
{
    return solid.GetDocument() ? solid.GetDocument() : GetActiveDocumentForFigures();
}

int RebuildExtrudeContour(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataExtrude*>(step->GetParamData());
    // dynamic_cast gives null both for a step without data and for a record of another class, so
    // one test covers the two.
    if (!solid || !record) return 1;
    CVexoDoc* doc = DocumentOf(*solid);
    // The lookup gets a copy, which leaves the reference stored in the record as it is.
    CSelectPrim prim = record->m_Sketch;
    auto* contour = dynamic_cast<CSmartLine*>(doc ? doc->GetFigureOfPrim(&prim) : nullptr);
    // The record holds ids, not pointers, so each rebuild looks up the parameters afresh.
    CParametr* d1 = solid->GetParametr(record->m_IdDist1);
    CParametr* d2 = solid->GetParametr(record->m_IdDist2);
    solid->ClearGeometry();
    return solid->ExtrudeContour(contour, record->m_Reverse, d1, d2, step->m_IdPf);
}

int RebuildExtrudeLines(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataExtrude2*>(step->GetParamData());
    if (!solid || !record) return 1;
    CVexoDoc* doc = DocumentOf(*solid);
    CObArray lines;
    for (int i = 0; i < record->GetNumSources(); ++i) lines.Add(record->GetSourceFigure(doc, i));
    CParametr* d1 = solid->GetParametr(record->m_IdDist1);
    CParametr* d2 = solid->GetParametr(record->m_IdDist2);
    solid->ClearGeometry();
    return solid->ExtrudeLines(&lines, record->m_Reverse, d1, d2, step->m_IdPf);
}

int RebuildRevolve(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    CParamData* record = step->GetParamData();
    if (!solid || !record) return 1;
    auto* contour = dynamic_cast<CSmartLine*>(record->GetFirstSourceFigure(DocumentOf(*solid)));
    // Tested before ClearGeometry, so a lost contour leaves the present solid standing.
    if (!contour) {
        ErrorBox("guide==NULL");
        return 1;
    }
    // The axis was kept in world coordinates; the operation takes it in the
    // system current now.
    const CSystemCoord cs = DocumentSystem(solid);
    // Copies are converted and the record keeps its world coordinates; converting the record
    // itself would shift the axis again at every rebuild.
    CPoint3d point = record->m_Origin, dir = record->m_Direction;
    point.ToLocal(cs);
    dir.DirToLocal(cs);
    solid->ClearGeometry();
    return solid->RevolveBy(contour, &point, &dir, record->m_Distance, step->m_IdPf);
}

// Shares its record class with the free surface's conic step, but reads four sources where that
// one reads three.
int RebuildConic2(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* record = dynamic_cast<CParamDataConic*>(step->GetParamData());
    if (!solid || !record) return 1;
    CVexoDoc* doc = DocumentOf(*solid);
    solid->ClearGeometry();
    return solid->CreateConic(record->GetSourceFigure(doc, 0), record->GetSourceFigure(doc, 1),
                              record->GetSourceFigure(doc, 2), record->GetSourceFigure(doc, 3), record->m_Shape1,
                              record->m_Shape2, step->m_IdPf);
}

int RebuildQuilts(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    CParamData* record = step->GetParamData();
    if (!solid || !record) return 1;
    CVexoDoc* doc = DocumentOf(*solid);
    CObArray surfaces;
    for (int i = 0; i < record->GetNumSources(); ++i) {
        CFigure* source = record->GetSourceFigure(doc, i);
        // Every source is resolved before the solid is cleared. If the second of three is missing,
        // the loop returns at i = 1 and the old geometry stays.
        if (!source) {
            ErrorBox("CFreeSurface==NULL");
            return 1;
        }
        surfaces.Add(source);
    }
    solid->ClearGeometry();
    // Folds any nonzero result into 1, the failure code used throughout these functions.
    return solid->CreateFromSurfaces(&surfaces, step->m_IdPf) ? 1 : 0;
}

// The free surface's conic step: the three guides as sources and the two
// shape values; replaying frees the surface and lofts it again.
int RecordFreeSurfaceConic(CFreeSurface& surface, CFigure* a, CFigure* b, CFigure* c, double f1, double f2)
{
    // The nothrow form yields null when memory runs out, which the test below turns into a message
    // and 1.
    auto* record = new (std::nothrow) CParamDataConic(a, b, c, f1, f2);
    if (!record) {
        ReportParamOutOfMemory();
        return 1;
    }
    return AddStepWithRecord(surface, kStepConic1, record);
}

int RebuildFreeSurfaceConic(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* surface = dynamic_cast<CFreeSurface*>(figure);
    auto* record = dynamic_cast<CParamDataConic*>(step->GetParamData());
    if (!surface || !record) return 1;
    CVexoDoc* doc = surface->GetDocument() ? surface->GetDocument() : GetActiveDocumentForFigures();
    surface->ClearGeometry();
    return surface->MakeConic(record->GetSourceFigure(doc, 0), record->GetSourceFigure(doc, 1),
                              record->GetSourceFigure(doc, 2), record->m_Shape1, record->m_Shape2, 1);
}

// The lambda runs once, during static initialisation, and the constant exists only to trigger it.
// A step kind left out here has no rebuild function from this group.
const bool g_Registered = [] {
    // The recorder has internal linkage, so code elsewhere can reach it only through this pointer.
    SetFreeSurfaceConicRecorder(&RecordFreeSurfaceConic);
    RegisterParamRebuild(kStepConic1, &RebuildFreeSurfaceConic);
    RegisterParamRebuild(kStepExtrudeContour, &RebuildExtrudeContour);
    RegisterParamRebuild(kStepExtrudeLines, &RebuildExtrudeLines);
    RegisterParamRebuild(kStepRevolve, &RebuildRevolve);
    RegisterParamRebuild(kStepConic2, &RebuildConic2);
    RegisterParamRebuild(kStepQuilts, &RebuildQuilts);
    return true;
}();

}  // namespace
