// CLineRect: a polyline figure that is an axis-parallel rectangle of five
// vertices in the XY plane and remembers its width and height. Every test
// for a polyline accepts it; its property edit resizes it by typed sides,
// and losing a piece makes it a plain polyline.
#pragma once

#include "curves/figures/linefig.h"

class CLineRect : public CLineFig {
    DECLARE_SERIAL(CLineRect)
public:
    CLineRect();
    CLineRect(const CPoint3d& corner, double width, double height);
    // From two opposite corners (see SetCorners).
    CLineRect(const CPoint3d& a, const CPoint3d& b);
    CLineRect(const CLineRect& src);

    // Vertex 0 (min x, min y, 0), then (max x, min y), (max x, max y),
    // (min x, max y) and vertex 0 again; z is 0 whatever the corners' z.
    void SetCorners(const CPoint3d& a, const CPoint3d& b);

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    // The size dialog; width and height are read again from the vertices.
    void EditProperties() override;
    // The polyline's cut; the rectangle then gives way to a plain polyline
    // through its remaining vertices (returned for the caller to add) and
    // is left empty. A piece the cut split off is added here.
    CFigure* CutPieceAt(const CSelectPrim* prim, const CPoint3d& p) override;

    // Width and height from the vertices (vertex 1 - vertex 0 in x, vertex
    // 2 - vertex 0 in y).
    void TakeSizeFromVertices();

    double m_Width = 0.0;
    double m_Height = 0.0;
};

// The program's size dialog for rectangles: it shows the text of the
// sides and resizes the rectangle on OK; false on Cancel. The interface
// installs it; without it the property edit does nothing.
using RectangleSizeEditor = bool (*)(CLineRect* rect, const char* text);
void SetRectangleSizeEditor(RectangleSizeEditor editor);
