// The mesh figure: building, normals, its record, transforms and picking.
#include "surfaces/mesh.h"

#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/pointrecords.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "surfaces/face.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

// Schema 2 records carry the geometry after the figure part; schema 1
// records (the older form) hold the figure part alone.
IMPLEMENT_SERIAL(CMesh3D, CFigure, VERSIONABLE_SCHEMA | 2)

namespace {

// One set of drawing hooks serves every mesh. SetMeshDrawHooks replaces the whole set by copy, and
// GetMeshDrawHooks hands out a reference to this object, so a later change shows through a
// reference taken earlier.
MeshDrawHooks g_MeshHooks;

// The material shown when the mesh has none of the document's.
CMaterial& DefaultMeshMaterial()
{
    // Built on the first call and shared from then on: a change made through the returned
    // reference shows on every mesh that falls back to the default.
    static CMaterial material;
    return material;
}

// Vectors shorter than 1e-6 become zero instead of being divided by a tiny length, so callers get
// either a unit vector or exactly (0, 0, 0).
CPoint3d UnitOrZero(const CPoint3d& v)
{
    const double len = std::sqrt(v.Dot(v));
    return len < 1e-6 ? CPoint3d(0, 0, 0) : v * (1.0 / len);
}

// The face normal of a, b, c: the unit cross product of the unit directions
// a->b and a->c; zero for a degenerate triangle.
CPoint3d TriangleNormal(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c)
{
    // The edges are brought to unit length before the cross product, so the 1e-6 limit judges the
    // angle at a and not the triangle's size. Two perpendicular edges of 0.0005 would give a raw
    // product of only 2.5e-7 and count as degenerate; as unit vectors they give a length of 1.
    const CPoint3d u = UnitOrZero(b - a), w = UnitOrZero(c - a);
    return UnitOrZero(u.Cross(w));
}

// False when there is no view, no projection hook, or a result that is not finite in x or y. In
// that last case out has already been written, so callers must go by the answer and not by out.
bool ProjectToView(const CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    if (!view || !hooks.project) return false;
    hooks.project(view, p, out);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

}  // namespace

void SetMeshDrawHooks(const MeshDrawHooks& hooks) { g_MeshHooks = hooks; }
const MeshDrawHooks& GetMeshDrawHooks() { return g_MeshHooks; }

// Narrows the doubles of the quad vertex to floats. The face list starts empty;
// ComputeVertexNormals fills it once the faces exist.
CVertex3ds::CVertex3ds(const CQuadVertex& v)
    : x(static_cast<float>(v.P.x)), y(static_cast<float>(v.P.y)), z(static_cast<float>(v.P.z)),
      nx(static_cast<float>(v.D.x)), ny(static_cast<float>(v.D.y)), nz(static_cast<float>(v.D.z)),
      s(static_cast<float>(v.s)), t(static_cast<float>(v.t))
{
}

CMesh3D::CMesh3D() : CFigure(FIG_TYPE_SOLID, kMeshColor)
{
    // The base constructor has already run here, so m_ID is set and can be part of the name.
    m_Name = FormatString("Mesh3D %d", static_cast<int>(m_ID));
}

CMesh3D::~CMesh3D()
{
    DeleteList();
    m_Vertices.clear();
    m_Faces.clear();
}

// Can be called repeatedly: the handle and the flag are cleared each time, so a list is not
// deleted twice. glDeleteLists works on the GL context current at the moment of the call.
void CMesh3D::DeleteList()
{
    if (m_ListBuilt && m_List) glDeleteLists(m_List, 1);
    m_List = 0;
    m_ListBuilt = 0;
}

// ---- Building ------------------------------------------------------------------

bool CMesh3D::BuildFrom3ds(const SMeshInput* mesh)
{
    // A null array is accepted as long as its count is zero, so an input with no vertices and no
    // faces builds an empty mesh. Every refusal comes before the first assignment and leaves the
    // old mesh whole.
    if (!mesh || mesh->vertexCount < 0 || mesh->faceCount < 0) return false;
    if (mesh->vertexCount > 0 && !mesh->vertices) return false;
    if (mesh->faceCount > 0 && !mesh->faces) return false;
    // A face naming a vertex that is not there is refused before anything
    // changes.
    for (int f = 0; f < mesh->faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            if (mesh->faces[3 * f + k] >= mesh->vertexCount) return false;
    // Texture coordinates are taken only when there is exactly one pair per vertex, because they
    // are read with the vertex's own index. With any other count the vertices keep their default s
    // and t.
    const bool textured = mesh->texVertexCount == mesh->vertexCount && mesh->texVertices;
    m_Vertices.assign(static_cast<size_t>(mesh->vertexCount), CVertex3ds());
    for (int i = 0; i < mesh->vertexCount; ++i) {
        CVertex3ds& v = m_Vertices[static_cast<size_t>(i)];
        v.x = mesh->vertices[3 * i];
        v.y = mesh->vertices[3 * i + 1];
        v.z = mesh->vertices[3 * i + 2];
        if (textured) {
            v.s = mesh->texVertices[2 * i];
            v.t = mesh->texVertices[2 * i + 1];
        }
    }
    m_Faces.assign(static_cast<size_t>(mesh->faceCount), CFace3ds());
    for (int f = 0; f < mesh->faceCount; ++f) {
        CFace3ds& face = m_Faces[static_cast<size_t>(f)];
        face.a = mesh->faces[3 * f];
        face.b = mesh->faces[3 * f + 1];
        face.c = mesh->faces[3 * f + 2];
        // Needs the positions filled in above; the corner indices were checked on entry.
        // ComputeVertexNormals groups the faces by this normal, so it has to be set for every face
        // first.
        face.m_Normal = TriangleNormal(m_Vertices[face.a].Position(), m_Vertices[face.b].Position(),
                                       m_Vertices[face.c].Position());
        for (CPoint3d& n : face.m_Corner) n = face.m_Normal;
    }
    ComputeVertexNormals();
    MarkStale();
    return true;
}

// Lets a temporary face work out the one quad cell swept from p0-p1 along dir, then copies its
// four corners out as a mesh of two triangles. The old mesh is untouched when no cell came of it.
bool CMesh3D::BuildExtrudedSegment(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& dir, double distance)
{
    CFace face;
    face.AddCell(p0, p1, dir, distance);
    const CQuadCell* cell = face.GetCell(0);
    if (!cell) return false;
    m_Vertices.clear();
    for (int k = 0; k < 4; ++k) m_Vertices.emplace_back(cell->GetVertex(k));
    m_Faces.assign(2, CFace3ds());
    const CPoint3d normal = cell->GetVertex(0).D;
    // The quad 0-1-2-3 is split along the diagonal 1-3. Both triangles run round in the same sense
    // as the quad, so one normal, taken from vertex 0, fits both.
    const WORD corners[2][3] = {{0, 1, 3}, {1, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        m_Faces[f].a = corners[f][0];
        m_Faces[f].b = corners[f][1];
        m_Faces[f].c = corners[f][2];
        m_Faces[f].m_Normal = normal;
    }
    ComputeVertexNormals();
    MarkStale();
    return true;
}

// Rebuilds each vertex's list of the faces that use it from nothing, then derives the smoothed
// normals from these lists. Must be called again after any change to face normals, corner order or
// indices. A vertex used by no face has an empty list and keeps the normal it had.
bool CMesh3D::ComputeVertexNormals()
{
    for (CVertex3ds& v : m_Vertices) v.m_FaceList.clear();
    for (size_t i = 0; i < m_Faces.size(); ++i) {
        const CFace3ds& f = m_Faces[i];
        for (int corner = 0; corner < 3; ++corner) {
            const WORD k = f.Index(corner);
            if (k >= m_Vertices.size()) continue;
            m_Vertices[k].m_FaceList.push_back({static_cast<int>(i), f.m_Normal, corner});
        }
    }
    // The list goes in by value: SmoothNormals removes entries from its own copy while m_FaceList
    // stays complete.
    for (size_t k = 0; k < m_Vertices.size(); ++k) SmoothNormals(static_cast<int>(k), m_Vertices[k].m_FaceList);
    return true;
}

// Faces are compared with the first face of the list, not with one another: if the limit were 30
// degrees, two faces lying 20 degrees to either side of the first would share its group although
// they are 40 apart. Each call settles one group and hands the remainder to a further call; since
// the first face always stays behind, the remainder shrinks and the recursion ends.
void CMesh3D::SmoothNormals(int k, std::vector<CFace3Pr> list)
{
    // The groups are peeled off one at a time: each takes the faces within
    // the angle of its first face; the rest make the next group.
    while (!list.empty()) {
        std::vector<CFace3Pr> rest;
        // Runs from the back so that erasing an entry does not shift those still to be looked at.
        // It stops before entry 0, the reference face, so a list of one face skips the loop and
        // the unsigned index does not wrap.
        for (size_t e = list.size() - 1; e >= 1; --e) {
            if (list[e].m_Normal.AngleTo(list[0].m_Normal) > kSmoothAngle) {
                rest.push_back(list[e]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(e));
            }
        }
        // The later groups first, so that the vertex keeps the normal of
        // the group of its list's first face.
        if (!rest.empty()) SmoothNormals(k, rest);
        CPoint3d sum(0, 0, 0);
        for (const CFace3Pr& e : list) sum += e.m_Normal;
        // A plain mean of the face normals, so a small triangle weighs as much as a large one. The
        // list still holds its first face here, so the division is never by zero.
        const CPoint3d n = UnitOrZero(sum * (1.0 / static_cast<double>(list.size())));
        if (k >= 0 && static_cast<size_t>(k) < m_Vertices.size()) {
            CVertex3ds& v = m_Vertices[static_cast<size_t>(k)];
            v.nx = static_cast<float>(n.x);
            v.ny = static_cast<float>(n.y);
            v.nz = static_cast<float>(n.z);
        }
        // A vertex can hold only one normal, but every face corner gets that of its own group.
        // This is what keeps a sharp edge sharp where several groups meet at one vertex.
        for (const CFace3Pr& e : list)
            if (e.m_Face >= 0 && static_cast<size_t>(e.m_Face) < m_Faces.size() && e.m_Corner >= 0 && e.m_Corner < 3)
                m_Faces[static_cast<size_t>(e.m_Face)].m_Corner[e.m_Corner] = n;
        return;
    }
}

// ---- Material --------------------------------------------------------------------

void CMesh3D::SetMaterial(CMaterial* material)
{
    if (!material) return;
    // Only the id and the part are kept as the reference; GetMaterial looks the pointer up again
    // from them.
    m_Material = nullptr;
    m_MaterialId = static_cast<int>(material->m_ID);
    m_MaterialPart = material->m_PartID;
}

void CMesh3D::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CFigure::CheckReferences(doc, told);
    // Id 0 means that no material was chosen, so there is nothing to report. Otherwise id and part
    // must together name a material of the document.
    if (!doc || m_MaterialId == 0 || doc->GetMaterialById(m_MaterialPart, static_cast<DWORD>(m_MaterialId))) return;
    told.push_back(FormatString("%s: the mesh has material %u, which is not in the document; it takes the default",
                                DescribeFigureForLog(*this).GetString(), static_cast<unsigned>(m_MaterialId))
                       .GetString());
    // Id and part are cleared together, so the next check finds id 0 and does not report the same
    // loss again.
    m_MaterialId = 0;
    m_MaterialPart = CPartID();
    m_Material = nullptr;
}

// With a nonzero flag the caller learns by a null that the mesh has no material of the document;
// with 0 it always gets a material, if need be the shared default. A mesh without a document of
// its own asks the active one.
CMaterial* CMesh3D::GetMaterial(int flag)
{
    // The document is asked every time: a remembered pointer would outlive
    // a material deleted since.
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return flag ? nullptr : &DefaultMeshMaterial();
    m_Material = doc->GetMaterialById(m_MaterialPart, static_cast<DWORD>(m_MaterialId));
    if (m_Material) return m_Material;
    return flag ? nullptr : &DefaultMeshMaterial();
}

// ---- Record ------------------------------------------------------------------------

void CMesh3D::Serialize(CArchive& ar)
{
    // The figure part comes first in both directions; the geometry that follows must be read in
    // the same order as it was written.
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeGeometry(ar);
        return;
    }
    // An older record is the figure part alone: the mesh stays empty.
    if (ar.GetObjectSchema() < 2) {
        m_Vertices.clear();
        m_Faces.clear();
        MarkStale();
        return;
    }
    SerializeGeometry(ar);
}

void CMesh3D::SerializeGeometry(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Vertices.size()) << static_cast<DWORD>(m_Faces.size());
        for (const CVertex3ds& v : m_Vertices) ar << v.x << v.y << v.z << v.nx << v.ny << v.nz << v.s << v.t;
        for (const CFace3ds& f : m_Faces) {
            ar << f.a << f.b << f.c << f.m_Flags << f.m_Normal.x << f.m_Normal.y << f.m_Normal.z;
            for (const CPoint3d& n : f.m_Corner) ar << n.x << n.y << n.z;
        }
        ar << static_cast<LONG>(m_MaterialId) << m_MaterialPart;
        for (double d : m_TextureMatrix) ar << d;
        ar << static_cast<LONG>(m_RenderMode);
        return;
    }
    // The old geometry goes before anything is read, so a record that fails midway leaves an empty
    // mesh and not a mixture of two.
    m_Vertices.clear();
    m_Faces.clear();
    MarkStale();
    DWORD nv = 0, nf = 0;
    ar >> nv >> nf;
    // Counts are checked against their limits and against what the file
    // still holds before anything is allocated.
    if (nv > kMaxVertices || nf > kMaxFaces) throw CArchiveException(CArchiveException::badIndex, "mesh size");
    // The sizes match the stream operators below: eight floats make 32 bytes per vertex, and four
    // 2-byte words with twelve doubles (the face normal and three corner normals) make 104 per
    // face. A box of 8 vertices and 12 faces thus needs 256 + 1248 = 1504 bytes. A field added to
    // the record has to be counted here too.
    constexpr ULONGLONG kVertexBytes = 8 * 4;
    constexpr ULONGLONG kFaceBytes = 4 * 2 + 12 * 8;
    ar.CheckAvailable(static_cast<ULONGLONG>(nv) * kVertexBytes + static_cast<ULONGLONG>(nf) * kFaceBytes, 1);
    std::vector<CVertex3ds> vertices(nv);
    for (CVertex3ds& v : vertices) ar >> v.x >> v.y >> v.z >> v.nx >> v.ny >> v.nz >> v.s >> v.t;
    std::vector<CFace3ds> faces(nf);
    for (CFace3ds& f : faces) {
        ar >> f.a >> f.b >> f.c >> f.m_Flags >> f.m_Normal.x >> f.m_Normal.y >> f.m_Normal.z;
        for (CPoint3d& n : f.m_Corner) ar >> n.x >> n.y >> n.z;
        if (f.a >= nv || f.b >= nv || f.c >= nv)
            throw CArchiveException(CArchiveException::badIndex, "mesh face names a missing vertex");
    }
    LONG materialId = 0, renderMode = 7;
    CPartID part;
    ar >> materialId >> part;
    double matrix[16];
    for (double& d : matrix) ar >> d;
    ar >> renderMode;
    // Everything was read into locals; the members are set only now, when no further read can
    // throw. The indices were checked against nv, so the face lists below can be filled without
    // another test.
    m_Vertices = std::move(vertices);
    m_Faces = std::move(faces);
    m_MaterialId = static_cast<int>(materialId);
    m_MaterialPart = part;
    std::copy(std::begin(matrix), std::end(matrix), std::begin(m_TextureMatrix));
    m_RenderMode = static_cast<int>(renderMode);
    // The face lists are derived: made again rather than stored.
    for (size_t i = 0; i < m_Faces.size(); ++i)
        for (int corner = 0; corner < 3; ++corner)
            m_Vertices[m_Faces[i].Index(corner)].m_FaceList.push_back({static_cast<int>(i), m_Faces[i].m_Normal, corner});
}

