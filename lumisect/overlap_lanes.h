// The separating-axis test of a triangle against several cubes of one half
// edge at once, one cube to a lane: a corner inside the cube, or else every
// axis of TriangleOverlapsCube with the same operations in the same order,
// so each lane decides exactly as the one-cube test does. Returns the lanes
// that overlap as bits; cx, cy, cz are the cube centres.
//
// No include guard: octree.cpp includes it once for four lanes (SSE2), once
// for eight (AVX) and once for sixteen (AVX-512: two triangles, eight lanes
// each), into namespaces that define the vector type V, the operations on
// it, and Coord(v, k, a): coordinate a of corner k of the triangle (or
// triangles) v, in every lane.

template <class Corners>
inline unsigned OverlapLanes(const Corners& v, V cx, V cy, V cz, float h)
{
    const V hv = Set1(h), nh = Set1(-h);
    V x[3], y[3], z[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = Sub(Coord(v, k, 0), cx);
        y[k] = Sub(Coord(v, k, 1), cy);
        z[k] = Sub(Coord(v, k, 2), cz);
    }
    // A corner inside the cube.
    V corner = Zero();
    for (int k = 0; k < 3; ++k)
        corner = Or(corner, And(And(CmpLe(Abs(x[k]), hv), CmpLe(Abs(y[k]), hv)),
                                               CmpLe(Abs(z[k]), hv)));
    // Separated: lanes some axis rejects.
    auto outside = [&](V p, V q, V r) {
        return Or(CmpGt(Min(p, q), r), CmpLt(Max(p, q), Sub(Zero(), r)));
    };
    V out = Or(CmpGt(Min(x[0], Min(x[1], x[2])), hv), CmpLt(Max(x[0], Max(x[1], x[2])), nh));
    out = Or(out, Or(CmpGt(Min(y[0], Min(y[1], y[2])), hv), CmpLt(Max(y[0], Max(y[1], y[2])), nh)));
    out = Or(out, Or(CmpGt(Min(z[0], Min(z[1], z[2])), hv), CmpLt(Max(z[0], Max(z[1], z[2])), nh)));
    // Edges e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2.
    V ex[3], ey[3], ez[3];
    for (int k = 0; k < 3; ++k) {
        const int a = k, b = (k + 1) % 3;
        ex[k] = Sub(x[b], x[a]);
        ey[k] = Sub(y[b], y[a]);
        ez[k] = Sub(z[b], z[a]);
    }
    // The plane: m = e0 x e1, o = -m . v0.
    const V mx = Sub(Mul(ey[0], ez[1]), Mul(ez[0], ey[1]));
    const V my = Sub(Mul(ez[0], ex[1]), Mul(ex[0], ez[1]));
    const V mz = Sub(Mul(ex[0], ey[1]), Mul(ey[0], ex[1]));
    const V dot0 = Add(Add(Mul(mx, x[0]), Mul(my, y[0])), Mul(mz, z[0]));
    const V o = Sub(Zero(), dot0);
    auto pick = [&](V m) {
        const V pos = CmpGt(m, Zero());
        return Or(And(pos, nh), AndNot(pos, hv));
    };
    const V dmin = Add(Add(Mul(mx, pick(mx)), Mul(my, pick(my))), Mul(mz, pick(mz)));
    out = Or(out, CmpGt(Add(dmin, o), Zero()));
    out = Or(out, CmpLt(Add(Sub(Zero(), dmin), o), Zero()));
    // The nine edge axes; for edge k vertices k and k + 1 project alike.
    for (int k = 0; k < 3; ++k) {
        const int f = k, t = (k + 2) % 3;
        const V ax = Abs(ex[k]), ay = Abs(ey[k]), az = Abs(ez[k]);
        // x: -e.z p.y + e.y p.z; y: e.z p.x - e.x p.z; z: -e.y p.x + e.x p.y.
        auto px = [&](int i) { return Add(Mul(Sub(Zero(), ez[k]), y[i]), Mul(ey[k], z[i])); };
        auto py = [&](int i) { return Sub(Mul(ez[k], x[i]), Mul(ex[k], z[i])); };
        auto pz = [&](int i) { return Add(Mul(Sub(Zero(), ey[k]), x[i]), Mul(ex[k], y[i])); };
        out = Or(out, outside(px(f), px(t), Mul(hv, Add(az, ay))));
        out = Or(out, outside(py(f), py(t), Mul(hv, Add(az, ax))));
        out = Or(out, outside(pz(f), pz(t), Mul(hv, Add(ay, ax))));
    }
    return static_cast<unsigned>(MoveMask(Or(corner, AndNot(out, AllOnes()))));
}
