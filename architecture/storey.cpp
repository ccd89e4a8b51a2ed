#include "architecture/storey.h"

#include "architecture/roof_gen.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

WallPiecesSource g_WallPieces = nullptr;
// How near the corners of a slab's line and of a room's loop must lie for
// the slab to be that room's already.
constexpr double kSameOutline = 0.01;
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

// A closed loop of the plan: its line, its size as PlanSize gives it, and
// the polygon of its plan with that polygon's area.
struct PlanLoop {
    std::unique_ptr<CSmartLine> line;
    double size = 0.0;
    std::vector<CPoint3d> polygon;
    double area = 0.0;
};

std::vector<CPoint3d> PlanPolygon(CSmartLine& line)
{
    std::vector<CPoint3d> pts;
    std::unique_ptr<CLine> approx(line.Approximate(CurveModelTolerance()));
    if (!approx) return pts;
    for (int i = 0; i < approx->np(); ++i) pts.push_back(*approx->GetPoint(i));
    // The closing point repeats the first.
    if (pts.size() > 1 && pts.front().DistanceTo(pts.back()) < CSmartLine::kTolerance) pts.pop_back();
    return pts;
}

// Distance in plan from p to the segment ab.
double DistanceToSegment(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// 1 inside, 0 outside, -1 on the boundary (within the tolerance).
int PointInPolygon(const CPoint3d& p, const std::vector<CPoint3d>& poly)
{
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const CPoint3d &a = poly[i], &b = poly[j];
        if (DistanceToSegment(p, a, b) < CSmartLine::kTolerance) return -1;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? 1 : 0;
}

// Whether the loop inner lies inside the loop outer. The faces of walls do
// not cross, so the first point of inner off outer's boundary decides; a
// loop that touches outer all round (the same loop twice) is not inside.
bool Encloses(const PlanLoop& outer, const PlanLoop& inner)
{
    if (outer.polygon.size() < 3 || inner.polygon.empty() || inner.area >= outer.area) return false;
    for (const CPoint3d& p : inner.polygon) {
        const int where = PointInPolygon(p, outer.polygon);
        if (where >= 0) return where == 1;
    }
    return false;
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
    std::vector<PlanLoop> all;
    while (!pieces.empty()) {
        std::unique_ptr<CSmartLine> chain = ChainLoop(pieces);
        if (!chain || !chain->IsClosed()) continue;
        PlanLoop loop;
        loop.size = PlanSize(*chain);
        loop.polygon = PlanPolygon(*chain);
        loop.area = roof::PolygonArea(loop.polygon);
        loop.line = std::move(chain);
        all.push_back(std::move(loop));
    }
    StoreyOutlines out;
    if (all.empty()) return out;
    // A loop inside no other is a house's outer outline; one inside exactly
    // one is a room's. Deeper loops go round walls standing in a room (or a
    // house built inside one), whose floor that room's slab already is.
    std::vector<int> depth(all.size(), 0);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < all.size(); ++j)
            if (i != j && Encloses(all[j], all[i])) ++depth[i];
    // The ceiling goes over the largest outline; a loop inside another is
    // smaller than it, so the largest of all is an outer one.
    double largest = 0.0;
    size_t outer = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (depth[i] == 0 && all[i].size > largest) {
            largest = all[i].size;
            outer = i;
        }
    if (outer == all.size()) outer = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == outer)
            out.outer = std::move(all[i].line);
        else if (depth[i] == 1) {
            out.loops.push_back(std::move(all[i].line));
            out.polygons.push_back(std::move(all[i].polygon));
        }
    }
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

// A slab that is no longer wanted goes, and its reference with it unless
// the undo keeps the slab.
void DropSlabAndReference(CFloor& floor, CVexoDoc* doc, CSolid* slab)
{
    const CSelectPrim ref(slab);
    if (DropSlab(floor, doc, slab)) return;
    for (INT_PTR k = floor.m_Slabs.GetSize() - 1; k >= 0; --k)
        if (floor.m_Slabs[k].ID == ref.ID && floor.m_Slabs[k].PartID == ref.PartID) floor.m_Slabs.RemoveAt(k);
}

// Whether the slab's source line runs round the same plan as the loop.
bool SameOutline(CSolid& slab, CVexoDoc* doc, const std::vector<CPoint3d>& loop)
{
    auto* line = dynamic_cast<CSmartLine*>(slab.GetSourceSketch(doc));
    if (!line) return false;
    const std::vector<CPoint3d> own = PlanPolygon(*line);
    if (own.size() != loop.size()) return false;
    for (const CPoint3d& p : own) {
        bool found = false;
        for (const CPoint3d& q : loop) found = found || std::hypot(p.x - q.x, p.y - q.y) < kSameOutline;
        if (!found) return false;
    }
    return true;
}

