// The inside test of a solid told where its faces lie.
#pragma once

#include <vector>

class CBoundBox;
class CPoint3d;
class CSolid;

// What CSolid::IsPointInside answers, told boxes that hold the cells of the
// solid's faces (faceBoxes[i] those of face i; an empty box, or none,
// tells nothing): a face whose box lies wholly behind the point, or off a
// ray, is not gone through. A solid with many holes has two big faces of
// thousands of cells, and most rays leave one of them behind.
int IsPointInsideBoxed(CSolid& solid, const CPoint3d& p, const std::vector<CBoundBox>& faceBoxes);
