// The drawing commands of the 2D view: rectangle, line, circle, the
// click-by-click and free-hand polylines, moving figures, a text turned
// into curves, and deleting the sheet shown. Each works on the sheet the
// view shows, else on the document, and leaves one undo step per figure
// it makes (or per move).
#pragma once

#include "platform/types.h"

class CView2d;
class CVexoDoc;

namespace draw2d {
inline constexpr UINT kCmdCircle = 33034;      // circle by centre and radius
inline constexpr UINT kCmdRectangle = 33090;   // "Прямоугольник"
inline constexpr UINT kCmdLine = 33091;        // "Прямая"
inline constexpr UINT kCmdPolyline = 32929;    // "Эскиз"
inline constexpr UINT kCmdFreehand = 33153;    // "Рисовать"
inline constexpr UINT kCmdMove = 32859;        // "Двигать"
inline constexpr UINT kCmdTextCurves = 33038;  // "Текст в кривые"
inline constexpr UINT kCmdFilled = 33097;      // "Полигон"
inline constexpr UINT kCmdDeleteSheet = 33112; // "Удалить чертеж"
inline constexpr UINT kCmdLineWidth = 32911;   // "Толщина линии"
inline constexpr UINT kCmdLineStyle = 32955;   // "Стиль линии"
inline constexpr UINT kCmdMoveKnot = 33089;    // "Двигать узел мышью"
inline constexpr UINT kCmdReport = 32787;      // "Отчет"
inline constexpr UINT kCmdLiveView = 33084;    // a view showing the document's figures as they are
inline constexpr UINT kCmdOutlines = 33086;    // the sheet's views' outlines on or off
inline constexpr UINT kCmdAddParts = 33110;    // "Добавить детали"
inline constexpr UINT kCmdTrim = 33041;        // "Обрезка"
inline constexpr UINT kCmdScanPoints = 32863;  // "Сканировать точки"
}  // namespace draw2d

// The commands above on a 2D view (installed on every view as it is made).
void InstallDrawCommands(CView2d* view);
// Starts one of them on the view; false for an id that is not one.
bool StartDrawCommand(CView2d* view, UINT id);
// The document's shown figures that a drawing view was not made from join
// its sources, and the view is projected again; the count added.
int AddDocumentFiguresToView(CVexoDoc* doc, CFigure* view);
// "Удалить чертеж": the sheet the view shows leaves the document with its
// tab; false when the view shows none.
bool DeleteShownSheet(CVexoDoc* doc, CView2d* view);
