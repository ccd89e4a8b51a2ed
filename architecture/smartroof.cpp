/*
 * Builds a pitched roof over a drawn outline and keeps it as a group of figures. Build offsets the
 * outline to the eave line and hands it to CheckAndBuild, which passes the points through g_Work
 * to the roof generator and gets back a plan of facets and caps. The facets are stored in m_Facets
 * first, then receive their edge lines, and CreateFacetSolids finally turns those edges into
 * extruded solids. Caps are swept from a profile figure looked up by name in the document.
 * Serialize, the Move methods and the facet lookups work on the finished m_Facets list.
 */
#include "architecture/smartroof.h"

#include "architecture/roof_gen.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "geometry/file_version.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/surface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CSmartRoof, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

// In radians, about 0.017 degrees; CheckAndBuild refuses anything flatter.
constexpr double kMinSlope = 0.0003;
constexpr double kPointTol = 1e-6;
// The default cap section: an arc of radius 80 about (0, -60).
const CPoint3d kArcCentre(0, -60, 0);
// Both ends lie 20 above the centre and 77.46 to the side: 77.46² + 20² is about 6400, which is
// 80², so they fit the radius. The chord is 154.92 wide.
const CPoint3d kArcStart(-77.46, -40, 0);
const CPoint3d kArcEnd(77.46, -40, 0);

// AddLink returns 0 when the line has taken the arc over; on any other result the arc still
// belongs to this function and is deleted here.
CSmartLine* NewArcProfile()
{
    auto* line = new (std::nothrow) CSmartLine;
    if (!line) return nullptr;
    auto* arc = new CArc(kArcCentre, kArcStart, kArcEnd);
    if (line->AddLink(arc) != 0) delete arc;
    return line;
}

// The points of a line's segments in order (each segment's start, then the
// last end), as world points.
std::vector<CPoint3d> LinkPoints(CSmartLine& line)
{
    // Neighbouring segments share a point, so it is taken once, as the start of the later one. A
    // closed outline of 4 segments gives 5 points, the last repeating the first.
    std::vector<CPoint3d> out;
    for (int i = 0; i < line.GetNumLines(); ++i) {
        CLinkLine* link = line.GetLink(i);
        if (!link) continue;
        out.push_back(link->PointXYZ(0));
        if (i + 1 == line.GetNumLines()) out.push_back(link->PointXYZ(1));
    }
    return out;
}

}  // namespace

// True when the document's axes coincide with the world's: origin within 1e-6 of zero, X and Y
// within 0.0003 radians of theirs. Without a document the answer is true. Z is not compared, since
// in a right-handed orthogonal system X and Y already fix it.
bool IsWorldSystem(CVexoDoc* doc)
{
    if (!doc) return true;
    CPoint3d o, X, Y, Z;
    doc->GetSystemCoordAxes(o, X, Y, Z);
    const auto parallel = [](CPoint3d v, const CPoint3d& axis) {
        const double n = std::sqrt(v.Dot(v));
        if (n <= 0) return false;
        v = v * (1.0 / n);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN
        // and the comparison would fail for parallel axes; hence the clamp.
        return std::acos(std::max(-1.0, std::min(1.0, v.Dot(axis)))) < 0.0003;
    };
    return std::sqrt(o.Dot(o)) < 1e-6 && parallel(X, CPoint3d(1, 0, 0)) && parallel(Y, CPoint3d(0, 1, 0));
}

// ---- Facets ---------------------------------------------------------------------------------------------

RoofFacet::RoofFacet() = default;
RoofFacet::~RoofFacet() = default;

// Goes through operator= so that a copy made either way starts without working lines.
RoofFacet::RoofFacet(const RoofFacet& o) { *this = o; }

// Because a copy loses its edges, lines must be added to the facet already stored in the roof's
// list, not to one that is about to be copied there.
RoofFacet& RoofFacet::operator=(const RoofFacet& o)
{
    if (this == &o) return *this;
    m_Plane = o.m_Plane;
    m_Normal = o.m_Normal;
    m_Reserved1 = o.m_Reserved1;
    m_Reserved2 = o.m_Reserved2;
    m_FaceRef = o.m_FaceRef;
    m_Thickness = o.m_Thickness;
    m_Reserved3 = o.m_Reserved3;
    m_Reserved4 = o.m_Reserved4;
    for (int i = 0; i < 4; ++i) m_Corners[i] = o.m_Corners[i];
    // The lines are the build's working data of one facet: never shared.
    m_Outline = nullptr;
    m_Edges.reset();
    return *this;
}

