// The document's commands on what a figure is called and whether its name
// is drawn, the "show this object" zoom, the Z flattening of curves, the
// clean-ups of empty layers and of everything invisible, and the enabling
// of the figure commands by what the document holds:
//   32952 "Имя изменить"         a picked figure's name, in the name box;
//   32953 "Имя рисовать"          names of the selection or a picked figure shown;
//   32954 "Имя не рисовать"       ... hidden;
//   32962 "Имя двигать"           drags a name label;
//   33014 "Показать объект"       fits the 3D view to a picked figure;
//   33165 "Обнулить координату Z" z = 0 on the selected or a picked curve;
//   33037 "Удалить пустые слои";
//   33103 "Удалить все невидимое" (asks first; cannot be undone).
#pragma once

#include "document/command_protocol.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kNameEdit = 32952;
inline constexpr UINT kNameShow = 32953;
inline constexpr UINT kNameHide = 32954;
inline constexpr UINT kNameMove = 32962;
inline constexpr UINT kZoomToFigure = 33014;
inline constexpr UINT kFlattenZ = 33165;
inline constexpr UINT kDeleteEmptyLayers = 33037;
inline constexpr UINT kDeleteInvisible = 33103;
}  // namespace cmd

// Work functions: flag 1 starts, flag 0 takes a click (or a drag step) in
// the 3D view passed as the argument.
void WorkNameEdit(int flag, CVexoDoc* doc, void* view);
void WorkNameShow(int flag, CVexoDoc* doc, void* view);
void WorkNameHide(int flag, CVexoDoc* doc, void* view);
void WorkNameMove(int flag, CVexoDoc* doc, void* view);
void WorkZoomToFigure(int flag, CVexoDoc* doc, void* view);
void WorkFlattenZ(int flag, CVexoDoc* doc, void* view);

int CmdNameEdit(CVexoDoc* doc);
int CmdNameShow(CVexoDoc* doc);
int CmdNameHide(CVexoDoc* doc);
int CmdNameMove(CVexoDoc* doc);
int CmdZoomToFigure(CVexoDoc* doc);
int CmdFlattenZ(CVexoDoc* doc);
int CmdDeleteEmptyLayers(CVexoDoc* doc);
int CmdDeleteInvisible(CVexoDoc* doc);

// z = 0 on every selected curve, one undo step for all; the selection is
// emptied. Answers the number of curves changed.
int FlattenSelectedCurvesZ(CVexoDoc* doc);

// Adds the commands to the document's command map (once per document).
void RegisterAttributeCommands(CVexoDoc* doc);
