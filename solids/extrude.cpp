// Extrusions of section lines: one contour or several lines (an outline
// with holes) pushed along the normal of their plane between two
// distances, the face builders the wall and sketch-cut operations use, and
// the sweep of section lines along a guide.
//
// Faces point out of the material. A side face made by extruding a spline
// segment along e has the natural normal tangent x e, which points out of a
// line that runs counter-clockwise about e; the caps are flat faces over
// the contour whose natural normal is the line's own Z axis.
#include "solids/solid.h"

#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/profile_common.h"
#include "solids/section_lines.h"
#include "surfaces/planar_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>

namespace {

constexpr UINT IDS_IMPOSSIBLE = 363;  // "Невозможная геометрия"

// The shortest segment that still gets a face.
constexpr double kShortest = 0.02;

// Tapered faces meeting at a smaller angle (2 degrees) are not mitred.
constexpr double kMitreAngle = 0.03490658503988659;

}  // namespace

// ---- Shared helpers ----------------------------------------------------------------------------

CSystemCoord DocumentSystem(const CFigure* figure)
{
    CSystemCoord cs;
    CVexoDoc* doc = figure ? figure->GetDocument() : nullptr;
    if (!doc) doc = GetActiveDocumentForFigures();
    if (doc) doc->GetSystemCoord(cs);
    return cs;
}

CPoint3d SectionDirection(CContour& line, int reverse)
{
    CPoint3d e(0.0, 0.0, reverse == 1 ? -1.0 : 1.0);
    CSystemCoord frame;
    line.GetSystemCoord(frame);
    e.DirToWorld(frame);
    e.DirToLocal(DocumentSystem(&line));
    return e;
}

int SectionSplines(CContour& contour, std::vector<std::unique_ptr<CSpline>>& out)
{
    out.clear();
    // Polylines and other curves give their segments' splines; a smart line
    // its segments' and its fillets'.
    auto* smart = dynamic_cast<CSmartLine*>(&contour);
    if (!smart) return ContourSegmentSplines(&contour, out, nullptr);
    CSmartLine& line = *smart;
    for (int i = 0; i < line.GetLinkCount(); ++i) {
        CLinkLine* link = line.GetLink(i);
        if (!link || link->GetLength() < kShortest) continue;
        std::unique_ptr<CLinkLine> made(link->ToSpline());
        auto* spline = dynamic_cast<CSpline*>(made.get());
        if (!spline || spline->m_n7 < 2) continue;
        made.release();
        out.emplace_back(spline);
    }
    for (int i = 0; i < line.GetFilletCount(); ++i) {
        CFillet* fillet = line.GetFillet(i);
        if (!fillet) return 1;
        std::unique_ptr<CLinkLine> made(fillet->MakeSpline());
        auto* spline = dynamic_cast<CSpline*>(made.get());
        if (!spline || spline->m_n7 < 2) return 1;
        made.release();
        // The arc's spline runs from its end to its start; turned round it
        // runs with the line, so its face turns the same way as the
        // segments' faces.
        const CPoint3d first = spline->m_p7[0].Point();
        if (first.DistanceTo(fillet->m_End) < first.DistanceTo(fillet->m_Start)) spline->Reverse();
        out.emplace_back(spline);
    }
    return 0;
}

// The smart line's drawing-direction flag; other curves count as drawn one way.
int DrawnWay(CContour& line)
{
    auto* smart = dynamic_cast<CSmartLine*>(&line);
    return smart ? smart->m_dir : 0;
}

double SignedAreaAbout(CContour& line, const CPoint3d& normal)
{
    if (!line.IsClosed()) return 0.0;
    std::unique_ptr<CLine> poly(line.Approximate(0.1));
    if (!poly || poly->np() < 3) return 0.0;
    CPoint3d n = normal;
    if (n.Normalize()) return 0.0;
    const CPoint3d o = *poly->GetPoint(0);
    CPoint3d sum;
    const int count = poly->np();
    for (int i = 1; i + 1 < count; ++i) sum = sum + (*poly->GetPoint(i) - o).Cross(*poly->GetPoint(i + 1) - o);
    return sum.Dot(n);
}