// Appends one edge to the facet's working line, which is created with the first edge. Points
// closer than 1e-6 count as success but add nothing, so no zero-length segment gets in.
bool RoofFacet::AddLine(const CPoint3d* p1, const CPoint3d* p2)
{
    if (!p1 || !p2) {
        ErrorBox("p1==NULL\nRoofFacet::AddLine");
        return false;
    }
    if (Distance3d(*p1, *p2) < kPointTol) return true;
    if (!m_Edges) m_Edges = std::make_unique<CSmartLine>();
    auto* link = new (std::nothrow) CLinkLine(*p1, *p2);
    if (!link) return false;
    // A nonzero result means the line did not take the link, so it is still ours to delete.
    if (m_Edges->AddLink(link) != 0) {
        delete link;
        return false;
    }
    return true;
}

// ---- The roof -------------------------------------------------------------------------------------------

CSmartRoof::CSmartRoof() : m_Technology(new CTechnology)
{
    char name[64];
    std::snprintf(name, sizeof name, "Smart Roof %lu", static_cast<unsigned long>(m_ID));
    m_Name = name;
}

CSmartRoof::~CSmartRoof()
{
    delete m_Technology;
    DeleteExtraObjects();
    m_Facets.clear();
}

// The roof owns these objects, while the array holds bare pointers: the objects are deleted first,
// then the pointers to them are dropped.
void CSmartRoof::DeleteExtraObjects()
{
    for (INT_PTR i = m_ExtraObjects.GetSize() - 1; i >= 0; --i) delete m_ExtraObjects.GetAt(i);
    m_ExtraObjects.RemoveAll();
}

CGroup* CSmartRoof::CreateNew() { return new CSmartRoof; }

int CSmartRoof::CopyFrom(const CFigure*) { return 0; }

// Both branches must keep the same field order and widths, as the data carries no tags. Storing
// works as format 5; loading anything below 3 returns at once and leaves the roof as it was. The
// facets' outline and edge lines are not written.
void CSmartRoof::Serialize(CArchive& ar)
{
    const int format = ar.IsStoring() ? 5 : GetArchiveFileVersion(ar);
    if (format < 3) return;
    CGroup::Serialize(ar);
    // Loading fills the array with new pointers, so the old objects must go before that or nothing
    // would refer to them any more.
    if (ar.IsLoading()) DeleteExtraObjects();
    m_ExtraObjects.Serialize(ar);
    m_Technology->Serialize(ar);
    if (ar.IsStoring()) {
        // The roof type is written here and again after the frame. Loading reads both into the
        // same variable, so the second one counts; the zero is read back into a throwaway
        // variable.
        ar << static_cast<DWORD>(m_RoofType) << static_cast<DWORD>(0);
        ar << m_RoofFrame.m_Origin << m_RoofFrame.m_AxisX << m_RoofFrame.m_AxisY << m_RoofFrame.m_AxisZ;
        ar << static_cast<DWORD>(m_RoofType) << m_SlopeAngle << m_FacetThickness << m_Reserved;
        ar << static_cast<DWORD>(m_Facets.size());
        for (const RoofFacet& f : m_Facets) {
            ar << f.m_Reserved1 << static_cast<DWORD>(0) << f.m_Plane << f.m_Normal << f.m_Reserved3 << f.m_Reserved2
               << f.m_FaceRef << f.m_Thickness << f.m_Reserved4;
            for (const CPoint3d& c : f.m_Corners) ar << c;
        }
        return;
    }
    DWORD type = 0, ignored = 0, count = 0;
    ar >> type >> ignored;
    ar >> m_RoofFrame.m_Origin >> m_RoofFrame.m_AxisX >> m_RoofFrame.m_AxisY >> m_RoofFrame.m_AxisZ;
    ar >> type >> m_SlopeAngle >> m_FacetThickness >> m_Reserved;
    m_RoofType = static_cast<int>(type);
    ar >> count;
    m_Facets.clear();
    for (DWORD i = 0; i < count; ++i) {
        RoofFacet f;
        ar >> f.m_Reserved1 >> ignored >> f.m_Plane >> f.m_Normal >> f.m_Reserved3 >> f.m_Reserved2 >> f.m_FaceRef >>
            f.m_Thickness >> f.m_Reserved4;
        for (CPoint3d& c : f.m_Corners) ar >> c;
        m_Facets.push_back(f);
    }
}

