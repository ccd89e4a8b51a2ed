/*
 * Builds a gable slab, closes its ends with tilted triangular plates and covers the edges with
 * curved tiles, all in one roof group. Generate checks the dialog's values and opens the undo
 * group, and BuildParts makes the slab and calls AddPortal for each end wanted. Each portal trims
 * the slab, so the ridge is measured only after both. The work is done with the width along x from
 * 0 to W, the length along y and the eaves at z = 0; a roof along X is turned at the very end.
 */
#include "architecture/roof_portal.h"

#include "architecture/roof_gable.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/wall_solid.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "curves/segments/spline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
#include "surfaces/surface.h"
#include "surfaces/surfrecords.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ends of the ridge: the slab's vertices on the ridge line (x = W/2 at
// the ridge height) farthest apart along it.
bool FindRidge(CSolid* slab, double x, double z, CPoint3d& a, CPoint3d& b)
{
    // The range starts inside out, so when no vertex matches hi - lo is negative and the test
    // below fails, as it does for a single point.
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < slab->GetSurfaceCount(); ++i) {
        CSurface* s = slab->GetSurface(i);
        if (!s) continue;
        for (const CQuadCell& c : s->GetFace().m_Cells)
            for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3})
                if (std::fabs(v->P.x - x) < 0.01 && std::fabs(v->P.z - z) < 0.01) {
                    lo = std::min(lo, v->P.y);
                    hi = std::max(hi, v->P.y);
                }
    }
    if (!(hi - lo > 0.0003)) return false;
    a = CPoint3d(x, lo, z);
    b = CPoint3d(x, hi, z);
    return true;
}

}  // namespace

CSmartLine* MakeRidgeTileProfile()
{
    auto* line = new CSmartLine;
    auto* arc = new CArc(CPoint3d(0, -60, 0), CPoint3d(-77.46, -40, 0), CPoint3d(77.46, -40, 0));
    // A refused arc still belongs to this function, while the line is returned either way.
    if (line->AddLink(arc) != 0) delete arc;
    return line;
}

CFreeSurface* AddRidgeTile(CVexoDoc* doc, CGroup* group, CSmartLine* profile, const CPoint3d& a, const CPoint3d& b)
{
    if (!doc || !profile) return nullptr;
    // The tile starts 60 after a (the tile before it overlaps there) and
    // runs square to the segment to b; its section stands upright over the
    // segment: local x across it, level, local y up.
    CPoint3d dir = b - a;
    const double length = dir.Length() - 60.0;
    // Tested before the divide, so dir is longer than 60 when it is scaled to a unit vector.
    if (length < 0.0003) return nullptr;
    dir = dir * (1.0 / dir.Length());
    // For a segment along +y, across is +x and up is +z. A vertical segment has no level normal,
    // so x is taken for across.
    CPoint3d across = dir.Cross(CPoint3d(0, 0, 1));
    if (across.Normalize()) across = CPoint3d(1, 0, 0);
    CPoint3d up = across.Cross(dir);
    if (up.Normalize()) return nullptr;
    // The section's curve sampled in its own plane and stood up at both
    // ends; the tile is the ruled face between the two.
    CLinkLine* curve = profile->GetLink(0, 0);
    if (!curve) return nullptr;
    constexpr int kSamples = 17;
    CPoint3d near[kSamples], far[kSamples];
    const CPoint3d from = a + dir * 60.0;
    for (int i = 0; i < kSamples; ++i) {
        CPoint3d q;
        if (curve->PointAtFraction(static_cast<double>(i) / (kSamples - 1), q) != 0) return nullptr;
        // Both rows use the same samples and the same axes, so every ruling of the face runs
        // parallel to the segment.
        near[i] = from + across * q.x + up * q.y;
        far[i] = b + across * q.x + up * q.y;
    }
    CSpline sa(near, kSamples), sb(far, kSamples);
    CSurface ruled(&sa, &sb);
    if (ruled.m_np < 2 || ruled.m_nl < 2) {
        ErrorBox("Bad Ridge Tile");
        return nullptr;
    }
    auto tile = std::make_unique<CFreeSurface>(ruled);
    CFreeSurface* t = tile.get();
    if (doc->AddFigure(tile.release(), 1) != 0) return nullptr;
    if (group) group->AddFigure(t);
    t->SetMapSize(2000.0f, 3);
    t->CFreeSurface::EditTextureMatrix(0, 0, 1, 6, 10);
    if (CMaterial* m = doc->FindMaterial("Roof", 1)) t->SetMaterial(m);
    return t;
}

