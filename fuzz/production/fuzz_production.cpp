// The first byte chooses what the rest is: even, a stored assembly or detail
// (class tag and record), which is then costed, counted, reported, listed
// and stored again; odd, a Technology folder's list, read as the profession
// list and as a profession's steps, every step line parsed with a variant.
// Nothing may crash, leak or loop without end.
#include "fuzz/record_harness.h"
#include "fuzz/temp_files.h"
#include "production/structure.h"
#include "production/technology_lists.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

void Exercise(CObject* obj)
{
    FILE* sink = std::fopen("/dev/null", "w");
    if (auto* node = dynamic_cast<CNode*>(obj)) {
        node->ComputeCost(10, 30.0);
        node->ComputeCost(0, 30.0);
        std::vector<CDetail*> details;
        node->CollectDetails(details);
        std::vector<COperation*> ops;
        node->CollectOperations(ops);
        node->SetCount(2);
        node->TreeRowText();
        if (sink) node->WriteReport(sink);
        node->DeleteOperation(0);
        if (!node->m_Nodes.empty()) node->RemoveNode(node->m_Nodes.back());
        if (!node->m_Details.empty()) node->RemoveDetail(node->m_Details.front());
    } else if (auto* detail = dynamic_cast<CDetail*>(obj)) {
        detail->ComputeCost(3, 45.0);
        detail->SetCount(3);
        detail->SetAssemblyTotal(7);
        detail->TreeRowText();
        if (sink) detail->WriteReport(sink);
        detail->DeleteOperation(0);
    }
    if (sink) std::fclose(sink);
    fuzzing::StoreAgain(obj);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data + 1, size - 1);
        if (owned) Exercise(owned.get());
        return 0;
    }
    fuzz_files::Write("Profession.txt", data + 1, size - 1);
    fuzz_files::Write("Steps.txt", data + 1, size - 1);
    const std::string folder = fuzz_files::Folder() + "/";
    std::vector<std::string> professions;
    GetProfessionList(folder.c_str(), professions);
    std::vector<std::string> lines;
    LoadProfessionSteps(folder.c_str(), "Steps", lines);
    int variant = 0;
    for (const std::string& line : lines) {
        CTechnologyStep step;
        ParseTechnologyStep(line, variant++ % 3, step);
    }
    return 0;
}
