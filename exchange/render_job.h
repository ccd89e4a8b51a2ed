// The photorealistic rendering job: the document's visible faces, materials
// and lights and the 3D view's camera as a ray-tracer model, written with a
// job description beside it for the render monitor (lumiview) to render.
#pragma once

#include "platform/cstring.h"

#include <string>

class CVexoDoc;
struct RtContext;

// What the active 3D view gives the job.
struct RenderCamera {
    int viewport[4] = {0, 0, 0, 0};  // x, y, width, height
    double modelView[16] = {};
    double projection[16] = {};
    short background[3] = {0, 0, 0};  // 0-255
    // The view's light display: while it is off the view is lit by its eye
    // light alone, and so is the job.
    bool lightsShown = true;
};

// What the dialog gives the job: the texts as typed.
struct RenderSettings {
    CString title;
    CString width;
    CString height;
    CString comment;
    CString depth = "4";
    CString passes = "3";
    CString antiAlias = "1";
    int shadowIndex = 0;  // 0 "None" .. 3 "4 (16x16)"
};

// The job's base name: the document file's name without its extension (a
// dot in a folder name does not count); an unsaved document's title.
std::string RenderBaseName(const char* pathName, const char* title);
// The base name, or with "_1", "_2" ... up to "_1000" the first for which
// the folder holds no job description.
std::string FreeRenderBaseName(const std::string& folder, const std::string& base);
// The image size for the zoom combo's item (0 "300%" .. 5 "30%") over a
// viewport; "30%" takes 0.33.
void RenderZoomSize(int index, int viewportWidth, int viewportHeight, int& width, int& height);
// The jobs folder: "lumisect/jobs" of the install folder, or of the user's
// data folder when that cannot be written. Made when missing; ends with "/".
std::string RenderJobsFolder();
// The text-to-integer reading of the dialog's numbers: leading digits, 0
// when there are none; a number beyond an int reads as the nearest int.
int RenderNumber(const char* text);

// What the dialog's numbers may be: the image's sides in pixels, and the
// tracing depth, passes and anti-alias level as far as the ray tracer goes.
inline constexpr int kRenderMaxSide = 16384;
inline constexpr int kRenderMaxLevel = 16;
enum class RenderField { None, Width, Height, Depth, Passes, AntiAlias };
// The first of the settings' numbers (in the dialog's order) that is not a
// whole number within its range, with that range; None when all are.
RenderField FirstBadRenderNumber(const RenderSettings& settings, int* minValue = nullptr, int* maxValue = nullptr);

// Fills the context: background, the lights the view shines with (without
// any, the view's eye light; the lights' colours shared, not summed past
// 1), faces of the visible figures with their
// materials, the camera and the settings.
void BuildRenderScene(RtContext* ctx, CVexoDoc* doc, const RenderCamera& camera, const RenderSettings& settings);

enum class RenderJobResult {
    Written,       // model and job description written: start the monitor
    ModelFailed,   // the model could not be written: no job is left
    Declined,      // a job of that name exists and the user kept it
    CannotCreate,  // the folder takes no files
    NoContext,     // the ray tracer gave no context
};

// Writes folder + base + ".rtm" and ".rtjob". An existing model asks
// whether to replace the job (Yes removes its four files and writes anew).
// *jobPath gets the job description's path.
RenderJobResult WriteRenderJob(CVexoDoc* doc, const RenderCamera& camera, const RenderSettings& settings,
                               const std::string& folder, const std::string& base, std::string* jobPath);
