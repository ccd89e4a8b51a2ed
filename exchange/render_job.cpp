/*
 * Turns a document seen through a camera into a ray tracer scene and stores it as a job: a binary
 * model (.rtm) and a small text file (.rtjob) that names it. WriteRenderJob creates the library
 * context, BuildRenderScene fills it with background, lights, textures, faces and view settings,
 * and the library then saves it through WriteToFd. The lights, textures and faces are all made in
 * that one context, which is deleted at the end. Neither building nor writing checks the number
 * texts of the settings, so FirstBadRenderNumber has to be asked beforehand. The other public
 * functions choose the folder, base name and picture size.
 */
#include "exchange/render_job.h"

#include "document/figure.h"
#include "document/group.h"
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "geometry/quadcell.h"
#include "lumisect/lumisect.h"
#include "materials/material.h"
#include "materials/texture.h"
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
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

// The title is used unchanged, and only when there is no path. From a path the last extension
// alone is cut: "part.v2.abc" gives "part.v2".
std::string RenderBaseName(const char* pathName, const char* title)
{
    const std::string path = pathName ? pathName : "";
    if (path.empty()) return title ? title : "";
    std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// `folder` must end with a separator, as the names are simply joined. Only the .rtjob file decides
// whether a base is taken, and nothing is reserved: WriteRenderJob still has to deal with an
// existing model.
std::string FreeRenderBaseName(const std::string& folder, const std::string& base)
{
    std::error_code ec;
    if (!fs::exists(folder + base + ".rtjob", ec)) return base;
    std::string name = base;
    // If all thousand names are taken, the last one, ending in _1000, is returned although it
    // exists.
    for (unsigned i = 1; i <= 1000; ++i) {
        name = base + "_" + std::to_string(i);
        if (!fs::exists(folder + name + ".rtjob", ec)) break;
    }
    return name;
}

void RenderZoomSize(int index, int viewportWidth, int viewportHeight, int& width, int& height)
{
    static const double kFactor[] = {3, 2, 1.5, 1, 0.5, 0.33};
    // A bad index leaves width and height as the caller set them.
    if (index < 0 || index > 5) return;
    // Fractions are cut, not rounded: index 2 turns an 801 by 601 viewport into 1201 by 901.
    width = static_cast<int>(std::trunc(viewportWidth * kFactor[index]));
    height = static_cast<int>(std::trunc(viewportHeight * kFactor[index]));
}

// A lenient conversion: null or text without a leading number gives 0, "12px" gives 12, and
// 9999999999 is held at 2147483647.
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
    // strtoll sets errno on overflow but doesn't clear it, so an older ERANGE would otherwise
    // reject a good number.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything left after the number refuses the text: " 12 " passes, while "12px" and "1.5"
    // don't.
    return *end == '\0';
}

}  // namespace

// Returns the first failing field in the order of the table, and writes the permitted range only
// then; with None both outputs are untouched.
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

// Creates the folder when needed. The error of the creation is not looked at, because the
// directory test that follows decides either way.
bool Writable(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
    return ::access(folder.c_str(), W_OK) == 0;
}

void Color3(RtFace* face, const float* c, unsigned mask) { rtFaceColor(face, c[0], c[1], c[2], mask); }

