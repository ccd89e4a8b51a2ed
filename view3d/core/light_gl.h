// The OpenGL side of light-source figures: one GL light from a figure, and
// the marker that shows a light in the 3D view.
#pragma once

#include "platform/types.h"

class CLightSrc;
class CView3dPicker;

// CLightSrc::SetupGL is defined here: GL light number index from the light,
// enabled. An omni light shines from its position in every direction with
// its own attenuation; a spot light shines from its position along its
// direction within its falloff angle; a directional light shines along its
// direction from infinitely far. Lights that do not use the attenuation
// factors set them back to none (1, 0, 0), so that a GL light number used
// before by an omni light does not pass its attenuation on.

// The GL spot cut-off (degrees) of a spot light: its falloff angle, within
// what GL accepts for a cone (0..90).
float SpotCutoff(const CLightSrc& light);

// The light's marker in the camera's current frame: a point and a star of
// six lines a seventh of the mark size long, a direction line for a
// directional light, the hot and the falloff cones for a spot light.
// Lighting is off while it draws and on afterwards.
void DrawLightMarker(CLightSrc& light, const CView3dPicker& camera);

// The stipple of the falloff circle (dashed).
inline constexpr int kFalloffStippleFactor = 2;
inline constexpr unsigned short kFalloffStipple = 0x00FF;
// The grey of the falloff cone.
inline constexpr COLORREF kFalloffColour = 0xB4B4B4;
