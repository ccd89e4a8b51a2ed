// 3D Studio files: our export read back by lib3ds itself, files that lib3ds
// writes imported, and damaged files refused.
#include "document/group.h"
#include "document/vexodoc.h"
#include "document/view3d_state.h"
#include "exchange/studio3ds.h"
#include "materials/material.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/vector.h>
#include <lib3ds/viewport.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <array>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

class Studio3ds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.OnNewDocument()); }
    MessageCapture sink;
    CVexoDoc doc;
    TestFolder folder{"vexo_3ds"};
};

// A face of three cells is one mesh of 12 vertices and 6 triangles, two to
// a cell in the cell's corner order; the scene has "Camera1" at the eye.
TEST_F(Studio3ds, ExportReadBackByLib3ds)
{
    auto* solid = new CSolid();
    ASSERT_EQ(solid->m_CellFace.Init(3), 0);
    for (int i = 0; i < 3; ++i)
        solid->m_CellFace.GetCell(i)->SetCorners(CPoint3d(i, 0, 0), CPoint3d(i + 1, 0, 0), CPoint3d(i + 1, 1, 0),
                                                 CPoint3d(i, 1, 0));
    solid->m_CellFace.UpdateCells();
    ASSERT_EQ(doc.AddFigure(solid), 0);
    const std::string path = folder.File("cells.3ds");
    ASSERT_EQ(Export3ds(path.c_str(), &doc), 0);

    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    ASSERT_NE(file, nullptr);
    int meshes = 0;
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        ++meshes;
        ASSERT_EQ(m->points, 12u);
        ASSERT_EQ(m->faces, 6u);
        const unsigned expected[6][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 9, 10}, {8, 10, 11}};
        for (unsigned f = 0; f < 6; ++f) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(m->faceL[f].points[k], expected[f][k]) << f;
            EXPECT_STREQ(m->faceL[f].material, "M_00000000");
        }
        EXPECT_FLOAT_EQ(m->pointL[6].pos[0], 2.0f);
        EXPECT_FLOAT_EQ(m->pointL[6].pos[1], 1.0f);
    }
    EXPECT_EQ(meshes, 1);
    Lib3dsCamera* camera = lib3ds_file_camera_by_name(file, "Camera1");
    ASSERT_NE(camera, nullptr);
    const CView3dState eye;  // without a 3D view the document's stored camera
    EXPECT_FLOAT_EQ(camera->position[0], static_cast<float>(eye.m_Eye.x));
    EXPECT_FLOAT_EQ(camera->position[1], static_cast<float>(eye.m_Eye.y));
    EXPECT_FLOAT_EQ(camera->position[2], static_cast<float>(eye.m_Eye.z));
    // Every material the meshes name is in the file, each name once, and so
    // is every material of the document.
    std::set<std::string> names;
    for (Lib3dsMaterial* m = file->materials; m; m = m->next) EXPECT_TRUE(names.insert(m->name).second) << m->name;
    for (Lib3dsMesh* m = file->meshes; m; m = m->next)
        for (unsigned f = 0; f < m->faces; ++f) EXPECT_EQ(names.count(m->faceL[f].material), 1u) << m->faceL[f].material;
    for (int i = 0; i < doc.GetNumMaterial(0); ++i) {
        const CMaterial* m = doc.GetMaterialByIndex(i, 0);
        char name[16];
        std::snprintf(name, sizeof name, "M_%08X", static_cast<unsigned>(m->m_ID));
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    lib3ds_file_free(file);
}

