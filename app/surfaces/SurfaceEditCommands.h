// The commands of the surfaces page that change figures that exist: the
// normals, borders, cut-outs and lines of a free surface, joining and
// splitting nets, dragging the nodes of a surface, and the knot boxes that
// move, scale and turn gathered surface nodes.
//
// A surface about to change is recorded for undo first; when the change is
// refused the step is dropped again, so an Undo never replays nothing.
#pragma once

#include "app/surfaces/SurfaceCommands.h"
#include "geometry/plane.h"
#include "platform/cstring.h"

class CMoveKnotsBox;

namespace cmd {
inline constexpr UINT kSurfaceSlant = kSurfacePageBase + 1409;
inline constexpr UINT kSurfaceExtend = kSurfacePageBase + 1130;
inline constexpr UINT kSurfaceTrim = kSurfacePageBase + 1400;
inline constexpr UINT kSurfaceCutLine = kSurfacePageBase + 1624;
inline constexpr UINT kSurfaceDragNode = kSurfacePageBase + 1737;
inline constexpr UINT kSurfaceZoomKnots = kSurfacePageBase + 1762;
inline constexpr UINT kSurfaceLimit = kSurfacePageBase + 1444;
inline constexpr UINT kSurfaceJoin = kSurfacePageBase + 1226;
inline constexpr UINT kSurfaceReverse = kSurfacePageBase + 1291;
inline constexpr UINT kSurfaceUnTrim = kSurfacePageBase + 1403;
inline constexpr UINT kSurfaceMoveKnots = kSurfacePageBase + 1305;
inline constexpr UINT kSurfaceRotateKnots = kSurfacePageBase + 1763;
inline constexpr UINT kSurfaceSimplify = kSurfacePageBase + 1129;
}  // namespace cmd

inline constexpr DWORD kMaskNets = 0x4000;
inline constexpr DWORD kMaskSurfacesSolids = 0x10800;

int CmdSurfaceReverse(CVexoDoc* doc);
int CmdSurfaceUnTrim(CVexoDoc* doc);
int CmdSurfaceExtend(CVexoDoc* doc);
int CmdSurfaceSlant(CVexoDoc* doc);
int CmdSurfaceTrim(CVexoDoc* doc);
int CmdSurfaceLimit(CVexoDoc* doc);
int CmdSurfaceCutLine(CVexoDoc* doc);
int CmdSurfaceJoin(CVexoDoc* doc);
int CmdSurfaceSimplify(CVexoDoc* doc);
int CmdSurfaceDragNode(CVexoDoc* doc);

// The values the editing commands keep between runs.
struct SurfaceEditValues {
    CString extendText = "10";
    CString slantText = "45";
    CPlane limitPlane{1, 0, 0, 0};
};
SurfaceEditValues& GetSurfaceEditValues();

// The angle of a "degrees minutes seconds" text in radians (missing parts
// count 0; no token at all is 0 degrees).
double SlantAngleFromText(const char* text);

// The page's three knot boxes (null before their first use): moving by a
// vector (free surfaces and solids), scaling and turning (free surfaces).
CMoveKnotsBox* GetSurfaceKnotsBox(int mode);
void ShowSurfaceKnotsBox(int mode);
// The stop command and a closing document: the boxes let go of it.
void CloseSurfaceKnotBoxes(CVexoDoc* doc);
void SurfaceKnotBoxesDocumentClosing(CVexoDoc* doc);

void RegisterSurfaceEditCommands(CVexoDoc* doc);