// The slab each room gets: a slab already lying over a room stays with it,
// so a room keeps its slab (and what the user gave it) when the loops come
// in another order, as they do once two houses are joined; the other rooms
// take the other slabs in order, and null where none is left. The slabs no
// room took are put in spare.
std::vector<CSolid*> SlabsOfRooms(CFloor& floor, CVexoDoc* doc, const StoreyOutlines& outlines,
                                  std::vector<CSolid*>& spare)
{
    spare = GetSlabs(floor, doc);
    const size_t rooms = outlines.loops.size();
    std::vector<CSolid*> ofRoom(rooms, nullptr);
    for (size_t i = 0; i < rooms; ++i) {
        for (auto it = spare.begin(); it != spare.end(); ++it)
            if (SameOutline(**it, doc, outlines.polygons[i])) {
                ofRoom[i] = *it;
                spare.erase(it);
                break;
            }
    }
    for (size_t i = 0; i < rooms && !spare.empty(); ++i)
        if (!ofRoom[i]) {
            ofRoom[i] = spare.front();
            spare.erase(spare.begin());
        }
    return ofRoom;
}

// The ceiling over the outer outline grown by 10 and a slab per room. The
// slabs no room takes go, but for those an undo step puts back.
int BuildFromOutlines(CFloor& floor, CVexoDoc* doc, StoreyOutlines& outlines)
{
    if (!outlines.outer) return 0;
    std::vector<CSolid*> spare;
    const std::vector<CSolid*> slabs = SlabsOfRooms(floor, doc, outlines, spare);
    for (CSolid* s : spare)
        if (!floor.IsPutBack(s)) DropSlabAndReference(floor, doc, s);
    // Grown outwards: to the left of a line that runs clockwise.
    const double d = outlines.outer->GetWinding() == 1 ? kCeilingRise : -kCeilingRise;
    std::unique_ptr<CSmartLine> grown(outlines.outer->MakeOffset(d, 0));
    outlines.outer.reset();
    int failed = 0;
    if (!grown || UpdateCeiling(floor, doc, *grown) != 0) failed = 1;
    for (size_t i = 0; i < outlines.loops.size(); ++i)
        if (UpdateFloor(floor, doc, slabs[i], *outlines.loops[i], static_cast<int>(i)) != 0) failed = 1;
    return failed;
}

}  // namespace

int UpdateSlabsFromPieces(CFloor& floor, CVexoDoc* doc, OutlinePieces pieces)
{
    StoreyOutlines outlines = CollectOutlines(std::move(pieces));
    return BuildFromOutlines(floor, doc, outlines);
}

void ForgetSlabsTakenAway(CFloor& floor)
{
    for (INT_PTR k = floor.m_Slabs.GetSize() - 1; k >= 0; --k)
        if (floor.IsPutBack(floor.m_Slabs[k]) && !floor.GetFigureOfPrim(&floor.m_Slabs[k])) floor.m_Slabs.RemoveAt(k);
}

int FitSlabsToWalls(CFloor& floor, CVexoDoc* doc)
{
    int walls = 0;
    OutlinePieces pieces;
    if (g_WallPieces) pieces = g_WallPieces(floor, doc, walls);
    StoreyOutlines outlines;
    if (walls > 0) outlines = CollectOutlines(std::move(pieces));
    if (outlines.outer) return BuildFromOutlines(floor, doc, outlines);
    // No outline left: the slabs and the ceiling go, but for what an undo
    // step puts back.
    for (CSolid* s : GetSlabs(floor, doc))
        if (!floor.IsPutBack(s)) DropSlabAndReference(floor, doc, s);
    CSolid* ceiling = GetCeiling(floor, doc);
    if (floor.IsPutBack(ceiling)) return 0;
    if (!DropSlab(floor, doc, ceiling)) floor.m_Ceiling = CSelectPrim();
    return 0;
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

int UpdateSlabsCollecting(CFloor& floor, CVexoDoc* doc)
{
    if (!g_WallPieces || !doc) return UpdateSlabs(floor, doc);
    int walls = 0;
    OutlinePieces pieces = g_WallPieces(floor, doc, walls);
    if (walls == 0) return 0;
    const BYTE collecting = doc->m_UndoCollecting;
    doc->m_UndoCollecting = 1;
    const int result = UpdateSlabsFromPieces(floor, doc, std::move(pieces));
    doc->m_UndoCollecting = collecting;
    return result;
}

void SetStoreyWallModel(const StoreyWallModel* model) { g_WallModel = model; }

const StoreyWallModel* GetStoreyWallModel() { return g_WallModel; }
