// The small surface and trim line whose DXF text the export tests pin down,
// shared by the byte-exact test and the program that writes a whole file for
// the independent reader.
#pragma once

#include "platform/file.h"
#include "surfaces/surface.h"
#include "surfaces/trimline.h"

// A 20 x 10 sheet of 3 x 2 nodes whose middle column is raised by 0.1: its
// two edges along s bend just enough to keep their middle node, yet stay
// within the 0.1 chord, so they come out as three-vertex polylines; the two
// edges along t are straight two-point lines.
inline int MakeBentSheet(CSurface& s)
{
    if (s.Create(3, 2)) return 1;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) s.GetNodeAt(i, j)->SetPoint(CPoint3d(10.0 * i, 10.0 * j, i == 1 ? 0.1 : 0.0));
    return s.Rebuild(1);
}

// A polyline trim line round three sides of a rectangle, one corner lifted,
// with a collinear point on its first side that the export drops.
inline int MakeBracketTrim(CTrimLine& line)
{
    const CPoint3d pts[] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 2.5}, {0, 5, 0}};
    if (line.Init(5)) return 1;
    line.m_type = 1;
    for (int i = 0; i < 5; ++i) {
        CTrimPoint* p = line.GetNode(i);
        p->x = pts[i].x, p->y = pts[i].y, p->z = pts[i].z;
        p->s = 1.0 + pts[i].x / 10.0;
        p->t = 1.0 + pts[i].y / 5.0;
    }
    return line.UpdateSpline();
}
