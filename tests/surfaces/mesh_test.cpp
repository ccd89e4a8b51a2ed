// The mesh figure: building from an imported mesh and from a swept segment,
// the smoothing of vertex normals, its record (geometry kept, older records
// read empty, hostile records refused) and copies and transforms.
#include "../document/doc_fixture.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "surfaces/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

CPoint3d Unit(double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    return CPoint3d(x / l, y / l, z / l);
}

void ExpectNear(const CPoint3d& a, const CPoint3d& b, const std::string& what, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Two triangles sharing the edge (0,0,0)-(10,0,0): the first in the XY
// plane, the second turned up about the edge by the angle (degrees).
CMesh3D* HingedPair(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    static std::vector<float> v;
    v = {0, 0, 0, 10, 0, 0, 5, 10, 0, 5, static_cast<float>(-10 * std::cos(a)), static_cast<float>(10 * std::sin(a))};
    // Both faces turn counter-clockwise seen from their own outside.
    static const WORD faces[] = {0, 1, 2, 1, 0, 3};
    SMeshInput in;
    in.vertices = v.data();
    in.vertexCount = 4;
    in.faces = faces;
    in.faceCount = 2;
    auto* mesh = new CMesh3D;
    EXPECT_TRUE(mesh->BuildFrom3ds(&in));
    return mesh;
}

std::vector<BYTE> Store(CMesh3D& mesh)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        ar << static_cast<const CObject*>(&mesh);
        ar.Close();
    }
    return f.Data();
}

CObject* Load(std::vector<BYTE> bytes)
{
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CObject* obj = nullptr;
    ar >> obj;
    return obj;
}

}  // namespace

// Texture coordinates are taken only when every vertex has one; face
// normals come from the corners' order; a face naming a missing vertex is
// refused and changes nothing.
TEST(MeshBuild, FromAnImportedMesh)
{
    std::vector<float> cube(24);
    for (int i = 0; i < 8; ++i) {
        cube[3 * i] = static_cast<float>(i & 1);
        cube[3 * i + 1] = static_cast<float>((i >> 1) & 1);
        cube[3 * i + 2] = static_cast<float>((i >> 2) & 1);
    }
    std::vector<float> tex(16, 0.5f);
    const WORD faces[] = {0, 1, 3, 0, 3, 2};
    SMeshInput in;
    in.vertices = cube.data();
    in.vertexCount = 8;
    in.texVertices = tex.data();
    in.texVertexCount = 6;
    in.faces = faces;
    in.faceCount = 2;
    CMesh3D mesh;
    ASSERT_TRUE(mesh.BuildFrom3ds(&in));
    ASSERT_EQ(mesh.m_Vertices.size(), 8u);
    for (const CVertex3ds& v : mesh.m_Vertices) {
        EXPECT_EQ(v.s, 0.0f);
        EXPECT_EQ(v.t, 0.0f);
    }
    ExpectNear(mesh.m_Faces[0].m_Normal, CPoint3d(0, 0, 1), "face 0 normal");
    EXPECT_EQ(mesh.IsEmpty(), FALSE);

    in.texVertexCount = 8;
    ASSERT_TRUE(mesh.BuildFrom3ds(&in));
    EXPECT_EQ(mesh.m_Vertices[3].s, 0.5f);

    const WORD bad[] = {0, 1, 8};
    in.faces = bad;
    in.faceCount = 1;
    EXPECT_FALSE(mesh.BuildFrom3ds(&in));
    EXPECT_EQ(mesh.m_Faces.size(), 2u) << "a refused mesh leaves the old one";
    EXPECT_FALSE(mesh.BuildFrom3ds(nullptr));
}

// Faces within 45 degrees share one averaged corner normal; faces beyond it
// keep their own.
TEST(MeshBuild, NormalsSmoothWithin45Degrees)
{
    struct Case {
        double degrees;
        bool shared;
    };
    for (const Case c : {Case{30, true}, Case{90, false}, Case{44, true}, Case{46, false}}) {
        std::unique_ptr<CMesh3D> mesh(HingedPair(c.degrees));
        const CFace3ds& f0 = mesh->m_Faces[0];
        const CFace3ds& f1 = mesh->m_Faces[1];
        const std::string what = std::to_string(c.degrees) + " degrees";
        // Vertex 0 is corner a of face 0 and corner b of face 1.
        if (c.shared) {
            const CPoint3d mean = Unit(f0.m_Normal.x + f1.m_Normal.x, f0.m_Normal.y + f1.m_Normal.y,
                                       f0.m_Normal.z + f1.m_Normal.z);
            ExpectNear(f0.m_Corner[0], mean, what + ", face 0");
            ExpectNear(f1.m_Corner[1], mean, what + ", face 1");
        } else {
            ExpectNear(f0.m_Corner[0], f0.m_Normal, what + ", face 0");
            ExpectNear(f1.m_Corner[1], f1.m_Normal, what + ", face 1");
        }
        // The vertex keeps the normal of its first face's group.
        ExpectNear(mesh->m_Vertices[0].Normal(), f0.m_Corner[0], what + ", vertex", 1e-6);
        // A vertex of one face only has that face's normal.
        ExpectNear(mesh->m_Vertices[2].Normal(), f0.m_Normal, what + ", lone vertex");
    }
}

