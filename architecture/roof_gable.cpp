/*
 * Builds a gable or mansard roof from values typed as text: a slab on the roof profile, two gable
 * walls cut by that profile, two fascia boards and the facet records. Generate checks the angles,
 * then runs BuildParts inside one undo group. The order there matters: the walls hang their height
 * parameter on the slab, the cut needs the extended profile, and the fascias read the parameters'
 * values. The m_Last members carry the pieces from step to step.
 */
#include "architecture/roof_gable.h"

#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "architecture/wall_solid.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
const CPoint3d kUp(0, 0, 1);

// The caller owns the returned line until a document takes it; fewer than two points give a line
// without links.
CSmartLine* PolylineSketch(const std::vector<CPoint3d>& p)
{
    auto* line = new CSmartLine;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        CLinkLine* link = CSmartLine::MakeStraight(p[i], p[i + 1]);
        // A segment too short for the line is left out; the rest goes on.
        if (link && line->AddLink(link) != 0) delete link;
    }
    return line;
}

}  // namespace

double LeadingNumber(const char* text) { return LeadingNumber(text, nullptr); }

// Only the characters gathered in n reach strtod. An exponent counts only when a digit follows it:
// "5e3x" gives 5000 with 3 characters used, "5em" gives 5 with 1. Text without digits, or a number
// too large for a double, gives 0 with used left at 0.
double LeadingNumber(const char* text, size_t* used)
{
    if (used) *used = 0;
    if (!text) return 0.0;
    const char* s = text;
    while (*s == ' ' || *s == '\t') ++s;
    std::string n;
    if (*s == '+' || *s == '-') n += *s++;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*s))) n += *s++, digits = true;
    if (*s == '.') {
        n += *s++;
        while (std::isdigit(static_cast<unsigned char>(*s))) n += *s++, digits = true;
    }
    if (!digits) return 0.0;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        std::string exp = "e";
        if (*e == '+' || *e == '-') exp += *e++;
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            while (std::isdigit(static_cast<unsigned char>(*e))) exp += *e++;
            n += exp;
            s = e;
        }
    }
    const double v = std::strtod(n.c_str(), nullptr);
    if (!std::isfinite(v)) return 0.0;
    if (used) *used = static_cast<size_t>(s - text);
    return v;
}

// Blanks after the number do not make it an expression: "6000 " is 6000, while "6000+200" goes
// whole to EvalExpression. Without a document only the leading number counts, here 6000. Empty
// text gives 0 and is not evaluated.
double TextValue(CVexoDoc* doc, const char* text)
{
    size_t used = 0;
    const double v = LeadingNumber(text, &used);
    if (!doc || !text) return v;
    const char* rest = text + used;
    while (*rest == ' ' || *rest == '\t') ++rest;
    return *rest ? doc->EvalExpression(text) : v;
}

double CRoofGable::RidgeHeight(CVexoDoc* doc) const
{
    const double hw = TextValue(doc, m_Width) / 2.0;
    // t1 is the horizontal run per unit of rise, the tangent of the angle measured from the
    // vertical. A width of 6000 at 60 degrees gives 3000 / 0.577, about 5196.
    const double t1 = std::tan(kPi / 2.0 - TextValue(doc, m_Angle) * kPi / 180.0);
    if (m_Type != kMansard) return hw / t1;
    const double hm = TextValue(doc, m_Height);
    // x1 is the half width left at the break. With width 6000, angles 60 and 30 and a break at
    // 2500, x1 is about 1557 and the upper slope adds 1557 / 1.732, about 899, for a ridge near
    // 3399.
    const double x1 = hw - hm * t1;
    return hm + x1 / std::tan(kPi / 2.0 - TextValue(doc, m_Angle2) * kPi / 180.0);
}

// m_LastWallHeight above all must be null before a build: AddGableWall makes the parameter only
// when it finds none, and would otherwise use the one from the previous roof.
void CRoofGable::Forget()
{
    m_LastRoof = nullptr;
    m_LastProfile = nullptr;
    m_LastSlab = nullptr;
    m_LastSlabLength = m_LastThick = m_LastWallHeight = nullptr;
    m_LastBaseLines[0] = m_LastBaseLines[1] = nullptr;
    m_LastWalls[0] = m_LastWalls[1] = nullptr;
    m_LastFascias[0] = m_LastFascias[1] = nullptr;
    m_LastFasciaShift = 0.0;
}