// A scene without a shining light is lit as the 3D view lights it: by the
// view's eye light, from above right of the viewer, following the camera.
void AddHeadLight(RtContext* ctx, const RenderCamera& camera)
{
    const double* m = camera.modelView;
    // The light's direction in eye coordinates, towards the scene, taken to
    // the world by the transposed rotation of the model-view matrix.
    const double eye[3] = {-0.3, -0.4, -1.0};
    double world[3];
    // The matrix is stored by columns, so j * 4 starts column j, and multiplying by columns
    // applies the transpose. With an identity view the direction stays (-0.3, -0.4, -1), which
    // normalised is about (-0.27, -0.36, -0.89).
    for (int j = 0; j < 3; ++j) world[j] = m[j * 4] * eye[0] + m[j * 4 + 1] * eye[1] + m[j * 4 + 2] * eye[2];
    const double length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    // Written as a negation so that a NaN length is caught along with zero; the scene then gets no
    // head light.
    if (!(length > 0)) return;
    RtLight* l = rtLight(ctx);
    if (!l) return;
    rtLightType(l, RT_DIRECTIONAL);
    rtLightDir(l, static_cast<float>(world[0] / length), static_cast<float>(world[1] / length),
               static_cast<float>(world[2] / length));
    rtLightColor(l, 0.3f, 0.3f, 0.3f, RT_AMBIENT);
    rtLightColor(l, 0.9f, 0.9f, 0.9f, RT_DIFFUSE);
    rtLightColor(l, 0.9f, 0.9f, 0.9f, RT_SPECULAR);
}

