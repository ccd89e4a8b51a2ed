// An independent solid modeller as the reference for the Boolean tests: the
// same axis-aligned blocks and cylinders built as exact solids, cut and
// fused, and their volume integrated. Only occt_oracle.cpp sees the
// library; the tests see these plain structures.
#pragma once

#include <string>
#include <vector>

struct OracleShape {
    enum Kind { kBlock, kCylinder };
    Kind kind = kBlock;
    // A block's lowest corner, a cylinder's base centre.
    double x = 0.0, y = 0.0, z = 0.0;
    // A block's sides along X, Y and Z.
    double dx = 0.0, dy = 0.0, dz = 0.0;
    // A cylinder: diameter, height, and its axis (0 X, 1 Y, 2 Z, pointing
    // up the axis from the base).
    double d = 0.0, h = 0.0;
    int axis = 2;
};

struct OracleResult {
    bool ok = false;
    double volume = 0.0;
    double area = 0.0;  // of the exact faces
    std::string error;
};

// The first shape with the others taken away (subtract[i] set) or added in
// turn: shapes[0] op shapes[1], then that op shapes[2], ... subtract holds
// one flag per shape after the first.
OracleResult OracleBooleanChain(const std::vector<OracleShape>& shapes, const std::vector<bool>& subtract);

// A single shape's exact volume as the modeller integrates it (checks the
// construction itself).
OracleResult OracleVolume(const OracleShape& shape);

// A shape turned after it is built: by `angle` radians, right-handed, about
// the line through `pivot` along `axis`. No turn when the angle is 0.
struct OracleTurn {
    double pivot[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
    double angle = 0.0;
};

// OracleBooleanChain with each shape turned first (one turn per shape).
OracleResult OracleBooleanChainTurned(const std::vector<OracleShape>& shapes, const std::vector<OracleTurn>& turns,
                                      const std::vector<bool>& subtract);
