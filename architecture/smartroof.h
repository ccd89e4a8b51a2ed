// CSmartRoof: the group of a house's roof, with one facet record per outer
// roof plane. The roof generators fill the facets; a dormer names its facet
// by number and the face under it by id.
#pragma once

#include "document/group.h"
#include "geometry/plane.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"

#include <vector>

class CSmartLine;
class CTechnology;

// One roof plane: its plane, the normal of its face, and the solid that
// carries it (the reference's SubKind holds the face id, as face picks do).
class RoofFacet {
public:
    RoofFacet() = default;
    RoofFacet(const RoofFacet&) = default;
    RoofFacet& operator=(const RoofFacet&) = default;
    virtual ~RoofFacet() = default;

    CPlane m_Plane{1, 0, 0, 0};
    CPoint3d m_Normal{1, 0, 0};
    CSelectPrim m_FaceRef;
    // Working lines of a build; not stored, never owned by the record.
    CSmartLine* m_Outline = nullptr;
    CSmartLine* m_Edges = nullptr;
    double m_Thickness = 3.0;
    CPoint3d m_Corners[4];
};

class CSmartRoof : public CGroup {
    DECLARE_SERIAL(CSmartRoof)
public:
    CSmartRoof();
    ~CSmartRoof() override;
    CSmartRoof(const CSmartRoof&) = delete;
    CSmartRoof& operator=(const CSmartRoof&) = delete;

    // Nothing is read or written for documents of format below 3.
    void Serialize(CArchive& ar) override;
    // A roof is built, never copied: a copy is an empty roof.
    int CopyFrom(const CFigure*) override { return 0; }
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    CGroup* CreateNew() override;

    void AddFacet(const RoofFacet& facet) { m_Facets.push_back(facet); }
    int GetFacetCount() const { return static_cast<int>(m_Facets.size()); }
    // The facet a reference names by its facet number; null when out of range.
    RoofFacet* GetFacet(const CSelectPrim& prim);
    // A reference to the roof carrying the number of the facet on that face
    // of the solid (and the face id); the roof alone when none matches.
    CSelectPrim FindFacetPrim(CFigure* solid, int faceId);
    // Where a reference keeps the facet number.
    static int FacetNumberOf(const CSelectPrim& prim) { return prim.SubIndex; }
    static void SetFacetNumber(CSelectPrim& prim, int n) { prim.SubIndex = n; }

    CSystemCoord m_RoofFrame;
    int m_RoofType = 0;
    double m_SlopeAngle = 0.7853981633974483;
    std::vector<RoofFacet> m_Facets;
    double m_FacetThickness = 3.0;
    CObArray m_ExtraObjects;
    CTechnology* m_Technology = nullptr;
};
