// Solids whose faces come from curves or surfaces other than by extrusion:
// a section line turned about an axis, the one-face solid of a conic loft,
// and the quilt that gathers copies of free surfaces.
#include "solids/solid.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/section_lines.h"
#include "surfaces/freesurf.h"
#include "surfaces/planar_segments.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {

constexpr UINT IDS_IMPOSSIBLE = 363;  // "Невозможная геометрия"
constexpr double kOnAxis = 0.02;
constexpr double kFullTurn = 2.0 * std::numbers::pi;

// Flips the faces the operation made.
void FlipOperation(CSolid& solid, int number)
{
    for (CSurface* f : solid.m_Surface)
        if (static_cast<int>(f->ID >> 16) == number) f->FlipNormals();
}

// The centre of the closed line's outline (its mean vertex).
bool OutlineCentre(CContour& line, CPoint3d& out)
{
    std::unique_ptr<CLine> poly(line.Approximate(0.1));
    if (!poly || poly->np() < 3) return false;
    CPoint3d sum;
    for (int i = 0; i < poly->np(); ++i) sum = sum + *poly->GetPoint(i);
    out = sum * (1.0 / poly->np());
    return true;
}

}  // namespace

// ---- Revolution ------------------------------------------------------------------------------------

int CSolid::Revolve(CSmartLine* contour, CPoint3d* axisPoint, CPoint3d* axisDir, int op)
{
    return RevolveBy(contour, axisPoint, axisDir, 0.0, op);
}

int CSolid::RevolveBy(CSmartLine* contour, CPoint3d* axisPoint, CPoint3d* axisDir, double angle, int op)
{
    if (!contour) {
        ErrorBox("gener==NULL");
        return 1;
    }
    if (!axisPoint || !axisDir) {
        ErrorBox("axis==NULL");
        return 1;
    }
    CPoint3d a = *axisDir;
    if (a.Normalize() || !std::isfinite(angle)) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    const bool whole = !(angle > 1e-9 && angle < kFullTurn - 1e-9);
    const double turn = whole ? kFullTurn : angle;
    const bool closed = contour->IsClosed() != 0;
    // A part turn of an open line would leave the body open at its ends.
    if (!whole && !closed) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    // The vertex queries may answer in one buffer: each is copied at once.
    const CPoint3d* first = contour->GetPoint(0);
    if (!first) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    const CPoint3d V0 = *first;
    const CPoint3d* last = contour->GetLastPoint();
    if (!last) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    const CPoint3d V1 = *last;
    const int number = op ? op : m_NextOperation;
    const CPoint3d A = *axisPoint;
    CPoint3d F0 = V0, F1 = V1;
    bool sideFlip = false;

    if (!closed) {
        // Discs close the body where an end lies off the axis.
        CSurface* startDisc = nullptr;
        CSurface* endDisc = nullptr;
        auto disc = [&](const CPoint3d& V, CPoint3d& F, CSurface*& made) {
            const double g = V.DistToLineDir(A, a);
            if (g < kOnAxis) return 0;
            if (CPlane(V, a).IntersectLineDir(A, a, F)) return 1;
            auto face = std::make_unique<CSurface>();
            if (face->MakeCircleCap(&F, &a, g, 0.02) || AddSurface(face.get(), number)) return 1;
            made = face.release();
            return 0;
        };
        if (disc(V0, F0, startDisc) || disc(V1, F1, endDisc)) return 1;
        CPoint3d u;
        u.SetUnitDirection(F0, F1);
        if (u.IsSameDirection(a)) {
            if (endDisc) endDisc->FlipNormals();
            sideFlip = true;
        } else if (startDisc) {
            startDisc->FlipNormals();
        }
    } else {
        // The turn carries the line's plane round: sigma says whether it
        // moves along the line's own Z axis (+1) or against it.
        CPoint3d c, n = SectionDirection(*contour, 0);
        if (!OutlineCentre(*contour, c)) return 1;
        const double sigma = a.Cross(c - A).Dot(n) >= 0.0 ? 1.0 : -1.0;
        const bool counter = SignedAreaAbout(*contour, n) > 0.0;
        sideFlip = sigma * (counter ? 1.0 : -1.0) < 0.0;
        if (!whole) {
            // Flat ends: the start faces against the turn, the end along it.
            // Bounded by the splines the side faces are turned from, so that
            // the ends share their edges.
            short clockwise = 0;
            std::vector<std::unique_ptr<CSpline>> own;
            std::vector<const CSpline*> segments;
            if (!SectionSplines(*contour, own))
                for (const auto& s : own) segments.push_back(s.get());
            auto start = std::make_unique<CSurface>();
            if (segments.empty() || MakePlanarFromSegments(*start, *contour, segments, clockwise)) {
                start = std::make_unique<CSurface>();
                if (start->MakePlanar(contour, clockwise)) return 1;
            }
            std::unique_ptr<CSurface> end(start->Clone());
            if (!end) return 1;
            const CPoint3d B = A + a * 100.0;
            end->Rotate(&A, &B, turn);
            if (sigma > 0) start->FlipNormals();
            else end->FlipNormals();
            if (AddSurface(start.get(), number)) return 1;
            start.release();
            if (AddSurface(end.get(), number)) return 1;
            end.release();
        }
    }

    std::vector<std::unique_ptr<CSpline>> splines;
    if (SectionSplines(*contour, splines)) return 1;
    for (const auto& s : splines) {
        auto face = std::make_unique<CSurface>(s.get(), &A, &a, turn);
        if (face->m_np < 2 || face->m_nl < 2) return 1;
        if (AddSurface(face.get(), number)) return 1;
        CSurface* added = face.release();
        if (sideFlip) added->FlipNormals();
    }

    // A body that comes out inside-out is turned round as a whole.
    Tessellate(0.1, 0);
    if (GetVolume(0.5) < 0.0) FlipOperation(*this, number);

    AddContour(new CLineFig(F0, F1));
    if (op == 0) {
        auto* record = new (std::nothrow) CParamData;
        if (!record) {
            ReportParamOutOfMemory();
            return 1;
        }
        record->AddFigure(contour);
        const CSystemCoord cs = DocumentSystem(contour);
        record->m_Origin = A;
        record->m_Origin.ToWorld(cs);
        record->m_Direction = *axisDir;
        record->m_Direction.DirToWorld(cs);
        record->m_Distance = whole ? 0.0 : turn;
        AddSolidStep(*this, kStepRevolve, record);
    }
    return 0;
}

