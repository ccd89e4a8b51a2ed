// CLinkSketch: the segment chain of a sketch with its fillets, constraints
// and driving dimensions, the loop that re-places the segments against them,
// and the edits that must keep them (splitting a segment, converting one).
// The sketch figure derives from it and the figure base; on its own it is a
// sketch outside any document (its constraints then resolve nothing).
#pragma once

#include "curves/figures/fillet.h"
#include "curves/segments/linkowner.h"
#include "geometry/systemcoord.h"
#include "platform/cstring.h"

#include <unordered_map>
#include <vector>

class CConstraint;
class CLinkLine;
class CSketchSystem;

class CLinkSketch : public CLinkOwner {
public:
    std::vector<CLinkLine*> m_Links;          // owned, in order
    std::vector<CFillet> m_Fillets;           // keyed by the id of the segment before the vertex
    std::vector<CConstraint*> m_Constraints;  // owned
    std::vector<CConstraint*> m_Dimens;       // owned; driving dimensions
    bool m_Closed = false;
    CSystemCoord m_Frame;     // the sketch's own frame
    CSystemCoord m_DocFrame;  // the document's current system

    // What the last solve could not meet: the constraint (borrowed; still in
    // the sketch) and a line of text naming it. Empty after a clean solve.
    CConstraint* m_Unmet = nullptr;
    CString m_UnmetText;
    // The last constraint the last solve deleted because it could not be
    // met (see EnforceAll); empty when none went.
    CString m_DroppedText;

    CLinkSketch() = default;
    CLinkSketch(const CLinkSketch&) = delete;
    CLinkSketch& operator=(const CLinkSketch&) = delete;
    ~CLinkSketch() override;

    // ---- The chain ------------------------------------------------------------
    // Takes the segment, gives it this owner and a fresh id; its index.
    int AddLink(CLinkLine* link);
    int InsertLink(int index, CLinkLine* link);
    int NewLinkId() const;
    // Takes a constraint or dimension.
    void AddConstraint(CConstraint* c);
    void AddDimension(CConstraint* d);
    // Removes (without deleting) and answers whether it was held.
    bool TakeConstraint(CConstraint* c);
    // The fillet at the vertex after the segment (null when none).
    CFillet* FindFillet(const CLinkLine* before);
    // Rounds the vertex after segment `index` with radius r; 0 on success.
    int MakeFillet(int index, double r);
    void RemoveAllFillets();

    // ---- CLinkOwner -------------------------------------------------------------
    CFigure* GetOwnerFigure() override { return nullptr; }
    int GetLinkCount() const override { return static_cast<int>(m_Links.size()); }
    CLinkLine* GetLink(int index) const override;
    int GetLinkIndex(const CLinkLine* link) const override;
    CLinkLine* GetLinkById(int id) const override;
    bool IsClosed() const override { return m_Closed; }
    CLinkLine* GetPrevLink(const CLinkLine* link) const override;
    CLinkLine* GetNextLink(const CLinkLine* link) const override;
    CLinkLine* GetLastLink() const override;
    CPoint3d GetLinkStartPoint(const CLinkLine* link) const override;
    CPoint3d GetLinkEndPoint(const CLinkLine* link) const override;
    int GetFilletCount() const override { return static_cast<int>(m_Fillets.size()); }
    CFillet* GetFillet(int index) const override;
    void GetLinkConstraints(const CLinkLine* link, std::vector<CLinkConstraint*>& out) override;
    int CountPointConstraints(const CLinkLine* link, int point) override;
    CLinkLine* GetConstrainedLink(const CLinkLine* link) override;
    bool IsNodeWaiting(const CSelectPrim& prim, const CLinkConstraint* except) override;
    int RelinkLink(CLinkLine* link, const CSystemCoord* frame) override;
    void PointTo2D(const CPoint3d& p, double& s, double& t) const override;
    void GetOwnerFrame(CSystemCoord& cs) const override { cs = m_Frame; }
    void GetDocumentFrame(CSystemCoord& cs) const override { cs = m_DocFrame; }

