// The commands that cut, section, bend and take apart solids and nets:
// on the solid page the editing of a cell point, the bending of a mesh
// solid along a curve and its bulging by a surface; the document's section
// of a solid or net by a plane ("Сечение"); on the 3D-lines page the
// crossing curves of a solid with a surface and the sections of a body by
// a row of planes with an optional coordinate table; on the surfaces page
// the mesh solid from a tessellation ("Сетка"), a solid's face copied as a
// free surface ("Extract"), a solid or net unfolded into the plane
// ("Unwrap") and the planar texture of a solid along a direction ("Test").
//
// Each is a work function of the interactive-command protocol keeping its
// step, its picks and the values it used last for the program's run. A
// change is one undo step; input that gives nothing adds nothing.
#pragma once

#include "document/command_protocol.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"

#include <functional>

class CNet;
class CSolid;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kSolidSection = 32886;  // "Сечение"
inline constexpr UINT kSquareFace = 33149;     // a square face on a plane, as the page's "Plane"
inline constexpr UINT kLinesSolidCrossing = 1622;
inline constexpr UINT kLinesSectionsByPlanes = 1203;
}  // namespace cmd

// What the commands remember between runs.
struct SolidSectionMemory {
    CPoint3d cellPoint;                 // edit a cell point
    CPlane sectionPlane{1, 0, 0, 0};    // "Сечение"
    CPlane startPlane{1, 0, 0, 0};      // sections by planes: the last plane cut
    CString distance = "100";           // sections by planes: the step
    int steps = 1;                      //   the number of sections
    BOOL toTable = 0;                   //   the coordinate table option
    CPoint3d texturePoint;              // "Test"
    CPoint3d textureDir{0, 1, 0};
};
SolidSectionMemory& GetSolidSectionMemory();

// Asks where the sections' coordinate table goes; false when cancelled.
// Tests answer it in place of the save dialog.
using SectionTablePathAsker = std::function<bool(CString& path)>;
void SetSectionTablePathAsker(SectionTablePathAsker asker);

// The solid page's commands (the page attaches them to its buttons).
int CmdSolidEditCellPoint(CVexoDoc* doc);
int CmdSolidBend(CVexoDoc* doc);
int CmdSolidBulge(CVexoDoc* doc);
void WorkSolidEditCellPoint(int flag, CVexoDoc* doc, void* view);
void WorkSolidBend(int flag, CVexoDoc* doc, void* view);
void WorkSolidBulge(int flag, CVexoDoc* doc, void* view);
// A square flat face as a new solid: the plane, then its centre clicked.
int CmdSolidPlane(CVexoDoc* doc);
void WorkSolidPlane(int flag, CVexoDoc* doc, void* view);

// The document's section by a plane.
int CmdSolidSection(CVexoDoc* doc);
void WorkSolidSection(int flag, CVexoDoc* doc, void* view);

// The 3D-lines page's solid commands.
void WorkSolidSurfaceCrossing(int flag, CVexoDoc* doc, void* view);
void WorkSectionsByPlanes(int flag, CVexoDoc* doc, void* view);

// The surfaces page's solid commands.
int CmdSurfaceMeshSolid(CVexoDoc* doc);
int CmdSurfaceExtract(CVexoDoc* doc);
int CmdSurfaceUnwrapBody(CVexoDoc* doc);
int CmdSurfaceSolidTexture(CVexoDoc* doc);
void WorkSurfaceMeshSolid(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceExtract(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceUnwrapBody(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceSolidTexture(int flag, CVexoDoc* doc, void* view);

// The document commands: the section and the surfaces page's buttons.
void RegisterSolidSectionCommands(CVexoDoc* doc);
