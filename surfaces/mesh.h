// CMesh3D: a triangle mesh figure (type 17): vertices with position, normal
// and texture coordinates, triangular faces by vertex index, and normals
// smoothed over the faces that meet at a vertex within 45 degrees of each
// other. It is built once, from an imported mesh or as one quadrilateral
// swept from a segment, and draws itself with its material.
//
// Its record holds the figure part and then the geometry (vertex and face
// counts, vertices, faces, material and texture matrix), so a saved mesh
// comes back whole; an older record of the figure part alone still loads,
// as an empty mesh.
#pragma once

#include "document/figure.h"
#include "geometry/partid.h"
#include "geometry/point3d.h"

#include <vector>

class CMaterial;
struct CQuadVertex;

// One face in the list of a vertex: the face, its normal and which of its
// corners (0 a, 1 b, 2 c) the vertex is.
struct CFace3Pr {
    int m_Face = 0;
    CPoint3d m_Normal{1.0, 0.0, 0.0};
    int m_Corner = 0;
};

// A vertex: position, unit normal and texture coordinates as floats, and the
// faces that use it.
struct CVertex3ds {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float s = 0, t = 0;
    std::vector<CFace3Pr> m_FaceList;

    CVertex3ds() = default;
    explicit CVertex3ds(const CQuadVertex& v);
    CPoint3d Position() const { return CPoint3d(x, y, z); }
    CPoint3d Normal() const { return CPoint3d(nx, ny, nz); }
};

// A triangle by vertex index, with its own normal and one normal per corner.
struct CFace3ds {
    WORD a = 0, b = 0, c = 0;
    WORD m_Flags = 0;
    CPoint3d m_Normal{1.0, 0.0, 0.0};
    CPoint3d m_Corner[3] = {CPoint3d(1, 0, 0), CPoint3d(1, 0, 0), CPoint3d(1, 0, 0)};

    WORD Index(int corner) const { return corner == 0 ? a : corner == 1 ? b : c; }
};

// What an importer hands over of one mesh: positions (three floats each),
// texture vertices (two floats each) and faces (three vertex indices each).
struct SMeshInput {
    const float* vertices = nullptr;
    int vertexCount = 0;
    const float* texVertices = nullptr;
    int texVertexCount = 0;
    const WORD* faces = nullptr;
    int faceCount = 0;
};

// What drawing needs of the program: whether normals are drawn (an option
// of the drawing page) and the view's marker size (a thirteenth of its
// visible width). Installed by the shell; without it no normals are drawn.
struct MeshDrawHooks {
    bool (*drawNormals)() = nullptr;
    double (*markerSize)(const CView3d* view) = nullptr;
};
void SetMeshDrawHooks(const MeshDrawHooks& hooks);
const MeshDrawHooks& GetMeshDrawHooks();

class CMesh3D : public CFigure {
    DECLARE_SERIAL(CMesh3D)
public:
    static constexpr COLORREF kMeshColor = 0xAF8FB0;
    // Faces whose normals differ by more than this share no corner normal.
    static constexpr double kSmoothAngle = 0.78539816339744830962;  // pi / 4
    // The record gives up on counts beyond these (16-bit vertex indices).
    static constexpr DWORD kMaxVertices = 0x10000;
    static constexpr DWORD kMaxFaces = 0x100000;

    CMesh3D();
    ~CMesh3D() override;

    void Serialize(CArchive& ar) override;
    // The geometry after the figure part: counts, vertices, faces,
    // material, texture matrix and render mode. Loading checks every count
    // and index before it allocates or keeps anything.
    void SerializeGeometry(CArchive& ar);
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Draw3D(CView3d* view) override;
    void SetMaterial(CMaterial* material) override;
    // A material the document does not have is told and cleared: the mesh
    // then draws with the default material and the next save is whole.
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;
    BOOL IsEmpty() override { return m_Faces.empty(); }
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void WriteInfo(CString title, std::FILE* file) override;

    // The material: with flag 0 the document's material of the mesh, else
    // the default one; with flag 1 null when the document has none.
    CMaterial* GetMaterial(int flag);

    // Builds vertices and faces from an imported mesh; false for no mesh or
    // a face whose vertex index is outside the vertex list.
    bool BuildFrom3ds(const SMeshInput* mesh);
    // One quadrilateral: the segment P0-P1 swept along dir by distance.
    bool BuildExtrudedSegment(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& dir, double distance);
    // Fills the vertices' face lists and smooths every vertex normal.
    bool ComputeVertexNormals();
    // Smooths the normal of vertex k over the faces of the list.
    void SmoothNormals(int k, std::vector<CFace3Pr> list);

    void BuildDisplayList();
    void DrawWire(CView3d* view);
    void DrawNormalColoured();
    // The display list is rebuilt at the next textured drawing.
    void MarkStale() { m_ListStale = 1; }

    std::vector<CVertex3ds> m_Vertices;
    std::vector<CFace3ds> m_Faces;
    CMaterial* m_Material = nullptr;  // not owned; looked up again each time
    int m_MaterialId = 0;
    CPartID m_MaterialPart;
    double m_TextureMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_RenderMode = 7;
    unsigned m_List = 0;
    BYTE m_ListBuilt = 0;
    BYTE m_ListStale = 0;

private:
    // Every vertex position and normal (and the faces' normals) through fn,
    // which takes a point and a direction.
    template <class Fn>
    void TransformAll(Fn fn);
    void DeleteList();
};