int CRoofPortal::Generate(CVexoDoc* doc)
{
    // The pointers and the tile count are cleared before the checks, so a refused build does not
    // show the figures of the one before.
    m_LastRoof = nullptr;
    m_LastSlab = nullptr;
    m_LastPlates[0] = m_LastPlates[1] = nullptr;
    m_LastPortalLines[0] = m_LastPortalLines[1] = nullptr;
    m_LastRidgeTile = nullptr;
    m_LastTiles = 0;
    if (!doc) return InfoBoxId(296), 1;
    double W = TextValue(doc, m_Width), Lg = TextValue(doc, m_Length);
    if (W <= 0.0) return InfoBox("W<=0", 0), 1;
    if (Lg <= 0.0) return InfoBox("Length<=0", 0), 1;
    // The ridge runs along the longer side: the dialog keeps the exchange.
    if (Lg < W) {
        std::swap(m_Width, m_Length);
        std::swap(W, Lg);
    }
    // The dialog's angle is measured from the vertical: 50 gives a tilt of 40 degrees, and 90 or
    // more is refused.
    const double a = kPi / 2.0 - TextValue(doc, m_Angle) * kPi / 180.0;
    if (a <= 0.0) return InfoBox("angle<=0", 0), 1;
    // With a constant angle the long slopes get the portals' tilt: W = 8000 at 40 degrees gives a
    // ridge height of about 3356. Otherwise the height is typed in and a tilts only the portals.
    const double Hh = m_AngleConstant ? std::tan(a) * W / 2.0 : TextValue(doc, m_Height);
    if (Hh <= 0.0) return InfoBox("H<=0", 0), 1;
    m_LastTilt = a;
    m_LastRidgeHeight = Hh;
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    const int r = BuildParts(doc, W, Lg, a, Hh);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    return r == 0 ? 0 : 2;
}

// Needs m_LastRoof and m_ThickParam, which BuildParts sets first. A null return leaves behind
// whatever was already added.
CSolid* CRoofPortal::AddPortal(CVexoDoc* doc, CSolid* slab, CSmartLine* tile, double W, double Lg, double a, double Hh,
                               bool end)
{
    const CPoint3d o(0, 0, 0), xAxis(W, 0, 0);
    // The eave lies on the x axis and the apex is Hh high and Hh / tan(a) inwards, so the
    // triangle's plane rises at a. For W = 8000, Hh = 3356 and 40 degrees the apex is at about
    // (4000, 4000, 3356).
    const CPoint3d outline[4] = {CPoint3d(0, 0, 0), CPoint3d(W / 2.0, Hh / std::tan(a), Hh), CPoint3d(W, 0, 0),
                                 CPoint3d(0, 0, 0)};
    CLine flat(outline, 4);
    // Lays the triangle down into z = 0, so that the smart line is made from level points, and the
    // line is then tilted back up. For the far end the extra half turn points the apex to -y;
    // tilted by -a and moved by Lg, it leans back over the roof.
    flat.Rotate(o, xAxis, end ? -(a + kPi) : -a);
    auto* line = new CSmartLine(&flat);
    line->m_Name = end ? "GenerPortal2" : "GenerPortal";
    line->Rotate(o, xAxis, end ? -a : a);
    if (end) line->Move(CPoint3d(0, 1, 0), Lg);
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    line->Hide();
    m_LastPortalLines[end ? 1 : 0] = line;
    auto plate = std::make_unique<CSolid>();
    CParametr* thick = m_ThickParam;
    if (plate->ExtrudeContour(line, 1, nullptr, thick, 0) != 0) return nullptr;
    CSolid* p = plate.get();
    if (doc->AddFigure(plate.release(), 1) != 0) return nullptr;
    p->SetTextureMapping(2000.0f, 3);
    if (CMaterial* m = doc->FindMaterial("Roof", 1))
        if (CSurface* f = p->GetSurfaceById(0x10000)) f->SetMaterial(m);
    CSelectPrim face(static_cast<const CFigure*>(p));
    // The plate's inner face does the cutting; its outer face, 0x10000, has the material and
    // becomes the facet.
    face.SubKind = 0x10001;
    // The slab is cut at the plate's inner face, kept on the roof's side.
    slab->TrimByFace(face, static_cast<float>(1.0 - (thick ? thick->m_Value : 0.0)), 0);
    m_LastRoof->AddFigure(p);
    m_LastRoof->AddFigure(line);
    // Tiles along both sloping edges.
    CPoint3d* v0 = line->GetPoint(0);
    CLinkLine* second = line->GetLink(1, 1);
    if (v0 && second) {
        // The second link runs from the apex down to the far eave corner. The first tile therefore
        // leaves its gap of 60 at the eave and the second at the apex. A tile that fails is just
        // not counted.
        const CPoint3d apex = second->GetLinkStart(), last = second->GetLinkEnd();
        if (AddRidgeTile(doc, m_LastRoof, tile, *v0, apex)) ++m_LastTiles;
        if (AddRidgeTile(doc, m_LastRoof, tile, apex, last)) ++m_LastTiles;
    }
    p->m_ElementKind = 2;
    m_LastRoof->AddFacetOfFace(p, 0x10000);
    return p;
}

