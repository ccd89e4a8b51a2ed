// Feeds arbitrary bytes to the archive's object reader: a stream of objects
// of two small classes with strings, numbers, arrays and back references.
#include "platform/archive.h"
#include "platform/file.h"
#include "tests/platform/test_graph.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    try {
        for (int i = 0; i < 16; ++i) ar.ReadObject(nullptr);
    } catch (const CException&) {
        // Damaged input is expected; it must only be refused cleanly.
    }
    // The test classes do not own their children; the archive knows every
    // object it completed.
    for (CObject* o : ar.LoadedObjects()) delete o;
    return 0;
}
