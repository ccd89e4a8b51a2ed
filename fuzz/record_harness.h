// What the record-loading fuzz targets share: message boxes answered at
// once, hostile bytes read as one stored object, and an object stored again.
#pragma once

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzzing {

// A fuzz run has no one to click: every box answers OK, the status line is
// dropped. Installed once per process.
inline void QuietMessages()
{
    class QuietSink : public CMessageSink {
    public:
        int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
        void ShowStatus(const char*) override {}
    };
    static QuietSink sink;
    static const bool ready = (SetMessageSink(&sink), true);
    (void)ready;
}

// The object the bytes hold (class tag and record), of the required class
// when one is given; shared references are refused, as a damaged file could
// make two owners of one object. Null when the archive gives up.
inline std::unique_ptr<CObject> ReadStoredObject(const uint8_t* data, size_t size,
                                                 const CRuntimeClass* required = nullptr)
{
    CMemFile file(data, static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load);
        ar.SetRejectSharedObjects(true);
        std::unique_ptr<CObject> obj(ar.ReadObject(required));
        ar.Close();
        return obj;
    } catch (CException&) {
        return nullptr;
    }
}

// Storing may refuse a text the file's code page cannot hold (the saver
// reports it); it must not do anything worse.
inline void StoreAgain(const CObject* obj)
{
    try {
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    } catch (CException&) {
    }
}

}  // namespace fuzzing
