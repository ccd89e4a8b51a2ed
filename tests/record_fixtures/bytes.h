// Helpers for record tests: storing into and loading from memory archives,
// building expected bytes by hand (messages: support/message_capture.h).
#pragma once

#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<BYTE>;

inline Bytes Store(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        ar.Close();
    }
    return file.Data();
}

// Loads with the body; the archive must have been read to its end.
inline void Load(const Bytes& bytes, const std::function<void(CArchive&)>& body, bool requireEnd = true)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    body(ar);
    if (requireEnd && ar.BytesRemaining() != 0) throw std::runtime_error("bytes left after loading");
    ar.Close();
}

// Little-endian byte builder for hand-written fixtures.
class Writer {
public:
    Writer& b(BYTE v) { return raw(&v, 1); }
    Writer& w(WORD v) { return raw(&v, 2); }
    Writer& dw(DWORD v) { return raw(&v, 4); }
    Writer& i32(int v) { return raw(&v, 4); }
    Writer& f(float v) { return raw(&v, 4); }
    Writer& d(double v) { return raw(&v, 8); }
    // A short ASCII string: BYTE length, characters.
    Writer& str(const std::string& s)
    {
        b(static_cast<BYTE>(s.size()));
        return raw(s.data(), s.size());
    }
    // Raw Windows-1251 bytes behind a BYTE length.
    Writer& str1251(const Bytes& s)
    {
        b(static_cast<BYTE>(s.size()));
        return raw(s.data(), s.size());
    }
    // New-class tag: 0xFFFF, schema, name length, name.
    Writer& newClass(const std::string& name, WORD schema = 1)
    {
        w(0xFFFF).w(schema).w(static_cast<WORD>(name.size()));
        return raw(name.data(), name.size());
    }
    // Empty CPartID: depth 0 and ten zero levels.
    Writer& emptyPartId() { b(0); for (int i = 0; i < 10; ++i) w(0); return *this; }
    Writer& raw(const void* p, size_t n)
    {
        const BYTE* s = static_cast<const BYTE*>(p);
        m_Bytes.insert(m_Bytes.end(), s, s + n);
        return *this;
    }
    Writer& append(const Bytes& more) { return raw(more.data(), more.size()); }
    const Bytes& bytes() const { return m_Bytes; }
    operator const Bytes&() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

}  // namespace fixtures
