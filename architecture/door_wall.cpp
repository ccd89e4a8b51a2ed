// A door in its wall: the frame lining round the opening, the door's place
// on the wall axis with the plan outline of its opening and its distance
// dimension, and the grip that slides it along the wall.
#include "architecture/door.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/paramfunc.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>

// ---- The lining ------------------------------------------------------------------------------------------------

CLine* CDoor::MakeKorobSection(double t)
{
    // e is half of what the wall has over 80, so the inner faces at 40 + e lie at t / 2, on the
    // wall's surfaces, and the flanges stand 10 outside them. With t = 120, e is 20 and y runs
    // from -70 to 70. The caller owns the line.
    const double e = (t - 80.0) / 2.0;
    const CPoint3d pts[11] = {{10, 0, 0},
                              {10, -50 - e, 0},
                              {-81.3239, -50 - e, 0},
                              {-81.3239, -40 - e, 0},
                              {-20, -40 - e, 0},
                              {-20, 40 + e, 0},
                              {-75.0426, 40 + e, 0},
                              {-75.0426, 50 + e, 0},
                              {-0.1063, 50 + e, 0},
                              {0, 0, 0},
                              {10, 0, 0}};
    return new CLine(pts, 11);
}

// An open path: up one side, across the top and down the other, with no segment along the floor. a
// is the height and b the clear width, and the whole is set off by 20 in x.
CLine* CDoor::MakeKorobGuide(double a, double b)
{
    const CPoint3d pts[4] = {{20, 0, 0}, {20, a, 0}, {20 + b, a, 0}, {20 + b, 0, 0}};
    return new CLine(pts, 4);
}

namespace {

// The sketch's segments become the polyline's, one straight segment per
// polyline segment, ids from 0 (so that a rebuilt lining finds its members
// by the same segment ids). 0, or 1 when a segment was refused.
int SetSketchFromPolyline(CSmartLine& sketch, const CLine& poly)
{
    // Resetting the id counter after the old links are gone is what makes the ids start from 0
    // again. The lining's section of 11 points gives 10 links with ids 0 to 9.
    sketch.DeleteLinksAndFillets();
    sketch.m_NextLinkId = 0;
    for (int i = 0; i + 1 < poly.np(); ++i) {
        CLinkLine* link = CSmartLine::MakeStraight(*poly.GetPoint(i), *poly.GetPoint(i + 1));
        if (!link) return 1;
        if (sketch.AddLink(link) != 0) {
            // A refused link still belongs to this function. The sketch is left with the links
            // added so far, so a result of 1 means that it cannot be used.
            delete link;
            return 1;
        }
    }
    sketch.RefreshClosed();
    return 0;
}

// A vertex of a closed sketch for the fillet operation: vertex 0 as the
// start of the line, any other as the end of the segment before it.
CSelectPrim VertexRef(CSmartLine& sketch, int vertex)
{
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(&sketch));
    if (vertex == 0) return ref;
    if (CLinkLine* link = sketch.GetLink(vertex - 1, 0)) {
        // A link is named by its id, while the vertex is given by position, so the link is looked
        // up first. Its last point is m_num - 1. Without such a link the reference stays as it is
        // for vertex 0.
        ref.SubIndex = link->m_id;
        ref.Index = link->m_num - 1;
    }
    return ref;
}

// Accepts a null document or record, so CreateKorob can ask for the sketches of a lining that does
// not exist and gets null for each.
CSmartLine* SketchOf(CVexoDoc* doc, const CParamData* rec, int source)
{
    return doc && rec ? dynamic_cast<CSmartLine*>(rec->GetSourceFigure(doc, source)) : nullptr;
}

// A new sketch in the document, on the layer "Sketch".
CSmartLine* NewSketch(CVexoDoc* doc, const char* name, DWORD layer)
{
    auto* s = new CSmartLine;
    s->m_Name = name;
    if (doc->AddFigure(s, 0) != 0) {
        delete s;
        return nullptr;
    }
    s->SetLayer(layer);
    return s;
}

}  // namespace

// Gives null for a missing record too; UpdateDistanceDimension relies on that when it passes its
// record on unchecked.
CSmartWall* CDoor::FindWall(CParamDataDoor* rec)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc || !rec) return nullptr;
    return dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&rec->m_Wall));
}