namespace {

// A 3D view's state handed to the export.
struct ViewHooks : CDocumentHooks {
    CView3dState state;
    CView3dState* GetView3dState(CVexoDoc*) override { return &state; }
};

// The world direction d as the camera matrix lib3ds builds from the file's
// camera turns it.
std::array<double, 3> SeenBy(const Lib3dsCamera* c, const std::array<double, 3>& d)
{
    Lib3dsMatrix m;
    Lib3dsVector pos = {c->position[0], c->position[1], c->position[2]};
    Lib3dsVector tgt = {c->target[0], c->target[1], c->target[2]};
    lib3ds_matrix_camera(m, pos, tgt, c->roll);
    Lib3dsVector o = {0, 0, 0}, p = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    Lib3dsVector a, b;
    lib3ds_vector_transform(a, m, o);
    lib3ds_vector_transform(b, m, p);
    const double l = std::sqrt(double(b[0] - a[0]) * (b[0] - a[0]) + double(b[1] - a[1]) * (b[1] - a[1]) +
                               double(b[2] - a[2]) * (b[2] - a[2]));
    return {(b[0] - a[0]) / l, (b[1] - a[1]) / l, (b[2] - a[2]) / l};
}

}  // namespace

// The camera is the view the user sees. A perspective view gives its own
// eye and target; an orthographic view a camera on its direction, aimed at
// the middle of the visible rectangle at the depth of the middle of the
// meshes, far enough off that the field of view takes in the rectangle,
// with the view's up shown up (as a level camera shows world Z).
TEST_F(Studio3ds, CameraOfTheViewSeen)
{
    auto* solid = new CSolid();
    ASSERT_EQ(solid->m_CellFace.Init(1), 0);
    // One cell over x 0..100, y 10..30, z 0..40.
    solid->m_CellFace.GetCell(0)->SetCorners(CPoint3d(0, 10, 0), CPoint3d(100, 10, 0), CPoint3d(100, 30, 40),
                                             CPoint3d(0, 30, 40));
    solid->m_CellFace.UpdateCells();
    ASSERT_EQ(doc.AddFigure(solid), 0);
    struct Case {
        const char* name;
        // Rows: the view's x, y and z (towards the viewer) in the world.
        double rows[3][3];
        // The target: the rectangle's middle at the depth of the cell's
        // middle along the view. The direction: from the target to the eye.
        std::array<double, 3> target, direction;
    } cases[] = {
        {"front", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {60, 20, 5}, {0, -1, 0}},
        {"top", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {60, 5, 20}, {0, 0, 1}},
        {"right", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {50, 60, 5}, {1, 0, 0}},
    };
    const std::array<double, 3> levelUp = [] {
        Lib3dsCamera level{};
        level.position[1] = -10;
        return SeenBy(&level, {0, 0, 1});
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHooks hooks;
        CView3dState& v = hooks.state;
        v.m_Perspective = 0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) v.m_ViewMatrix[4 * k + r] = c.rows[r][k];
        // The rectangle: 120 wide and 10 high about view (60, 5).
        v.m_ViewBox[0] = 0, v.m_ViewBox[1] = 120, v.m_ViewBox[2] = 0, v.m_ViewBox[3] = 10;
        v.m_CameraAngle = 50;
        SetDocumentHooks(&hooks);
        std::string bytes;
        const int rc = Export3dsBytes(&doc, bytes);
        SetDocumentHooks(nullptr);
        ASSERT_EQ(rc, 0);
        const std::string path = folder.File((std::string(c.name) + ".3ds").c_str());
        std::ofstream(path, std::ios::binary) << bytes;
        Lib3dsFile* file = lib3ds_file_load(path.c_str());
        ASSERT_NE(file, nullptr);
        Lib3dsCamera* camera = lib3ds_file_camera_by_name(file, "Camera1");
        ASSERT_NE(camera, nullptr);
        std::array<double, 3> t, d;
        for (int k = 0; k < 3; ++k) {
            t[k] = camera->target[k];
            d[k] = camera->position[k] - camera->target[k];
        }
        const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t[k], c.target[k], 1e-3) << k;
            EXPECT_NEAR(d[k] / distance, c.direction[k], 1e-6) << k;
        }
        // Half the rectangle's width, 60, fills half the field of view.
        EXPECT_NEAR(distance * std::tan(25.0 * std::numbers::pi / 180.0), 60.0, 1e-3);
        // The view's up is the picture's up.
        const auto up = SeenBy(camera, {c.rows[1][0], c.rows[1][1], c.rows[1][2]});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(up[k], levelUp[k], 1e-4) << k;
        lib3ds_file_free(file);
    }
    // A perspective view keeps its own eye and target.
    ViewHooks hooks;
    hooks.state.m_Perspective = 1;
    hooks.state.m_Eye = CPoint3d(-500, -800, 300);
    hooks.state.m_Target = CPoint3d(50, 20, 10);
    SetDocumentHooks(&hooks);
    std::string bytes;
    const int rc = Export3dsBytes(&doc, bytes);
    SetDocumentHooks(nullptr);
    ASSERT_EQ(rc, 0);
    const std::string path = folder.File("perspective.3ds");
    std::ofstream(path, std::ios::binary) << bytes;
    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    ASSERT_NE(file, nullptr);
    Lib3dsCamera* camera = lib3ds_file_camera_by_name(file, "Camera1");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->position[0], -500.0f);
    EXPECT_FLOAT_EQ(camera->position[1], -800.0f);
    EXPECT_FLOAT_EQ(camera->position[2], 300.0f);
    EXPECT_FLOAT_EQ(camera->target[0], 50.0f);
    EXPECT_FLOAT_EQ(camera->target[2], 10.0f);
    lib3ds_file_free(file);
}

