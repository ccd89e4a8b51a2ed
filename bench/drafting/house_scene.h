// The house of the hidden-line benchmark: brick courses on four walls with
// window openings, then roof planks, every element a box; and the view it is
// seen in (turned 30 degrees about the vertical, tilted 20 degrees), so that
// three sides of each box show. Plain numbers only, so that both sides of
// the comparison can use it.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace house {

using Vec3 = std::array<double, 3>;

struct Box {
    double x0, y0, z0, x1, y1, z1;
};

// Boxes of the house until the face count is reached: courses of bricks
// 25 x 12 x 6.5 round a 10 m x 8 m plan, windows left open, then planks on
// the two roof slopes.
inline std::vector<Box> House(int faces)
{
    std::vector<Box> boxes;
    const int wanted = faces / 6;
    const double W = 10000, D = 8000, bl = 250, bh = 65, bw = 120;
    auto inWindow = [](double along, double z) {
        const double m = std::fmod(along, 2000.0);
        return m > 600 && m < 1400 && z > 900 && z < 2100;
    };
    for (int course = 0; static_cast<int>(boxes.size()) < wanted && course < 400; ++course) {
        const double z = course * bh;
        const double shift = (course % 2) * bl / 2;
        for (int wall = 0; wall < 4 && static_cast<int>(boxes.size()) < wanted; ++wall) {
            const double len = (wall % 2 == 0) ? W : D;
            for (double a = shift; a + bl <= len && static_cast<int>(boxes.size()) < wanted; a += bl) {
                if (inWindow(a, z)) continue;
                switch (wall) {
                case 0: boxes.push_back({a, 0, z, a + bl, bw, z + bh}); break;
                case 1: boxes.push_back({W - bw, a, z, W, a + bl, z + bh}); break;
                case 2: boxes.push_back({W - a - bl, D - bw, z, W - a, D, z + bh}); break;
                default: boxes.push_back({0, D - a - bl, z, bw, D - a, z + bh}); break;
                }
            }
        }
    }
    // Roof planks along the ridge, stepping up the slopes.
    for (int row = 0; static_cast<int>(boxes.size()) < wanted; ++row) {
        const double y = (row % 40) * 100.0, z = 400 * 65.0 / 4 + (row % 40) * 50.0 + (row / 40) * 20.0;
        boxes.push_back({0, y, z, W, y + 100, z + 20});
    }
    return boxes;
}

// The view: turned 30 degrees about z, then tilted 20 degrees about x.
struct ViewMap {
    double c1 = std::cos(0.5236), s1 = std::sin(0.5236), c2 = std::cos(0.349), s2 = std::sin(0.349);
    // Model to view: x, y in the drawing plane, z towards the viewer.
    Vec3 operator()(double x, double y, double z) const
    {
        const double xr = c1 * x - s1 * y, yr = s1 * x + c1 * y;
        // Looking along +y (front view) tilted: drawing y from model z.
        return {xr, c2 * z + s2 * yr, -(c2 * yr) + s2 * z};
    }
};

inline std::array<Vec3, 8> Corners(const Box& b)
{
    return {Vec3{b.x0, b.y0, b.z0}, Vec3{b.x1, b.y0, b.z0}, Vec3{b.x1, b.y1, b.z0}, Vec3{b.x0, b.y1, b.z0},
            Vec3{b.x0, b.y0, b.z1}, Vec3{b.x1, b.y0, b.z1}, Vec3{b.x1, b.y1, b.z1}, Vec3{b.x0, b.y1, b.z1}};
}

// The six faces of a box, corners counterclockwise seen from outside.
constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace house
