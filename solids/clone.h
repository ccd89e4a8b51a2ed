// CClone: a solid that shows the geometry of another solid, its source,
// placed by a frame of its own.
//
// A clone keeps no geometry in the document file: only its figure part, the
// reference to its source and its frame. Whenever it is first drawn, or its
// source changes, it copies the source's geometry again and carries it out
// of the frame: the source's coordinates are read as coordinates in the
// frame, so the frame is the placement of the copy relative to its source
// (identity when the clone sits on its source). Moving a clone moves its
// frame with it, so the next rebuild keeps it where it was put; turning a
// clone turns its frame with its geometry. Moving or turning the source
// rebuilds its clones, so each follows its source the same way about its
// own copy of the move or the axis (the frame, being relative to the
// source, does not change).
#pragma once

#include "geometry/systemcoord.h"
#include "solids/solid.h"

#include <vector>

class CClone : public CSolid {
    DECLARE_SERIAL(CClone)
public:
    // Empty, identity frame, no source (what a load starts from).
    CClone();
    // A copy of the source's geometry, the name "Clone", the source named
    // as a whole figure and an identity frame. The copy keeps none of the
    // source's construction steps: a clone has no history of its own.
    explicit CClone(const CSolid& source);
    CClone(const CClone& other);
    CClone& operator=(const CClone&) = delete;
    ~CClone() override;

    // Figure part, WORD 0, the source reference, the frame's origin and
    // axes, the cell face's texture matrix; no solid data. A loaded clone is
    // not built: its first drawing rebuilds it from the source as it is now.
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    // Rebuilds first when not built or when the source changed since (an
    // undo, for one, puts an older copy of the source in its place); draws
    // nothing while the source is gone.
    void Draw3D(CView3d* view) override;
    void GetBoundBox(CBoundBox& box) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    // The geometry into (out of) the system, and the frame with it.
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    // The solid's move, then the frame's origin along.
    void Move(const CPoint3d& dir, double t) override;
    // True when the source is no figure of the document any more, except
    // for a clone whose source was already missing when it was read: that
    // one is kept, reference and all, rather than lost at the next save.
    BOOL IsEmpty() override;
    // A source that is not in the document is reported.
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;
    void EditProperties() override {}
    BOOL PushPartLevel(WORD level) override;
    // A clone has no construction history of its own: nothing, 0.
    int UpdateFunction(int* failingStep) override;

    // Clears the geometry and copies the source's again, carried out of the
    // frame. 0, or 1 when the source is gone (the clone is then empty).
    int Rebuild();
    CSolid* FindSource() const;
    bool IsCloneOf(const CSolid* solid) const;

    CSystemCoord m_Frame;
    CSelectPrim m_Source;
    BYTE m_Built = 0;

    // Built, and from the source as it is now.
    bool IsCurrent() const;

private:
    CVexoDoc* Document() const;
    void EnsureCurrent();
    // What tells one state of the source from another cheaply: the object,
    // its face count and next operation, and each face's id and corner nodes.
    static std::vector<double> StampOf(const CSolid& source);
    const CSolid* m_BuiltFrom = nullptr;
    bool m_SourceMissingOnLoad = false;  // never stored
    std::vector<double> m_Stamp;
};