int CRoofPortal::BuildParts(CVexoDoc* doc, double W, double Lg, double a, double Hh)
{
    auto* roof = new CSmartRoof;
    if (doc->AddFigure(roof, 0) != 0) {
        delete roof;
        return 1;
    }
    roof->m_Name = "Smart Roof";
    m_LastRoof = roof;

    // The gable is drawn with its height along y and then stood up by a quarter turn about x,
    // which takes (W/2, Hh, 0) to (W/2, 0, Hh). It is left open at the eaves, so the slab gets
    // just the two slopes.
    CPoint3d pts[3] = {CPoint3d(0, 0, 0), CPoint3d(W / 2.0, Hh, 0), CPoint3d(W, 0, 0)};
    auto* profile = new CSmartLine(pts, 3);
    profile->Rotate(CPoint3d(0, 0, 0), CPoint3d(W, 0, 0), kPi / 2.0);
    profile->Recalc();
    if (doc->AddFigure(profile, 1) != 0) {
        delete profile;
        return 1;
    }
    profile->Hide();

    auto slab = std::make_unique<CSolid>();
    // Standing the profile up turned its normal to -y, so the length is negated to run the slab
    // towards +y, where the far portal stands at y = Lg.
    CParametr* length = doc->AddParamAutoName(FormatString("-%s", m_Length.GetString()), slab.get());
    CParametr* thick = doc->AddParamAutoName(m_Thick, slab.get());
    // The plates are extruded with this same parameter, so they share the slab's thickness.
    m_ThickParam = thick;
    if (CreateWallByLine(slab.get(), profile, 0.0, thick, length, 0, 0, 0) != 0) return 1;
    CSolid* s = slab.get();
    if (doc->AddFigure(slab.release(), 1) != 0) return 1;
    m_LastSlab = s;
    roof->AddFigure(s);
    roof->AddFigure(profile);
    for (DWORD id : {0x10000u, 0x10001u, 0x10002u, 0x10003u})
        if (CSurface* f = s->GetSurfaceById(id)) f->EditTextureMatrix(0, 0, 1, 1, 90);
    s->m_ElementKind = 2;
    // Must come before the look-ups of "Roof" here, in AddPortal and in AddRidgeTile.
    CFurnitureFabric::CreateRoofMaterial();
    if (CMaterial* m = doc->FindMaterial("Roof", 1))
        for (DWORD id : {0x10000u, 0x10001u})
            if (CSurface* f = s->GetSurfaceById(id)) f->SetMaterial(m);
    roof->AddFacetOfFace(s, 0x10000);
    roof->AddFacetOfFace(s, 0x10001);

    // One section serves the portals' edges and the ridge.
    CSmartLine* tile = MakeRidgeTileProfile();
    if (doc->AddFigure(tile, 1) != 0) {
        delete tile;
        return 1;
    }
    doc->PutOnSketchLayer(tile);

    // A portal that fails leaves a null plate and the build goes on. The second portal trims the
    // slab as the first left it.
    if (m_LeftSide) m_LastPlates[0] = AddPortal(doc, s, tile, W, Lg, a, Hh, false);
    if (m_RightSide) m_LastPlates[1] = AddPortal(doc, s, tile, W, Lg, a, Hh, true);
    s->SetTextureMapping(2000.0f, 3);

    // The ridge tile between the ends of the trimmed ridge.
    if (!FindRidge(s, W / 2.0, Hh, m_LastRidge[0], m_LastRidge[1])) return 1;
    m_LastRidgeTile = AddRidgeTile(doc, roof, tile, m_LastRidge[0], m_LastRidge[1]);
    if (m_LastRidgeTile) ++m_LastTiles;
    if (m_AlongX) {
        // The turn takes the length from +y to +x and the width to -W..0, and the move by W brings
        // it back to 0..W. m_LastRidge keeps the ends from before the turn.
        roof->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 10), -kPi / 2.0);
        roof->Move(CPoint3d(0, 1, 0), W);
    }
    return 0;
}