int AddSolidStep(CSolid& solid, unsigned long code, CParamData* record)
{
    return AddStepWithRecord(solid, static_cast<DWORD>(code), record);
}

namespace {

// A side face: the spline pushed along e from d1 to d2, added with the
// operation number and flipped when asked. 1 when it cannot be made.
int AddExtrudedFace(CSolid& solid, const CSpline& spline, const CPoint3d& e, double d1, double d2, bool flip, int op)
{
    auto face = std::make_unique<CSurface>();
    if (face->ExtrudeSpline(&spline, &e, d1, d2)) return 1;
    if (solid.AddSurface(face.get(), op)) return 1;
    CSurface* added = face.release();
    if (flip) added->FlipNormals();
    return 0;
}

// The bottom cap at d1 (a flat face over the lines whose natural normal is
// the first line's Z axis: turned against the extrusion unless reversed)
// and its flipped copy at d2.
int AddCaps(CSolid& solid, CSurface* cap, int reverse, const CPoint3d& e, double d1, double d2, int op)
{
    std::unique_ptr<CSurface> bottom(cap);
    if (solid.AddSurface(bottom.get(), op)) return 1;
    CSurface* first = bottom.release();
    if (reverse != 1) first->FlipNormals();
    std::unique_ptr<CSurface> top(first->Clone());
    if (!top) return 1;
    top->FlipNormals();
    first->Move(e, d1);
    top->Move(e, d2);
    if (solid.AddSurface(top.get(), op)) return 1;
    top.release();
    return 0;
}

// The two dimensions from the line's first vertex along e, each only for a
// given parameter.
void AddDistanceDims(CSolid& solid, CContour& line, const CPoint3d& e, CParametr* dist1, CParametr* dist2, double d1,
                     double d2, int op)
{
    const CPoint3d* p = line.GetPoint(0);
    if (!p) return;
    const CPoint3d P0 = *p;
    if (dist1) solid.AddDim(new CDimens3D(P0, P0 + e * d1, dist1, 0), op);
    if (dist2) solid.AddDim(new CDimens3D(P0, P0 + e * d2, dist2, 0), op);
}

bool ReadDistances(CParametr* dist1, CParametr* dist2, double& d1, double& d2)
{
    d1 = dist1 ? dist1->m_Value : 0.0;
    d2 = dist2 ? dist2->m_Value : 0.0;
    if (!(d2 > d1)) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return false;
    }
    return true;
}

}  // namespace

// ---- One contour ---------------------------------------------------------------------------------

int CSolid::ExtrudeContour(CContour* contour, int reverse, CParametr* dist1, CParametr* dist2, int op)
{
    if (!contour) {
        ErrorBox("gener==NULL");
        return 1;
    }
    double d1 = 0.0, d2 = 0.0;
    if (!ReadDistances(dist1, dist2, d1, d2)) return 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d e = SectionDirection(*contour, reverse);

    short clockwise = 0;
    std::vector<std::unique_ptr<CSpline>> splines;
    if (SectionSplines(*contour, splines)) return 1;
    if (contour->IsClosed()) {
        // The caps are bounded by the splines the side faces stand on; a
        // contour whose segments do not close up gets the cap fitted
        // through its polyline.
        std::vector<const CSpline*> own;
        for (const auto& s : splines) own.push_back(s.get());
        auto cap = std::make_unique<CSurface>();
        if (MakePlanarFromSegments(*cap, *contour, own, clockwise)) {
            cap = std::make_unique<CSurface>();
            if (cap->MakePlanar(contour, clockwise)) return 1;
        }
        if (AddCaps(*this, cap.release(), reverse, e, d1, d2, number)) return 1;
    }
    const bool flip = (clockwise && reverse != 1) || (!clockwise && reverse == 1);
    for (const auto& s : splines)
        if (AddExtrudedFace(*this, *s, e, d1, d2, flip, number)) return 1;

    AddDistanceDims(*this, *contour, e, dist1, dist2, d1, d2, number);
    if (op == 0) {
        auto* record = new (std::nothrow) CParamDataExtrude(CSelectPrim(contour), dist1 ? dist1->m_Id : 0,
                                                            dist2 ? dist2->m_Id : 0, 0, static_cast<BYTE>(reverse));
        if (!record) {
            ReportParamOutOfMemory();
            return 1;
        }
        AddSolidStep(*this, kStepExtrudeContour, record);
    }
    return 0;
}

