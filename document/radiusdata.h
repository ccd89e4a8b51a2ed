// CRadiusData: the circle a radius query answers (CFigure::GetRadius,
// CVexoDoc::GetRadiusOfPrim): centre and radius.
#pragma once

#include "geometry/point3d.h"

class CRadiusData {
public:
    CPoint3d m_Center;
    double m_Radius = 0.0;
};