    // ---- Solving ------------------------------------------------------------------
    // Enforces every constraint from the last to the first. One that cannot
    // be met is deleted and named in the status bar (and in m_DroppedText);
    // the result is the number deleted.
    int EnforceAll(const CSystemCoord* frame);
    // "Условие ... (звено n, узел k) ...": the text that names a deleted
    // constraint.
    CString DescribeConstraint(const CConstraint& c) const;
    void ClearSolveFlags();
    // Whether no constraint or dimension bound to the segment still waits
    // (1 for an index without segment).
    int IsLinkReady(int index);
    // Re-places every segment (see the loop in the source); 0 when all were
    // placed. Messages 423 and 422 report an unsolvable or exhausted pass.
    int Rebuild(const CSystemCoord* frame);
    // Direction checks, then every constraint's and dimension's Check: the
    // first non-zero answer.
    int CheckAll(const CSystemCoord* frame);
    // EnforceAll, then Rebuild and CheckAll until the checks hold (at most
    // twice the number of segments); 0 on success. When the sketch can be
    // written as equations (BuildSystem) and the passes leave it unmet or
    // stop gaining on it, it is solved at once instead (SolveAtOnce); a
    // sketch that neither way can meet is put back as it was.
    int Solve(const CSystemCoord* frame);
    // The sketch as equations over its nodes: the ends of its straight
    // segments, horizontal and vertical segments as equal y or x, and every
    // condition's own equations (CConstraint::AddEquations). false when a
    // segment (an arc, a curve) or a condition cannot be written so.
    bool BuildSystem(CSketchSystem& system);
    // Solves the equations at once from the present nodes and puts the
    // answer into the segments; 0 when afterwards every check holds.
    int SolveAtOnce(const CSystemCoord* frame);
    // Joins every segment to the next (and the last to the first when closed).
    int JoinAllLinks();

    // ---- Edits that keep the constraints --------------------------------------------
    // Splits segment `index` at the foot of p; the new part follows it. Fillets
    // and smooth nodes are made again at the knots nearest to where they were;
    // a refused split leaves them all as they were. 0 when split (a smooth
    // node that cannot be made smooth again is kept and named in m_Unmet).
    int SplitLinkAt(int index, const CPoint3d& p);
    // Replaces segment `index` by another kind of segment (which takes over
    // its id, so the constraints still name it) and enforces the constraints
    // of the segment again; the old segment is deleted. 0 when every one of
    // them could be met again (m_Unmet names the first that could not).
    int ReplaceLink(int index, CLinkLine* replacement, const CSystemCoord* frame);

    // The point of a sketch reference: the node of the segment it names.
    int GetPointOfRef(const CSelectPrim& prim, CPoint3d& out) const;

private:
    void ReportUnmet(CConstraint* c);
    // The passes of Rebuild and CheckAll. With the sketch's equations they
    // also stop (1) once two passes no longer halve the largest error.
    int SolveInTurn(const CSystemCoord* frame, CSketchSystem* system);
    // The system's nodes from the segments, and back.
    void ReadNodes(CSketchSystem& system) const;
    void WriteNodes(const CSketchSystem& system);

    // Where each segment was last seen in m_Links. A hint only: every answer
    // is checked against m_Links, so a chain edited directly stays right, and
    // a miss falls back to the search.
    mutable std::unordered_map<const CLinkLine*, int> m_IndexOf;
    // The same for segment ids (the first segment with an id counts).
    mutable std::unordered_map<int, int> m_IndexOfId;
    void ReindexLinks() const;

    // While Rebuild runs: every constraint and dimension by the segment id
    // of its first reference, and the list sizes they were gathered at (a
    // size that differs makes them unused).
    struct SolvingLists {
        struct Entry {
            int id;          // the segment it binds
            CConstraint* c;
            bool listed;     // in the segment's own list (GetLinkConstraints)
            bool counts;     // its kind is not 0: the segment waits for it
        };
        std::vector<Entry> entries;  // by segment id
        size_t constraints = 0;
        size_t dimens = 0;
        void Gather(const std::vector<CConstraint*>& constraints, const std::vector<CConstraint*>& dimens);
        // The entries of one segment id: [begin, end).
        void Range(int id, size_t& begin, size_t& end) const;
    };
    SolvingLists* m_Solving = nullptr;
    // m_Solving when it still matches both lists, else null.
    const SolvingLists* CurrentSolvingLists() const;
};
