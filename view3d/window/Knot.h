// CKnot: the marker of a knot (a point of a figure the user can grab) among
// a 3D view's temporaries. The view owns its markers, draws them after the
// scene and deletes them when its temporaries are cleared. A marker made
// from a picked primitive remembers it, so that it can be found again and
// taken away when the knot leaves a selection.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/types.h"

class CView3d;

class CKnot {
public:
    // Every marker is drawn in this colour, whatever colour it carries.
    static constexpr COLORREF kMarkerColour = 0x68CCCA;

    // A marker at a bare point: no primitive, tag 0, number 0, colour 0xFFFF.
    explicit CKnot(const CPoint3d& p);
    // A marker of a picked primitive at its point in the active document
    // (message 296 without one; the origin when its figure is gone). The
    // primitive keeps its figure, part, indices and kind; it takes the next
    // running number.
    CKnot(const CSelectPrim& prim, short tag, COLORREF colour);
    virtual ~CKnot() = default;
    CKnot(const CKnot&) = default;
    CKnot& operator=(const CKnot&) = default;

    // A point of size 4 in the marker colour, unlit.
    void Draw(CView3d* view) const;
    // Reads the point again from the figure (after the knot moved); false
    // when the figure or its point is gone.
    bool Refresh();

    CPoint3d m_Point;
    CSelectPrim m_Prim;
    short m_Tag = 0;
    int m_Number = 0;
    COLORREF m_Colour = 0xFFFF;

    // How many markers of primitives were made since the program started.
    static int s_Made;
};

// Two records name the same knot: same part, figure and indices (the kind
// is not compared).
bool IsSameKnot(const CSelectPrim& a, const CSelectPrim& b);
