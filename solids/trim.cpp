// Cutting a solid by a plane, by the plane of a face, by a free surface and
// by a closed sketch pushed through it.
//
// Every cut goes the same way: the crossing curves of the cutter with the
// solid's faces become trims, the faces are trimmed, the pieces on the
// removed side go, and a closing face (the cutter trimmed to the section)
// seals the solid. A cut that fails half way gives the solid its faces back,
// so the solid is never left open.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/boolean_record.h"
#include "solids/solid_faces.h"
#include "geometry/systemcoord.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kTrimTolerance = 0.5;
const char* const kFacesOnlyText = "Булевские операции только\n для тел образованных поверхностями!";

// The faces of the solid as they were; Restore puts them back.
class CTrimSnapshot {
public:
    explicit CTrimSnapshot(const CSolid& solid) : m_LastFaceID(solid.m_LastFaceID)
    {
        for (const CSurface* f : solid.m_Surface) m_Faces.push_back(f->Clone());
    }
    ~CTrimSnapshot()
    {
        for (CSurface* f : m_Faces) delete f;
    }
    CTrimSnapshot(const CTrimSnapshot&) = delete;
    CTrimSnapshot& operator=(const CTrimSnapshot&) = delete;
    void Restore(CSolid& solid)
    {
        for (CSurface* f : solid.m_Surface) delete f;
        solid.m_Surface = std::move(m_Faces);
        m_Faces.clear();
        solid.m_LastFaceID = m_LastFaceID;
        solid.m_Tessellated = 0;
    }

private:
    std::vector<CSurface*> m_Faces;
    DWORD m_LastFaceID;
};

// The value of the plane at the centre of the face's first cell that does
// not lie on it; 0 when every cell centre does.
double SideOfFace(CSurface& face, const CPlane& plane)
{
    const CFace& cells = face.GetFace();
    for (int i = 0; i < cells.GetCellCount(); ++i) {
        const CQuadCell* c = cells.GetCell(i);
        CPoint3d centre;
        centre.SetAverage4(c->V0.P, c->V1.P, c->V2.P, c->V3.P);
        const double v = plane.ValueAt(centre);
        if (v != 0.0) return v;
    }
    return 0.0;
}

// A margin round the section that is sure to reach past the solid.
double SectionMargin(CSolid& solid)
{
    CBoundBox box;
    solid.GetBoundBox(box);
    const double size = std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin});
    return std::isfinite(size) && size > 0.0 ? 0.1 * size + 1.0 : 10.0;
}

}  // namespace

int CSolid::MakeSectionFace(CSurface& out, const CPlane& plane, const CPoint3d& keep)
{
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    for (CSurface* f : m_Surface) {
        if (f->EnsureTessellated(kTrimTolerance)) return 1;
        if (f->GetFace().SectionByPlane(plane, segments)) return 1;
    }
    if (segments.empty()) {
        ErrorBox("No Crossing Solid & Plane");
        return 1;
    }
    // A rectangle round the section, wider along one side than the other:
    // the crossing lines then never meet at a corner square whose middle lies
    // as far from one line as from the other, which the region of kept cells
    // cannot tell apart.
    const CPoint3d normal = plane.Normal();
    CPoint3d F;
    if (plane.IntersectLineDir(keep, normal, F)) return 1;
    const CSystemCoord frame(F, normal);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& seg : segments)
        for (CPoint3d p : {seg.first, seg.second}) {
            p.ToLocal(frame);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const double mx = SectionMargin(*this), my = 1.37 * mx;
    if (out.Create(2, 2)) return 1;
    out.GetNodeAt(0, 0)->SetPoint(CPoint3d(x0 - mx, y0 - my, 0));
    out.GetNodeAt(1, 0)->SetPoint(CPoint3d(x1 + mx, y0 - my, 0));
    out.GetNodeAt(0, 1)->SetPoint(CPoint3d(x0 - mx, y1 + my, 0));
    out.GetNodeAt(1, 1)->SetPoint(CPoint3d(x1 + mx, y1 + my, 0));
    out.FromLocal(frame);
    out.m_Type = SURFACE_PLANE;
    if (out.Rebuild(1)) return 1;
    CPoint3d u;
    u.SetUnitDirection(F, keep);
    SSurfacePoint at;
    if (out.EvaluateFull(1, 1, at, 3)) return 1;
    // The closing face turns its normal away from the kept side.
    if (u.Dot(at.N) > 0.0) out.FlipNormals();
    return out.BuildEdges();
}

