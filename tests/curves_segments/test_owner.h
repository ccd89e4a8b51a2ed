// A small sketch stand-in for segment tests: an ordered list of segments in
// the identity frames (plane coordinates are x, y), optional trimmed ends,
// optional constraints per segment.
#pragma once

#include "curves/segments/linkline.h"
#include "geometry/systemcoord.h"

#include <map>
#include <vector>

// Answers a segment's questions about its neighbours, ends and frames from public containers that
// a test fills directly. Add attaches a segment and fixes its place in the order; every neighbour
// query then turns the pointer into a position by linear search and steps from there. Trimmed ends
// and constraints are looked up by segment address, so an entry counts only for that very object.
// Fillets, point constraints and relinking are answered with fixed neutral values.
class TestOwner : public CLinkOwner {
public:
    // Nothing here deletes the segments, so the test must keep them alive as long as the owner is
    // queried.
    std::vector<CLinkLine*> links;  // borrowed
    bool closed = false;
    std::map<const CLinkLine*, CPoint3d> trimmedStart, trimmedEnd;
    std::map<const CLinkLine*, std::vector<CLinkConstraint*>> constraints;

    void Add(CLinkLine* link)
    {
        link->m_owner = this;
        // Taken before the push, so ids start at 1 while positions start at 0: the third segment
        // added gets id 3 and index 2.
        link->m_id = static_cast<int>(links.size()) + 1;
        links.push_back(link);
    }

    CFigure* GetOwnerFigure() override { return nullptr; }
    int GetLinkCount() const override { return static_cast<int>(links.size()); }
    CLinkLine* GetLink(int i) const override
    {
        return i >= 0 && i < GetLinkCount() ? links[static_cast<size_t>(i)] : nullptr;
    }
    int GetLinkIndex(const CLinkLine* link) const override
    {
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i] == link) return static_cast<int>(i);
        return -1;
    }
    CLinkLine* GetLinkById(int id) const override
    {
        for (CLinkLine* l : links)
            if (l->m_id == id) return l;
        return nullptr;
    }
    bool IsClosed() const override { return closed; }
    CLinkLine* GetPrevLink(const CLinkLine* link) const override
    {
        const int i = GetLinkIndex(link);
        if (i > 0) return GetLink(i - 1);
        // A closed chain wraps from the first segment to the last; a lone segment is then its own
        // neighbour. A segment not in the list has index -1 and gets null.
        return closed && i == 0 ? GetLastLink() : nullptr;
    }
    CLinkLine* GetNextLink(const CLinkLine* link) const override
    {
        const int i = GetLinkIndex(link);
        // Without the lower bound, index -1 of an unknown segment would step to 0 and return the
        // first one.
        if (i >= 0 && i + 1 < GetLinkCount()) return GetLink(i + 1);
        return closed && i == GetLinkCount() - 1 ? GetLink(0) : nullptr;
    }
    CLinkLine* GetLastLink() const override { return links.empty() ? nullptr : links.back(); }
    CPoint3d GetLinkStartPoint(const CLinkLine* link) const override
    {
        auto it = trimmedStart.find(link);
        // Without a trimmed entry the end is the segment's own first node.
        return it != trimmedStart.end() ? it->second : link->PointXYZ(0);
    }
    CPoint3d GetLinkEndPoint(const CLinkLine* link) const override
    {
        auto it = trimmedEnd.find(link);
        return it != trimmedEnd.end() ? it->second : link->PointXYZ(link->GetPointCount() - 1);
    }
    int GetFilletCount() const override { return 0; }
    CFillet* GetFillet(int) const override { return nullptr; }
    void GetLinkConstraints(const CLinkLine* link, std::vector<CLinkConstraint*>& out) override
    {
        auto it = constraints.find(link);
        // With no entry, the caller's vector keeps what it held; otherwise its contents are
        // replaced.
        if (it != constraints.end()) out = it->second;
    }
    int CountPointConstraints(const CLinkLine*, int) override { return 0; }
    CLinkLine* GetConstrainedLink(const CLinkLine*) override { return nullptr; }
    int RelinkLink(CLinkLine*, const CSystemCoord*) override { return 0; }
    void PointTo2D(const CPoint3d& p, double& s, double& t) const override
    {
        // Dropping z agrees with the default frames returned below; changing either means changing
        // both.
        s = p.x;
        t = p.y;
    }
    void GetOwnerFrame(CSystemCoord& cs) const override { cs = CSystemCoord(); }
    void GetDocumentFrame(CSystemCoord& cs) const override { cs = CSystemCoord(); }
};

// A radius constraint that only names its kind.
class TestRadiusConstraint : public CLinkConstraint {
public:
    short GetKind() override { return CONSTR_RAD; }
    int GetLocusLine(LINE_2P&, const CSystemCoord*) override { return 1; }
    int Enforce(const CSystemCoord*) override { return 0; }
    int GetPointIndex() override { return 1; }
    int IsSettled() override { return 1; }
    int GetTargetValue(double& v) override
    {
        // The output is set even though the result is constant, so a caller never reads an
        // uninitialised value.
        v = 0;
        return 1;
    }
    int IsUpdated() override { return 0; }
    void SetUpdated(int) override {}
    BYTE GetSide() override { return 0; }
    void SetSide(BYTE) override {}
    void WriteText(CFile*) override {}
};
