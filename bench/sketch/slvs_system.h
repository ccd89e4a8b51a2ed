// The solver library's side of the sketch benchmarks: one system of
// parameters, entities and constraints drawn in the xy workplane through the
// origin. Group 1 holds the workplane and everything held constant, group 2
// is solved. Only in the comparison build (VEXO_BENCH_SLVS).
#pragma once

#ifdef VEXO_BENCH_SLVS
// The library's header calls memset without including its declaration.
#include <cstring>

#include <slvs.h>

#include <cstddef>
#include <vector>

namespace slvsbench {

constexpr Slvs_hGroup kFixed = 1;
constexpr Slvs_hGroup kSolved = 2;

class System {
public:
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> entities;
    std::vector<Slvs_Constraint> constraints;
    std::vector<Slvs_hConstraint> failed;
    Slvs_System sys{};
    // The workplane (entity 3) and its normal (entity 2); entity 1 is its origin.
    static constexpr Slvs_hEntity kPlane = 3;
    static constexpr Slvs_hEntity kNormal = 2;

    System()
    {
        const Slvs_hParam o0 = Param(kFixed, 0), o1 = Param(kFixed, 0), o2 = Param(kFixed, 0);
        entities.push_back(Slvs_MakePoint3d(1, kFixed, o0, o1, o2));
        double qw, qx, qy, qz;
        Slvs_MakeQuaternion(1, 0, 0, 0, 1, 0, &qw, &qx, &qy, &qz);
        const Slvs_hParam q0 = Param(kFixed, qw), q1 = Param(kFixed, qx), q2 = Param(kFixed, qy),
                          q3 = Param(kFixed, qz);
        entities.push_back(Slvs_MakeNormal3d(kNormal, kFixed, q0, q1, q2, q3));
        entities.push_back(Slvs_MakeWorkplane(kPlane, kFixed, 1, kNormal));
    }
    // The system points into the vectors: it is never copied.
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Slvs_hParam Param(Slvs_hGroup group, double value)
    {
        const Slvs_hParam h = static_cast<Slvs_hParam>(params.size() + 1);
        params.push_back(Slvs_MakeParam(h, group, value));
        return h;
    }
    // A point of the workplane as entity h, its x in group gx and its y in
    // group gy; the index of its x parameter in params (its y follows).
    size_t Point(Slvs_hEntity h, Slvs_hGroup gx, Slvs_hGroup gy, double x, double y)
    {
        const size_t at = params.size();
        const Slvs_hParam u = Param(gx, x), v = Param(gy, y);
        entities.push_back(Slvs_MakePoint2d(h, kSolved, kPlane, u, v));
        return at;
    }
    void Line(Slvs_hEntity h, Slvs_hEntity a, Slvs_hEntity b)
    {
        entities.push_back(Slvs_MakeLineSegment(h, kSolved, kPlane, a, b));
    }
    // A constraint in the workplane with the next handle; the reference
    // lasts until the next one is added.
    Slvs_Constraint& Constrain(int type, double value, Slvs_hEntity ptA, Slvs_hEntity ptB, Slvs_hEntity entityA,
                               Slvs_hEntity entityB)
    {
        const Slvs_hConstraint h = static_cast<Slvs_hConstraint>(constraints.size() + 1);
        constraints.push_back(Slvs_MakeConstraint(h, kSolved, type, kPlane, value, ptA, ptB, entityA, entityB));
        return constraints.back();
    }
    // Once everything is added: the system takes the arrays.
    void Finish()
    {
        failed.resize(constraints.size());
        sys.param = params.data();
        sys.params = static_cast<int>(params.size());
        sys.entity = entities.data();
        sys.entities = static_cast<int>(entities.size());
        sys.constraint = constraints.data();
        sys.constraints = static_cast<int>(constraints.size());
        sys.failed = failed.data();
        sys.faileds = static_cast<int>(failed.size());
        sys.calculateFaileds = 0;
    }
    // Solves group 2; the library's result code (SLVS_RESULT_OKAY is 0).
    int Solve()
    {
        Slvs_Solve(&sys, kSolved);
        return sys.result;
    }
};

}  // namespace slvsbench
#endif