// ---- Conic solid --------------------------------------------------------------------------------------

int CSolid::CreateConic(CFigure* line1, CFigure* line2, CFigure* line3, CFigure* spine, double shape1, double shape2,
                        int op)
{
    auto* a = dynamic_cast<CContour*>(line1);
    auto* b = dynamic_cast<CContour*>(line2);
    auto* c = dynamic_cast<CContour*>(line3);
    auto* s = dynamic_cast<CContour*>(spine);
    auto face = std::make_unique<CSurface>();
    const int failed = s ? face->MakeConicAlongSpine(a, b, c, s, shape1, shape2)
                         : face->MakeConic(a, b, c, shape1, shape2);
    if (failed) return 1;
    if (AddSurface(face.get(), op)) return 1;
    face.release();
    if (op == 0) {
        auto* record = new (std::nothrow) CParamDataConic(line1, line2, line3, shape1, shape2);
        if (!record) {
            ReportParamOutOfMemory();
            return 1;
        }
        if (spine) record->AddFigure(spine);
        AddSolidStep(*this, kStepConic2, record);
    }
    return 0;
}

// ---- Quilt ----------------------------------------------------------------------------------------------

int CSolid::CreateFromSurfaces(CObArray* surfaces, int op)
{
    if (!surfaces) return 1;
    const int number = op ? op : m_NextOperation;
    std::vector<CFreeSurface*> sources;
    for (INT_PTR i = 0; i < surfaces->GetSize(); ++i) {
        auto* free = dynamic_cast<CFreeSurface*>(surfaces->GetAt(i));
        if (!free) continue;
        sources.push_back(free);
        std::unique_ptr<CSurface> copy(new (std::nothrow) CSurface(static_cast<const CSurface&>(*free)));
        if (!copy) {
            ReportParamOutOfMemory();
            return 1;
        }
        if (AddSurface(copy.get(), number)) return 1;
        copy.release();
    }
    if (op == 0) {
        auto* record = new (std::nothrow) CParamData;
        if (!record) {
            ReportParamOutOfMemory();
            return 1;
        }
        for (CFreeSurface* free : sources) record->AddFigure(free);
        AddSolidStep(*this, kStepQuilts, record);
    }
    return 0;
}
