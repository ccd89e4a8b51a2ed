// The hip roof generators on plain outlines. Each case gives an outline,
// the slope, and what a roof over it must be by hand: the type and the
// configuration, the number of facets and of caps long enough to make, and
// the ridge points worked out on paper (a ridge over a wing of width w
// stands w/2 in from its eaves at height w/2 * tan(slope)). Every roof is
// then held to what any hip roof must satisfy: each facet's boundary lies
// in its plane, the plane rises at the slope, and the facets cover the
// outline once, so their areas add up to the outline's area / cos(slope).
#include "architecture/roof_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = M_PI / 180.0;
// The arc of the default cap section: radius 80 over 2 * asin(77.46 / 80).
const double kProfileLength = 80.0 * 2.0 * (M_PI - std::asin(77.46 / 80.0));

roof::Outline Closed(std::vector<std::pair<double, double>> xy)
{
    roof::Outline out;
    for (auto [x, y] : xy) out.emplace_back(x, y, 0.0);
    out.push_back(out.front());
    return out;
}

double PlanArea(const roof::Outline& v)
{
    double twice = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) twice += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
    return std::abs(twice) / 2;
}

struct Ridge {
    double x, y, z;
};

struct Case {
    const char* name;
    roof::Outline outline;
    double slopeDeg;
    int type;
    char config;
    size_t facets;
    size_t caps;               // caps long enough to be made
    std::vector<Ridge> ridge;  // every point that must be a facet corner
};

// Builds the roof the way the smart roof does: oriented, typed by shape.
bool Build(const roof::Outline& outline, double slope, roof::Plan& plan, std::string& error)
{
    roof::Outline v = outline;
    roof::Frame frame;
    int type = -1;
    if (!roof::SetupOutline(v, frame, type, 0.1)) return false;
    return roof::BuildPlan(type, v, slope, plan, error);
}

bool HasCorner(const roof::Plan& plan, const Ridge& r)
{
    for (const roof::Facet& f : plan.facets)
        for (const CPoint3d& p : f.chain)
            if (std::abs(p.x - r.x) < 1e-6 && std::abs(p.y - r.y) < 1e-6 && std::abs(p.z - r.z) < 1e-6) return true;
    return false;
}

std::vector<double> SortedAreas(const roof::Plan& plan)
{
    std::vector<double> out;
    for (const roof::Facet& f : plan.facets) out.push_back(roof::PolygonArea(roof::FacetPolygon(f)));
    std::sort(out.begin(), out.end());
    return out;
}

// Same facets (by area) and same corners, whatever the vertex order.
void ExpectSameRoof(const roof::Plan& a, const roof::Plan& b, const std::string& what)
{
    EXPECT_EQ(a.config, b.config) << what;
    const std::vector<double> x = SortedAreas(a), y = SortedAreas(b);
    ASSERT_EQ(x.size(), y.size()) << what;
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], y[i], 1e-3) << what << " facet " << i;
    for (const roof::Facet& f : a.facets)
        for (const CPoint3d& p : f.chain) EXPECT_TRUE(HasCorner(b, {p.x, p.y, p.z})) << what << " " << p.x << " " << p.y;
}