// ---- Several lines ---------------------------------------------------------------------------------

int CSolid::ExtrudeLines(CObArray* lines, int reverse, CParametr* dist1, CParametr* dist2, int op)
{
    if (!lines) {
        ErrorBox("lines==NULL");
        return 1;
    }
    double d1 = 0.0, d2 = 0.0;
    if (!ReadDistances(dist1, dist2, d1, d2)) return 1;
    if (lines->GetSize() == 0) {
        ErrorBox("No Gener Lines");
        return 1;
    }
    std::vector<CContour*> all;
    for (INT_PTR i = 0; i < lines->GetSize(); ++i) {
        auto* line = dynamic_cast<CContour*>(lines->GetAt(i));
        if (!line) {
            ErrorBox(i == 0 ? "gener0==NULL" : "gener==NULL");
            return 1;
        }
        all.push_back(line);
    }
    CContour& first = *all.front();
    const int number = op ? op : m_NextOperation;
    const CPoint3d e = SectionDirection(first, reverse);
    const CPoint3d up = SectionDirection(first, 0);

    if (first.IsClosed()) {
        // The caps are bounded by the splines the side faces stand on,
        // contour by contour; one whose segments do not close up by its
        // polyline.
        std::vector<CContour*> contours(all.begin(), all.end());
        std::vector<std::vector<std::unique_ptr<CSpline>>> owned(all.size());
        std::vector<std::vector<const CSpline*>> segments(all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            if (!all[k]->IsClosed() || SectionSplines(*all[k], owned[k])) continue;
            for (const auto& s : owned[k]) segments[k].push_back(s.get());
        }
        auto cap = std::make_unique<CSurface>();
        if (MakeFromGeneratorSegments(*cap, &contours, &segments)) return 1;
        if (AddCaps(*this, cap.release(), reverse, e, d1, d2, number)) return 1;
    }

    // Whether a line's inside is material follows from how deeply it is
    // nested in the others (the outline and islands: even, holes: odd), not
    // from the way it happens to be drawn: its side faces then point out of
    // the material whichever way each line runs.
    std::vector<std::unique_ptr<CLine>> outlines;
    for (CContour* line : all) outlines.emplace_back(line->IsClosed() ? line->Approximate(0.1) : nullptr);
    auto depthOf = [&](size_t k) {
        if (!outlines[k] || outlines[k]->np() < 1) return 0;
        const CPoint3d p = *outlines[k]->GetPoint(0);
        int depth = 0;
        for (size_t m = 0; m < outlines.size(); ++m) {
            if (m == k || !outlines[m] || outlines[m]->np() < 3) continue;
            // Even-odd count in the plane square to the extrusion.
            CPoint3d X;
            if (up.GetPerpendicular(X) || X.Normalize()) continue;
            const CPoint3d Y = up.Cross(X);
            const double px = p.Dot(X), py = p.Dot(Y);
            bool inside = false;
            const int n = outlines[m]->np();
            for (int i = 0; i < n; ++i) {
                const CPoint3d a = *outlines[m]->GetPoint(i), b = *outlines[m]->GetPoint((i + 1) % n);
                const double ax = a.Dot(X), ay = a.Dot(Y), bx = b.Dot(X), by = b.Dot(Y);
                if ((ay > py) != (by > py) && ax + (py - ay) * (bx - ax) / (by - ay) > px) inside = !inside;
            }
            if (inside) ++depth;
        }
        return depth;
    };
    for (size_t k = 0; k < all.size(); ++k) {
        CContour& line = *all[k];
        const bool clockwise = SignedAreaAbout(line, up) < 0.0;
        bool flip = (clockwise && reverse != 1) || (!clockwise && reverse == 1);
        if (line.IsClosed() && depthOf(k) % 2) flip = !flip;
        std::vector<std::unique_ptr<CSpline>> splines;
        if (SectionSplines(line, splines)) return 1;
        for (const auto& s : splines)
            if (AddExtrudedFace(*this, *s, e, d1, d2, flip, number)) return 1;
    }

    AddDistanceDims(*this, first, e, dist1, dist2, d1, d2, number);
    if (op == 0) {
        CArray<CFigure*> figures;
        for (CContour* line : all) figures.Add(line);
        auto* record = new (std::nothrow) CParamDataExtrude2(figures, dist1 ? dist1->m_Id : 0,
                                                             dist2 ? dist2->m_Id : 0, 0, static_cast<BYTE>(reverse));
        if (!record) {
            ReportParamOutOfMemory();
            return 1;
        }
        AddSolidStep(*this, kStepExtrudeLines, record);
    }
    return 0;
}