// The facets keep their own planes and corners apart from the group's figures, so these are
// shifted by the same dir * t. The normals are directions and stay as they are under a
// translation.
void CSmartRoof::Move(const CPoint3d& dir, double t)
{
    CGroup::Move(dir, t);
    for (RoofFacet& f : m_Facets) {
        f.m_Plane.Translate(dir, t);
        for (CPoint3d& c : f.m_Corners) c = c + dir * t;
    }
}

// Splits the shift into a unit direction and a length: from (0,0,0) to (300,400,0) becomes
// direction (0.6, 0.8, 0) and length 500. Equal points return early, which also avoids dividing by
// zero.
void CSmartRoof::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    const CPoint3d d = to - from;
    const double len = std::sqrt(d.Dot(d));
    if (len <= 0) return;
    Move(d * (1.0 / len), len);
}

bool CSmartRoof::AddFacet(const RoofFacet& facet)
{
    m_Facets.push_back(facet);
    return true;
}

// Lines shorter than roof::kShortSegment are dropped and reported as success. That test comes
// before the index check, so a short line with a bad index raises no message.
bool CSmartRoof::AddFacetLine(int facet, const CPoint3d& a, const CPoint3d& b)
{
    if (Distance3d(a, b) < roof::kShortSegment) return true;
    if (facet < 0 || facet >= GetFacetCount()) {
        ErrorBox("Bad Index Facet");
        return false;
    }
    return m_Facets[static_cast<size_t>(facet)].AddLine(&a, &b);
}

// The pointer leads into the roof's own list, so it should not be kept while facets are added or
// cleared. A reference without a valid facet number gives null.
RoofFacet* CSmartRoof::GetFacet(const CSelectPrim& prim)
{
    const int k = FacetNumberOf(prim);
    if (k < 0 || k >= GetFacetCount()) return nullptr;
    return &m_Facets[static_cast<size_t>(k)];
}

// Records an existing face of a solid as a facet, with its plane and first normal. Index holds the
// face id, which FindFacetPrim later compares. An unknown id or a null solid adds nothing.
void CSmartRoof::AddFacetOfFace(CSolid* solid, DWORD faceId)
{
    CSurface* face = solid ? solid->GetSurfaceById(faceId) : nullptr;
    if (!face) return;
    RoofFacet facet;
    facet.m_FaceRef = CSelectPrim(static_cast<const CFigure*>(solid));
    facet.m_FaceRef.Index = static_cast<int>(faceId);
    face->GetMainPlane(facet.m_Plane);
    face->GetFirstNormal(facet.m_Normal);
    AddFacet(facet);
}

// The reverse lookup: from a solid's face to the facet that refers to it. ID, PartID and face id
// must all match; otherwise the result is a plain reference to the roof, with no facet number set
// here.
CSelectPrim CSmartRoof::FindFacetPrim(const CFigure* solid, DWORD faceId)
{
    for (size_t k = 0; k < m_Facets.size(); ++k) {
        const CSelectPrim& ref = m_Facets[k].m_FaceRef;
        if (solid && ref.ID == solid->m_ID && ref.PartID == solid->m_PartID && ref.Index == static_cast<int>(faceId)) {
            // A reference to the roof itself (a dormer finds its roof by it)
            // carrying the facet's number and the face id.
            CSelectPrim out(static_cast<const CFigure*>(this));
            out.SubKind = static_cast<int>(faceId);
            SetFacetNumber(out, static_cast<int>(k));
            return out;
        }
    }
    return CSelectPrim(this);
}

// ---- Building -------------------------------------------------------------------------------------------

namespace {

// The outline a build works on, from SetupFrame to the generator.
thread_local roof::Outline g_Work;

}  // namespace