TEST(RoofGenerators, HipRoofsOverTheOutlineShapes)
{
    const double t40 = std::tan(40 * kDeg);
    // A T: the bar 12000 long and 4000 deep on top of a stem 3000 wide and
    // 3000 long from x 4000 to 7000; listed from the bar's top right corner.
    const roof::Outline tee = Closed({{12000, 7000}, {0, 7000}, {0, 3000}, {4000, 3000}, {4000, 0}, {7000, 0},
                                      {7000, 3000}, {12000, 3000}});
    // The T with its bar 1000 deeper left of the stem than right of it.
    const roof::Outline teeDeeper = Closed({{12000, 7000}, {0, 7000}, {0, 2000}, {4000, 2000}, {4000, 0},
                                            {7000, 0}, {7000, 3000}, {12000, 3000}});
    const Case cases[] = {
        // The ridge over the 6000 width runs 4000 long between the hips.
        {"rectangle 6000 x 10000", Closed({{0, 0}, {6000, 0}, {6000, 10000}, {0, 10000}}), 40, roof::kFourSided, '1',
         4, 5, {{3000, 3000, 3000 * t40}, {3000, 7000, 3000 * t40}}},
        {"rectangle 10000 x 6000", Closed({{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}}), 40, roof::kFourSided, '0',
         4, 5, {{3000, 3000, 3000 * t40}, {7000, 3000, 3000 * t40}}},
        // Four triangles up to one apex, no ridge cap.
        {"square 8000", Closed({{0, 0}, {8000, 0}, {8000, 8000}, {0, 8000}}), 45, roof::kFourSided, '0', 4, 4,
         {{4000, 4000, 4000}}},
        // Wings 4000 wide along x (10000 long) and along y (8000 long).
        {"L of equal wings", Closed({{0, 0}, {10000, 0}, {10000, 4000}, {4000, 4000}, {4000, 8000}, {0, 8000}}), 45,
         roof::kSixSided, 'S', 6, 7, {{8000, 2000, 2000}, {2000, 2000, 2000}, {2000, 6000, 2000}}},
        {"L listed from the inside corner",
         Closed({{4000, 4000}, {4000, 8000}, {0, 8000}, {0, 0}, {10000, 0}, {10000, 4000}}), 45, roof::kSixSided, 'S',
         6, 7, {{8000, 2000, 2000}, {2000, 2000, 2000}, {2000, 6000, 2000}}},
        // The x wing 3000 wide: its ridge is lower and ends in the y wing.
        {"L, narrower x wing", Closed({{0, 0}, {10000, 0}, {10000, 3000}, {4000, 3000}, {4000, 8000}, {0, 8000}}),
         45, roof::kSixSided, 'C', 6, 8, {{8500, 1500, 1500}, {2000, 6000, 2000}, {2000, 2000, 2000}}},
        {"L, narrower y wing", Closed({{0, 0}, {10000, 0}, {10000, 4000}, {3000, 4000}, {3000, 8000}, {0, 8000}}),
         45, roof::kSixSided, 'B', 6, 8, {{8000, 2000, 2000}, {1500, 6500, 1500}, {2000, 2000, 2000}}},
        // The x wing shorter than it is wide: its ridge would run backwards,
        // so the hips of its end meet the far side's plane instead.
        {"L, squat wide wing", Closed({{0, 0}, {6000, 0}, {6000, 7000}, {3000, 7000}, {3000, 12000}, {0, 12000}}), 45,
         roof::kSixSided, 'D', 6, 8, {{3000, 3000, 3000}, {3000, 4000, 3000}, {1500, 10500, 1500}, {1500, 5500, 1500}}},
        // Seven facets: the bar's underside edges form one facet.
        {"T, equal bar ends", tee, 45, roof::kEightT, 'S', 7, 8,
         {{10000, 5000, 2000}, {2000, 5000, 2000}, {5500, 1500, 1500}, {5500, 4500, 1500}}},
        {"T, deeper left end", teeDeeper, 45, roof::kEightT, 'B', 8, 11, {{2500, 4500, 2500}, {10000, 5000, 2000}}},
        {"T, deeper right end",
         Closed({{12000, 7000}, {0, 7000}, {0, 3000}, {4000, 3000}, {4000, 0}, {7000, 0}, {7000, 2000}, {12000, 2000}}),
         45, roof::kEightT, 'A', 8, 11,
         {{9500, 4500, 2500}, {2000, 5000, 2000}, {6500, 4500, 2500}, {6000, 5000, 2000}, {5500, 1500, 1500},
          {5500, 3500, 1500}}},
        // Base 4000 deep, arms 4000 wide: E meets J and F meets K.
        {"U, base as deep as the arms are wide",
         Closed({{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 4000}, {4000, 4000}, {4000, 10000},
                 {0, 10000}}),
         45, roof::kEightU, 'S', 8, 9,
         {{2000, 2000, 2000}, {10000, 2000, 2000}, {10000, 8000, 2000}, {2000, 8000, 2000}}},
        // A shallow base (3000) under a 4000 right arm and a 2500 left arm.
        {"U, shallow base, narrow left arm",
         Closed({{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 3000}, {2500, 3000}, {2500, 10000},
                 {0, 10000}}),
         45, roof::kEightU, 'B', 8, 11, {{10000, 8000, 2000}, {1250, 8750, 1250}, {1500, 1500, 1500}}},
        // The same shallow base under a 5000 left arm.
        {"U, shallow base, wide left arm",
         Closed({{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 3000}, {5000, 3000}, {5000, 10000},
                 {0, 10000}}),
         45, roof::kEightU, 'C', 8, 11,
         {{10000, 8000, 2000}, {2500, 7500, 2500}, {3500, 1500, 1500}, {9500, 1500, 1500}, {2500, 2500, 2500},
          {10000, 2000, 2000}}},
        // A 4000 base under a 3000 right arm and a 5000 left arm.
        {"U, deep base, wide left arm",
         Closed({{0, 0}, {12000, 0}, {12000, 10000}, {9000, 10000}, {9000, 4000}, {5000, 4000}, {5000, 10000},
                 {0, 10000}}),
         45, roof::kEightU, 'A', 8, 11,
         {{10500, 8500, 1500}, {2500, 7500, 2500}, {10000, 2000, 2000}, {3000, 2000, 2000}, {2500, 2500, 2500},
          {10500, 2500, 1500}}},
    };
    for (const Case& c : cases) {
        const double slope = c.slopeDeg * kDeg;
        for (bool reversed : {false, true}) {
            const std::string what = std::string(c.name) + (reversed ? ", clockwise" : "");
            roof::Plan plan;
            std::string error;
            ASSERT_TRUE(Build(reversed ? roof::Reversed(c.outline) : c.outline, slope, plan, error))
                << what << ": " << error;
            EXPECT_EQ(plan.type, c.type) << what;
            EXPECT_EQ(plan.config, c.config) << what;
            EXPECT_EQ(plan.facets.size(), c.facets) << what;
            EXPECT_EQ(roof::CapsToMake(plan, kProfileLength).size(), c.caps) << what;
            for (const Ridge& r : c.ridge) EXPECT_TRUE(HasCorner(plan, r)) << what << " lacks " << r.x << " " << r.y;
            double area = 0;
            for (const roof::Facet& f : plan.facets) {
                const CPoint3d n = f.plane.Normal();
                EXPECT_NEAR(std::acos(std::abs(n.z) / std::sqrt(n.Dot(n))), slope, 1e-9) << what;
                // The chain starts with the facet's own eave edge.
                EXPECT_LT(Distance3d(f.chain[0], plan.outline[static_cast<size_t>(f.edge)]), 1e-9) << what;
                EXPECT_LT(Distance3d(f.chain[1], plan.outline[static_cast<size_t>(f.edge + 1)]), 1e-9) << what;
                for (const CPoint3d& p : f.chain) EXPECT_NEAR(f.plane.ValueAt(p), 0.0, 1e-6) << what;
                area += roof::PolygonArea(roof::FacetPolygon(f));
            }
            EXPECT_NEAR(area, PlanArea(c.outline) / std::cos(slope), 1e-3) << what;
            if (reversed) {
                roof::Plan forward;
                ASSERT_TRUE(Build(c.outline, slope, forward, error)) << what;
                ExpectSameRoof(forward, plan, what);
            }
        }
    }
}

