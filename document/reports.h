// The texts of the measurement commands and of the document's reports: the
// figure information, the scene report and the volume report. Each is built
// here, without a window; the commands in app/ show them in their boxes.
// Report lines end with CR LF.
#pragma once

#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"

class CFigure;
class CVexoDoc;

// Below this length a plane's normal or a line's direction cannot define an
// angle.
constexpr double kMeasureMinLength = 0.0003;

// "Дистанция= %8.3f." from the point to the line through the line point
// along the direction (the line's second point lies 100 directions away).
CString DistancePointLineText(const CPoint3d& point, const CPoint3d& linePoint, const CPoint3d& direction);
// "Distance=%8.3f": |a x + b y + c z + d| as the plane's coefficients stand.
CString DistancePointPlaneText(const CPoint3d& point, const CPlane& plane);
// The angle as "%5d %5d %5d" (degrees, minutes, seconds) in `text`; 0, or 1
// with the refusal ("Bad  plat !!", "Bad line !!") in `text`.
int AngleLinePlaneText(const CPoint3d& direction, const CPlane& plane, CString& text);
// The same for two planes (signed, so opposite normals give 180 degrees);
// refusals "Bad 1-st plat !!" and "Bad 2-d plat !!".
int AnglePlanesText(const CPlane& first, const CPlane& second, CString& text);

// "======== Отчет =======" and its line end.
CString ReportHeader();
// The totals over the selected figures: their number, summed length in
// metres and summed plan area in square metres.
CString SelectionInfoText(CVexoDoc* doc);
// One figure's information: the header, "Информация на указанный объект"
// and the figure's own lines.
CString FigureInfoText(CFigure* figure);
// The scene report: counts by kind, the creation date, the extent, the
// visible length and polygons, the textures in use.
CString SceneReportText(CVexoDoc* doc);

// What the volume report sums over one solid.
struct SolidMeasures {
    double volume = 0;   // cubic model units
    double area = 0;     // square model units, the whole surface
    double density = 7.8f;
    // An open mesh: it has no volume and is left out of the volume and
    // weight sums (its area still counts).
    bool open = false;
};
// The three lines after the header, from sums over the visible solids:
// area in square and cubic decimetres, weight in kilograms, volume in cubic
// decimetres and cubic metres; then, when open meshes were left out of the
// volume and weight, a line counting them.
CString VolumeReportText(const SolidMeasures* solids, int count);
// The volume report of the document's visible solids.
CString DocumentVolumeReport(CVexoDoc* doc);
// What a figure gives the volume report: true with its measures when it is
// a solid. The solids install it when the program starts.
using SolidMeasureHook = bool (*)(CFigure* figure, SolidMeasures& out);
void SetSolidMeasureHook(SolidMeasureHook hook);

// The plain-text exports: every visible figure describes itself (its
// information, "Figure" as the caption) or writes its surface grid in the
// text format of the Tesmar system (only free surfaces write anything). The
// files are 8-bit, Windows-1251. 0 written; 1 when the file cannot be
// written (the error box says so) or a figure's writer fails.
int ExportFigureText(CVexoDoc* doc, const char* path);
int ExportTesmarDat(CVexoDoc* doc, const char* path);