bool CSmartRoof::SetupFrame(CLine* polyline)
{
    g_Work.clear();
    if (!polyline || polyline->np() < 2) return false;
    for (int i = 0; i < polyline->np(); ++i) g_Work.push_back(*polyline->GetPoint(i));
    roof::Frame frame;
    const bool ok = roof::SetupOutline(g_Work, frame, m_RoofType, kModelTolerance);
    m_RoofFrame = CSystemCoord(frame.origin, frame.X, frame.Y, frame.Z);
    return ok;
}

// Turns an eave line into facets, caps and solids. The checks on axes, line and slope come before
// anything is changed. The facets are numbered from the current end of the list, and their solids
// can be made only after their edges are complete.
bool CSmartRoof::CheckAndBuild(CSmartLine* eaveLine, double slope)
{
    if (!IsWorldSystem(m_pDoc)) {
        ErrorBox("To build Roof,  Set please, World SK!");
        return false;
    }
    if (!eaveLine) return false;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // upper limit keeps the slope below vertical.
    if (!(slope >= kMinSlope && slope < M_PI / 2)) {
        ErrorBox("Bad Angle of Roof!");
        return false;
    }
    // A hand-drawn outline is seldom exactly square to the axes; a roof
    // over it would get skewed ridges.
    if (m_AlignDegrees > 0) eaveLine->StraightenNearAxis(m_AlignDegrees);
    m_SlopeAngle = slope;
    std::unique_ptr<CLine> polyline(eaveLine->Approximate(0.1));
    if (!polyline) return false;
    // A closed outline repeats its first point at the end.
    if (polyline->np() > 1 && Distance3d(*polyline->GetPoint(0), *polyline->GetPoint(polyline->np() - 1)) > 0.01)
        polyline->AddPoint(*polyline->GetPoint(0));
    SetupFrame(polyline.get());
    roof::Plan plan;
    std::string error;
    if (!roof::BuildPlan(m_RoofType, g_Work, slope, plan, error)) {
        if (!error.empty()) ErrorBox(error.c_str());
        return false;
    }
    // Facets already present stay in place: with 4 of them, the plan's facet 0 becomes number 4.
    const size_t first = m_Facets.size();
    for (const roof::Facet& f : plan.facets) {
        RoofFacet facet;
        facet.m_Plane = f.plane;
        facet.m_Thickness = m_FacetThickness;
        // Only the face id can be set yet; CreateFacetSolids fills in the figure once the solid
        // exists.
        facet.m_FaceRef.Index = static_cast<int>(kFaceId);
        AddFacet(facet);
    }
    for (size_t k = 0; k < plan.facets.size(); ++k) {
        const std::vector<CPoint3d>& chain = plan.facets[k].chain;
        // The modulo closes the chain: three points give the edges 0-1, 1-2 and 2-0.
        for (size_t i = 0; i < chain.size(); ++i)
            if (!AddFacetLine(static_cast<int>(first + k), chain[i], chain[(i + 1) % chain.size()])) return false;
    }
    m_BuiltCaps.clear();
    CSmartLine* profile = GetRidgeProfile();
    if (!profile) return false;
    for (const roof::Cap& cap : plan.caps)
        if (CFreeSurface* made = MakeRidgeCap(cap.a, cap.b, profile)) m_BuiltCaps.push_back(made);
    return CreateFacetSolids();
}

// The first smart line named kProfileName is used, whatever its shape, so the roofs of a document
// share one section and a changed figure shapes the caps built afterwards. If there is none, the
// default arc is added under that name and belongs to the document from then on.
CSmartLine* CSmartRoof::GetRidgeProfile()
{
    if (!m_pDoc) return nullptr;
    for (INT_PTR i = 0; i < m_pDoc->m_Figures.GetSize(); ++i)
        if (auto* line = dynamic_cast<CSmartLine*>(m_pDoc->FigureAt(i)); line && line->m_Name == kProfileName)
            return line;
    CSmartLine* profile = NewArcProfile();
    if (!profile) return nullptr;
    profile->m_Name = kProfileName;
    if (m_pDoc->AddFigure(profile) != 0) {
        delete profile;
        return nullptr;
    }
    m_pDoc->PutOnSketchLayer(profile);
    return profile;
}