int CSolid::CutCellsByPlane(const CPlane& plane, const CPoint3d& keep, int op)
{
    (void)op;
    std::vector<CLine*> caps;
    if (m_CellFace.CutByPlane(plane, keep, &caps)) {
        for (CLine* l : caps) delete l;
        return 1;
    }
    // Each closed section line is sealed by the cells of a flat face, so
    // the mesh stays closed and keeps measuring its volume.
    int result = 0;
    for (CLine* l : caps) {
        auto face = std::make_unique<CSurface>();
        if (result == 0 && l->np() >= 4 && face->MakePlanarFromPolyline(l) == 0 &&
            face->EnsureTessellated(kTrimTolerance) == 0) {
            const CQuadCell* first = face->GetFace().GetCell(0);
            CPoint3d n;
            if (first) first->GetMeanNormal(n);
            // The cap faces away from the kept side.
            const bool flip = plane.ValueAt(keep) * plane.Normal().Dot(n) > 0.0;
            if (flip) face->GetFace().FlipNormals();
            for (int i = 0; i < face->GetFace().GetCellCount(); ++i)
                if (m_CellFace.AddCellCopy(face->GetFace().GetCell(i))) result = 1;
        }
        delete l;
    }
    m_CellFace.UpdateCells();
    m_Tessellated = 0;
    return result;
}

int CSolid::CutByPlaneFaces(const CPlane& plane, const CPoint3d& keep, int op, int tessellateBeforeClosing)
{
    auto section = std::make_unique<CSurface>();
    if (MakeSectionFace(*section, plane, keep)) return 1;
    CTrimSnapshot before(*this);
    auto fail = [&] {
        before.Restore(*this);
        return 1;
    };
    for (CSurface* f : m_Surface) {
        short found = 0;
        if (f->IntersectSurface(0, section.get(), 0, &found, 1, 1)) return fail();
    }
    if (section->m_TrimLine.empty()) {
        before.Restore(*this);
        InfoBox("Нет пересечения тела с плоскостью!");
        return 1;
    }
    std::vector<char> cut(m_Surface.size());
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        cut[i] = !m_Surface[i]->m_TrimLine.empty();
        if (m_Surface[i]->ApplyTrims()) return fail();
    }
    if (section->ApplyTrims()) return fail();
    const double keepSide = plane.ValueAt(keep);
    for (int i = GetSurfaceCount() - 1; i >= 0; --i) {
        if (cut[static_cast<size_t>(i)]) continue;
        const double side = SideOfFace(*m_Surface[static_cast<size_t>(i)], plane);
        if ((side > 0.0 && keepSide < 0.0) || (side < 0.0 && keepSide > 0.0)) DeleteSurfaceAt(i);
    }
    for (CSurface* f : m_Surface) f->DeleteTrimLines();
    section->DeleteTrimLines();
    if (tessellateBeforeClosing) Tessellate(kTrimTolerance, 1);
    if (AddSurface(section.get(), op)) return fail();
    section.release();
    m_Tessellated = 0;
    return 0;
}

int CSolid::TrimByPlane(CPlane* plane, CPoint3d* keepPoint, int op)
{
    if (!plane || !keepPoint) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    if (IsMeshSolid()) return CutCellsByPlane(*plane, *keepPoint, op);
    return CutByPlaneFaces(*plane, *keepPoint, op, 1);
}

