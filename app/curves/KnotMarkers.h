// The knot boxes of the space modelling pages: one box per mode (moving by
// a vector, scaling and turning by a drag), each made on first use, kept for
// the program's life and working with the space input boxes (point, line
// and direction in 3D). Their knots are the nodes of nets and free
// surfaces and the points of solids; each figure class answers for its own
// knots through CFigure::CollectKnotsInRect, GetPoint and MoveKnot.
//
// The surfaces page's buttons (moving 1305, "Zoom K" 1762, "Rotate K"
// 1763) call ShowSpaceKnotsBox with the mode and the mask of the figures
// they work on.
#pragma once

#include "platform/types.h"

class CMoveKnotsBox;

// Free surfaces (type 12), nets (15) and solids (17).
inline constexpr DWORD kSpaceKnotsMask = 0x14800;
// Free surfaces and nets.
inline constexpr DWORD kSurfaceKnotsMask = 0x4800;

// The box of the mode (CMoveKnotsBox::MODE_MOVE, MODE_SCALE, MODE_ROTATE);
// null before its first use or for another mode.
CMoveKnotsBox* GetSpaceKnotsBox(int mode);
// Shows the mode's box in 3D for the figures the mask takes and starts
// gathering knots in the active document.
void ShowSpaceKnotsBox(int mode, DWORD mask);