// The caller owns the copy. Null when there was no memory for it, after the user has been told.
CFigure* CMesh3D::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CMesh3D;
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->CopyFrom(this);
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CMesh3D::CopyFrom(const CFigure* src)
{
    if (CFigure::CopyFrom(src)) return 1;
    auto* mesh = dynamic_cast<const CMesh3D*>(src);
    // A source that is a figure but not a mesh gives only its figure part, and that counts as
    // success. Copying a mesh to itself ends here as well.
    if (!mesh || mesh == this) return 0;
    // The face lists travel with the vertices. They refer to faces by index and not by pointer, so
    // they hold for the copied faces too.
    m_Vertices = mesh->m_Vertices;
    m_Faces = mesh->m_Faces;
    m_MaterialId = mesh->m_MaterialId;
    m_MaterialPart = mesh->m_MaterialPart;
    m_Material = nullptr;
    std::copy(std::begin(mesh->m_TextureMatrix), std::end(mesh->m_TextureMatrix), std::begin(m_TextureMatrix));
    m_RenderMode = mesh->m_RenderMode;
    MarkStale();
    return 0;
}

// ---- Transforms ------------------------------------------------------------------------

template <class Fn>
void CMesh3D::TransformAll(Fn fn)
{
    for (CVertex3ds& v : m_Vertices) {
        // Positions and normals are worked on in double but stored back as float, so each
        // transform rounds them once more.
        CPointDir pd{v.Position(), v.Normal()};
        fn(pd);
        v.x = static_cast<float>(pd.P.x);
        v.y = static_cast<float>(pd.P.y);
        v.z = static_cast<float>(pd.P.z);
        v.nx = static_cast<float>(pd.D.x);
        v.ny = static_cast<float>(pd.D.y);
        v.nz = static_cast<float>(pd.D.z);
    }
    for (CFace3ds& f : m_Faces) {
        // Only the direction of each record is wanted here.
        CPointDir pd{CPoint3d(0, 0, 0), f.m_Normal};
        fn(pd);
        // The face and corner normals are passed through with a point at the origin, and the moved
        // point is thrown away; fn must therefore turn D without regard to P.
        f.m_Normal = pd.D;
        for (CPoint3d& n : f.m_Corner) {
            CPointDir c{CPoint3d(0, 0, 0), n};
            fn(c);
            n = c.D;
        }
    }
    // The lists carry their own copies of the face normals, which would otherwise still point the
    // old way.
    for (CVertex3ds& v : m_Vertices)
        for (CFace3Pr& e : v.m_FaceList)
            if (e.m_Face >= 0 && static_cast<size_t>(e.m_Face) < m_Faces.size()) e.m_Normal = m_Faces[e.m_Face].m_Normal;
    MarkStale();
}