// ---- Face builders of the wall and sketch-cut operations ----------------------------------------------

BYTE CSolid::ExtrudeLineFaces(CSmartLine* line, CPoint3d* dir, double dist1, double dist2, int flip, int op)
{
    if (!line || !dir) return 1;
    std::vector<std::unique_ptr<CSpline>> splines;
    if (SectionSplines(*line, splines)) return 1;
    for (const auto& s : splines)
        if (AddExtrudedFace(*this, *s, *dir, dist1, dist2, flip == 1, op)) return 1;
    return 0;
}

BYTE CSolid::RuledBetweenLines(CSmartLine* a, CSmartLine* b, CPoint3d* dir, double dist, int flip, int op)
{
    if (!a || !b || !dir) return 1;
    auto addRuled = [&](CSpline* sa, CSpline* sb) {
        auto face = std::make_unique<CSurface>(sa, sb);
        if (face->m_np < 2 || face->m_nl < 2) return 1;
        if (AddSurface(face.get(), op)) return 1;
        CSurface* added = face.release();
        if (flip == 1) added->FlipNormals();
        added->Move(*dir, dist);
        return 0;
    };
    for (int i = 0; i < a->GetLinkCount(); ++i) {
        CLinkLine* la = a->GetLink(i);
        CLinkLine* lb = i < b->GetLinkCount() ? b->GetLink(i) : nullptr;
        if (!la || !lb) continue;
        std::unique_ptr<CLinkLine> ma(la->ToSpline()), mb(lb->ToSpline());
        auto* sa = dynamic_cast<CSpline*>(ma.get());
        auto* sb = dynamic_cast<CSpline*>(mb.get());
        if (!sa || !sb) continue;
        if (addRuled(sa, sb)) return 1;
    }
    for (int i = 0; i < a->GetFilletCount(); ++i) {
        CFillet* fa = a->GetFillet(i);
        CFillet* fb = i < b->GetFilletCount() ? b->GetFillet(i) : nullptr;
        if (!fa || !fb) return 1;
        std::unique_ptr<CLinkLine> ma(fa->MakeSpline()), mb(fb->MakeSpline());
        auto* sa = dynamic_cast<CSpline*>(ma.get());
        auto* sb = dynamic_cast<CSpline*>(mb.get());
        if (!sa || !sb || addRuled(sa, sb)) return 1;
    }
    return 0;
}

// ---- Sweep of section lines along a guide -----------------------------------------------------------

