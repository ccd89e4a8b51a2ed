// The commands of the surfaces page that build new figures from curves and
// surfaces: ruled surfaces between a curve and its moved copy, translation
// sweeps, lofts through sections, surfaces and nets of revolution, strips
// standing on a surface and offset copies of a surface.
//
// Each is a document command under an id of its own (the page's buttons
// share their control ids with other panels, so the command ids are the
// button ids moved into a range of their own). Each keeps its step, its
// picks and the values last typed in a record that lives for the program's
// run and is shared by every document. A figure a command adds is recorded
// for undo only once the document has accepted it; a refused one is freed.
#pragma once

#include "app/shell/CommandIds.h"
#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

class CFigure;
class CFreeSurface;
class CNet;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kSurfaceLinear = kSurfacePageBase + 1220;
inline constexpr UINT kSurfaceSwept = kSurfacePageBase + 1221;
inline constexpr UINT kSurfaceOffset = kSurfacePageBase + 1109;
inline constexpr UINT kSurfaceSections = kSurfacePageBase + 1233;
inline constexpr UINT kSurfaceRotate = kSurfacePageBase + 1228;
inline constexpr UINT kSurfaceNormal = kSurfacePageBase + 1531;
}  // namespace cmd

// Figure-type masks of the page's picks.
inline constexpr DWORD kMaskCubicSplines = 16;
inline constexpr DWORD kMaskSurfaceCurves = 124;
inline constexpr DWORD kMaskSurfaceBoundary = 254;
inline constexpr DWORD kMaskFreeSurfaces = 2048;

// Most sections a loft takes.
inline constexpr int kMaxLoftSections = 100;

// The generator moved from the path's first node to each of its nodes, and
// a surface through the copies (re-sampled to equal node counts). Null when
// a copy cannot be made or the surface cannot be built.
CFreeSurface* SweepByTranslation(CFigure* generator, CFigure* path);
// A cubic spline turned a full turn about the axis as a free surface; any
// other curve as a net through its approximating polyline, whose last line
// lies on its first. Null when nothing can be made ("rad<=0!" for a curve
// lying on the axis).
CFigure* RevolveCurve(CFigure* curve, const CPoint3d& axisPoint, const CPoint3d& axisDir);

// A new figure into the document with its undo step and a redraw; false
// (the figure freed, nothing recorded) when the document refuses it.
bool AddSurfaceFigure(CVexoDoc* doc, CFigure* figure);

// The command handlers (each becomes the document's Repeat action).
int CmdSurfaceLinear(CVexoDoc* doc);
int CmdSurfaceSwept(CVexoDoc* doc);
int CmdSurfaceSections(CVexoDoc* doc);
int CmdSurfaceRotate(CVexoDoc* doc);
int CmdSurfaceNormal(CVexoDoc* doc);
int CmdSurfaceOffset(CVexoDoc* doc);

// The values the commands keep between runs.
struct SurfaceCommandValues {
    CPoint3d linearPoint1, linearPoint2;
    CPoint3d axisPoint, axisDir{1, 0, 0};
    CString normalText = "10";
    double offset = 10.0;
};
SurfaceCommandValues& GetSurfaceCommandValues();
// The sections the loft has gathered so far.
int GetLoftSectionCount();

void RegisterSurfaceCommands(CVexoDoc* doc);