// A mesh with two material groups imports as two solids; a material whose
// name the document has keeps the document's.
TEST_F(Studio3ds, MaterialGroupsBecomeSolids)
{
    auto* own = new CMaterial();
    own->m_Diffuse[0] = 0.25f;
    ASSERT_EQ(doc.AddMaterialIfNew("Red", own), own);

    Lib3dsFile* file = lib3ds_file_new();
    const char* names[] = {"Red", "Blue"};
    for (const char* name : names) {
        Lib3dsMaterial* m = lib3ds_material_new();
        std::strcpy(m->name, name);
        m->diffuse[0] = 0.9f;
        lib3ds_file_insert_material(file, m);
    }
    for (const char* meshName : {"A", "B"}) {
        Lib3dsMesh* mesh = lib3ds_mesh_new(meshName);
        lib3ds_mesh_new_point_list(mesh, 4);
        lib3ds_mesh_new_face_list(mesh, 4);
        const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 4; ++i) std::memcpy(mesh->pointL[i].pos, p[i], sizeof p[i]);
        const unsigned short tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
        for (int f = 0; f < 4; ++f) {
            for (int k = 0; k < 3; ++k) mesh->faceL[f].points[k] = tris[f][k];
            std::strcpy(mesh->faceL[f].material, names[f % 2]);
        }
        lib3ds_file_insert_mesh(file, mesh);
    }
    const std::string path = folder.File("groups.3ds");
    ASSERT_TRUE(lib3ds_file_save(file, path.c_str()));
    lib3ds_file_free(file);

    const int solids = doc.CountSolids();
    ASSERT_EQ(Import3ds(path.c_str(), &doc), 0);
    EXPECT_EQ(doc.CountSolids() - solids, 4) << "two solids per mesh";
    EXPECT_EQ(doc.FindMaterial("Red", 1), own);
    EXPECT_FLOAT_EQ(own->m_Diffuse[0], 0.25f);
    CMaterial* blue = doc.FindMaterial("Blue", 1);
    ASSERT_NE(blue, nullptr);
    EXPECT_NEAR(blue->m_Diffuse[0], 0.9f, 1.0 / 255) << "colours are stored in 8 bits";
    auto* last = dynamic_cast<CSolid*>(doc.GetLastFigure());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_CellFace.GetCellCount(), 2);
    EXPECT_EQ(last->m_CellFace.m_MaterialID, blue->m_ID);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32At(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Textured materials write their images beside the file, each as a list
// file naming a 32-bit bitmap, numbered from the first free list name; the
// file's materials name the list files, and the file opens in one pane
// looking through "Camera1" of the view's size.
TEST_F(Studio3ds, TextureSideFilesAndViewport)
{
    struct Case {
        const char* name;
        bool firstTaken;           // T_0001.IFL is there before the export
        const char* expected[2];   // the two materials' maps
    };
    const Case cases[] = {
        {"empty folder", false, {"T_0001.IFL", "T_0002.IFL"}},
        {"T_0001.IFL there", true, {"T_0002.IFL", "T_0003.IFL"}},
    };
    // Two textured materials: 2 x 1 and 1 x 2 images of known colours.
    const BYTE red[3] = {200, 10, 20}, green[3] = {5, 180, 60};
    for (int k = 0; k < 2; ++k) {
        auto* m = new CMaterial();
        m->m_Texture.SetFileName(k ? "green.bmp" : "red.bmp", 1);
        m->m_Texture.m_Image.width = k ? 1 : 2;
        m->m_Texture.m_Image.height = k ? 2 : 1;
        const BYTE* c = k ? green : red;
        m->m_Texture.m_Image.rgb = {c[0], c[1], c[2], c[0], c[1], c[2]};
        ASSERT_EQ(doc.AddMaterialIfNew(k ? "Grass" : "Brick", m), m);
    }
    for (const Case& c : cases) {
        TestFolder out{"vexo_3ds_tex"};
        if (c.firstTaken) std::ofstream(out.File("T_0001.IFL")) << "kept\r\n";
        const std::string path = out.File("scene.3ds");
        const int viewRect[4] = {0, 0, 800, 500};
        ASSERT_EQ(Export3ds(path.c_str(), &doc, viewRect), 0) << c.name;
        if (c.firstTaken) {
            EXPECT_EQ(ReadText(out.File("T_0001.IFL")), "kept\r\n") << c.name;
        }

        Lib3dsFile* file = lib3ds_file_load(path.c_str());
        ASSERT_NE(file, nullptr) << c.name;
        std::vector<std::string> maps;
        for (Lib3dsMaterial* m = file->materials; m; m = m->next)
            if (m->texture1_map.name[0]) {
                maps.push_back(m->texture1_map.name);
                EXPECT_FLOAT_EQ(m->texture1_map.percent, 1.0f) << c.name;
            }
        ASSERT_EQ(maps.size(), 2u) << c.name;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(maps[static_cast<size_t>(k)], c.expected[k]) << c.name;
            std::string bitmap = c.expected[k];
            bitmap.replace(bitmap.size() - 3, 3, "BMP");
            EXPECT_EQ(ReadText(out.File(c.expected[k])), bitmap + "\r\n") << c.name;
            const std::string bmp = ReadText(out.File(bitmap.c_str()));
            ASSERT_EQ(bmp.size(), 54u + 2 * 4) << c.name << " " << bitmap;
            EXPECT_EQ(bmp.substr(0, 2), "BM");
            EXPECT_EQ(U32At(bmp, 2), bmp.size());
            EXPECT_EQ(U32At(bmp, 10), 54u);
            EXPECT_EQ(U32At(bmp, 18), k ? 1u : 2u) << "width";
            EXPECT_EQ(U32At(bmp, 22), k ? 2u : 1u) << "height";
            EXPECT_EQ(bmp[28], 32) << "bits a pixel";
            const BYTE* colour = k ? green : red;
            for (int px = 0; px < 2; ++px) {
                EXPECT_EQ(static_cast<BYTE>(bmp[54 + 4 * px]), colour[2]) << "blue";
                EXPECT_EQ(static_cast<BYTE>(bmp[55 + 4 * px]), colour[1]) << "green";
                EXPECT_EQ(static_cast<BYTE>(bmp[56 + 4 * px]), colour[0]) << "red";
            }
        }
        ASSERT_EQ(file->viewport.layout.views, 1u) << c.name;
        EXPECT_EQ(file->viewport.layout.viewL[0].type, LIB3DS_VIEW_TYPE_CAMERA);
        EXPECT_STREQ(file->viewport.layout.viewL[0].camera, "Camera1");
        EXPECT_EQ(file->viewport.layout.viewL[0].position[0], 400);
        EXPECT_EQ(file->viewport.layout.viewL[0].position[1], 250);
        EXPECT_EQ(file->viewport.layout.viewL[0].size[0], 800);
        EXPECT_EQ(file->viewport.layout.viewL[0].size[1], 500);
        EXPECT_EQ(file->viewport.default_view.type, LIB3DS_VIEW_TYPE_CAMERA);
        EXPECT_STREQ(file->viewport.default_view.camera, "Camera1");
        lib3ds_file_free(file);
    }
}

