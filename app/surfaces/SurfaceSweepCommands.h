// The commands of the surfaces page that sweep curves into new free
// surfaces: a blend of two generators along two guides ("Swept 2") or
// along one guide ("Swept3"), a generator stretched between two guides
// ("Swept1"), a flat profile carried along a guide ("Swept SL"), a pipe of
// a typed radius along a spline ("Pipe") and a conic surface spanned by
// three curves ("Conic"); "Conic2" makes a conic solid of three curves
// and a spine.
//
// They share the page's rules: one curve picked per click, the picks
// remembered by identity (an undo meanwhile may take a curve away), the
// values last typed kept for the program's run and shared by every
// document, and a new figure recorded for undo only once the document has
// accepted it. A builder that fails adds nothing and always says why.
#pragma once

#include "app/surfaces/SurfaceCommands.h"
#include "platform/cstring.h"

#include <vector>

namespace cmd {
inline constexpr UINT kSurfaceSwept2 = kSurfacePageBase + 1512;
inline constexpr UINT kSurfaceSwept3 = kSurfacePageBase + 1541;
inline constexpr UINT kSurfaceSwept1 = kSurfacePageBase + 1823;
inline constexpr UINT kSurfaceSweptProfile = kSurfacePageBase + 1840;
inline constexpr UINT kSurfacePipe = kSurfacePageBase + 1411;
inline constexpr UINT kSurfaceConic = kSurfacePageBase + 1529;
inline constexpr UINT kSurfaceConic2 = kSurfacePageBase + 1563;
}  // namespace cmd

// Shown when a builder fails without a message of its own.
inline constexpr const char* kSurfaceNotBuilt = "Невозможно построить поверхность!";

// The command handlers (each becomes the document's Repeat action).
int CmdSurfaceSwept2(CVexoDoc* doc);
int CmdSurfaceSwept3(CVexoDoc* doc);
int CmdSurfaceSwept1(CVexoDoc* doc);
int CmdSurfaceSweptProfile(CVexoDoc* doc);
int CmdSurfacePipe(CVexoDoc* doc);
int CmdSurfaceConic(CVexoDoc* doc);
int CmdSurfaceConic2(CVexoDoc* doc);

// The texts last typed, offered again by the next run.
struct SurfaceSweepValues {
    CString pipeRadius = "10";
    CString conicShapes = "0.5 0.5";
    CString conicSolidShapes = "0.5 0.5";
};
SurfaceSweepValues& GetSurfaceSweepValues();

// The two shape values of a conic surface from the typed text: the first
// number (0.5 without one) and the second (the first without one). False
// when a word of the text is no number.
bool ParseConicShapes(const char* text, double& f1, double& f2);

// The curves a sweep command has picked so far in its current run.
int GetSweepPickCount(UINT command);

void RegisterSurfaceSweepCommands(CVexoDoc* doc);
