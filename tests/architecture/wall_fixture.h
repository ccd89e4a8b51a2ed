// Shared pieces of the wall tests: a document with a storey, walls drawn on
// it point by point, and the measures the tests compare with hand values.
#pragma once

#include "../document/doc_fixture.h"
#include "../record_fixtures/bytes.h"

#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/wall_solid.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>
#include <vector>

namespace wall_fixture {

inline CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

class WallDocTest : public doctest::ActiveDocTest {
protected:
    void SetUp() override
    {
        doctest::ActiveDocTest::SetUp();
        floor = doc.AddFloor("Floor-1");
        ASSERT_NE(floor, nullptr);
    }

    // A wall of the storey along the points (one axis segment per pair),
    // its joins found as the drawing command finds them after each click.
    // With `dimensions` every segment gets its length dimension, as the
    // panel's "Добавлять размеры" box gives it.
    CSmartWall* Draw(std::vector<CPoint3d> pts, double thickness = 300.0, double height = 2700.0, int side = 2,
                     bool dimensions = false)
    {
        auto* wall = new CSmartWall(height, thickness, floor->m_Level, side);
        wall->m_PlanMode = 1;
        wall->m_NeedsRebuild = 1;
        EXPECT_EQ(floor->AddFigure(wall, 1), 0);
        for (size_t i = 0; i + 1 < pts.size(); ++i) wall->AddAxisSegment(&pts[i], &pts[i + 1], dimensions);
        return wall;
    }
    // The storey's full regeneration and the walls' solids.
    void Regenerate()
    {
        CSmartWall::RegenerateWalls(floor);
        EXPECT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
    }
    CParametr* Param(double value)
    {
        return doc.AddParamAutoName(FormatString("%6.2f", value), nullptr);
    }

    CFloor* floor = nullptr;
};

// The solid's volume, and whether every face edge has a partner (closed).
inline double Volume(CSolid& s) { return s.GetVolume(0.5); }
inline bool Closed(CSolid& s)
{
    for (int i = 0; i < s.GetSurfaceCount(); ++i)
        if (s.HasFreeEdge(i)) return false;
    return s.GetSurfaceCount() > 0;
}

// Plan end points of a line.
inline CPoint3d Start(CSmartLine* l) { return *l->GetPoints(); }
inline CPoint3d End(CSmartLine* l) { return *l->GetLastPoint(); }

}  // namespace wall_fixture