TEST_F(Studio3ds, DamagedFilesAreRefused)
{
    std::string exported;
    ASSERT_EQ(Export3dsBytes(&doc, exported), 0);
    std::string lying = exported;
    lying[2] = static_cast<char>(0xFF);  // the main chunk claims more than the file holds
    // A point list of 65535 points that holds one.
    auto chunk = [](unsigned id, const std::string& body) {
        const uint32_t n = static_cast<uint32_t>(body.size() + 6);
        std::string s = {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8), static_cast<char>(n & 0xFF),
                         static_cast<char>(n >> 8 & 0xFF), static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24)};
        return s + body;
    };
    const std::string points = chunk(0x4110, std::string("\xFF\xFF", 2) + std::string(12, '\0'));
    auto object = [&](const std::string& mesh) {
        return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("L\0", 2) + chunk(0x4100, mesh))));
    };
    const std::string lyingCount = object(points);
    auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    // Three points (0,0,0), (1,0,0), (0,1,0).
    std::string three = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) three.append(reinterpret_cast<const char*>(&v), 4);
    const std::string threePoints = chunk(0x4110, three);
    // One triangle of the given corners, flags 7, with what follows inside
    // the triangle list.
    auto triangle = [&](unsigned a, unsigned b, unsigned c, const std::string& after = {}) {
        return chunk(0x4120, u16(1) + u16(a) + u16(b) + u16(c) + u16(7) + after);
    };
    auto group = [&](const std::string& counted) { return chunk(0x4130, std::string("M\0", 2) + counted); };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* message;  // a part of the message shown, or null for none
    } cases[] = {
        {"empty", "", 1, "damaged"},
        {"not a 3DS file", "0\nSECTION\n", 1, "damaged"},
        {"main chunk only", std::string("MM\x06\0\0\0", 6), 0, nullptr},
        {"lying length", lying, 1, "damaged"},
        {"lying point count", lyingCount, 1, "damaged"},
        {"cut short", exported.substr(0, exported.size() / 2), 1, "damaged"},
        {"whole", exported, 0, nullptr},
        // lib3ds works out a triangle's normal from the points it names.
        {"a triangle names a vertex past the list", object(threePoints + triangle(0, 1, 60000)), 1, "vertex 60000"},
        {"a triangle before the list names a vertex past it", object(triangle(0, 3, 1) + threePoints), 1,
         "vertex 3 of a mesh of 3"},
        {"triangles without points", object(triangle(0, 0, 0)), 1, "vertex 0 of a mesh of 0"},
        {"a later list is shorter", object(threePoints + triangle(0, 1, 2) + chunk(0x4110, u16(1) + std::string(12, '\0'))),
         1, "vertex 1 of a mesh of 1"},
        {"a triangle before its points", object(triangle(0, 1, 2) + threePoints), 0, nullptr},
        // A material group writes its name into the triangles it lists.
        {"a material group names a triangle past the list",
         object(threePoints + triangle(0, 1, 2, group(u16(1) + u16(60000)))), 1, "triangle 60000"},
        {"a material group longer than its chunk", object(threePoints + triangle(0, 1, 2, group(u16(40) + u16(0)))), 1,
         "cut short"},
        {"a material group in range", object(threePoints + triangle(0, 1, 2, group(u16(1) + u16(0)))), 0, nullptr},
        // lib3ds walks the chunks inside a colour by their lengths: one of
        // length 0 would be read over and over for ever.
        {"a colour's chunk of length 0",
         chunk(0x4D4D, chunk(0x3D3D, chunk(0xAFFF, chunk(0xA010, std::string("\x11\0\0\0\0\0\x40\x80\xC0", 9))))), 1,
         "damaged"},
        // The library reads a chunk's head from the two bytes left.
        {"an object ends in a piece of a chunk's head",
         chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("A\0", 2) + threePoints + std::string("\0\x41", 2)))), 1,
         "damaged"},
        {"a material's chunk of length 0",
         chunk(0x4D4D, chunk(0x3D3D, chunk(0xAFFF, chunk(0xA000, std::string("M\0", 2)) +
                                                   chunk(0xA040, std::string("\x30\0\0\0\0\0", 6))))),
         1, "damaged"},
    };
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        sink.texts.clear();
        EXPECT_EQ(Import3dsBytes(c.bytes.data(), c.bytes.size(), &d), c.result) << c.what;
        if (c.message) EXPECT_TRUE(sink.Saw(c.message)) << c.what;
        else EXPECT_TRUE(sink.texts.empty()) << c.what;
    }
}