int CSolid::TrimByFace(CSelectPrim face, float offset, int op)
{
    CFace* cells = nullptr;
    CFigure* owner = face.ID == m_ID ? this : nullptr;
    if (!owner && m_pDoc) owner = m_pDoc->GetFigureOfPrim(&face);
    if (owner) cells = owner->GetFaceOfPrim(face);
    if (!cells) {
        ErrorBox("Face To trim Not Found!");
        return 1;
    }
    if (cells->GetCellCount() == 0) {
        ErrorBox("Empty Face To trim!");
        return 1;
    }
    CPlane plane;
    if (cells->GetMainPlane(plane)) {
        ErrorBox("Empty Face To trim!");
        return 1;
    }
    const CQuadCell* first = cells->GetCell(0);
    CPoint3d normal;
    first->GetMeanNormal(normal);
    if (normal.Normalize()) return 1;
    // The plane moved by the offset along the face's normal; the side kept
    // lies on the normal's side, well beyond the plane.
    CPoint3d onPlane;
    plane.Project(first->V0.P, onPlane);
    const CPoint3d at = onPlane + normal * static_cast<double>(offset);
    const CPlane cut(at, plane.Normal());
    const CPoint3d keep = first->V0.P + normal * (std::fabs(static_cast<double>(offset)) + 100.0);
    if (!IsMeshSolid()) Tessellate(kTrimTolerance, 1);
    if (IsMeshSolid()) return CutCellsByPlane(cut, keep, op);
    if (CutByPlaneFaces(cut, keep, op, 0)) return 1;
    if (op == 0) RecordTrimByFaceStep(*this, face, offset);
    return 0;
}

int CSolid::TrimBySurface(CSurface* surface, BYTE flip, int op)
{
    if (!surface) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    if (HasNoFaces()) {
        ErrorBox(kFacesOnlyText);
        return 1;
    }
    std::unique_ptr<CSurface> cutter(surface->Clone());
    if (!cutter) return 1;
    cutter->DeleteTrimLines();
    if (flip) cutter->FlipNormals();
    CTrimSnapshot before(*this);
    auto fail = [&] {
        before.Restore(*this);
        return 1;
    };
    if (Tessellate(kTrimTolerance, 1)) return fail();
    for (CSurface* f : m_Surface) {
        short found = 0;
        if (f->IntersectSurface(0, cutter.get(), 0, &found, 1, 1)) return fail();
    }
    if (cutter->m_TrimLine.empty()) {
        before.Restore(*this);
        InfoBox("Нет пересечения тела с поверхностью!");
        return 1;
    }
    std::vector<char> cut(m_Surface.size());
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        cut[i] = !m_Surface[i]->m_TrimLine.empty();
        if (m_Surface[i]->ApplyTrims()) return fail();
    }
    if (cutter->ApplyTrims()) return fail();
    cutter->DeleteTrimLines();
    const int newIndex = GetSurfaceCount();
    if (AddSurface(cutter.get(), op)) return fail();
    cutter.release();
    double tolerance = 1.5;
    if (m_pDoc)
        if (CView3d* view = m_pDoc->GetView3d()) tolerance = CurvePixelSize(view);
    Tessellate(tolerance, 1);
    // The pieces cut off are the uncut faces no longer joined to the rest.
    for (int i = newIndex - 1; i >= 0; --i)
        if (!cut[static_cast<size_t>(i)] && HasFreeEdge(i)) DeleteSurfaceAt(i);
    for (CSurface* f : m_Surface) f->DeleteTrimLines();
    m_Tessellated = 0;
    return 0;
}