int CRoofGable::Generate(CVexoDoc* doc)
{
    Forget();
    if (!doc) return InfoBoxId(296), 1;
    // An angle of 90 degrees or more leaves zero or less here, and RidgeHeight would divide by a
    // zero or negative tangent. The test comes before BeginUndoGroup, so a refusal opens no group.
    if (kPi / 2.0 - TextValue(doc, m_Angle) * kPi / 180.0 <= 0.0) return InfoBox("angle<=0", 0), 1;
    if (m_Type == kMansard && kPi / 2.0 - TextValue(doc, m_Angle2) * kPi / 180.0 <= 0.0)
        return InfoBox("angle2<=0", 0), 1;
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    const int r = BuildParts(doc);
    // A stop part-way ends the undo group too: one undo takes the pieces.
    params.ToUndoGroup();
    doc->EndUndoGroup();
    return r == 0 ? 0 : 2;
}

// Null means a step failed. The base line may by then belong to the document or still to the
// caller, which tells by m_pDoc whether to delete it; the solid stays with the unique_ptr until
// the document accepts it.
CSmartWall* CRoofGable::AddGableWall(CVexoDoc* doc, CSmartLine* base, double z)
{
    auto solid = std::make_unique<CSolid>();
    // The first wall makes the height parameter on the slab and the second shares it. The extra 10
    // carries the wall past the ridge, so the later cut shapes its whole top: a ridge of 5196.15
    // gives 5206.15.
    if (!m_LastWallHeight) m_LastWallHeight = doc->AddParamAutoName(FormatString("%6.2f", RidgeHeight(doc) + 10.0), m_LastSlab);
    if (CreateWallByLine(solid.get(), base, z, m_LastThick, m_LastWallHeight, 0, 0, 0) != 0) return nullptr;
    if (doc->AddFigure(base, 1) != 0) return nullptr;
    base->Hide();
    CSolid* s = solid.get();
    if (doc->AddFigure(solid.get(), 1) != 0) return nullptr;
    solid.release();
    auto* wall = new CSmartWall(s);
    if (doc->AddFigure(wall, 0) != 0) {
        delete wall;
        return nullptr;
    }
    wall->BuildCornerPieces();
    m_LastRoof->AddFigure(wall);
    m_LastRoof->AddFigure(base);
    return wall;
}

