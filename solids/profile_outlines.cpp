// The section outlines of the rolled profiles, closed polylines in the plane
// z = 0: an angle and a channel as their centre lines thickened to the inside
// by the wall, a rectangular tube as its outer rectangle and the rectangle
// the wall leaves inside; a round tube has none (its section is circles).
#include "solids/solid.h"

#include "curves/figures/linefig.h"
#include "history/parametr.h"
#include "platform/collections.h"

#include <memory>

int CSolid::MakeProfileOutlines(std::vector<CContour*>& out, int kind, double a, double b, double c, int centred)
{
    std::vector<std::vector<CPoint3d>> rings;
    switch (kind) {
    case 0:
        rings.push_back({{0, b, 0}, {0, 0, 0}, {a, 0, 0}, {a, c, 0}, {c, c, 0}, {c, b, 0}, {0, b, 0}});
        break;
    case 1:
        rings.push_back({{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {0, 0, 0}});
        rings.push_back({{c, c, 0}, {a - c, c, 0}, {a - c, b - c, 0}, {c, b - c, 0}, {c, c, 0}});
        break;
    case 2:
        rings.push_back({{0, b, 0}, {0, 0, 0}, {a, 0, 0}, {a, b, 0}, {a - c, b, 0}, {a - c, c, 0}, {c, c, 0},
                         {c, b, 0}, {0, b, 0}});
        break;
    case 3:
        return 0;
    default:
        return 1;
    }
    const CPoint3d shift = centred ? CPoint3d(-a / 2.0, -b / 2.0, 0) : CPoint3d();
    for (std::vector<CPoint3d>& ring : rings) {
        for (CPoint3d& p : ring) p = p + shift;
        out.push_back(new CLineFig(ring.data(), static_cast<int>(ring.size())));
    }
    return 0;
}

int CSolid::MakeProfileOutlines(CObArray* outlines, int kind, CParametr* a, CParametr* b, CParametr* t, int centred)
{
    if (!outlines || !a || !b || !t) return 1;
    std::vector<CContour*> made;
    if (MakeProfileOutlines(made, kind, a->m_Value, b->m_Value, t->m_Value, centred)) return 1;
    for (CContour* c : made) outlines->Add(c);
    return 0;
}
