// How picked surfaces and solids show and carry their material: the render
// mode of one figure (wire, shaded, coloured by normals, textured, as the
// view, cells), the size and mapping of its texture, its normals (smoothed,
// turned over), a solid's density, and merging two materials into one.
// Each command waits for clicks on the figures it changes.
#pragma once

#include "platform/types.h"

class CFace;
class CFigure;
class CMaterial;
class CVexoDoc;
class CView3d;

namespace cmd {
inline constexpr UINT kFigureWire = 33053;
inline constexpr UINT kFigureShaded = 33052;
inline constexpr UINT kFigureColoured = 33114;
inline constexpr UINT kFigureTextured = 33221;
inline constexpr UINT kFigureAsView = 33055;
inline constexpr UINT kFigureCells = 33054;
inline constexpr UINT kTextureSize = 33223;
inline constexpr UINT kSurfaceTexture255 = 33232;
inline constexpr UINT kSurfaceTexture0 = 33241;
inline constexpr UINT kSmoothNormals = 33242;
inline constexpr UINT kOrientation = 32906;
inline constexpr UINT kSurfaceOrientation = 33231;
inline constexpr UINT kDensity = 33226;
inline constexpr UINT kMergeMaterials = 33243;
}  // namespace cmd

// The face of a solid or free surface under the cursor of the view (a
// solid's picked face, a mesh solid's cell face, a free surface's face);
// null for another figure or nothing under the cursor.
CFace* FaceUnderCursor(CFigure* figure, CView3d* view);
// The material a face was given, null when it was given none or the
// document no longer has it.
CMaterial* FaceMaterial(CFace* face);
// A figure's own material: that of its first face that has one (a solid's,
// a free surface's, a group member's); null when none has.
CMaterial* FigureMaterial(CFigure* figure);

// The work function of the merge command: the first click names the
// material to keep, the second the one to fold into it.
void WorkMergeMaterials(int flag, CVexoDoc* doc, void* view);

void RegisterDisplayCommands(CVexoDoc* doc);