void CMesh3D::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    TransformAll([&](CPointDir& pd) { pd.ToLocalAxes(o, X, Y, Z); });
}

void CMesh3D::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    TransformAll([&](CPointDir& pd) { pd.ToWorldAxes(o, X, Y, Z); });
}

void CMesh3D::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    // The shift is dir times t, with dir not brought to unit length: (0, 0, 2) with t = 5 moves
    // the mesh by 10. Normals are left alone, as a shift does not turn them.
    const CPoint3d d = dir * t;
    TransformAll([&](CPointDir& pd) { pd.P += d; });
}

void CMesh3D::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    TransformAll([&](CPointDir& pd) { pd.P.ScaleAbout(c, kx, ky, kz); });
    // Normals of a stretched mesh are those of its new faces.
    for (CFace3ds& f : m_Faces)
        f.m_Normal = TriangleNormal(m_Vertices[f.a].Position(), m_Vertices[f.b].Position(), m_Vertices[f.c].Position());
    // Stretching changes the angles between faces, so the smoothing groups must be formed anew.
    // Two 45-degree roof slopes have normals 90 degrees apart; halved in height, only about 53.
    ComputeVertexNormals();
}

void CMesh3D::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    TransformAll([](CPointDir& pd) { pd.MirrorZ(); });
    // A mirror turns the faces inside out: their corner order goes back
    // the other way so that the normals keep pointing out.
    for (CFace3ds& f : m_Faces) {
        std::swap(f.b, f.c);
        std::swap(f.m_Corner[1], f.m_Corner[2]);
    }
    // The swap has moved corners 1 and 2, while the face lists still name the old corner numbers,
    // so they are rebuilt along with the normals.
    ComputeVertexNormals();
}

