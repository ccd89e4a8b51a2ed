// Hatching: parallel straight segments that fill a plan region.
//
// CHatchingEngine makes the segments: the region is given by boundary
// polylines (which may cross each other and enclose holes) and one
// reference point inside it. Only x and y take part; every segment it makes
// lies at z = 0. Its settings are the step text, the direction and whether
// every second segment runs backwards; the hatching dialog of the shell
// (CHatchingBox) is the engine with a window to edit them, and callers that
// hatch without asking use the engine alone.
//
// CHatchingLines (figure type 10) keeps documents that hold one readable
// and writable: it has no geometry of its own, stores an empty record,
// draws nothing and is never picked.
#pragma once

#include "curves/pointlist/line.h"
#include "document/figure.h"
#include "document/group.h"
#include "platform/collections.h"
#include "platform/cstring.h"

class CHatchingEngine {
public:
    enum Kind { kHorizontal = 0, kVertical = 1, kDiagonal = 2, kAntiDiagonal = 3, kCross = 4 };
    // The names of the kinds, in their order (the dialog's list).
    static const char* const kKindNames[5];

    CHatchingEngine() = default;
    virtual ~CHatchingEngine();
    CHatchingEngine(const CHatchingEngine&) = delete;
    CHatchingEngine& operator=(const CHatchingEngine&) = delete;

    // The whole engine. contours: n boundary polylines (borrowed, never
    // changed); refPoint: a point inside the region. On success a C-heap
    // array (free()) of count new two-point polylines that the caller owns
    // and deletes; the array exists even when count is 0. Null after a
    // failure, which has been reported.
    CLine** CreateHatching(CLine* const* contours, int n, const CPoint3d& refPoint, int& count);
    // The boundary fragments that bound the reference point's region, built
    // into m_Contours. 0, or 1 when none is left.
    int Analyzing(CLine* const* contours, int n, const CPoint3d& refPoint);
    // Reads the step, measures the fragments' box and makes the hatch lines.
    int CheckParams(CLine* const* fragments, int n);
    // Cuts the hatch lines at the fragments and keeps the inner parts.
    CLine** MakeLines(CLine* const* fragments, int n, const CPoint3d& refPoint, int& count);
    // One pass of the fragment filter.
    void FilterContours(const CPoint3d& refPoint);
    int MakeHorizontal();
    int MakeVertical();
    int MakeDiagonal();
    int MakeAntiDiagonal();
    int MakeCross();

    // Whether the segment from the reference point to the polyline's
    // midpoint crosses the lines an even number of times (0 included).
    static bool OnSideOf(const CLine* line, const CPoint3d& refPoint, CLine* const* lines, int count);

    BOOL m_Row = 0;
    CString m_StepText = "3";
    int m_Kind = kHorizontal;
    double m_Step = 3.0;
    double m_MinX = 1e20;
    double m_MaxX = -1e20;
    double m_MinY = 1e20;
    double m_MaxY = -1e20;
    double m_SizeX = 10.0;
    double m_SizeY = 10.0;
    int m_Count = 0;
    CLine** m_Lines = nullptr;
    CPtrArray m_Contours;

private:
    // Forgets the working state of a run (lines and fragments are deleted).
    void FreeLines();
    void FreeContours();
    int AddLine(const CPoint3d& a, const CPoint3d& b);
    int m_Capacity = 0;
};

class CHatchingLines : public CFigure {
    DECLARE_SERIAL(CHatchingLines)
public:
    CHatchingLines();
    ~CHatchingLines() override;
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    // Never empty: a document that holds one keeps it through saving.
    BOOL IsEmpty() override { return FALSE; }
    // Its own operation: nothing to rebuild.
    virtual void Rebuild() {}

    CArray<CElementGroup> m_Elements;
    CArray<CPoint3d> m_Points;
    CObArray m_Lines2D;
};