CFreeSurface* CSmartRoof::MakeRidgeCap(const CPoint3d& a, const CPoint3d& b, CSmartLine* profile)
{
    if (!profile || !m_pDoc) return nullptr;
    const double length = Distance3d(a, b);
    // Too short a ridge gets no cap: with a profile 210 long, anything under 70 is refused. The
    // second test makes sure some length is left after trimming and rules out a zero length before
    // the division below.
    if (length < profile->GetLength() / 3 || length <= roof::kCapTrim) return nullptr;
    // The section swept along the ridge or hip by a profile construction;
    // its first member's first face is the cap. The guide and the
    // construction are working figures, gone again once the face is taken.
    const CPoint3d ends[2] = {a, b};
    auto* guide = new CSmartLine(ends, 2);
    if (m_pDoc->AddFigure(guide, 1) != 0) {
        delete guide;
        return nullptr;
    }
    std::unique_ptr<CFreeSurface> cap;
    {
        // The record refers to the guide, so this block ends, and the record with it, before the
        // guide is deleted.
        CParamDataProfileConstruction rec;
        auto construction = std::make_unique<CProfileConstruction>();
        construction->m_pDoc = m_pDoc;
        if (rec.AddFigure(guide) == 0 && rec.AddFigure(profile) == 0 && construction->Build(&rec, 0) == 0) {
            // Kept as a plain pointer because release() empties the unique_ptr, and the
            // construction must still be read and then removed.
            CProfileConstruction* made = construction.get();
            if (m_pDoc->AddFigure(construction.release(), 0) == 0) {
                auto* member = made->GetNumElements() > 0 ? dynamic_cast<CSolid*>(made->GetElement(0)) : nullptr;
                if (CSurface* face = member && member->GetSurfaceCount() > 0 ? member->GetSurface(0) : nullptr)
                    cap = std::make_unique<CFreeSurface>(*face);
                // The face was copied into a CFreeSurface of its own above, so the cap does not
                // depend on the group deleted here.
                m_pDoc->DeleteGroup(made);
            } else {
                delete made;
            }
        }
    }
    m_pDoc->DeleteFigure(guide);
    if (!cap) return nullptr;
    // The cap stops short of a, where the cap laid from the other side
    // overlaps it.
    const CPoint3d along = (b - a) * (1.0 / length);
    // The plane stands square to the ridge, kCapTrim along from a; b marks the side that stays.
    const CPlane end(a + along * roof::kCapTrim, along);
    if (cap->LimitByPlane(end, b, 0) != 0) return nullptr;
    CFreeSurface* made = cap.get();
    if (m_pDoc->AddFigure(cap.release(), 1) != 0) return nullptr;
    AddFigure(made);
    made->m_Name = "Ridge Cap";
    made->SetMapSize(2000.0f, 3);
    made->CFreeSurface::EditTextureMatrix(0, 0, 1, 6, 10);
    CFurnitureFabric::ApplyMaterial(made, "Roof");
    return made;
}