// The swept segment is one quadrilateral of two triangles (0, 1, 3) and
// (1, 2, 3) with the cell's corners.
TEST(MeshBuild, ExtrudedSegment)
{
    CMesh3D mesh;
    ASSERT_TRUE(mesh.BuildExtrudedSegment(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), CPoint3d(0, 0, 1), 50));
    ASSERT_EQ(mesh.m_Vertices.size(), 4u);
    ASSERT_EQ(mesh.m_Faces.size(), 2u);
    ExpectNear(mesh.m_Vertices[0].Position(), CPoint3d(0, 0, 0), "corner 0");
    ExpectNear(mesh.m_Vertices[1].Position(), CPoint3d(100, 0, 0), "corner 1");
    ExpectNear(mesh.m_Vertices[2].Position(), CPoint3d(100, 0, 50), "corner 2");
    ExpectNear(mesh.m_Vertices[3].Position(), CPoint3d(0, 0, 50), "corner 3");
    EXPECT_EQ(mesh.m_Faces[0].c, 3);
    EXPECT_EQ(mesh.m_Faces[1].a, 1);
    EXPECT_EQ(std::fabs(mesh.m_Faces[0].m_Normal.y), 1.0);
    EXPECT_EQ(mesh.m_Type, FIG_TYPE_SOLID);
    EXPECT_EQ(mesh.m_Color, CMesh3D::kMeshColor);
}

// A saved mesh comes back whole, and its bytes again the same.
TEST(MeshRecord, GeometrySurvivesTheRecord)
{
    std::unique_ptr<CMesh3D> mesh(HingedPair(30));
    mesh->m_MaterialId = 7;
    mesh->m_TextureMatrix[12] = 3.5;
    mesh->m_RenderMode = 5;
    mesh->m_Vertices[1].s = 0.25f;
    const std::vector<BYTE> bytes = Store(*mesh);
    std::unique_ptr<CObject> obj(Load(bytes));
    auto* back = dynamic_cast<CMesh3D*>(obj.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_Vertices.size(), 4u);
    ASSERT_EQ(back->m_Faces.size(), 2u);
    for (size_t i = 0; i < 4; ++i) {
        ExpectNear(back->m_Vertices[i].Position(), mesh->m_Vertices[i].Position(), "vertex", 0);
        ExpectNear(back->m_Vertices[i].Normal(), mesh->m_Vertices[i].Normal(), "normal", 0);
        EXPECT_EQ(back->m_Vertices[i].m_FaceList.size(), mesh->m_Vertices[i].m_FaceList.size());
    }
    EXPECT_EQ(back->m_Vertices[1].s, 0.25f);
    EXPECT_EQ(back->m_Faces[1].b, mesh->m_Faces[1].b);
    ExpectNear(back->m_Faces[1].m_Corner[1], mesh->m_Faces[1].m_Corner[1], "corner normal", 0);
    EXPECT_EQ(back->m_MaterialId, 7);
    EXPECT_EQ(back->m_TextureMatrix[12], 3.5);
    EXPECT_EQ(back->m_RenderMode, 5);
    EXPECT_EQ(back->m_Name, mesh->m_Name);
    EXPECT_EQ(Store(*back), bytes);
}