namespace {

// Carries a figure from guide node j - 1 to node j, turning it with the
// guide as the sweep turns its sections (mode as CSurface::Sweep).
void CarryAlong(CFigure& f, const CSpline& guide, int j, int mode)
{
    const CPoint7d& a = guide.m_p7[j - 1];
    const CPoint7d& b = guide.m_p7[j];
    const CPoint3d P = b.Point();
    MoveFigure(f, a.Point(), P);
    if (mode == 1) {
        CPoint3d D;
        const double angle = D.SignedAngle(a.Tangent(), b.Tangent());
        if (std::fabs(angle) > 1e-12) f.Rotate(P, P + D * 100.0, angle);
    } else if (mode == 0) {
        CPoint3d H;
        double turn = 0.0, tilt = 0.0;
        H.TurnAngles(a.Tangent(), b.Tangent(), turn, tilt);
        if (std::fabs(turn) <= std::numbers::pi / 2) f.Rotate(P, P + CPoint3d(0, 0, 100), turn);
        if (std::fabs(tilt) <= std::numbers::pi / 2) f.Rotate(P, P + H * 100.0, tilt);
    }
}

}  // namespace

int CSolid::CreateFromGeneratorsAlongGuide(CObArray* geners, CSpline* guide, int mode, int op)
{
    if (!guide) {
        ErrorBox("guide==NULL");
        return 1;
    }
    if (!geners) {
        ErrorBox("geners==NULL");
        return 1;
    }
    // Sections may lie anywhere (a profile stood across its guide), so the
    // caps are built from the sections' own outlines and every face is
    // turned by the geometry, not by the lines' frames or drawing flags.
    std::vector<CContour*> lines;
    std::vector<std::unique_ptr<CFigure>> copies;
    for (INT_PTR i = 0; i < geners->GetSize(); ++i) {
        auto* line = dynamic_cast<CContour*>(geners->GetAt(i));
        if (!line) {
            ErrorBox("gener==NULL");
            return 1;
        }
        lines.push_back(line);
        copies.emplace_back(line->Clone(FALSE));
        if (!copies.back()) return 1;
    }
    if (lines.empty() || guide->m_n7 < 2) return 1;
    const int number = op ? op : m_NextOperation;
    const CPoint3d T0 = guide->m_p7[0].Tangent();
    const CPoint3d T1 = guide->m_p7[guide->m_n7 - 1].Tangent();
    if (lines.front()->IsClosed()) {
        auto start = std::make_unique<CSurface>();
        if (MakeSectionCap(*start, lines)) return 1;
        OrientFace(*start, T0 * -1.0);
        if (AddSurface(start.get(), number)) return 1;
        start.release();
        // The end cap is made over the sections carried to the guide's end.
        std::vector<CContour*> carried;
        for (auto& c : copies) {
            for (int j = 1; j < guide->m_n7; ++j) CarryAlong(*c, *guide, j, mode);
            carried.push_back(static_cast<CContour*>(c.get()));
        }
        auto end = std::make_unique<CSurface>();
        if (MakeSectionCap(*end, carried)) return 1;
        OrientFace(*end, T1);
        if (AddSurface(end.get(), number)) return 1;
        end.release();
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        // Along the section x along the guide points out of a section running
        // counter-clockwise about the guide; a hole's faces point into it.
        int w = ContourWinding(lines[l], T0);
        if (w == 0) w = 1;
        if (l > 0) w = -w;
        std::vector<std::unique_ptr<CSpline>> splines;
        if (SectionSplines(*lines[l], splines)) return 1;
        for (auto& s : splines) {
            auto face = std::make_unique<CSurface>();
            if (face->Sweep(s.get(), guide, mode)) return 1;
            if (w < 0) face->FlipNormals();
            if (AddSurface(face.get(), number)) return 1;
            face.release();
        }
    }
    return 0;
}

// ---- Tapered side faces -----------------------------------------------------------------------------

