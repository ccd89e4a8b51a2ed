// CNet: a grid of sampled surface points with their normals; lines of equal
// length run along s (constant t), columns along t. Every surface keeps one,
// filled by adaptive sampling, as the source of its tessellation cells.
#pragma once

#include "surfaces/surfrecords.h"

#include <vector>

class CSurface;
class CFace;

class CNet {
public:
    CNet() = default;
    CNet(const CNet& src) : m_Nodes(src.m_Nodes), m_np(src.m_np), m_nl(src.m_nl) {}
    CNet& operator=(const CNet&) = delete;
    virtual ~CNet() = default;

    // np x nl zeroed nodes when both are at least 2 (none otherwise);
    // tolerance 0, render mode 7.
    int Init(int np, int nl);
    // Node array for np x nl nodes keeping the leading ones.
    int Resize(int np, int nl);
    bool IsEmpty() const { return m_np <= 1 || m_nl < 2; }
    void Clear() { Init(0, 0); }

    // Node j of line i; the first node for an index out of range (reported).
    SSurfacePoint* P(int j, int i);
    const SSurfacePoint* P(int j, int i) const { return const_cast<CNet*>(this)->P(j, i); }

    // Fills the net from the surface so that no chord of a line or column,
    // and no cell's twist, strays farther than tolerance from the surface.
    int Sample(const CSurface& surface, double tolerance);
    // A column between k and k + 1 / a line between k and k + 1.
    int InsertPoint(const CSurface& surface, int k);
    int InsertLine(const CSurface& surface, int k);
    // Normals from the positions (central differences, closed seams shared).
    void RecomputeNormals();
    // Appends the other net's lines; 1 (reported) when the point counts differ.
    int Join(const CNet& other);
    // One quadrilateral cell per net cell.
    int MakeFace(CFace& face) const;
    // The node nearest to out.P, copied whole into out; its distance.
    double NearestNode(SSurfacePoint& out) const;
    void Move(const CPoint3d& dir, double dist);

    std::vector<SSurfacePoint> m_Nodes;  // node (j, i) at j + i * m_np
    int m_np = 0;
    int m_nl = 0;
    unsigned char m_RenderMode = 7;
    double m_Tolerance = 0.0;  // chord tolerance the last sampling reached

private:
    int Deviates(const CSurface& surface, int j, int i, bool alongS, double tolerance) const;
};
