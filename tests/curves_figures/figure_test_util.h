// Helpers of the curve figure tests: a byte builder that writes records the
// way the class library's archive lays them out (little-endian, short
// strings as a length byte and the bytes), a message recorder, and storing
// and loading one object's own record through an archive.
#pragma once

#include "curves/figures/linefig.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace figtest {

using Bytes = std::vector<BYTE>;

struct ByteWriter {
    Bytes out;
    template <class T>
    ByteWriter& Raw(T v)
    {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
        return *this;
    }
    ByteWriter& B(BYTE v) { return Raw(v); }
    ByteWriter& W(WORD v) { return Raw(v); }
    ByteWriter& D(DWORD v) { return Raw(v); }
    ByteWriter& F(double v) { return Raw(v); }
    ByteWriter& P(double x, double y, double z) { return F(x).F(y).F(z); }
    // An ASCII string shorter than 255 bytes.
    ByteWriter& S(const std::string& s)
    {
        B(static_cast<BYTE>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
};

// Records every message shown (and answers with the safe default).
using Messages = MessageCapture;

// The object's own record (its Serialize), without a class tag.
template <class T>
Bytes StoreRecord(T& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

template <class T>
void LoadRecord(T& object, const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    ar.Close();
}

inline CLineFig MakePolyline(std::initializer_list<CPoint3d> pts)
{
    std::vector<CPoint3d> v(pts);
    return CLineFig(v.data(), static_cast<int>(v.size()));
}

inline void ExpectNear(const CPoint3d& a, const CPoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace figtest
