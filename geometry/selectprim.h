// Pick and box records shared by the whole model.
//
// CSelectPrim names a figure by its identity (CPartID and figure id) and,
// inside it, a primitive. CBoundBox is an axis-aligned extent with derived
// corners, centre, radius and face planes.
#pragma once

#include "geometry/partid.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "platform/types.h"

#include <cstddef>

class CArchive;

class CSelectPrim {
public:
    DWORD ID = 0;
    CPartID PartID;
    DWORD DraftID = 0;
    DWORD ViaView = 0;
    int Index = 0;
    int SubIndex = 0;
    int SubKind = 0;
    WORD Kind = 0;
    BYTE IsSubFigure = 0;

    CSelectPrim() = default;
    // A record for a whole figure (any type with m_ID and m_PartID).
    template <class Figure>
    explicit CSelectPrim(const Figure* figure)
    {
        SetFigure(figure);
    }
    CSelectPrim(const CSelectPrim&) = default;
    CSelectPrim& operator=(const CSelectPrim&) = default;
    ~CSelectPrim() = default;

    // Clears every field but PartID, then takes the figure's id and part.
    void Clear();
    void SetFigure(DWORD id, const CPartID& part);
    template <class Figure>
    void SetFigure(const Figure* figure)
    {
        Clear();
        if (figure) {
            ID = figure->m_ID;
            PartID = figure->m_PartID;
        }
    }

    // The same record naming another figure (its id and part), as a
    // container hands a pick on to the member it names.
    template <class Figure>
    CSelectPrim ForFigure(const Figure* figure) const
    {
        CSelectPrim out = *this;
        out.ID = figure->m_ID;
        out.PartID = figure->m_PartID;
        return out;
    }

    // Every field equal, the part id's depth included.
    bool operator==(const CSelectPrim& o) const;
    bool operator!=(const CSelectPrim& o) const { return !(*this == o); }
};

// PartID (21), ID, DraftID, ViaView, Index, SubIndex, SubKind (DWORD each),
// WORD Kind, BYTE IsSubFigure: 48 bytes.
CArchive& operator<<(CArchive& ar, const CSelectPrim& p);
CArchive& operator>>(CArchive& ar, CSelectPrim& p);

class CBoundBox {
public:
    double XMin = 1e15;
    double XMax = -1e15;
    double YMin = 1e15;
    double YMax = -1e15;
    double ZMin = 1e15;
    double ZMax = -1e15;
    CPoint3d Corners[8];
    double Radius = 0.0;
    CPoint3d Center;
    CPlane Faces[6] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
                       {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};

    CBoundBox() = default;

    // The six bounds as an array (x min, x max, y min, y max, z min, z max);
    // they lie next to each other (checked below).
    double* Bounds() { return &XMin; }
    const double* Bounds() const { return &XMin; }
    // A copy of the six bounds in that order.
    void GetBounds(double* out) const
    {
        out[0] = XMin;
        out[1] = XMax;
        out[2] = YMin;
        out[3] = YMax;
        out[4] = ZMin;
        out[5] = ZMax;
    }
    bool IsEmpty() const { return XMin > XMax || YMin > YMax || ZMin > ZMax; }
    // Widens the bounds by a point (the derived data is not updated).
    void AddPoint(const CPoint3d& p);

    // Corners, face planes, centre and radius from the six bounds.
    void UpdateCorners();
    // Moves the box by t along the unit direction d; nothing for t below
    // 1e-6, infinite or NaN.
    void MoveAlong(const CPoint3d& d, double t);
    void MoveBetween(const CPoint3d& a, const CPoint3d& b);
    // First corner of this box that lies inside the other box.
    bool FindCornerInside(const CBoundBox& other, CPoint3d& out) const;
    // First face plane the segment a-b reaches and crosses.
    bool CrossSegment(const CPoint3d& a, const CPoint3d& b, CPoint3d& out, CPlane& plane) const;
};

static_assert(offsetof(CBoundBox, ZMax) - offsetof(CBoundBox, XMin) == 5 * sizeof(double),
              "the six bounds are contiguous");
