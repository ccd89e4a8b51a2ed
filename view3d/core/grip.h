// CGrip: a small square drag handle that a figure's editing mode places on
// one of its points. Grips live in the document's grip list (the document
// owns and deletes them), are drawn at the end of the scene, take a button
// press before the camera does and re-read their points after every release.
//
// What the document provides is reached through one hook
// (SetGripPointLookup); the document sees a grip as a CDragHandle and the
// view as a CPickView (the CView3dPicker base of CView3d).
#pragma once

#include "document/pick_view.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/types.h"

class CVexoDoc;

// Called at every drag step with the grip's primitive, the unit direction
// and the distance of the step; 0 ends the drag.
using GripMoveFn = BYTE (*)(CSelectPrim& prim, const CPoint3d& dir, double dist);
// Called when the drag ends; its result is the drag's result.
using GripEndFn = int (*)(CSelectPrim& prim);
// The current point of a primitive (CVexoDoc::GetPointOfPrim); false when
// the document cannot give it.
using GripPointLookup = bool (*)(CVexoDoc* doc, const CSelectPrim& prim, CPoint3d& out);
void SetGripPointLookup(GripPointLookup lookup);

class CGrip : public CDragHandle {
public:
    static constexpr COLORREF kFreeColor = 0x00FF00;  // green
    static constexpr COLORREF kAxisColor = 0x0000FF;  // red

    CPoint3d m_Point;
    CPoint3d m_Corners[4];
    int m_OnAxis = 0;
    CPoint3d m_Axis{1, 0, 0};
    COLORREF m_Color = kFreeColor;
    CGrip* m_Link = nullptr;  // borrowed
    int m_Index = 0;
    CSelectPrim m_Prim;
    int m_PrimType = -1;      // -1: no primitive
    GripMoveFn m_OnMove = nullptr;
    GripEndFn m_OnEnd = nullptr;

    // A free grip at a point.
    explicit CGrip(const CPoint3d& point);
    // A grip that moves only along an axis.
    CGrip(const CPoint3d& point, const CPoint3d& axis);
    ~CGrip() override = default;

    // Callbacks, the primitive the grip shows (its kind becomes the type),
    // a linked grip and the owner's point number.
    void SetTarget(GripMoveFn onMove, const CSelectPrim& prim, CGrip* link, int index, GripEndFn onEnd);

    // Lighting off, the grip colour, one filled square around the corners
    // with half-size GetPickTolerance() / 3. Lighting is left off.
    void Draw3D(const CPickView* view) const override;
    // True when the cursor (client x, y) is over the grip: within the pick
    // tolerance in the view plane (parallel), or within the perspective
    // tolerance in pixels (perspective).
    bool HitTest(const CPickView* view, int keyFlags, int x, int y) const override;
    // Moves the point and the corners by dir * dist.
    void Move(const CPoint3d& dir, double dist);
    // The point and corners jump to the primitive's current point.
    void UpdateFromPick(CVexoDoc* doc) override;
    // One drag step towards a world cursor point; false when the move
    // callback ends the drag.
    bool DragStep(const CPoint3d& cursor);
    // The whole drag: steps at every message until the button release (or
    // until the move callback answers 0), then the end callback's result
    // (0 without one).
    int Drag(CPickView* view, int keyFlags, int x, int y) override;
};
