// The net as a document figure: its record, loading by class name, copies
// and the document's save and load.
#include "../document/doc_fixture.h"
#include "surface_test_util.h"

#include "platform/exceptions.h"
#include "surfaces/net.h"

using namespace doctest;

namespace {

// Fixture for the tests that need a net inside a document. The net is sampled from a curved
// surface, so node positions and normals vary across it and a mix-up of nodes would show.
class NetDocument : public ActiveDocTest {
protected:
    // A net sampled from a curved surface, as a figure of the document.
    CNet* AddSampledNet()
    {
        CSurface s;
        // Heights depend on i alone: 800, 0, 800 for i = 0, 1, 2, a trough running along j.
        MakeGrid(s, 3, 3, [](int i, int j) { return CPoint3d(i * 2000.0, j * 2000.0, (i - 1) * (i - 1) * 800.0); });
        CNet sampled;
        if (sampled.Sample(s, 40.0)) return nullptr;
        // The sampled net is local and ends with this method, so the document gets a heap net of
        // the same dimensions with the nodes copied over.
        auto* net = new CNet(sampled.m_np, sampled.m_nl);
        net->m_Nodes = sampled.m_Nodes;
        // A nonzero result means the figure was not taken, so it is still ours to delete. After
        // success the caller only borrows the pointer.
        if (doc.AddFigure(net)) {
            delete net;
            return nullptr;
        }
        return net;
    }
};

}  // namespace

TEST_F(NetDocument, NetSurvivesSaveAndLoad)
{
    CNet* net = AddSampledNet();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->m_Type, FIG_TYPE_NET);
    EXPECT_EQ(net->m_Color, CNet::kNetColor);
    EXPECT_EQ(net->m_Name, CString(FormatString("Сетка %d", static_cast<int>(net->m_ID))));
    net->m_RenderMode = 1;
    const std::string path = PathOf("net.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes saved = ReadFile(path);

    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CNet*>(loaded.GetFigure(CPartID(), net->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_np, net->m_np);
    ASSERT_EQ(back->m_nl, net->m_nl);
    EXPECT_EQ(back->m_RenderMode, 1);
    // Compared without tolerance: the record must return each value exactly. The dimension checks
    // above come first because the loop indexes the loaded nodes by the original's size.
    for (size_t k = 0; k < net->m_Nodes.size(); ++k) {
        EXPECT_EQ(back->m_Nodes[k].P, net->m_Nodes[k].P);
        EXPECT_EQ(back->m_Nodes[k].N, net->m_Nodes[k].N);
        EXPECT_EQ(back->m_Nodes[k].t, net->m_Nodes[k].t);
    }
    const std::string again = PathOf("again.wrk");
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    // Saving the loaded document must give the same bytes, which also covers state not compared
    // field by field.
    EXPECT_EQ(ReadFile(again), saved);
    // Kept for looking at in the program: VEXO_KEEP_NET=<path> copies it.
    if (const char* keep = std::getenv("VEXO_KEEP_NET")) {
        std::FILE* f = std::fopen(keep, "wb");
        if (f) {
            std::fwrite(saved.data(), 1, saved.size(), f);
            std::fclose(f);
        }
    }
}

TEST_F(NetDocument, CloneTransformsAndText)
{
    CNet* net = AddSampledNet();
    ASSERT_NE(net, nullptr);
    std::unique_ptr<CFigure> copy(net->Clone(TRUE));
    auto* c = dynamic_cast<CNet*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_ID, net->m_ID);
    EXPECT_EQ(c->m_Nodes.size(), net->m_Nodes.size());
    // Direction and distance: z grows by 5 while normals stay. The original is untouched and
    // serves as the reference.
    c->Move(CPoint3d(0, 0, 1), 5);
    EXPECT_EQ(c->P(1, 1)->P.z, net->P(1, 1)->P.z + 5);
    EXPECT_EQ(c->P(1, 1)->N, net->P(1, 1)->N);
    c->MirrorLocalZ();
    EXPECT_EQ(c->P(1, 1)->N.z, -net->P(1, 1)->N.z);

    CSelectPrim prim;
    prim.SetFigure(net);
    prim.Index = 1;
    prim.SubIndex = 2;
    CPoint3d p;
    ASSERT_EQ(net->GetPoint(&prim, p), 0);
    EXPECT_EQ(p, net->P(1, 2)->P);
    // One past the last valid index, which GetPoint reports with 1.
    prim.Index = net->m_np;
    EXPECT_EQ(net->GetPoint(&prim, p), 1);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    net->WriteHeader(f);
    std::rewind(f);
    char buf[2048] = {};
    const size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    const std::string text(buf, n);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("Сетка\n", 0), 0u);
    EXPECT_NE(text.find(FormatString("Число точек=%d\nЧисло линий=%d\n", net->m_np, net->m_nl).GetString()),
              std::string::npos);
}

TEST(NetRecord, DamagedCountsAreRefused)
{
    CNet net;
    ASSERT_EQ(net.Init(2, 2), 0);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        net.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = f.Data();
    // The counts follow the figure part; find them from the end: nodes
    // (4 x 64), material body, render mode.
    CMemFile probe;
    {
        CArchive ar(&probe, CArchive::store);
        CMaterial().WriteBody(ar);
        ar.Close();
    }
    // From the end: 1 byte of render mode, the measured material body, 256 bytes of nodes, then
    // two 4-byte counts.
    const size_t counts = bytes.size() - 1 - probe.Data().size() - 4 * 64 - 8;
    // Each count is 2^30, so their product is 2^60, which wraps to 0 in 32 bits; a limit checked
    // on such a product would let it through.
    const DWORD big = 0x40000000;
    std::memcpy(&bytes[counts], &big, 4);
    std::memcpy(&bytes[counts + 4], &big, 4);
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CNet loaded;
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_NE(CRuntimeClass::FromName("CNet"), nullptr);
}