// Makes a hidden outline and a solid for each facet that has working edges. Facets from earlier
// builds have none left and are passed over, so they get no second solid. A facet that fails is
// skipped and the result is still true.
bool CSmartRoof::CreateFacetSolids()
{
    if (!m_pDoc) return false;
    char text[32];
    // The text has one decimal, so a thickness of 25.04 reaches the parameter as 25.0. All solids
    // of this call are extruded with that one parameter.
    std::snprintf(text, sizeof text, "%5.1f", m_FacetThickness);
    CParametr* thickness = m_pDoc->AddParamAutoName(text, this);
    if (!thickness) return false;
    for (size_t k = 0; k < m_Facets.size(); ++k) {
        RoofFacet& f = m_Facets[k];
        if (!f.m_Edges || f.m_Edges->GetLength() < kPointTol) continue;
        std::vector<CPoint3d> pts = LinkPoints(*f.m_Edges);
        // The working edges are done with once the outline is taken.
        f.m_Edges.reset();
        // A triangle comes out as 4 points, its first corner repeated, so fewer cannot enclose an
        // area.
        if (pts.size() < 4) continue;
        CLine polyline(pts.data(), static_cast<int>(pts.size()));
        auto outline = std::make_unique<CSmartLine>(&polyline);
        if (outline->GetNumLines() == 0) continue;
        outline->RefreshClosed();
        outline->m_Name = "Roof Facet";
        // Ownership passes to the document only on a zero result; until release() the unique_ptr
        // would still delete the outline.
        if (m_pDoc->AddFigure(outline.get()) != 0) continue;
        CSmartLine* kept = outline.release();
        kept->Hide();
        f.m_Outline = kept;
        auto solid = std::make_unique<CSolid>();
        solid->m_pDoc = m_pDoc;
        // The facet's thickness goes down from its outline.
        CSystemCoord frame;
        kept->GetSystemCoord(frame);
        // The outline may run either way round, so its own Z can point up or down; the flag flips
        // the extrusion when it points up.
        const int reverse = frame.m_AxisZ.z > 0 ? 1 : 0;
        if (solid->ExtrudeContour(kept, reverse, nullptr, thickness, 0) != 0) continue;
        solid->m_Name = "Roof Facet";
        if (m_pDoc->AddFigure(solid.get()) != 0) continue;
        CSolid* made = solid.release();
        f.m_FaceRef.SetFigure(made);
        f.m_FaceRef.Index = static_cast<int>(kFaceId);
        // The plane's normal may point down; it is stored turned upwards, so (0, -0.6, -0.8)
        // becomes (0, 0.6, 0.8).
        CPoint3d n = f.m_Plane.Normal();
        if (n.z < 0) n = -n;
        f.m_Normal = n;
        made->m_ElementKind = 2;
        AddFigure(kept);
        AddFigure(made);
        made->SetTextureMapping(2000.0f, 3);
        CFurnitureFabric::ApplyMaterial(made, "Roof");
    }
    return true;
}

// Runs the whole job from the dialog texts: eave line, roof, board, then height. atof turns text
// that is not a number into 0, so an unreadable angle ends at the slope check in CheckAndBuild.
bool CSmartRoof::Build(CSmartLine* outline, const SmartRoofTexts& texts)
{
    if (!outline || !m_pDoc) return false;
    const double slope = std::atof(texts.angle.c_str()) * M_PI / 180.0;
    const double overhang = std::atof(texts.offset.c_str());
    // A positive offset lies left of the direction of travel: outwards for
    // a clockwise outline.
    const bool clockwise = outline->GetWinding() != 0;
    // An overhang of 500 is passed as 500 for a clockwise outline and as -500 otherwise, outwards
    // both times. The board distance has the opposite sign and so runs 90 back inwards from the
    // eave.
    const double eaveDist = clockwise ? overhang : -overhang;
    const double boardDist = clockwise ? -90.0 : 90.0;
    std::unique_ptr<CSmartLine> eave(outline->MakeOffset(eaveDist, 0));
    if (!eave) return false;
    // Must be set before CheckAndBuild, which reads it to decide whether to straighten the eave.
    m_AlignDegrees = texts.alignDegrees;
    if (!CheckAndBuild(eave.get(), slope)) return false;
    CParametr* bottom = m_pDoc->AddParamValue(0.0);
    CParametr* top = m_pDoc->AddParamValue(50.0);
    CSmartLine* boardLine = eave->MakeOffset(boardDist, 0);
    if (!bottom || !top || !boardLine) {
        delete boardLine;
        return false;
    }
    boardLine->m_Name = "Roof Board Line";
    if (m_pDoc->AddFigure(boardLine) != 0) {
        delete boardLine;
        return false;
    }
    m_pDoc->PutOnSketchLayer(boardLine);
    auto board = std::make_unique<CSolid>();
    board->m_pDoc = m_pDoc;
    // The array only lends the two lines to ExtrudeLines; a CObArray does not delete its elements
    // when it goes out of scope.
    CObArray lines;
    lines.Add(boardLine);
    lines.Add(outline);
    if (board->ExtrudeLines(&lines, 0, bottom, top, 0) != 0) return false;
    board->m_Name = "Roof Board";
    if (m_pDoc->AddFigure(board.get()) != 0) return false;
    CSolid* made = board.release();
    AddFigure(made);
    CFurnitureFabric::ApplyMaterial(made, "Roof");
    const double height = std::atof(texts.height.c_str());
    // Raised last, when caps, facet solids and board are all members, so they move together with
    // the stored facet planes. A height of zero or less leaves the roof where it was built.
    if (height > 0) Move(CPoint3d(0, 0, 1), height);
    return true;
}