// ---- Extent and picking ---------------------------------------------------------------------

void CMesh3D::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    for (const CVertex3ds& v : m_Vertices) {
        const CPoint3d p = v.Position();
        // X, Y and Z are taken as the images of the mesh's own axes, with no origin added. The box
        // is only extended: it keeps what it held, and an empty mesh leaves it unchanged.
        box.AddPoint(X * p.x + Y * p.y + Z * p.z);
    }
}

// Measures to the projected edges, not to the filled triangle: for (0,0), (10,0), (0,10) the point
// (2,3) gives 2, its distance to the nearest edge. A face with a corner that cannot be projected
// is passed over whole, and NO_HIT comes back when no face is left.
double CMesh3D::DistanceInView(const CPoint3d& p, CView3d* view)
{
    double best = NO_HIT;
    for (const CFace3ds& f : m_Faces) {
        CPoint3d w[3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) ok = ProjectToView(view, m_Vertices[f.Index(k)].Position(), w[k]);
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) {
            const CPoint3d& a = w[k];
            const CPoint3d& b = w[(k + 1) % 3];
            best = std::min(best, DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y));
        }
    }
    return best;
}

// One vertex inside the rectangle or on its border is enough. The corners a and b may come in
// either order; vertices that cannot be projected do not count.
BOOL CMesh3D::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    for (const CVertex3ds& v : m_Vertices) {
        CPoint3d w;
        if (!ProjectToView(view, v.Position(), w)) continue;
        if (w.x >= std::fmin(a.x, b.x) && w.x <= std::fmax(a.x, b.x) && w.y >= std::fmin(a.y, b.y) &&
            w.y <= std::fmax(a.y, b.y))
            return TRUE;
    }
    return FALSE;
}

void CMesh3D::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    CFigure::WriteInfo("Mesh3D", file);
    std::fprintf(file, "Num vertex=%d\n", static_cast<int>(m_Vertices.size()));
    std::fprintf(file, "Num face=%d\n", static_cast<int>(m_Faces.size()));
}
