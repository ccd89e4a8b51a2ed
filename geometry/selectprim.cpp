/*
 * Identifies a selected item and maintains an axis-aligned box. The selection record is compared
 * and archived field by field. The box first gathers points into its limits; UpdateCorners then
 * derives corners, face planes, centre and radius, which the moves and tests use, so it must
 * follow the last AddPoint.
 */
#include "geometry/selectprim.h"

#include "platform/archive.h"

#include <algorithm>
#include <cmath>

// ---- CSelectPrim ---------------------------------------------------------------

void CSelectPrim::Clear()
{
    // PartID is not reset here; SetFigure overwrites it straight after.
    ID = 0;
    DraftID = 0;
    ViaView = 0;
    Index = 0;
    SubIndex = 0;
    SubKind = 0;
    Kind = 0;
    IsSubFigure = 0;
}

void CSelectPrim::SetFigure(DWORD id, const CPartID& part)
{
    Clear();
    ID = id;
    PartID = part;
}

bool CSelectPrim::operator==(const CSelectPrim& o) const
{
    return ID == o.ID && DraftID == o.DraftID && ViaView == o.ViaView && PartID.IsIdentical(o.PartID) &&
           Index == o.Index && SubIndex == o.SubIndex && SubKind == o.SubKind && Kind == o.Kind &&
           IsSubFigure == o.IsSubFigure;
}

CArchive& operator<<(CArchive& ar, const CSelectPrim& p)
{
    ar << p.PartID;
    ar << p.ID << p.DraftID << p.ViaView;
    // The integers travel as DWORD, and the reader casts them back, so -1 returns as -1. Both
    // operators must keep the same field order.
    ar << static_cast<DWORD>(p.Index) << static_cast<DWORD>(p.SubIndex) << static_cast<DWORD>(p.SubKind);
    ar << p.Kind << p.IsSubFigure;
    return ar;
}

CArchive& operator>>(CArchive& ar, CSelectPrim& p)
{
    DWORD index, subIndex, subKind;
    ar >> p.PartID;
    ar >> p.ID >> p.DraftID >> p.ViaView;
    ar >> index >> subIndex >> subKind;
    ar >> p.Kind >> p.IsSubFigure;
    p.Index = static_cast<int>(index);
    p.SubIndex = static_cast<int>(subIndex);
    p.SubKind = static_cast<int>(subKind);
    return ar;
}

// ---- CBoundBox -----------------------------------------------------------------

void CBoundBox::AddPoint(const CPoint3d& p)
{
    XMin = std::min(XMin, p.x);
    XMax = std::max(XMax, p.x);
    YMin = std::min(YMin, p.y);
    YMax = std::max(YMax, p.y);
    ZMin = std::min(ZMin, p.z);
    ZMax = std::max(ZMax, p.z);
}

void CBoundBox::UpdateCorners()
{
    // In the index, bit 0 selects maximum x, bit 1 maximum z and bit 2 maximum y, so corner 5 is
    // (XMax, YMax, ZMin). MoveAlong depends on 0 being the minimum and 7 the maximum.
    Corners[0] = {XMin, YMin, ZMin};
    Corners[1] = {XMax, YMin, ZMin};
    Corners[2] = {XMin, YMin, ZMax};
    Corners[3] = {XMax, YMin, ZMax};
    Corners[4] = {XMin, YMax, ZMin};
    Corners[5] = {XMax, YMax, ZMin};
    Corners[6] = {XMin, YMax, ZMax};
    Corners[7] = {XMax, YMax, ZMax};
    Faces[0] = {-1, 0, 0, XMin};
    Faces[1] = {-1, 0, 0, XMax};
    Faces[2] = {0, -1, 0, YMin};
    Faces[3] = {0, -1, 0, YMax};
    Faces[4] = {0, 0, -1, ZMin};
    Faces[5] = {0, 0, -1, ZMax};
    Center = {(XMin + XMax) / 2, (YMin + YMax) / 2, (ZMin + ZMax) / 2};
    Radius = 0.0;
    for (const CPoint3d& c : Corners) Radius = std::max(Radius, Distance3d(Center, c));
}

void CBoundBox::MoveAlong(const CPoint3d& d, double t)
{
    if (!IsUsableLength(t)) return;
    CPoint3d v = d * t;
    for (CPoint3d& c : Corners) c += v;
    for (CPlane& f : Faces) f.Translate(d, t);
    Center += v;
    // The limits are read back from the moved corners, so both descriptions of the box stay equal.
    XMin = Corners[0].x;
    YMin = Corners[0].y;
    ZMin = Corners[0].z;
    XMax = Corners[7].x;
    YMax = Corners[7].y;
    ZMax = Corners[7].z;
}

void CBoundBox::MoveBetween(const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d u;
    double t = u.SetUnitDirectionLen(a, b);
    MoveAlong(u, t);
}

bool CBoundBox::FindCornerInside(const CBoundBox& other, CPoint3d& out) const
{
    // Only this box's corners are tested; boxes that overlap without one of them inside the other
    // give false.
    for (const CPoint3d& c : Corners)
        if (c.IsInBox(other)) {
            out = c;
            return true;
        }
    return false;
}

bool CBoundBox::CrossSegment(const CPoint3d& a, const CPoint3d& b, CPoint3d& out, CPlane& plane) const
{
    for (const CPlane& f : Faces) {
        double fa = f.ValueAt(a), fb = f.ValueAt(b);
        // The ends must lie on opposite sides, with 0.0003 of slack: fa = 0.0002 and fb = 5 still
        // count as reaching the plane.
        bool reaches = (fa < 0.0003 && fb > -0.0003) || (fa > -0.0003 && fb < 0.0003);
        if (!reaches) continue;
        CPoint3d q;
        if (f.IntersectLine(a, b, q) == 0) {
            out = q;
            plane = f;
            return true;
        }
    }
    return false;
}
