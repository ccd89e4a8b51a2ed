// The polyline box CPolylineBox (dialog 246 "Моделирование Линии"): plane
// polylines drawn point by point in the 3D view. The start point comes from
// the 2D point box; every further click adds a point, taken by the box's
// pick mode (or the keys held: Shift the cursor point, Ctrl the nearest
// figure point, Alt the crossing of two curves), optionally at a fixed
// length from the last point. "Назад" takes the last point back,
// "Замкнуть" closes the polyline, "Дистанция от точки" places the next point
// at a typed distance from a picked point along a picked line.
//
// Run modes: 0 one polyline of any number of points (command 32929),
// 1 single segments, each second point starting a new polyline (32930),
// 2 two points handed to a caller, 3 a smart line of straight segments
// (command 33147). A polyline or smart line enters the document with its
// second point, as one undo step; later points add no steps.
//
// The box is a smart-line box (SmartLineBox.h): the modes, the keys, the
// fixed length, the angle to an axis and the smart line of run mode 3 are
// that box's; this one adds the polylines, the run modes and the distance
// construction.
#pragma once

#include "app/boxes/SmartLineBox.h"
#include "document/command_protocol.h"
#include "geometry/point3d.h"

class CLineFig;
class CSmartLine;
class CVexoDoc;
class CView3d;

class CPolylineBox : public CSmartLineBox {
public:
    enum { RUN_POLYLINE = 0, RUN_SEGMENTS = 1, RUN_TWO_POINTS = 2, RUN_SMARTLINE = 3 };
    static constexpr COLORREF kPolylineColour = 0x3274F0;
    static constexpr COLORREF kSegmentColour = 0xFF3E40;

    // Where run mode 2 hands its two points.
    struct Result {
        CPoint3d* first = nullptr;
        CPoint3d* second = nullptr;
        WorkFunction caller = nullptr;
    };

    CPolylineBox();
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Begin(CVexoDoc* doc, int runMode, const Result* result);
    // The next point of a polyline, or (run mode 3) the next segment of
    // the smart line.
    void AddPoint(const CPoint3d& p) override;
    void Close() override;
    void DistanceFromPoint();
    void Back() override;
    // Hides the box and forgets the document (another command starts or
    // the document closes).
    void Release();

    // The polyline being drawn, null before its second point or when it
    // is gone.
    CLineFig* Polyline();

    short m_RunMode = RUN_POLYLINE;
    Result m_Result;

private:
    // A polyline of one point is not in the document yet.
    CLineFig* m_Pending = nullptr;
    void DropPending();
};

// The box (one for the program: a run binds it to a document); Make
// creates it on first use.
CPolylineBox* GetPolylineBox();
CPolylineBox* MakePolylineBox();
void CancelPolylineBox(CVexoDoc* doc);

// The box's work functions: the start point from the 2D point box, each
// further click, and the two clicks of the distance construction.
void PolylineFirstPointWork(int flag, CVexoDoc* doc, void* argument);
void PolylineNextPointWork(int flag, CVexoDoc* doc, void* argument);
void PolylineDistanceWork(int flag, CVexoDoc* doc, void* argument);

namespace cmd {
inline constexpr UINT kPolyline2d = 32929;
inline constexpr UINT kSegments2d = 32930;
inline constexpr UINT kSmartLine3d = 33147;
}  // namespace cmd

int CmdPolyline2d(CVexoDoc* doc);
int CmdSegments2d(CVexoDoc* doc);
int CmdSmartLine3d(CVexoDoc* doc);
void RegisterPolylineBoxCommands(CVexoDoc* doc);