int CSolid::CutBySketch(CContour* contour, int flip, int op)
{
    if (!contour) {
        ErrorBox("contour==NULL");
        return 1;
    }
    if (HasNoFaces()) {
        ErrorBox(kFacesOnlyText);
        return 1;
    }
    // The sketch's plane: its own frame's XY plane.
    CPlane plane;
    contour->GetPlane(plane);
    CPoint3d n = plane.Normal();
    if (n.Normalize()) {
        ErrorBox("contour==NULL");
        return 1;
    }
    std::unique_ptr<CLine> outline(contour->Approximate(0.1));
    if (!outline || outline->np() < 3) {
        ErrorBox("contour==NULL");
        return 1;
    }
    // The solid's extent along the normal, so the tool passes right through.
    if (Tessellate(kTrimTolerance, 1)) return 1;
    const CPoint3d o = outline->GetPoint(0)[0];
    double lo = 1e300, hi = -1e300;
    auto extent = [&](const CFace& face) {
        for (const CQuadCell& c : face.m_Cells)
            for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
                const double h = (v->P - o).Dot(n);
                lo = std::min(lo, h), hi = std::max(hi, h);
            }
    };
    for (CSurface* f : m_Surface) extent(f->GetFace());
    if (!(lo <= hi)) return 1;
    lo -= 0.1, hi += 0.1;

    // The tool: one flat wall per outline segment, from lo to hi along n;
    // an outline whose ends are apart is closed by one more wall.
    CSolid tool;
    std::vector<CPoint3d> p(outline->GetPoint(0), outline->GetPoint(0) + outline->np());
    if (p.front().DistanceTo(p.back()) > 1e-6) p.push_back(p.front());
    const int np = static_cast<int>(p.size());
    // The outline's winding about n decides which way the walls face.
    CPoint3d area;
    for (int i = 0; i + 1 < np; ++i) area = area + (p[i] - o).Cross(p[i + 1] - o);
    const bool counterClockwise = area.Dot(n) > 0.0;
    for (int i = 0; i + 1 < np; ++i) {
        const CPoint3d a = p[i] + n * (lo - (p[i] - o).Dot(n));
        const CPoint3d b = p[i + 1] + n * (lo - (p[i + 1] - o).Dot(n));
        if (a.DistanceTo(b) < 1e-6) continue;
        auto face = std::make_unique<CSurface>();
        if (MakeStripFace(*face, a, b, n, hi - lo)) return 1;
        // (b - a) x n points out of a counter-clockwise outline.
        if (!counterClockwise) face->FlipNormals();
        if (flip) face->FlipNormals();
        if (tool.AddSurface(face.get(), 1)) return 1;
        face.release();
    }
    if (tool.HasNoFaces()) {
        ErrorBox(kFacesOnlyText);
        return 1;
    }
    CTrimSnapshot before(*this);
    auto fail = [&] {
        before.Restore(*this);
        return 1;
    };
    if (tool.Tessellate(kTrimTolerance, 1)) return fail();
    bool crossed = false;
    for (CSurface* a : m_Surface)
        for (CSurface* b : tool.m_Surface) {
            short found = 0;
            if (a->IntersectSurface(1, b, 0, &found, 1, 1)) return fail();
            crossed = crossed || found;
        }
    std::vector<char> toolCut(tool.m_Surface.size());
    for (size_t i = 0; i < tool.m_Surface.size(); ++i) {
        toolCut[i] = !tool.m_Surface[i]->m_TrimLine.empty();
        if (tool.m_Surface[i]->ApplyTrims()) return fail();
    }
    std::vector<char> cut(m_Surface.size());
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        cut[i] = !m_Surface[i]->m_TrimLine.empty();
        if (m_Surface[i]->ApplyTrims()) return fail();
    }
    Tessellate(kTrimTolerance, 1);
    // Pieces that lost their neighbours lie inside the tool; a face that the
    // tool did not cross lies inside it when its cells do.
    for (int i = GetSurfaceCount() - 1; i >= 0; --i) {
        if (cut[static_cast<size_t>(i)]) continue;
        if (crossed ? HasFreeEdge(i) : tool.IsFaceInside(m_Surface[static_cast<size_t>(i)], 1))
            DeleteSurfaceAt(i);
    }
    const int number = op ? op : m_NextOperation;
    for (size_t i = 0; i < tool.m_Surface.size(); ++i) {
        CSurface* b = tool.m_Surface[i];
        b->DeleteTrimLines();
        // Only the parts of the walls inside the solid seal the cut: a wall
        // the solid did not cross is used only when it lies inside.
        if (!toolCut[i] && !IsFaceInside(b, 0)) continue;
        CSurface* copy = b->Clone();
        if (AddSurface(copy, number)) {
            delete copy;
            return fail();
        }
        copy->FlipNormals();
    }
    for (CSurface* f : m_Surface) f->DeleteTrimLines();
    m_Tessellated = 0;
    if (op) return 0;
    CFigure* figure = contour;
    return RecordCutBySketchStep(*this, *figure, flip);
}