int CDoor::CreateKorob(CParamDataDoor* rec)
{
    if (!rec) {
        ErrorBox("data==NULL\nCDoor::CreateKorob");
        return 0;
    }
    // The kept lining is taken out of the member at once, so each path below has to either drop it
    // or put it back into the door with AddFigure.
    CProfileConstruction* korob = m_KeptKorob;
    m_KeptKorob = nullptr;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    // A lining kept from the last build that is no longer wanted goes with
    // its sketches.
    auto drop = [&] {
        if (!korob || !doc) return;
        CParamDataProfileConstruction* old = korob->GetRecord();
        // The sketches are looked up before the group is deleted, because they are found through
        // the group's record. Setting korob to null afterwards makes the code below build a new
        // lining.
        CSmartLine* sketches[3] = {SketchOf(doc, old, 0), SketchOf(doc, old, 1), SketchOf(doc, old, 2)};
        doc->DeleteGroup(korob);
        for (CSmartLine* s : sketches)
            if (s) doc->DeleteFigure(s, 0);
        korob = nullptr;
    };
    // Of the cases gathered here only kEuro with a frame still gets a lining, made by
    // CreateKorobSolid. The others count as done without one.
    if (rec->m_DoorFlag || !rec->m_WithFrame || static_cast<int>(rec->m_DoorType) == kEuro) {
        drop();
        if (!rec->m_DoorFlag && rec->m_WithFrame) return CreateKorobSolid(rec) ? 1 : 0;
        return 1;
    }
    CSmartWall* wall = FindWall(rec);
    if (!wall || !doc) {
        drop();
        return 0;
    }
    const double t = wall->GetThickness();
    // Below 80, e in MakeKorobSection would turn negative, so such a thin wall gets no lining and
    // this is not treated as an error.
    if (t < 80.0) {
        drop();
        return 1;
    }
    std::unique_ptr<CLine> guideLine(MakeKorobGuide(m_Door_H + 10.0, rec->m_DoubleDoor ? 2.0 * m_Door_W : m_Door_W));
    std::unique_ptr<CLine> sectionLine(MakeKorobSection(t));

    DWORD layer = 0;
    // A result other than 0 means the layer was not found, and it is then created.
    if (doc->FindLayer("Sketch", layer) != 0 || layer == 0) {
        if (CLayer* made = doc->AddLayerByName("Sketch")) layer = made->m_Number;
    }

    // The sketches and the record of the first build are updated in place.
    CParamDataProfileConstruction* rec2 = korob ? korob->GetRecord() : nullptr;
    CSmartLine* guide = SketchOf(doc, rec2, 0);
    CSmartLine* section = SketchOf(doc, rec2, 1);
    CSmartLine* sectionCopy = SketchOf(doc, rec2, 2);
    std::unique_ptr<CParamDataProfileConstruction> fresh;
    // An incomplete set of sketches cannot be updated in place: what is left of it is removed and
    // the lining starts afresh. A missing section copy alone does not lead here, as it is made
    // again below.
    if (!korob || !rec2 || !guide || !section) {
        drop();
        fresh = std::make_unique<CParamDataProfileConstruction>();
        guide = NewSketch(doc, "Korob Guide", layer);
        section = NewSketch(doc, "Korob Section", layer);
        sectionCopy = nullptr;
        // The order of adding fixes the source numbers: guide 0, section 1 and, further down, the
        // copy 2. SketchOf reads them back by these numbers on the next build.
        if (guide) fresh->AddFigure(guide);
        if (section) fresh->AddFigure(section);
    }
    if (!guide) return ErrorBox("Guide==NULL\nCDoor::CreateKorob"), 1;
    if (!section) return ErrorBox("Gener==NULL\nCDoor::CreateKorob"), 1;
    if (SetSketchFromPolyline(*guide, *guideLine) != 0 || SetSketchFromPolyline(*section, *sectionLine) != 0) return 1;
    // The copy is filled or cloned before the fillets are made, so it keeps the sharp corners of
    // the section.
    if (sectionCopy) {
        SetSketchFromPolyline(*sectionCopy, *sectionLine);
    } else if (auto* copy = static_cast<CSmartLine*>(section->Clone(FALSE))) {
        copy->m_Name = "Korob Section Copy";
        if (doc->AddFigure(copy, 0) == 0) {
            copy->SetLayer(layer);
            // fresh is tested first because after a drop rec2 still points to the record of the
            // deleted group.
            if (fresh) fresh->AddFigure(copy);
            else if (rec2) rec2->AddFigure(copy);
        } else {
            delete copy;
        }
    }
    for (int v : {0, 1, 6, 7}) {
        // The reference is worked out anew in each pass, since the fillet before it has changed
        // the sketch. The rounding has to be finished before Build reads the section.
        const CSelectPrim ref = VertexRef(*section, v);
        section->MakeFillet("5", &ref);
    }

    if (!korob) {
        korob = new CProfileConstruction;
        korob->m_Name = "Korob";
        korob->m_pDoc = doc;
        if (AddFigureToOwnerPart(this, korob) != 0) return 0;
        // A new lining is built from the fresh record with 0, a kept one from its own record with
        // 1. Either way the group joins the door even when Build fails, so it is not left without
        // an owner.
        if (korob->Build(fresh.get(), 0) != 0) {
            AddFigure(korob);
            return 0;
        }
    } else if (korob->Build(rec2, 1) != 0) {
        AddFigure(korob);
        return 0;
    }
    AddFigure(korob);

    // The lining's solids live where the door lives.
    if (CPart* part = doc->GetPartById(m_PartID)) {
        for (int i = 0; i < korob->GetNumElements(); ++i) {
            CFigure* member = korob->GetElement(i);
            if (!member || member->m_PartID == m_PartID) continue;
            doc->RemoveFigure(member);
            member->m_pDoc = doc;
            if (part->AddFigure(member, 1) != 0) continue;
            // A member gets a new part and possibly a new id when it changes parts, so the group's
            // entry has to follow. Relink below then picks up the new entries.
            korob->UpdateElementGroup(i, CElementGroup{member->m_PartID, member->m_ID});
        }
    }
    korob->Relink();
    ApplyDoorMaterial(static_cast<int>(rec->m_Material), korob);
    return 1;
}

