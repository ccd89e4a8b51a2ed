// Small helpers of the surface tests: grids from points and archive round
// trips through memory.
#pragma once

#include "surfaces/surface.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

inline bool NearPoint(const CPoint3d& a, const CPoint3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// An np x nl grid whose node (i, j) is at f(i, j), rebuilt.
inline void MakeGrid(CSurface& s, int np, int nl, const std::function<CPoint3d(int, int)>& f)
{
    ASSERT_EQ(s.Create(np, nl), 0);
    for (int j = 0; j < nl; ++j)
        for (int i = 0; i < np; ++i) s.GetNodeAt(i, j)->SetPoint(f(i, j));
    ASSERT_EQ(s.Rebuild(1), 0);
}

// A flat grid in z = 0 with unit spacing scaled by (dx, dy).
inline void MakeFlatGrid(CSurface& s, int np, int nl, double dx = 10.0, double dy = 10.0)
{
    MakeGrid(s, np, nl, [=](int i, int j) { return CPoint3d(i * dx, j * dy, 0.0); });
}

inline std::vector<BYTE> StoreSurface(CSurface& s)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    return f.Data();
}

inline void LoadSurface(CSurface& s, const std::vector<BYTE>& bytes)
{
    CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&f, CArchive::load);
    s.Serialize(ar);
}
