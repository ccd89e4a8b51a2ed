// The commands of the document's local coordinate system ("МСК"):
//   32875 "По 3-м точкам"   origin, a point on X and a point of the XY plane;
//   32873 "Перенести P0"    a new origin, the axes kept;
//   32877 "Абсолютная"      back to the world system;
//   32888 "СК Объекта"      the frame of a picked object;
//   32907 "Изображать МСК"  shows or hides the coordinate-system axes;
//   32986 "Длина осей МСК"  the length of the drawn axes.
// Every change of the system re-expresses the figures (they keep their place
// in the world), refits the 3D view and writes one undo step that puts the
// old system and the camera back. Points are typed or clicked in the point
// box, in the coordinates of the system current when the command started.
#pragma once

#include "document/command_protocol.h"

class CFigure;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kMoveCSOrigin = 32873;
inline constexpr UINT kCSBy3Points = 32875;
inline constexpr UINT kWorldCS = 32877;
inline constexpr UINT kObjectCS = 32888;
inline constexpr UINT kShowLocalCS = 32907;
inline constexpr UINT kAxisLength = 32986;
inline constexpr UINT kTestCS = 33111;
}  // namespace cmd

// The work functions: flag 1 starts, flag 0 takes the point the box wrote.
void WorkSetCSBy3Points(int flag, CVexoDoc* doc, void* view);
void WorkMoveCSOrigin(int flag, CVexoDoc* doc, void* view);
// Takes a click: the picked object's frame becomes the local system.
void WorkObjectCS(int flag, CVexoDoc* doc, void* view);

// The document's command handlers (each stored for Repeat, but 32907).
int CmdSetCSBy3Points(CVexoDoc* doc);
int CmdMoveCSOrigin(CVexoDoc* doc);
int CmdWorldCS(CVexoDoc* doc);
int CmdObjectCS(CVexoDoc* doc);
int CmdToggleLocalCS(CVexoDoc* doc);
int CmdAxisLength(CVexoDoc* doc);
// "Test MSK": a picked figure goes into or out of the document's system or
// its own frame, as the box's choice says (one undo step); a check that the
// two directions undo each other.
int CmdTestCS(CVexoDoc* doc);
void WorkTestCS(int flag, CVexoDoc* doc, void* view);
// The choice of the box applied: 0 and 1 from and to the document's system,
// 2 and 3 from and to the figure's own frame.
void ApplyTestCS(CVexoDoc* doc, CFigure* figure, int kind);

// Adds the commands to the document's command map (once per document).
void RegisterLocalSystemCommands(CVexoDoc* doc);