// An older record holds the figure part alone: each such mesh loads empty,
// and the record after it is read in step (the second mesh names its class
// by reference and still reads as the older form).
TEST(MeshRecord, OlderRecordsLoadEmpty)
{
    CMesh3D first, second;
    first.m_Name = "first";
    second.m_Name = "second";
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        const char* name = "CMesh3D";
        ar << static_cast<WORD>(0xFFFF) << static_cast<WORD>(1) << static_cast<WORD>(std::strlen(name));
        ar.Write(name, static_cast<UINT>(std::strlen(name)));
        first.CFigure::Serialize(ar);
        ar << static_cast<WORD>(0x8001);
        second.CFigure::Serialize(ar);
        ar << static_cast<DWORD>(0xABCD1234u);
        ar.Close();
    }
    std::vector<BYTE> bytes = f.Data();
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CObject* a = nullptr;
    CObject* b = nullptr;
    ar >> a >> b;
    std::unique_ptr<CObject> ownA(a), ownB(b);
    auto* ma = dynamic_cast<CMesh3D*>(a);
    auto* mb = dynamic_cast<CMesh3D*>(b);
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(ma->m_Name, CString("first"));
    EXPECT_EQ(mb->m_Name, CString("second"));
    EXPECT_EQ(ma->IsEmpty(), TRUE);
    EXPECT_EQ(mb->IsEmpty(), TRUE);
    DWORD sentinel = 0;
    ar >> sentinel;
    EXPECT_EQ(sentinel, 0xABCD1234u);
}

// Hostile records: counts beyond the limits or beyond what follows, a face
// naming a missing vertex, a cut-off record. Each is refused with the
// archive's exception before anything big is allocated.
TEST(MeshRecord, HostileRecordsAreRefused)
{
    std::unique_ptr<CMesh3D> mesh(HingedPair(30));
    const std::vector<BYTE> good = Store(*mesh);
    // The counts follow the figure part; the figure part's size is that of
    // an empty mesh's record less its own 8 bytes of counts and its tail.
    CMesh3D empty;
    empty.m_Name = mesh->m_Name;
    const std::vector<BYTE> emptyBytes = Store(empty);
    const size_t tail = 4 + 21 + 16 * 8 + 4;  // material id, part, matrix, render mode
    const size_t counts = emptyBytes.size() - tail - 8;
    ASSERT_EQ(std::memcmp(good.data(), emptyBytes.data(), counts), 0);
    const size_t firstFace = counts + 8 + 4 * 32;

    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    auto withDword = [&](size_t at, DWORD value) {
        std::vector<BYTE> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    cases.push_back({"vertex count past the limit", withDword(counts, 0x00100000)});
    cases.push_back({"face count past the limit", withDword(counts + 4, 0x7FFFFFFF)});
    cases.push_back({"vertex count past the data", withDword(counts, 0x8000)});
    cases.push_back({"face count past the data", withDword(counts + 4, 0x1000)});
    {
        std::vector<BYTE> b = good;
        const WORD missing = 9;
        std::memcpy(&b[firstFace + 2], &missing, 2);
        cases.push_back({"face names a missing vertex", b});
    }
    cases.push_back({"cut in the vertices", std::vector<BYTE>(good.begin(), good.begin() + counts + 8 + 40)});
    cases.push_back({"cut in the tail", std::vector<BYTE>(good.begin(), good.end() - 6)});
    for (const Case& c : cases) {
        CObject* obj = nullptr;
        EXPECT_THROW(obj = Load(c.bytes), CArchiveException) << c.what;
        delete obj;
    }
}

// Copies carry the geometry (undo keeps copies); moves and mirrors take the
// vertices along and keep the normals pointing out.
TEST(MeshFigure, CopiesAndTransforms)
{
    std::unique_ptr<CMesh3D> mesh(HingedPair(90));
    std::unique_ptr<CFigure> copy(mesh->Clone(TRUE));
    auto* c = dynamic_cast<CMesh3D*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_ID, mesh->m_ID);
    ASSERT_EQ(c->m_Faces.size(), 2u);
    mesh->Move(CPoint3d(0, 0, 1), 20);
    ExpectNear(mesh->m_Vertices[2].Position(), CPoint3d(5, 10, 20), "moved vertex");
    ExpectNear(c->m_Vertices[2].Position(), CPoint3d(5, 10, 0), "the copy stays");
    mesh->Mirror(CPlane(0, 0, 1, 0));
    ExpectNear(mesh->m_Vertices[2].Position(), CPoint3d(5, 10, -20), "mirrored vertex");
    // Face 0 faced +z; its mirror image faces -z, and its corners run the
    // other way so that their order still gives its normal.
    ExpectNear(mesh->m_Faces[0].m_Normal, CPoint3d(0, 0, -1), "mirrored face normal");
    const CFace3ds& f = mesh->m_Faces[0];
    const CPoint3d a = mesh->m_Vertices[f.a].Position(), b = mesh->m_Vertices[f.b].Position(),
                   cc = mesh->m_Vertices[f.c].Position();
    EXPECT_LT((b - a).Cross(cc - a).z, 0.0);
}
