#include "exchange/render_job.h"

#include "document/figure.h"
#include "document/group.h"
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "geometry/quadcell.h"
#include "lumisect/lumisect.h"
#include "materials/material.h"
#include "platform/atomic_file.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "surfaces/face.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace fs = std::filesystem;

std::string RenderBaseName(const char* pathName, const char* title)
{
    const std::string path = pathName ? pathName : "";
    if (path.empty()) return title ? title : "";
    std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string FreeRenderBaseName(const std::string& folder, const std::string& base)
{
    std::error_code ec;
    if (!fs::exists(folder + base + ".rtjob", ec)) return base;
    std::string name = base;
    for (unsigned i = 1; i <= 1000; ++i) {
        name = base + "_" + std::to_string(i);
        if (!fs::exists(folder + name + ".rtjob", ec)) break;
    }
    return name;
}

void RenderZoomSize(int index, int viewportWidth, int viewportHeight, int& width, int& height)
{
    static const double kFactor[] = {3, 2, 1.5, 1, 0.5, 0.33};
    if (index < 0 || index > 5) return;
    width = static_cast<int>(std::trunc(viewportWidth * kFactor[index]));
    height = static_cast<int>(std::trunc(viewportHeight * kFactor[index]));
}

int RenderNumber(const char* text)
{
    if (!text) return 0;
    const long long n = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

namespace {

// A whole number, perhaps between spaces and with a sign, and nothing else.
bool ReadWholeNumber(const char* text, long long& value)
{
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

}  // namespace

RenderField FirstBadRenderNumber(const RenderSettings& settings, int* minValue, int* maxValue)
{
    const struct {
        RenderField field;
        const CString& text;
        int maximum;
    } fields[] = {{RenderField::Width, settings.width, kRenderMaxSide},
                  {RenderField::Height, settings.height, kRenderMaxSide},
                  {RenderField::Depth, settings.depth, kRenderMaxLevel},
                  {RenderField::Passes, settings.passes, kRenderMaxLevel},
                  {RenderField::AntiAlias, settings.antiAlias, kRenderMaxLevel}};
    for (const auto& f : fields) {
        long long n = 0;
        if (ReadWholeNumber(f.text.GetString(), n) && n >= 1 && n <= f.maximum) continue;
        if (minValue) *minValue = 1;
        if (maxValue) *maxValue = f.maximum;
        return f.field;
    }
    return RenderField::None;
}

namespace {

bool Writable(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
    return ::access(folder.c_str(), W_OK) == 0;
}

void Color3(RtFace* face, const float* c, unsigned mask) { rtFaceColor(face, c[0], c[1], c[2], mask); }

// A scene without a shining light would render black where the 3D view
// shows it lit: it gets a light from the viewer, along the view's axis.
void AddHeadLight(RtContext* ctx, const RenderCamera& camera)
{
    const double* m = camera.modelView;
    const double length = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
    if (!(length > 0)) return;
    RtLight* l = rtLight(ctx);
    if (!l) return;
    rtLightType(l, RT_DIRECTIONAL);
    // The light shines the way the viewer looks: against the view's z axis.
    rtLightDir(l, static_cast<float>(-m[2] / length), static_cast<float>(-m[6] / length),
               static_cast<float>(-m[10] / length));
    rtLightColor(l, 0.2f, 0.2f, 0.2f, RT_AMBIENT);
    rtLightColor(l, 0.8f, 0.8f, 0.8f, RT_DIFFUSE);
    rtLightColor(l, 0.5f, 0.5f, 0.5f, RT_SPECULAR);
}

int AddLights(RtContext* ctx, CVexoDoc* doc)
{
    int added = 0;
    CArray<CFigure*> figures;
    doc->GetLightSources(figures);
    for (INT_PTR i = 0; i < figures.GetSize(); ++i) {
        auto* light = DynamicDowncast<CLightSrc>(figures[i]);
        if (!light || !light->IsOn()) continue;
        RtLight* l = rtLight(ctx);
        if (!l) return added;
        ++added;
        const DWORD kind = light->m_Kind;
        rtLightType(l, kind);
        const CPoint3d& p = light->m_Position;
        const CPoint3d& d = light->m_Direction;
        if (kind != CLightSrc::kDirectional)
            rtLightPos(l, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        rtLightColor(l, light->m_Ambient[0], light->m_Ambient[1], light->m_Ambient[2], RT_AMBIENT);
        rtLightColor(l, light->m_Diffuse[0], light->m_Diffuse[1], light->m_Diffuse[2], RT_DIFFUSE);
        rtLightColor(l, light->m_Specular[0], light->m_Specular[1], light->m_Specular[2], RT_SPECULAR);
        if (kind != CLightSrc::kOmni)
            rtLightDir(l, static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
        if (kind == CLightSrc::kSpot) {
            const double k = std::numbers::pi / 180.0;
            rtLightCone(l, static_cast<float>(light->m_ConeAngle * k), static_cast<float>(light->m_FalloffAngle * k));
        }
        rtLightAtten(l, light->m_Range, light->m_ConstantAttenuation, light->m_LinearAttenuation,
                     light->m_QuadraticAttenuation);
        rtLightSize(l, light->m_Size);
        rtLightDensity(l, light->m_ShadowDensity);
    }
    return added;
}

void AddFace(RtFace* target, CFace* face)
{
    const int cells = face->GetCellCount();
    if (cells <= 0) return;
    static const CMaterial kPlain;
    const CMaterial* material = face->GetMaterial(0);
    if (!material) material = &kPlain;
    Color3(target, material->m_Ambient, RT_AMBIENT);
    Color3(target, material->m_Diffuse, RT_DIFFUSE);
    Color3(target, material->m_Specular, RT_SPECULAR);
    // The library's filter is the face's opacity: 1 stops every ray.
    const float opacity = material->m_Specular[3];
    rtFaceColor(target, opacity, opacity, opacity, RT_FILTER);
    const float r = material->m_Reflectivity;
    rtFaceColor(target, r, r, r, RT_REFLECTIVITY);
    rtFaceColor(target, material->m_Shininess / 25.0f, 0, 0, RT_SHININESS);
    RtTriangle* tris = rtTriangles(target, static_cast<unsigned>(2 * cells));
    if (!tris) return;
    for (int k = 0; k < cells; ++k) {
        CQuadCell cell = *face->GetCell(k);
        cell.TransformTexCoords(face->m_TexMatrix);
        const CQuadVertex* v[4] = {&cell.V0, &cell.V1, &cell.V2, &cell.V3};
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int half = 0; half < 2; ++half) {
            RtTriangle* tri = rtTriangle(tris, static_cast<unsigned>(2 * k + half));
            for (int i = 0; i < 3; ++i) {
                const CQuadVertex& q = *v[corners[half][i]];
                RtVertex* rv = rtVertex(tri, static_cast<unsigned>(i));
                rtPoint(rv, static_cast<float>(q.P.x), static_cast<float>(q.P.y), static_cast<float>(q.P.z));
                rtNormal(rv, static_cast<float>(q.D.x), static_cast<float>(q.D.y), static_cast<float>(q.D.z));
                rtTexCoord(rv, static_cast<float>(q.s), static_cast<float>(q.t));
            }
        }
    }
}

void AddFaces(RtContext* ctx, CVexoDoc* doc)
{
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        // A group's members are figures of the list themselves.
        if (!f || f->IsHidden() || DynamicDowncast<CGroup>(f)) continue;
        CPtrArray faces;
        f->CollectFaces(&faces);
        RtFace* group = rtFaces(ctx, static_cast<unsigned>(faces.GetSize()));
        if (!group) continue;
        for (INT_PTR j = 0; j < faces.GetSize(); ++j)
            if (auto* face = static_cast<CFace*>(faces[j])) AddFace(rtFace(group, static_cast<unsigned>(j)), face);
    }
}

int WriteToFd(void* user, const void* data, unsigned size)
{
    const int fd = *static_cast<int*>(user);
    const char* p = static_cast<const char*>(data);
    unsigned done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<unsigned>(w);
    }
    return static_cast<int>(done);
}

int Ask(const char* text, const char* caption, UINT flags)
{
    CMessageSink* sink = GetMessageSink();
    return sink ? sink->ShowMessage(text, caption, flags) : DefaultAnswer(flags);
}

}  // namespace

std::string RenderJobsFolder()
{
    const fs::path install = fs::path(GetInstallFolder().GetString()) / "lumisect" / "jobs";
    if (Writable(install)) return install.string() + "/";
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path user = data && *data ? fs::path(data) : fs::path(home ? home : "/tmp") / ".local" / "share";
    user = user / "vexo" / "lumisect" / "jobs";
    Writable(user);
    return user.string() + "/";
}

void BuildRenderScene(RtContext* ctx, CVexoDoc* doc, const RenderCamera& camera, const RenderSettings& settings)
{
    if (!ctx || !doc) return;
    rtBackColor(ctx, camera.background[0] / 255.0f, camera.background[1] / 255.0f, camera.background[2] / 255.0f);
    if (AddLights(ctx, doc) == 0) AddHeadLight(ctx, camera);
    AddFaces(ctx, doc);
    float modelView[16], projection[16];
    for (int i = 0; i < 16; ++i) {
        modelView[i] = static_cast<float>(camera.modelView[i]);
        projection[i] = static_cast<float>(camera.projection[i]);
    }
    rtViewport(ctx, camera.viewport[0], camera.viewport[1], RenderNumber(settings.width), RenderNumber(settings.height));
    rtLoadModelView(ctx, modelView);
    rtLoadProjection(ctx, projection);
    rtDepth(ctx, static_cast<unsigned>(RenderNumber(settings.depth)));
    rtNumPasses(ctx, static_cast<unsigned>(RenderNumber(settings.passes)));
    rtAntiAliasLevel(ctx, static_cast<unsigned>(RenderNumber(settings.antiAlias)));
    rtShadowAntiAliasLevel(ctx, static_cast<unsigned>(settings.shadowIndex + 1));
    rtTexAntiAliasLevel(ctx, 2);
}

RenderJobResult WriteRenderJob(CVexoDoc* doc, const RenderCamera& camera, const RenderSettings& settings,
                               const std::string& folder, const std::string& base, std::string* jobPath)
{
    RtContext* ctx = rtCreateContext();
    if (!ctx) return RenderJobResult::NoContext;
    BuildRenderScene(ctx, doc, camera, settings);
    const std::string model = folder + base + ".rtm";
    const std::string job = folder + base + ".rtjob";
    if (jobPath) *jobPath = job;
    RenderJobResult result = RenderJobResult::CannotCreate;
    for (;;) {
        const int fd = ::open(model.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            const int answer =
                Ask("Rendering job file with the name specified already exists.\nWould you like to override existing one?",
                    "Confirmation", MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES) {
                result = RenderJobResult::Declined;
                break;
            }
            std::error_code ec;
            for (const char* ext : {".bmp", ".rtp", ".rtm", ".rtjob"}) fs::remove(folder + base + ext, ec);
            continue;
        }
        if (fd < 0) {
            Ask("Could not create rendering job file.\nThe possible reasons are:\n- a job for this model already "
                "exists;\n- destination direcory is read only;\n- destination direcory does not exist.",
                "Error", MB_OK | MB_ICONERROR);
            result = RenderJobResult::CannotCreate;
            break;
        }
        int handle = fd;
        const int saved = rtSave(ctx, &WriteToFd, &handle, RT_MODEL);
        const bool closed = ::close(fd) == 0;
        if (saved == -1 || !closed) {
            // A job that names a model that is not there would only fail
            // in the monitor: neither is left.
            AfxMessageBox("Failed");
            std::error_code ec;
            fs::remove(model, ec);
            result = RenderJobResult::ModelFailed;
            break;
        }
        const std::string text = "[model]\nfile=./" + base + ".rtm\ntitle=" + settings.title.GetString() +
                                 "\nwidth=" + settings.width.GetString() + "\nheight=" + settings.height.GetString() +
                                 "\ncomment=" + settings.comment.GetString() + "\n[pixbuf]\nfile=./" + base +
                                 ".rtp\n[image]\nfile=./" + base + ".bmp\n";
        if (!WriteFileAtomically(job, text)) {
            std::error_code ec;
            fs::remove(model, ec);
            Ask("Could not create rendering job file.\nThe possible reasons are:\n- a job for this model already "
                "exists;\n- destination direcory is read only;\n- destination direcory does not exist.",
                "Error", MB_OK | MB_ICONERROR);
            result = RenderJobResult::CannotCreate;
            break;
        }
        result = RenderJobResult::Written;
        break;
    }
    rtDeleteContext(ctx);
    return result;
}