// The T and the U are re-started at the vertex that puts their inside
// corners in place: listed from any vertex they give the same roof.
TEST(RoofGenerators, EightCornersFromAnyStartGiveTheSameRoof)
{
    const roof::Outline shapes[] = {
        Closed({{12000, 7000}, {0, 7000}, {0, 3000}, {4000, 3000}, {4000, 0}, {7000, 0}, {7000, 3000}, {12000, 3000}}),
        Closed({{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 4000}, {4000, 4000}, {4000, 10000},
                {0, 10000}}),
    };
    for (const roof::Outline& shape : shapes) {
        roof::Plan first;
        std::string error;
        ASSERT_TRUE(Build(shape, 45 * kDeg, first, error)) << error;
        for (int k = 1; k < 8; ++k) {
            const std::string what = "type " + std::to_string(first.type) + " from vertex " + std::to_string(k);
            roof::Plan plan;
            ASSERT_TRUE(Build(roof::Restart(shape, k), 45 * kDeg, plan, error)) << what << ": " << error;
            ExpectSameRoof(first, plan, what);
        }
    }
}

TEST(RoofGenerators, RefusedOutlines)
{
    struct Refusal {
        const char* name;
        int type;
        roof::Outline outline;
        const char* message;
    };
    const Refusal cases[] = {
        {"four-sided of five corners", roof::kFourSided,
         Closed({{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}}), "Bad Polygone"},
        {"six-sided of four corners", roof::kSixSided, Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), "Bad Polygone"},
        // An octagon without inside corners has nothing to re-start at.
        {"convex octagon as a T", roof::kEightT,
         Closed({{2, 0}, {4, 0}, {6, 2}, {6, 4}, {4, 6}, {2, 6}, {0, 4}, {0, 2}}), "Imposible Geometry"},
        {"no roof type 4", 4, Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), ""},
    };
    for (const Refusal& c : cases) {
        roof::Plan plan;
        std::string error;
        EXPECT_FALSE(roof::BuildPlan(c.type, c.outline, 40 * kDeg, plan, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_TRUE(plan.facets.empty()) << c.name;
    }
}

}  // namespace
