// The dimension commands of a 2D view: horizontal, vertical, aligned,
// perpendicular, angular, radial and diameter dimensions placed by clicks
// on the figures of the sheet shown (or the document's in plan), and the
// command that moves a placed dimension or its text.
#pragma once

#include "platform/types.h"

class CView2d;
class CVexoDoc;

// The commands' ids (the menu and toolbar entries).
constexpr UINT kCmdDimHorizontal = 32939;
constexpr UINT kCmdDimVertical = 32940;
constexpr UINT kCmdDimAligned = 32944;
constexpr UINT kCmdDimAngular = 32948;
constexpr UINT kCmdDimMove = 32961;
constexpr UINT kCmdDimRadial = 32984;
constexpr UINT kCmdDimPerpendicular = 33003;
constexpr UINT kCmdDimDiameter = 33087;

// Starts one of the commands above in the view; nothing without a view.
void CmdDimension(CView2d* view, UINT command);