int CRoofGable::BuildParts(CVexoDoc* doc)
{
    const double W = TextValue(doc, m_Width), L = TextValue(doc, m_Length), T2 = TextValue(doc, m_T2);
    const double E = TextValue(doc, m_Extend), E2 = TextValue(doc, m_Extend2), Z = TextValue(doc, m_Z);
    const double a1 = kPi / 2.0 - TextValue(doc, m_Angle) * kPi / 180.0;
    const bool mansard = m_Type == kMansard;
    const bool alongX = m_AlongX != 0;
    const CPoint3d vertical0(0, 0, 0), vertical1(0, 0, 10);

    auto* roof = new CSmartRoof;
    if (doc->AddFigure(roof, 0) != 0) {
        delete roof;
        return 1;
    }
    roof->m_Name = "Smart  Roof";
    m_LastRoof = roof;

    // The profile in the XY plane, stood up into XZ, then set back by the
    // gable overhang.
    const double hw = W / 2.0, t1 = std::tan(a1);
    const double H = RidgeHeight(doc);
    CSmartLine* profile = nullptr;
    if (!mansard) {
        profile = PolylineSketch({CPoint3d(0, 0, 0), CPoint3d(hw, H, 0), CPoint3d(W, 0, 0)});
    } else {
        const double hm = TextValue(doc, m_Height), x1 = hw - hm * t1;
        profile = PolylineSketch({CPoint3d(-hw, 0, 0), CPoint3d(-x1, hm, 0), CPoint3d(0, H, 0), CPoint3d(x1, hm, 0),
                                  CPoint3d(hw, 0, 0)});
        profile->Move(CPoint3d(1, 0, 0), hw);
    }
    profile->m_Name = "Sketch Roof";
    profile->Rotate(CPoint3d(0, 0, 0), CPoint3d(W, 0, 0), kPi / 2.0);
    profile->Move(CPoint3d(0, -1, 0), E);
    if (doc->AddFigure(profile, 1) != 0) {
        delete profile;
        return 1;
    }
    m_LastProfile = profile;

    auto slab = std::make_unique<CSolid>();
    // The parameters below are made on the slab before the document has it, and AddGableWall needs
    // it later. Both failure paths clear the pointer, because the unique_ptr frees the solid on
    // return.
    m_LastSlab = slab.get();
    // The length is negative and takes in both gable overhangs: 8000 and 500 give "-8000-2*500",
    // which is -9000.
    m_LastSlabLength = doc->AddParamAutoName(FormatString("-%s-2*%s", m_Length.GetString(), m_Extend.GetString()),
                                             slab.get());
    m_LastThick = doc->AddParamAutoName(m_Thick, slab.get());
    profile->ExtendBy(E2, 0);
    profile->ExtendBy(E2, 1);
    profile->Move(kUp, Z);
    if (alongX) profile->Rotate(vertical0, vertical1, -kPi / 2.0);
    if (CreateWallByLine(slab.get(), profile, 0.0, m_LastThick, m_LastSlabLength, 0, 0, 0) != 0) {
        m_LastSlab = nullptr;
        return 1;
    }
    CSolid* s = slab.get();
    if (doc->AddFigure(s, 1) != 0) {
        m_LastSlab = nullptr;
        return 1;
    }
    slab.release();
    roof->AddFigure(s);
    roof->AddFigure(profile);
    profile->Hide();

    // The covering: the faces on the profile and on its offset (the outer
    // surface) take the texture placement, the outer ones the roof material.
    const std::vector<DWORD> inner = mansard ? std::vector<DWORD>{0x10000, 0x10001, 0x10002, 0x10003}
                                             : std::vector<DWORD>{0x10000, 0x10001};
    // There is one face per profile segment on each side, so the gable's two segments need two ids
    // and the mansard's four need four; a change to the profile's points must change these lists.
    const std::vector<DWORD> outer = mansard ? std::vector<DWORD>{0x10004, 0x10005, 0x10006, 0x10007}
                                             : std::vector<DWORD>{0x10002, 0x10003};
    for (const std::vector<DWORD>* ids : {&inner, &outer})
        for (DWORD id : *ids)
            if (CSurface* f = s->GetSurfaceById(id)) f->EditTextureMatrix(0, 0, 1, 1, 90);
    CFurnitureFabric::CreateRoofMaterial();
    if (CMaterial* material = doc->FindMaterial("Roof", 1))
        for (DWORD id : outer)
            if (CSurface* f = s->GetSurfaceById(id)) f->SetMaterial(material);

    // The gable walls, both on the one thickness parameter.
    CSmartLine* base = PolylineSketch({CPoint3d(-500, 0, 0), CPoint3d(W + 500, 0, 0)});
    base->m_Name = "Sketch Wall";
    if (alongX) base->Rotate(vertical0, vertical1, -kPi / 2.0);
    auto* base2 = static_cast<CSmartLine*>(base->Clone(FALSE));
    m_LastWalls[0] = AddGableWall(doc, base, Z);
    if (!m_LastWalls[0]) {
        if (!base->m_pDoc) delete base;
        delete base2;
        return 1;
    }
    m_LastBaseLines[0] = base;
    base2->Move(alongX ? CPoint3d(1, 0, 0) : CPoint3d(0, 1, 0), L);
    m_LastWalls[1] = AddGableWall(doc, base2, Z);
    if (!m_LastWalls[1]) {
        if (!base2->m_pDoc) delete base2;
        return 1;
    }
    m_LastBaseLines[1] = base2;
    // Each wall keeps what lies under the roof outline and records the cut.
    for (CSmartWall* wall : m_LastWalls)
        if (CSolid* ws = wall->GetSolid(); !ws || ws->CutBySketch(profile, 1, 0) != 0) return 1;

    // The fascia boards: a T2 by 20 board swept along the profile, set off
    // outside the slab, and a copy at the far gable.
    CParamDataProfileConstruction rec;
    rec.m_DeltaX = -(m_LastThick->m_Value + 20.0);
    rec.m_DeltaY = 0.0;
    rec.AddFigure(profile);
    CLine rectangle(CPoint3d(0, 0, 0), T2, 20.0);
    auto* board = new CSmartLine(&rectangle);
    if (doc->AddFigure(board, 1) != 0) {
        delete board;
        return 1;
    }
    doc->PutOnSketchLayer(board);
    rec.AddFigure(board);
    auto fascia = std::make_unique<CProfileConstruction>();
    if (fascia->Build(&rec, 0) != 0) return 1;
    if (doc->AddFigure(fascia.get(), 0) != 0) return 1;
    m_LastFascias[0] = fascia.release();
    roof->AddFigure(m_LastFascias[0]);
    // The slab length is negative, so the shift comes out positive: -(-9000 - 20) is 9020, the
    // slab's length plus the board's 20.
    m_LastFasciaShift = -(m_LastSlabLength->m_Value - 20.0);
    if (CGroup* copy = doc->CopyGroup(m_LastFascias[0])) {
        const CPoint3d along = alongX ? CPoint3d(1, 0, 0) : CPoint3d(0, 1, 0);
        copy->Move(along, m_LastFasciaShift);
        copy->AddMoveFunction(along, m_LastFasciaShift);
        roof->AddFigure(copy);
        m_LastFascias[1] = dynamic_cast<CProfileConstruction*>(copy);
    }
    // The turn by -90 degrees laid the width from 0 to -W along Y; this brings the finished group
    // back to 0..W, before the facets are taken from the faces.
    if (alongX) roof->Move(CPoint3d(0, 1, 0), W);

    // The facets: one per outer slope, in the order of the outer faces.
    s->m_ElementKind = 2;
    for (DWORD id : outer) roof->AddFacetOfFace(s, id);
    return 0;
}