namespace {

// Grows a side face beyond its first (or last) column by the distance. A
// flat face of straight grid lines is lengthened along each line directly,
// so that both ends can grow one after the other; others grow as their
// grid extends.
void Lengthen(CSurface& face, bool atStart, double distance)
{
    if (face.m_Type != SURFACE_PLANE || face.m_np != 2) {
        face.ExtendEdge(atStart ? 2 : 3, distance);
        return;
    }
    for (int j = 0; j < face.m_nl; ++j) {
        SSurfaceNode* a = face.GetNodeAt(0, j);
        SSurfaceNode* b = face.GetNodeAt(1, j);
        CPoint3d u;
        if (u.SetUnitDirectionLen(a->Point(), b->Point()) <= 0.0) continue;
        if (atStart) a->SetPoint(a->Point() - u * distance);
        else b->SetPoint(b->Point() + u * distance);
    }
    face.Rebuild(1);
    face.ClearEdges();
    face.ClearOutline();
}

// The plane a flat face lies in, through three of its corner nodes; false
// for a face that is not flat or whose corners span no plane.
bool PlaneOfFlatFace(const CSurface& face, CPlane& plane)
{
    if (face.m_Type != SURFACE_PLANE || face.m_np < 2 || face.m_nl < 2) return false;
    const CPoint3d o = face.GetNodeAt(0, 0)->Point();
    const CPoint3d a = face.GetNodeAt(face.m_np - 1, 0)->Point();
    const CPoint3d b = face.GetNodeAt(0, face.m_nl - 1)->Point();
    CPoint3d n = (a - o).Cross(b - o);
    if (n.Normalize()) return false;
    plane = CPlane(o, n);
    // Every node on it, up to rounding of the face's size.
    const double size = std::max(o.DistanceTo(a), o.DistanceTo(b));
    for (int j = 0; j < face.m_nl; ++j)
        for (int i = 0; i < face.m_np; ++i)
            if (std::fabs(plane.ValueAt(face.GetNodeAt(i, j)->Point())) > 1e-9 * size + 1e-12) return false;
    return true;
}

// How often the plane crosses the border line; -1 when it cannot be made.
int BorderCrossings(CTrimLine* border, const CPlane& plane)
{
    if (!border) return -1;
    CPoint3d* list = nullptr;
    const int count = border->PlaneCrossings(plane, list);
    std::free(list);
    delete border;
    return count;
}

// Cuts a side face at its mitre by the plane of its flat neighbour, keeping
// the side of the point: every grid line across the face ends exactly in
// the plane. Only when the plane runs right across the face from its first
// line to its last; false (nothing changed) otherwise.
bool CutByNeighbourPlane(CSurface& face, const CPlane& plane, const CPoint3d& keep)
{
    if (BorderCrossings(face.EdgeAtT(1.0), plane) != 1 || BorderCrossings(face.EdgeAtT(face.m_nl), plane) != 1 ||
        BorderCrossings(face.EdgeAtS(1.0), plane) != 0 || BorderCrossings(face.EdgeAtS(face.m_np), plane) != 0)
        return false;
    return face.LimitByPlaneAlongT(plane, keep) == 0;
}

}  // namespace

