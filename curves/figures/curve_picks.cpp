// What the document's picks ask of curve figures: the circle of a picked
// fillet and the crossings of two picked curves. Installed at start-up.
#include "curves/figures/contour.h"
#include "curves/figures/fillet.h"
#include "document/command_protocol.h"

namespace {

bool FilletCircle(const CFillet* fillet, CPoint3d& centre, double& radius)
{
    if (!fillet) return false;
    centre = fillet->m_Center;
    radius = fillet->GetRadius();
    return true;
}

int Crossings(CFigure* first, CFigure* second, CPoint3d*& points)
{
    auto* curve = dynamic_cast<CContour*>(first);
    auto* partner = dynamic_cast<CContour*>(second);
    return curve && partner ? curve->Crossing(partner, points) : 0;
}

const bool g_Installed = [] {
    CurvePickServices services;
    services.filletCircle = &FilletCircle;
    services.crossings = &Crossings;
    SetCurvePickServices(services);
    return true;
}();

}  // namespace
