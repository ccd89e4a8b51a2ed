// Blocks and cylinders for the solid tests, each from parameters that hold
// the given sizes; nullptr when the solid cannot be built.
#pragma once

#include "history/parametr.h"
#include "solids/solid.h"

#include <memory>

inline CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

inline std::unique_ptr<CSolid> Block(double x, double y, double z, CPoint3d corner = CPoint3d())
{
    auto solid = std::make_unique<CSolid>();
    CParametr dx = Param("dx", x), dy = Param("dy", y), dz = Param("dz", z);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

inline std::unique_ptr<CSolid> Cylinder(double d, double h, CPoint3d base = CPoint3d())
{
    auto solid = std::make_unique<CSolid>();
    CParametr pd = Param("d", d), ph = Param("h", h);
    if (solid->CreateCylinder(&base, &pd, &ph, 0)) return nullptr;
    return solid;
}
