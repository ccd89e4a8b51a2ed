// The roof laid by points: the top of the roof A in plan, then the eave
// corners one after another. Each new corner C lays a roof plane between
// the eave edge B-C and the top; from the second plane on a ridge tile
// covers the hip A-B the plane shares with the one before, and the planes
// are gathered in one group. Each plane with its tile is one undo step.
#pragma once

#include "geometry/point3d.h"

class CGroup;
class CSmartLine;
class CSolid;
class CVexoDoc;

class CRoofByPoints {
public:
    enum Result { kTaken = 0, kPlaneLaid = 1, kRefused = 2, kFailed = 3 };

    // A new roof: the slope in degrees and the height of the eaves.
    void Start(double slopeDegrees, double height);
    // The next point in plan: A, then B, then every further point is a C.
    // A refused C (the width or the length of the first plane is zero) is
    // reported once; the point is ignored and the next one is not checked.
    Result TakePoint(CVexoDoc* doc, const CPoint3d& p);
    // The step the next point completes: 0 for A, 1 for B, 2 for a C.
    int Step() const { return m_Step; }

    double m_Slope = 30.0;
    double m_Height = 2700.0;
    CPoint3d m_A, m_B, m_C;
    // The top's rise above the eaves, set by the first plane.
    double m_Rise = 0.0;
    int m_Planes = 0;
    CSolid* m_FirstPlane = nullptr;
    CSolid* m_LastPlane = nullptr;
    CGroup* m_Group = nullptr;
    CSmartLine* m_RidgeProfile = nullptr;
    int m_Tiles = 0;

private:
    int m_Step = 0;
    bool m_Checked = false;
};