// ---- Placement on the wall -------------------------------------------------------------------------------------

namespace {

struct WallPlace {
    CSmartWall* wall = nullptr;
    CLinkLine* link = nullptr;
    CParametr* dist = nullptr;
};

}  // namespace

bool CDoor::PlaceInWall()
{
    CParamDataDoor* rec = GetRecord();
    if (!rec) return false;
    CSmartWall* wall = FindWall(rec);
    if (!wall) return ErrorBox("CSmartWall not found!"), false;
    CSmartLine* axis = wall->GetGener();
    CLinkLine* link = axis ? axis->GetLinkById(rec->m_AxisSegment.SubIndex) : nullptr;
    if (!link) return false;
    CParametr* dist = FindParam(rec->m_IdDist);
    if (!dist) {
        ErrorBox("Parameter pDist==NULL");
        return true;
    }
    CParametr* width = FindParam(rec->m_IdWidth);
    if (!width) return false;

    CPoint3d a, d;
    // Both ends of the opening are measured along the axis: with a distance of 1000 and a width of
    // 900 they lie at 1000 and 1900. On an arc the door's direction is therefore the chord between
    // them.
    if (link->PointAtLength(dist->m_Value, a) != 0 || link->PointAtLength(dist->m_Value + width->m_Value, d) != 0)
        return false;
    CPoint3d dir = d - a;
    dir.z = 0.0;
    // A result other than 0 means the two points coincide in plan and give no direction. The
    // members are still untouched at this point.
    if (dir.Normalize()) return false;
    m_BasePoint = a;
    m_AxisDir = dir;
    const CPoint3d Z(0, 0, 1);
    // For a wall running along +X this gives -Y, the right-hand side of its direction. The signs
    // of offset below are meant in this sense.
    CPoint3d Y = m_AxisDir.Cross(Z);
    Y.Normalize();

    const double t = wall->GetThickness();
    const int side = wall->GetAxisSide();
    const double offset = side == 0 ? -t / 2.0 : side == 1 ? t / 2.0 : 0.0;
    // The outline has to reach through both wall faces, and more so on an arc, which bows away
    // from the chord. With t = 100, side 0 and a straight axis, offset is -50 and depth 110, so
    // the outline spans -105 to 5 across the wall.
    const double depth = dynamic_cast<CArc*>(link) ? 1.4 * t : 1.1 * t;

    delete m_OpeningOutline;
    m_OpeningOutline = new CLine(CPoint3d(0, offset - depth / 2.0, 0), width->m_Value, depth);
    // The outline stands at the door's level, raised once.
    m_BasePoint.z += rec->m_SillLevel;
    m_OpeningOutline->PointsFromCS(m_BasePoint, m_AxisDir, Y, Z);
    UpdateDistanceDimension();
    return true;
}

