// Feeds hostile bytes to the mesh figure's geometry record, and the same
// bytes to the polymorphic reader as a whole object, and exercises whatever
// loads: normals, copies, transforms, the extent and storing again. Nothing
// may crash, leak or index outside the vertex list.
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "surfaces/mesh.h"

#include <cstdint>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void Exercise(CMesh3D& mesh)
{
    if (mesh.m_Faces.size() > 4096) return;  // keep each input quick
    mesh.ComputeVertexNormals();
    std::unique_ptr<CFigure> copy(mesh.Clone(TRUE));
    mesh.Move(CPoint3d(1, 2, 3), 4);
    mesh.Scale(CPoint3d(0, 0, 0), 2, 1, 0.5);
    mesh.Mirror(CPlane(0, 0, 1, 0));
    CBoundBox box;
    mesh.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    mesh.SerializeGeometry(ar);
    ar.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        CMesh3D mesh;
        mesh.SerializeGeometry(ar);
        Exercise(mesh);
    } catch (const CException&) {
    }
    try {
        CMemFile f(data, static_cast<UINT>(size));
        CArchive ar(&f, CArchive::load);
        std::unique_ptr<CObject> obj(ar.ReadObject(RUNTIME_CLASS(CMesh3D)));
        if (auto* mesh = dynamic_cast<CMesh3D*>(obj.get())) Exercise(*mesh);
    } catch (const CException&) {
    }
    return 0;
}
