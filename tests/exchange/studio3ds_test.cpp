// 3D Studio files: our export read back by lib3ds itself, files that lib3ds
// writes imported, and damaged files refused.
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
#include <lib3ds/mesh.h>

#include <cstdint>
#include <cstring>
#include <fstream>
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
    int materials = 0;
    for (Lib3dsMaterial* m = file->materials; m; m = m->next) ++materials;
    EXPECT_EQ(materials, doc.GetNumMaterial(0));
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
    const std::string lyingCount = chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("L\0", 2) + chunk(0x4100, points))));
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"empty", "", 1},
        {"not a 3DS file", "0\nSECTION\n", 1},
        {"main chunk only", std::string("MM\x06\0\0\0", 6), 0},
        {"lying length", lying, 1},
        {"lying point count", lyingCount, 1},
        {"cut short", exported.substr(0, exported.size() / 2), 1},
        {"whole", exported, 0},
    };
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        EXPECT_EQ(Import3dsBytes(c.bytes.data(), c.bytes.size(), &d), c.result) << c.what;
    }
}

}  // namespace