BYTE CSolid::CreateFromSplineSections(CSmartLine* contour, CPoint3d* dir, CPlane* farPlane, double angle,
                                      double dist1, double dist2, CPoint3d* inner, CPoint3d* toFirst, int op)
{
    if (!contour || !dir || !farPlane || !inner || !toFirst) return 1;
    std::vector<std::unique_ptr<CSpline>> splines;
    for (int i = 0; i < contour->GetLinkCount(); ++i) {
        CLinkLine* link = contour->GetLink(i);
        if (!link || link->GetLength() < kShortest) continue;
        std::unique_ptr<CLinkLine> made(link->ToSpline());
        if (auto* s = dynamic_cast<CSpline*>(made.get()); s && s->m_n7 >= 2) {
            made.release();
            splines.emplace_back(s);
        }
    }
    if (splines.empty()) {
        ErrorBox("splines1.GetSize()==0");
        return 1;
    }
    const int number = op ? op : m_NextOperation;
    std::vector<CSurface*> sides;
    bool flip = false;
    for (size_t k = 0; k < splines.size(); ++k) {
        CSpline& s = *splines[k];
        s.Move(*dir, dist1);
        auto face = std::make_unique<CSurface>();
        if (face->ExtrudeSpline(&s, dir, 0.0, dist2)) return 1;
        if (k == 0) {
            // Side faces point away from the inside of the section.
            CPoint3d towards;
            towards.SetUnitDirection(s.m_p7[0].Point(), *inner);
            CPoint3d normal;
            face->GetFirstNormal(normal);
            flip = towards.IsSameDirection(normal) != 0;
        }
        // A positive angle narrows the body whichever way the section runs:
        // the far line turns about the near one against the outward normal.
        if (face->RotateLine(0, flip ? angle : -angle)) return 1;
        if (AddSurface(face.get(), number)) return 1;
        CSurface* added = face.release();
        if (flip) added->FlipNormals();
        if (added->LimitByPlaneAuto(*farPlane)) return 1;
        sides.push_back(added);
    }

    // Mitred corners: neighbouring faces lengthened past their joint, the
    // line where they cross found for every corner, then each face cut
    // along its lines keeping its own side.
    struct SCorner {
        size_t earlier, later;
        std::unique_ptr<CSpline> cut;
        // Two flat neighbours meet in the line of their planes: each is cut
        // by the other's plane, which ends both exactly on that line.
        bool flat = false;
        CPlane planeEarlier{}, planeLater{};
    };
    std::vector<SCorner> corners;
    const double r = std::fabs(std::tan(angle) * dist2);
    auto consider = [&](size_t j0, size_t j1, bool closing) {
        const CSpline& a = *splines[j0];
        const CSpline& b = *splines[j1];
        const double h = a.m_p7[a.m_n7 - 1].Tangent().AngleTo(b.m_p7[0].Tangent());
        const double m = std::fabs(std::tan(h / 2.0) * r);
        const bool mitred = closing ? (h > kMitreAngle && m > 0.01) : (h >= kMitreAngle && m >= 0.01);
        if (!mitred) return;
        Lengthen(*sides[j0], false, 3.0 * m);
        Lengthen(*sides[j1], true, 3.0 * m);
        corners.push_back({j0, j1, nullptr});
    };
    if (angle != 0.0) {
        for (size_t j = 1; j < splines.size(); ++j) consider(j - 1, j, false);
        const CSpline& last = *splines.back();
        if (splines.size() > 1 && last.m_p7[last.m_n7 - 1].Point().DistanceTo(splines.front()->m_p7[0].Point()) < 0.01)
            consider(splines.size() - 1, 0, true);
    }
    for (SCorner& c : corners) {
        c.flat = PlaneOfFlatFace(*sides[c.earlier], c.planeEarlier) && PlaneOfFlatFace(*sides[c.later], c.planeLater);
        c.cut = std::make_unique<CSpline>();
        if (sides[c.earlier]->IntersectToSpline(sides[c.later], c.cut.get())) return 1;
        if (c.cut->m_n7 < 2) {
            ErrorBoxId(IDS_IMPOSSIBLE);
            return 1;
        }
    }
    for (const SCorner& c : corners) {
        // The earlier face keeps the side of its start, the later one the
        // side of its end.
        CSurface* fa = sides[c.earlier];
        CSurface* fb = sides[c.later];
        const CPoint3d keepA = fa->GetNodeAt(0, 0)->Point();
        const CPoint3d keepB = fb->GetNodeAt(fb->m_np - 1, 0)->Point();
        if (!(c.flat && CutByNeighbourPlane(*fa, c.planeLater, keepA)) && fa->CutAlongSpline(c.cut.get(), &keepA))
            return 1;
        if (!(c.flat && CutByNeighbourPlane(*fb, c.planeEarlier, keepB)) && fb->CutAlongSpline(c.cut.get(), &keepB))
            return 1;
    }

    // The far cap inside the far borders of the side faces.
    std::vector<std::unique_ptr<CSpline>> borders;
    std::vector<CSpline*> chain;
    for (CSurface* f : sides) {
        std::unique_ptr<CSpline> top(f->IsoLineT(static_cast<double>(f->m_nl)));
        if (!top) return 1;
        chain.push_back(top.get());
        borders.push_back(std::move(top));
    }
    auto cap = std::make_unique<CSurface>();
    if (cap->MakePlanarFromSplines(chain, farPlane, dir, toFirst) || AddSurface(cap.get(), number)) return 1;
    cap.release();
    return 0;
}