// A grouped scene (a cabinet: a body, two doors, the doors grouped, then
// everything grouped again) writes every solid once: the file holds one
// mesh and two triangles a cell for each solid, and no more.
TEST_F(Studio3ds, GroupedSolidsExportOnce)
{
    const int cells[] = {6, 2, 2, 3};
    std::vector<CSolid*> solids;
    for (int n : cells) {
        auto* solid = new CSolid();
        ASSERT_EQ(solid->m_CellFace.Init(n), 0);
        const double x = static_cast<double>(solids.size()) * 10;
        for (int i = 0; i < n; ++i)
            solid->m_CellFace.GetCell(i)->SetCorners(CPoint3d(x + i, 0, 0), CPoint3d(x + i + 1, 0, 0),
                                                     CPoint3d(x + i + 1, 1, 0), CPoint3d(x + i, 1, 0));
        solid->m_CellFace.UpdateCells();
        ASSERT_EQ(doc.AddFigure(solid), 0);
        solids.push_back(solid);
    }
    auto* doors = new CGroup;
    doors->m_pDoc = &doc;
    ASSERT_EQ(doors->AddFigure(solids[1]), 0);
    ASSERT_EQ(doors->AddFigure(solids[2]), 0);
    ASSERT_EQ(doc.AddFigure(doors, 0), 0);
    auto* cabinet = new CGroup;
    cabinet->m_pDoc = &doc;
    ASSERT_EQ(cabinet->AddFigure(solids[0]), 0);
    ASSERT_EQ(cabinet->AddFigure(doors), 0);
    ASSERT_EQ(doc.AddFigure(cabinet, 0), 0);
    // A solid outside the groups is in the file too.
    unsigned ownTriangles = 0;
    for (int n : cells) ownTriangles += 2 * static_cast<unsigned>(n);

    const std::string path = folder.File("cabinet.3ds");
    ASSERT_EQ(Export3ds(path.c_str(), &doc), 0);
    Lib3dsFile* file = lib3ds_file_load(path.c_str());
    ASSERT_NE(file, nullptr);
    unsigned meshes = 0, triangles = 0;
    for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
        ++meshes;
        triangles += m->faces;
    }
    lib3ds_file_free(file);
    EXPECT_EQ(meshes, solids.size());
    EXPECT_EQ(triangles, ownTriangles);

    // Read back into a new document: the same solids, each once.
    CVexoDoc back;
    ASSERT_TRUE(back.OnNewDocument());
    const int before = back.CountSolids();
    ASSERT_EQ(Import3ds(path.c_str(), &back), 0);
    EXPECT_EQ(back.CountSolids() - before, static_cast<int>(solids.size()));
}

}  // namespace