CLine* CDoor::GetOpeningOutline()
{
    // The outline is made on first request and can still be null when the door cannot be placed.
    if (!m_OpeningOutline) PlaceInWall();
    return m_OpeningOutline;
}

bool CDoor::UpdateDistanceDimension()
{
    CParamDataDoor* rec = GetRecord();
    CSmartWall* wall = FindWall(rec);
    if (!wall) return false;
    CSmartLine* axis = wall->GetGener();
    CLinkLine* link = axis ? axis->GetLinkById(rec->m_AxisSegment.SubIndex) : nullptr;
    CParametr* dist = FindParam(rec ? rec->m_IdDist : 0);
    if (!link || !dist) return false;
    CPoint3d start = link->PointXYZ(0), at;
    start.z = 0.0;
    if (link->PointAtLength(dist->m_Value, at) != 0) return false;
    // The old dimension goes only after all lookups have succeeded, so a failed update leaves the
    // previous one in place.
    delete m_DistDimension;
    m_DistDimension = new CDimens3D(start, at, dist, 0);
    return true;
}

void CDoor::MoveAlongWall(const CPoint3d& dir, double distance)
{
    CParamDataDoor* rec = GetRecord();
    CSmartWall* wall = FindWall(rec);
    if (!wall) return;
    CSmartLine* axis = wall->GetGener();
    CLinkLine* link = axis ? axis->GetLinkById(rec->m_AxisSegment.SubIndex) : nullptr;
    CParametr* dist = FindParam(rec->m_IdDist);
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!link || !dist || !doc) return;
    // The mark is what RebuildMarkedWalls works from when the grip is released; during the drag
    // the wall's solid is not cut.
    wall->m_NeedsRebuild = 1;
    // Only the part of the move along the wall counts (a move along the
    // axis direction adds the distance, one against it takes it off).
    const double along = distance * (dir.x * m_AxisDir.x + dir.y * m_AxisDir.y + dir.z * m_AxisDir.z);
    // The new distance is stored as text with two decimals, so each step of a drag is rounded to
    // hundredths.
    dist->SetExpression(FormatString("%6.2f", dist->m_Value + along), doc->m_ParamTable);
    // The distance has to be set first, since the base point, the outline and the dimension are
    // all derived from it.
    PlaceInWall();
    wall->UpdatePlanOutline();
}

void CDoor::DrawInWall(CView3d* view)
{
    if (m_OpeningOutline) m_OpeningOutline->Draw3D(view);
    if (m_DistDimension && m_pDoc) m_DistDimension->DrawLines3D(view, m_Color, m_pDoc, m_PartID);
}

// ---- The grip ----------------------------------------------------------------------------------------------------

namespace {

BYTE DoorGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    OnDoorGripMoved(prim, dir, dist);
    return 1;
}

// After the drag the wall's solid cuts the opening at the new distance and
// builds the door there again.
int DoorGripReleased(CSelectPrim& prim)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    // The door is found by its ids each time, as the grip holds no pointer to it. The rebuild
    // below makes the door again, so the pointer is not used after it.
    auto* door = doc ? dynamic_cast<CDoor*>(doc->GetFigure(prim.PartID, prim.ID)) : nullptr;
    if (!door) return 0;
    if (CSmartWall* wall = door->FindWall(door->GetRecord())) {
        // On a floor the marked walls are rebuilt together; a wall without one has its own solid
        // rebuilt directly.
        if (CFloor* floor = wall->GetFloor()) CSmartWall::RebuildMarkedWalls(floor);
        else if (CSolid* solid = wall->GetSolid()) solid->Rebuild(1);
    }
    doc->UpdateGrips();
    return 0;
}

}  // namespace

bool OnDoorGripMoved(const CSelectPrim& prim, const CPoint3d& dir, double distance)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return true;
    // A reference to some other figure, or to one that is gone, is ignored, and the result is true
    // either way.
    if (auto* door = dynamic_cast<CDoor*>(doc->GetFigure(prim.PartID, prim.ID))) door->MoveAlongWall(dir, distance);
    return true;
}

void CDoor::AddSwingGrip()
{
    LinkGripMaker maker = GetLinkGripMaker();
    SetGripShown();
    if (!maker) return;
    // The release handler is tied to the move handler before the grip is made, so the drag ends in
    // a rebuild. The grip stands at m_BasePoint, so the door has to be placed in its wall first.
    SetLinkGripEnd(&DoorGripMoved, &DoorGripReleased);
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(this));
    maker(m_BasePoint, &DoorGripMoved, ref, nullptr);
}
