#include "architecture/storey.h"

#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cmath>
#include <utility>

namespace {

WallPiecesSource g_WallPieces = nullptr;
const StoreyWallModel* g_WallModel = nullptr;

// Width plus depth of the line's box in world axes: how the outer loop is
// told from the rooms.
double PlanSize(CSmartLine& line)
{
    CBoundBox box;
    line.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    return (box.XMax - box.XMin) + (box.YMax - box.YMin);
}

// The line takes the outline's segments (copies, in order).
void TakeShape(CSmartLine& line, const CSmartLine& outline)
{
    line.DeleteLinksAndFillets();
    for (int i = 0; i < outline.GetLinkCount(); ++i)
        if (const CLinkLine* l = outline.GetLink(i)) line.AddLink(l->Clone());
    line.RefreshClosed();
}

// A new hidden copy of the outline in the storey: the source of a slab.
CSmartLine* AddSourceLine(CFloor& floor, CVexoDoc* doc, const CSmartLine& outline)
{
    auto* line = static_cast<CSmartLine*>(const_cast<CSmartLine&>(outline).Clone(FALSE));
    if (!line) return nullptr;
    line->SetDocument(doc);
    if (floor.AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    line->Hide();
    return line;
}

void PutOnLayer(CFloor& floor, CFigure& figure, const char* layer)
{
    if (CLayer* l = floor.Get_Layer_by_Name(layer)) figure.SetLayer(l->m_Number);
}

// Takes the figure out of the storey's list; false when it is not there.
bool TakeOutOfFloor(CFloor& floor, CFigure* figure)
{
    for (INT_PTR i = 0; i < floor.m_Figures.GetSize(); ++i)
        if (floor.m_Figures[i] == figure) {
            floor.RemoveFigureAt(static_cast<int>(i));
            return true;
        }
    return false;
}

// Takes the figure out of the storey's list and destroys it.
void DropFigure(CFloor& floor, CFigure* figure)
{
    if (!figure) return;
    TakeOutOfFloor(floor, figure);
    delete figure;
}

// An existing slab or ceiling over a new shape: its source line takes it and
// the solid replays. 1 when the solid has no line to take it.
int Reshape(CSolid& solid, CVexoDoc* doc, const CSmartLine& outline)
{
    auto* line = dynamic_cast<CSmartLine*>(solid.GetSourceSketch(doc));
    if (!line) return 1;
    TakeShape(*line, outline);
    int failing = 0;
    return solid.UpdateFunction(&failing) ? 1 : 0;
}

}  // namespace

std::unique_ptr<CSmartLine> ChainLoop(OutlinePieces& pieces)
{
    if (pieces.empty()) return nullptr;
    std::unique_ptr<CSmartLine> chain(static_cast<CSmartLine*>(pieces.front()->Clone(FALSE)));
    pieces.erase(pieces.begin());
    if (!chain) return nullptr;
    if (pieces.empty()) return chain->IsClosed() ? std::move(chain) : nullptr;
    while (!chain->IsClosed()) {
        bool joined = false;
        for (auto it = pieces.begin(); it != pieces.end(); ++it) {
            if (chain->JoinLine(it->get(), CSmartLine::kTolerance) == 0) {
                pieces.erase(it);
                joined = true;
                break;
            }
        }
        if (!joined) break;
    }
    chain->RefreshClosed();
    return chain;
}

StoreyOutlines CollectOutlines(OutlinePieces pieces)
{
    StoreyOutlines out;
    double largest = 0.0;
    size_t outer = 0;
    while (!pieces.empty()) {
        std::unique_ptr<CSmartLine> chain = ChainLoop(pieces);
        if (!chain || !chain->IsClosed()) continue;
        const double size = PlanSize(*chain);
        if (size > largest) {
            largest = size;
            outer = out.loops.size();
        }
        out.loops.push_back(std::move(chain));
    }
    if (out.loops.empty()) return out;
    out.outer = std::move(out.loops[outer]);
    out.loops.erase(out.loops.begin() + static_cast<std::ptrdiff_t>(outer));
    return out;
}

std::vector<CSolid*> GetSlabs(CFloor& floor, CVexoDoc*)
{
    std::vector<CSolid*> slabs;
    for (INT_PTR i = 0; i < floor.m_Slabs.GetSize(); ++i)
        if (auto* s = dynamic_cast<CSolid*>(floor.GetFigureOfPrim(&floor.m_Slabs[i]))) slabs.push_back(s);
    return slabs;
}

CSolid* GetCeiling(CFloor& floor, CVexoDoc*)
{
    if (floor.m_Ceiling.ID == 0) return nullptr;
    return dynamic_cast<CSolid*>(floor.GetFigureOfPrim(&floor.m_Ceiling));
}

int UpdateCeiling(CFloor& floor, CVexoDoc* doc, const CSmartLine& outline)
{
    if (CSolid* ceiling = GetCeiling(floor, doc)) return Reshape(*ceiling, doc, outline);

    CSmartLine* line = AddSourceLine(floor, doc, outline);
    if (!line) return 1;
    auto* solid = new CSolid;
    solid->SetDocument(doc);
    solid->m_Name = "Ceiling";
    floor.AddFigure(solid, 1);
    PutOnLayer(floor, *solid, "Ceiling");
    CParametr* thick = floor.AddParamAutoName(FormatString("%6.2f ", floor.m_CeilingThick));
    if (!thick || solid->ExtrudeContour(line, 1, nullptr, thick, 0) != 0) {
        // Left in place, the empty solid would be found again by every later
        // update and fail it for good: it goes with its line.
        DropFigure(floor, solid);
        DropFigure(floor, line);
        floor.m_Ceiling = CSelectPrim();
        ErrorBox("Не удалось построить потолок");
        return 1;
    }
    floor.m_Ceiling = CSelectPrim(solid);
    solid->MoveAndRecord(CPoint3d(0, 0, 1), floor.m_Level + floor.m_Height + kCeilingRise);
    solid->SetTextureMapping(2000.0f, 3);
    if (!floor.m_CeilingVisible) solid->Hide();
    if (doc)
        if (CMaterial* m = doc->FindMaterial("Ceiling", 0)) solid->SetMaterial(m);
    return 0;
}

int UpdateFloor(CFloor& floor, CVexoDoc* doc, CSolid* slab, const CSmartLine& outline, int index)
{
    if (slab) return Reshape(*slab, doc, outline);

    CSmartLine* line = AddSourceLine(floor, doc, outline);
    if (!line) return 1;
    auto* solid = new CSolid;
    solid->SetDocument(doc);
    solid->m_Name = FormatString("Floor-%d ", index + 1);
    floor.AddFigure(solid, 1);
    CParametr* thick = floor.AddParamAutoName(FormatString("%6.2f ", floor.m_FloorThick));
    if (!thick || solid->ExtrudeContour(line, 0, nullptr, thick, 0) != 0) {
        DropFigure(floor, solid);
        DropFigure(floor, line);
        ErrorBox("Не удалось построить пол");
        return 1;
    }
    floor.m_Slabs.Add(CSelectPrim(solid));
    if (std::fabs(floor.m_Level) > 0.0) solid->MoveAndRecord(CPoint3d(0, 0, 1), floor.m_Level);
    PutOnLayer(floor, *solid, "Floor");
    solid->SetTextureMapping(2000.0f, 3);
    return 0;
}

namespace {

// The ceiling over the outer outline grown by 10 and a slab per room loop.
int BuildFromOutlines(CFloor& floor, CVexoDoc* doc, StoreyOutlines& outlines)
{
    if (!outlines.outer) return 0;
    // Grown outwards: to the left of a line that runs clockwise.
    const double d = outlines.outer->GetWinding() == 1 ? kCeilingRise : -kCeilingRise;
    std::unique_ptr<CSmartLine> grown(outlines.outer->MakeOffset(d, 0));
    outlines.outer.reset();
    int failed = 0;
    if (!grown || UpdateCeiling(floor, doc, *grown) != 0) failed = 1;
    const std::vector<CSolid*> slabs = GetSlabs(floor, doc);
    for (size_t i = 0; i < outlines.loops.size(); ++i) {
        CSolid* slab = i < slabs.size() ? slabs[i] : nullptr;
        if (UpdateFloor(floor, doc, slab, *outlines.loops[i], static_cast<int>(i)) != 0) failed = 1;
    }
    return failed;
}

// Whether the step being taken is recorded for undo: a delete collecting
// what it takes away, or an undo group.
bool UndoIsCollecting(CVexoDoc* doc)
{
    return doc && doc->GetUndo() && (doc->m_UndoCollecting || !doc->GetUndo()->m_Deleted.empty());
}

// A slab or the ceiling leaves the storey with its hidden source line. In a
// step recorded for undo both go to the undo, which puts them back under
// their own ids; true then, and the storey keeps its reference to them.
bool DropSlab(CFloor& floor, CVexoDoc* doc, CSolid* solid)
{
    if (!solid) return false;
    CFigure* line = dynamic_cast<CSmartLine*>(solid->GetSourceSketch(doc));
    if (!UndoIsCollecting(doc)) {
        DropFigure(floor, solid);
        DropFigure(floor, line);
        return false;
    }
    for (CFigure* f : {static_cast<CFigure*>(solid), line})
        if (f && TakeOutOfFloor(floor, f)) doc->UndoCollectDeleted(f);
    return true;
}

// Whether an undo step is being taken: it gives the storey back as it
// stood before the step, and what the step took away and put back (a slab
// past the rooms there are now included) stays as the step had it.
bool Undoing(const CFloor& floor) { return !floor.m_PutBack.empty(); }

}  // namespace

int UpdateSlabsFromPieces(CFloor& floor, CVexoDoc* doc, OutlinePieces pieces)
{
    StoreyOutlines outlines = CollectOutlines(std::move(pieces));
    return BuildFromOutlines(floor, doc, outlines);
}

int FitSlabsToWalls(CFloor& floor, CVexoDoc* doc)
{
    int walls = 0;
    OutlinePieces pieces;
    if (g_WallPieces) pieces = g_WallPieces(floor, doc, walls);
    StoreyOutlines outlines;
    if (walls > 0) outlines = CollectOutlines(std::move(pieces));
    const size_t rooms = outlines.outer ? outlines.loops.size() : 0;
    // Slabs past the rooms there are now go, their references with them;
    // references of slabs the user deleted stay as they are.
    const std::vector<CSolid*> slabs = GetSlabs(floor, doc);
    for (size_t i = Undoing(floor) ? slabs.size() : rooms; i < slabs.size(); ++i) {
        const CSelectPrim ref(slabs[i]);
        if (DropSlab(floor, doc, slabs[i])) continue;
        for (INT_PTR k = floor.m_Slabs.GetSize() - 1; k >= 0; --k)
            if (floor.m_Slabs[k].ID == ref.ID && floor.m_Slabs[k].PartID == ref.PartID) floor.m_Slabs.RemoveAt(k);
    }
    if (!outlines.outer) {
        if (Undoing(floor)) return 0;
        if (!DropSlab(floor, doc, GetCeiling(floor, doc))) floor.m_Ceiling = CSelectPrim();
        return 0;
    }
    return BuildFromOutlines(floor, doc, outlines);
}

void SetWallPiecesSource(WallPiecesSource source) { g_WallPieces = source; }

int UpdateSlabs(CFloor& floor, CVexoDoc* doc)
{
    if (!g_WallPieces) return 0;
    int walls = 0;
    OutlinePieces pieces = g_WallPieces(floor, doc, walls);
    if (walls == 0) return 0;
    return UpdateSlabsFromPieces(floor, doc, std::move(pieces));
}

void SetStoreyWallModel(const StoreyWallModel* model) { g_WallModel = model; }

const StoreyWallModel* GetStoreyWallModel() { return g_WallModel; }