// Returns how many lights were made; 0, also when the view has its lights switched off, makes
// BuildRenderScene add the head light.
int AddLights(RtContext* ctx, CVexoDoc* doc, const RenderCamera& camera)
{
    if (!camera.lightsShown) return 0;
    CArray<CFigure*> figures;
    doc->GetLightSources(figures);
    // A light shines when it is shown (itself and its layer), whatever the
    // last drawn view's light display was.
    std::vector<CLightSrc*> shining;
    for (INT_PTR i = 0; i < figures.GetSize(); ++i)
        if (auto* light = DynamicDowncast<CLightSrc>(figures[i]); light && !light->CFigure::IsHidden())
            shining.push_back(light);
    // As the 3D view lights them: the lights' colours shared, not summed.
    const SLightShares shares = SharedLightFactors(shining.data(), shining.size());
    // `slot` picks the factor triple: 0 for ambient, 1 for diffuse, 2 for specular, each scaling
    // red, green and blue separately.
    const auto colour = [&](const float* c, int slot, unsigned mask, RtLight* l) {
        const float* k = shares.factors[slot];
        rtLightColor(l, c[0] * k[0], c[1] * k[1], c[2] * k[2], mask);
    };
    int added = 0;
    for (CLightSrc* light : shining) {
        RtLight* l = rtLight(ctx);
        // When the library gives no further light, the ones already made stay in the scene and are
        // counted.
        if (!l) return added;
        ++added;
        const DWORD kind = light->m_Kind;
        // The kind is passed on unconverted, so the values of CLightSrc's kinds have to agree with
        // the library's light types.
        rtLightType(l, kind);
        const CPoint3d& p = light->m_Position;
        const CPoint3d& d = light->m_Direction;
        if (kind != CLightSrc::kDirectional)
            rtLightPos(l, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        colour(light->m_Ambient, 0, RT_AMBIENT, l);
        colour(light->m_Diffuse, 1, RT_DIFFUSE, l);
        colour(light->m_Specular, 2, RT_SPECULAR, l);
        if (kind != CLightSrc::kOmni)
            rtLightDir(l, static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
        if (kind == CLightSrc::kSpot) {
            // The document keeps both cone angles in degrees and the library is given radians: 45
            // becomes about 0.785.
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

// The library textures a material gives its faces in this job.
struct JobTextures {
    // A null pointer means the face keeps its plain colour for that channel. The textures are made
    // in the job's context, so the map is of no use beyond it.
    RtTexture* ambient = nullptr;
    RtTexture* diffuse = nullptr;
    RtTexture* filter = nullptr;  // black texels are holes
    RtTexture* bump = nullptr;
};
using MaterialTextures = std::unordered_map<const CMaterial*, JobTextures>;

// A texture's pixels as the ray tracer takes them, four bytes each, rows
// from the bottom up (as texture coordinates count them): the image read
// from its file at its own size, or, when the 3D view has made its texture
// and let the image go, the view's copy. An image read here only for the
// job is let go again.
bool TexturePixels(CTexture& texture, CTexture& pixels)
{
    // Remembered before loading, so that only an image read here is dropped again and one the
    // document already held is kept.
    const bool hadImage = !texture.m_Image.rgb.empty();
    // A reference, so after LoadImage it shows the newly loaded size and pixels.
    const auto& image = texture.m_Image;
    // The file is tried only when there is neither an image nor the view's copy, and not again
    // after an earlier failed load.
    if (!hadImage && texture.m_Rgba.empty() && (texture.LoadFailed() || texture.LoadImage() != 0)) return false;
    if (!texture.m_Image.rgb.empty()) {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
            return false;
        // The result goes into the separate `pixels`, leaving the texture's own view copy alone.
        // The source has three bytes a pixel, so 64 by 64 needs 12288.
        pixels.m_Rgba =
            CTexture::MakeRGBA(image.rgb.data(), image.width, image.height, texture.m_BlackTransparent == 1);
        pixels.m_Width = image.width;
        pixels.m_Height = image.height;
        // Must follow the conversion and the copying of the size, since `image` refers to what is
        // emptied here.
        if (!hadImage) texture.m_Image = CTexture::Image();
    } else {
        pixels.m_Rgba = texture.m_Rgba;
        pixels.m_Width = texture.m_Width;
        pixels.m_Height = texture.m_Height;
    }
    return pixels.m_Width > 0 && pixels.m_Height > 0 &&
           pixels.m_Rgba.size() >= static_cast<size_t>(pixels.m_Width) * static_cast<size_t>(pixels.m_Height) * 4;
}

// A texture without a pixel buffer counts as none, so callers can write through rtTexBits without
// testing it again.
RtTexture* NewTexture(RtContext* ctx, const CTexture& pixels)
{
    RtTexture* t = rtTexture(ctx, static_cast<unsigned>(pixels.m_Width), static_cast<unsigned>(pixels.m_Height));
    return t && rtTexBits(t) ? t : nullptr;
}

// Every textured material of the document and its parts: its image times
// its ambient and its diffuse colour, the holes of a texture whose black is
// transparent, and its bump image as it is.
MaterialTextures AddTextures(RtContext* ctx, CVexoDoc* doc)
{
    MaterialTextures made;
    const int n = doc->GetNumMaterial(0);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = doc->GetMaterialByIndex(i, 0);
        if (!m) continue;
        JobTextures set;
        CTexture pixels;
        if (CTexture* t = m->GetTexture(); t && TexturePixels(*t, pixels)) {
            // Each texture is made independently: if one can't be created the others are still
            // tried. The colour is multiplied into the pixels, which is why ambient and diffuse
            // need a texture each.
            if ((set.ambient = NewTexture(ctx, pixels)))
                pixels.ModulateInto(m->m_Ambient[0], m->m_Ambient[1], m->m_Ambient[2],
                                    reinterpret_cast<BYTE*>(rtTexBits(set.ambient)));
            if ((set.diffuse = NewTexture(ctx, pixels)))
                pixels.ModulateInto(m->m_Diffuse[0], m->m_Diffuse[1], m->m_Diffuse[2],
                                    reinterpret_cast<BYTE*>(rtTexBits(set.diffuse)));
            if (t->m_BlackTransparent == 1 && (set.filter = NewTexture(ctx, pixels)))
                pixels.MakeMask(reinterpret_cast<BYTE*>(rtTexBits(set.filter)));
        }
        CTexture bumpPixels;
        if (CTexture* b = m->GetBumpTexture(); b && TexturePixels(*b, bumpPixels))
            if ((set.bump = NewTexture(ctx, bumpPixels))) bumpPixels.CopyBGRA(reinterpret_cast<BYTE*>(rtTexBits(set.bump)));
        // A hole mask alone is not recorded. The key is the material's address, so AddFace finds
        // the set only when it arrives at the same object.
        if (set.ambient || set.diffuse || set.bump) made[m] = set;
    }
    return made;
}

void AddFace(RtFace* target, CFace* face, CVexoDoc* doc, const MaterialTextures& textures)
{
    const int cells = face->GetCellCount();
    if (cells <= 0) return;
    static const CMaterial kPlain;
    // The job's own document is asked: it need not be the active one.
    const CMaterial* material =
        face->m_MaterialID ? doc->GetMaterialById(face->m_MaterialPartID, face->m_MaterialID) : nullptr;
    // The document's material comes first, then the face's own, then a default one, so the pointer
    // is valid from here on.
    if (!material) material = face->GetMaterial(0);
    if (!material) material = &kPlain;
    Color3(target, material->m_Ambient, RT_AMBIENT);
    Color3(target, material->m_Diffuse, RT_DIFFUSE);
    Color3(target, material->m_Specular, RT_SPECULAR);
    // The library's filter is the face's opacity: 1 stops every ray.
    const float opacity = material->m_Specular[3];
    rtFaceColor(target, opacity, opacity, opacity, RT_FILTER);
    // One number is given to all three channels, making the reflection colourless.
    const float r = material->m_Reflectivity;
    rtFaceColor(target, r, r, r, RT_REFLECTIVITY);
    // Only the first channel carries the value: a shininess of 50 is passed as 2.
    rtFaceColor(target, material->m_Shininess / 25.0f, 0, 0, RT_SHININESS);
    if (const auto found = textures.find(material); found != textures.end()) {
        const JobTextures& t = found->second;
        if (t.ambient) rtFaceTexture(target, t.ambient, RT_AMBIENT);
        if (t.diffuse) rtFaceTexture(target, t.diffuse, RT_DIFFUSE);
        if (t.filter) rtFaceTexture(target, t.filter, RT_FILTER);
        if (t.bump) rtFaceTexture(target, t.bump, RT_BUMP);
    }
    // The placement the 3D view draws the texture with.
    if (!face->m_TexMatrixReady)
        face->SetTexturePlacement(face->m_TexOffsetX, face->m_TexOffsetY, face->m_TexScaleX, face->m_TexScaleY,
                                  face->m_TexAngle);
    // Every four-cornered cell becomes two triangles. The placement matrix has to be ready before
    // this point, as the loop uses it.
    RtTriangle* tris = rtTriangles(target, static_cast<unsigned>(2 * cells));
    if (!tris) return;
    for (int k = 0; k < cells; ++k) {
        // A copy, because the transformation rewrites the texture coordinates and the document's
        // cell must keep its own.
        CQuadCell cell = *face->GetCell(k);
        cell.TransformTexCoords(face->m_TexMatrix);
        const CQuadVertex* v[4] = {&cell.V0, &cell.V1, &cell.V2, &cell.V3};
        // Both halves share the diagonal from V0 to V2 and run round the cell in the same
        // direction. Cell 3 fills triangles 6 and 7.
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
    // Made before any face, so that faces with the same material share its textures.
    const MaterialTextures textures = AddTextures(ctx, doc);
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        // A group's members are figures of the list themselves.
        if (!f || f->IsHidden() || DynamicDowncast<CGroup>(f)) continue;
        CPtrArray faces;
        f->CollectFaces(&faces);
        // Sized by the whole list, so a null entry leaves its place in the group unfilled and the
        // other faces keep their index.
        RtFace* group = rtFaces(ctx, static_cast<unsigned>(faces.GetSize()));
        if (!group) continue;
        for (INT_PTR j = 0; j < faces.GetSize(); ++j)
            if (auto* face = static_cast<CFace*>(faces[j])) AddFace(rtFace(group, static_cast<unsigned>(j)), face, doc, textures);
    }
}

// The library's output callback; `user` points to the open descriptor. The return value is the
// number of bytes written, so a failure shows as a count below `size`.
int WriteToFd(void* user, const void* data, unsigned size)
{
    const int fd = *static_cast<int*>(user);
    const char* p = static_cast<const char*>(data);
    unsigned done = 0;
    // write may take only part of the data, so the rest is offered again; a call interrupted by a
    // signal is simply repeated.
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
    // With no sink to show the message, DefaultAnswer replies in the user's place according to the
    // flags.
    CMessageSink* sink = GetMessageSink();
    return sink ? sink->ShowMessage(text, caption, flags) : DefaultAnswer(flags);
}

}  // namespace

// Prefers the folder beside the installation and falls back to the user's data folder. Both
// results end in a slash, as WriteRenderJob joins folder and name directly.
std::string RenderJobsFolder()
{
    const fs::path install = fs::path(GetInstallFolder().GetString()) / "lumisect" / "jobs";
    if (Writable(install)) return install.string() + "/";
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. Then ~/.local/share is used, with /tmp standing in
    // for the home when HOME is unset.
    fs::path user = data && *data ? fs::path(data) : fs::path(home ? home : "/tmp") / ".local" / "share";
    user = user / "vexo" / "lumisect" / "jobs";
    // Called to create the folder. Its answer is ignored: if the folder can't be used, opening the
    // model file fails later and is reported there.
    Writable(user);
    return user.string() + "/";
}

void BuildRenderScene(RtContext* ctx, CVexoDoc* doc, const RenderCamera& camera, const RenderSettings& settings)
{
    if (!ctx || !doc) return;
    // The camera gives the background as 0 to 255, the library takes 0 to 1.
    rtBackColor(ctx, camera.background[0] / 255.0f, camera.background[1] / 255.0f, camera.background[2] / 255.0f);
    if (AddLights(ctx, doc, camera) == 0) AddHeadLight(ctx, camera);
    AddFaces(ctx, doc);
    float modelView[16], projection[16];
    for (int i = 0; i < 16; ++i) {
        modelView[i] = static_cast<float>(camera.modelView[i]);
        projection[i] = static_cast<float>(camera.projection[i]);
    }
    // The origin is that of the view but the size comes from the settings, so the picture can be
    // larger or smaller than the window.
    rtViewport(ctx, camera.viewport[0], camera.viewport[1], RenderNumber(settings.width), RenderNumber(settings.height));
    rtLoadModelView(ctx, modelView);
    rtLoadProjection(ctx, projection);
    // The conversion to unsigned would turn -1 into 4294967295, so depth, passes and anti-aliasing
    // must have been checked to be at least 1.
    rtDepth(ctx, static_cast<unsigned>(RenderNumber(settings.depth)));
    rtNumPasses(ctx, static_cast<unsigned>(RenderNumber(settings.passes)));
    rtAntiAliasLevel(ctx, static_cast<unsigned>(RenderNumber(settings.antiAlias)));
    // The index counts from 0 and the level from 1, so the first choice means level 1.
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
    // Set before anything is written, so the caller also gets the path when the job is declined or
    // fails; only a missing context leaves it unset.
    if (jobPath) *jobPath = job;
    RenderJobResult result = RenderJobResult::CannotCreate;
    for (;;) {
        // O_EXCL makes the test for an existing file and its creation one step, so a model that
        // appears in between is not overwritten.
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
            // All files of the old job go, so its picture can't be taken for the new one's. The
            // loop then tries again, and asks again if the model could not be removed.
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
        // Closed before the result is judged, because some write errors are reported only by
        // close.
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
        // The names are relative to the job file, so all the files have to stay in one folder.
        // This text is written last: once the job file appears, its model is complete.
        const std::string text = "[model]\nfile=./" + base + ".rtm\ntitle=" + settings.title.GetString() +
                                 "\nwidth=" + settings.width.GetString() + "\nheight=" + settings.height.GetString() +
                                 "\ncomment=" + settings.comment.GetString() + "\n[pixbuf]\nfile=./" + base +
                                 ".rtp\n[image]\nfile=./" + base + ".bmp\n";
        // Without a job file nothing would refer to the model, so it is removed again.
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
    // Every outcome inside the loop leaves it by `break` and not by `return`, so the context is
    // deleted exactly once.
    rtDeleteContext(ctx);
    return result;
}
