#include "platform/archive.h"

#include "platform/codepage.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace {
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
// The class library's limit on a stored class name.
constexpr WORD kMaxClassNameLength = 63;
}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_File(file), m_Loading((mode & load) != 0)
{
    size_t size = bufferSize < 256 ? 256 : static_cast<size_t>(bufferSize);
    // Larger buffers cost nothing and make raw numbers cheap to move.
    size = std::max<size_t>(size, 64 * 1024);
    m_Buffer.resize(size);
    if (m_Loading) m_LoadArray.push_back({nullptr, nullptr});
}

namespace {

// The schema a file gave each class it named, per loading archive: a later
// object of the class (written with a class reference) takes that schema,
// not the program's own, so an older record reads as the older form.
std::map<const CArchive*, std::map<const CRuntimeClass*, WORD>>& StoredSchemas()
{
    static std::map<const CArchive*, std::map<const CRuntimeClass*, WORD>> schemas;
    return schemas;
}

WORD StoredSchema(const CArchive* ar, const CRuntimeClass* cls)
{
    auto& all = StoredSchemas();
    auto it = all.find(ar);
    if (it != all.end())
        if (auto found = it->second.find(cls); found != it->second.end()) return found->second;
    return static_cast<WORD>(cls->m_wSchema);
}

}  // namespace

CArchive::~CArchive()
{
    StoredSchemas().erase(this);
    if (!m_Closed && !m_Loading && m_File) {
        try {
            FlushBuffer();
        } catch (...) {
            // A destructor must not throw; Close() reports write errors.
        }
    }
}

void CArchive::ThrowNotStoring() const { throw CArchiveException(CArchiveException::readOnly); }
void CArchive::ThrowNotLoading() const { throw CArchiveException(CArchiveException::writeOnly); }
void CArchive::RequireLoading() const
{
    if (!m_Loading) ThrowNotLoading();
}

void CArchive::FlushBuffer()
{
    if (m_Loading) ThrowNotStoring();
    if (m_Pos && m_File) m_File->Write(m_Buffer.data(), static_cast<UINT>(m_Pos));
    m_Pos = 0;
}

void CArchive::Flush()
{
    if (!m_Loading) {
        FlushBuffer();
        if (m_File) m_File->Flush();
    }
}

void CArchive::Close()
{
    if (m_Closed) return;
    if (!m_Loading) Flush();
    m_Closed = true;
    m_File = nullptr;
}

void CArchive::Abort()
{
    m_Closed = true;
    m_Pos = m_End = 0;
    m_File = nullptr;
}

void CArchive::Refill(size_t need)
{
    if (!m_Loading) ThrowNotLoading();
    size_t have = m_End - m_Pos;
    if (have && m_Pos) std::memmove(m_Buffer.data(), m_Buffer.data() + m_Pos, have);
    m_Pos = 0;
    m_End = have;
    if (need > m_Buffer.size()) m_Buffer.resize(need);
    while (m_End < need) {
        UINT got = m_File ? m_File->Read(m_Buffer.data() + m_End, static_cast<UINT>(m_Buffer.size() - m_End)) : 0;
        if (got == 0) throw CArchiveException(CArchiveException::endOfFile);
        m_End += got;
    }
}

UINT CArchive::Read(void* buffer, UINT count)
{
    RequireLoading();
    if (count == 0) return 0;
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    size_t buffered = std::min<size_t>(m_End - m_Pos, count);
    if (buffered) {
        std::memcpy(out, m_Buffer.data() + m_Pos, buffered);
        m_Pos += buffered;
        done = static_cast<UINT>(buffered);
    }
    // Large remainders go straight from the file.
    while (done < count && m_File) {
        UINT got = m_File->Read(out + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

void CArchive::EnsureRead(void* buffer, UINT count)
{
    if (Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (m_Loading) ThrowNotStoring();
    // An empty array hands a null buffer; nothing to copy.
    if (count == 0) return;
    const BYTE* in = static_cast<const BYTE*>(buffer);
    if (count <= m_Buffer.size() - m_Pos) {
        std::memcpy(m_Buffer.data() + m_Pos, in, count);
        m_Pos += count;
        return;
    }
    FlushBuffer();
    if (count >= m_Buffer.size()) {
        if (m_File) m_File->Write(in, count);
        return;
    }
    std::memcpy(m_Buffer.data(), in, count);
    m_Pos = count;
}

bool CArchive::Peek(void* buffer, UINT count)
{
    RequireLoading();
    if (m_End - m_Pos < count) {
        if (BytesRemaining() < count) return false;
        Refill(count);
    }
    std::memcpy(buffer, m_Buffer.data() + m_Pos, count);
    return true;
}

ULONGLONG CArchive::BytesRemaining() const
{
    ULONGLONG buffered = m_End - m_Pos;
    if (!m_File) return buffered;
    ULONGLONG len = m_File->GetLength(), pos = m_File->GetPosition();
    return buffered + (len > pos ? len - pos : 0);
}

void CArchive::CheckAvailable(ULONGLONG count, ULONGLONG elementSize) const
{
    if (elementSize && count > BytesRemaining() / elementSize)
        throw CArchiveException(CArchiveException::endOfFile, "a stored count exceeds the data that follows");
}

// ------------------------------------------------------------------ strings

CArchive& CArchive::operator<<(const CString& s)
{
    const std::string& text = s.str();
    // Plain ASCII is the same bytes in Windows-1251: written as it stands,
    // without a converted copy (most names and texts of a document).
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string bytes;
    if (!ascii && !TryUtf8ToCp1251(text, bytes)) {
        // A text Windows-1251 cannot hold (a name typed in another script, or a
        // wide string read from a file) is kept whole as a UTF-16 string behind
        // the 0xFF 0xFFFE marker, which every reader of the format understands.
        std::string wide;
        if (!TryUtf8ToUtf16Le(s.str(), wide)) Utf8ToCp1251(s.str());  // throws, naming the byte
        const ULONGLONG chars = wide.size() / 2;
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
        if (chars < 0xFF) {
            *this << static_cast<BYTE>(chars);
        } else if (chars < 0xFFFF) {
            *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(chars);
        } else {
            *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(chars);
        }
        Write(wide.data(), static_cast<UINT>(wide.size()));
        return *this;
    }
    const std::string& out = ascii ? text : bytes;
    const ULONGLONG len = out.size();
    if (len < 0xFF) {
        *this << static_cast<BYTE>(len);
    } else if (len < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(len);
    }
    Write(out.data(), static_cast<UINT>(len));
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    RequireLoading();
    int charSize = 1;
    ULONGLONG len;
    BYTE b;
    *this >> b;
    if (b < 0xFF) {
        len = b;
    } else {
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            // Wide string: the real length prefix follows.
            charSize = 2;
            *this >> b;
            if (b < 0xFF) {
                len = b;
            } else {
                *this >> w;
                if (w < 0xFFFF) {
                    len = w;
                } else {
                    DWORD d;
                    *this >> d;
                    len = d;
                }
            }
        } else if (w < 0xFFFF) {
            len = w;
        } else {
            DWORD d;
            *this >> d;
            if (d < 0xFFFFFFFFu) {
                len = d;
            } else {
                ULONGLONG q;
                *this >> q;
                len = q;
            }
        }
    }
    CheckAvailable(len, static_cast<ULONGLONG>(charSize));
    std::string bytes(static_cast<size_t>(len * static_cast<ULONGLONG>(charSize)), '\0');
    EnsureRead(bytes.data(), static_cast<UINT>(bytes.size()));
    s = CString(charSize == 1 ? Cp1251ToUtf8(bytes) : Utf16LeToUtf8(bytes));
    return *this;
}

void CArchive::WriteString(const char* text)
{
    std::string bytes = Utf8ToCp1251(text ? text : "");
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

bool CArchive::ReadString(CString& line)
{
    RequireLoading();
    std::string raw;
    bool any = false;
    for (;;) {
        if (m_Pos == m_End) {
            try {
                Refill(1);
            } catch (const CArchiveException&) {
                break;
            }
        }
        char c = static_cast<char>(m_Buffer[m_Pos++]);
        any = true;
        if (c == '\n') break;
        raw += c;
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = CString(Cp1251ToUtf8(raw));
    return any;
}

// ------------------------------------------------------------------- counts

void CArchive::WriteCount(ULONGLONG count)
{
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (count < 0xFFFFFFFFull) {
        *this << static_cast<DWORD>(count);
    } else {
        *this << static_cast<DWORD>(0xFFFFFFFFu) << count;
    }
}

ULONGLONG CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD d;
    *this >> d;
    if (d != 0xFFFFFFFFu) return d;
    ULONGLONG q;
    *this >> q;
    return q;
}

// ------------------------------------------------------------------ objects

namespace {

// The largest table a storing archive let go of, for the next one to take.
// A store of a million objects fills a table of two million slots (32 MB);
// taking it back saves clearing it and, on a virtual machine, the first
// touches of fresh pages, which can cost more than the store itself.
std::mutex g_SpareTableMutex;

}  // namespace

CArchive::CStoreMap::Table& CArchive::CStoreMap::SpareTable()
{
    static Table spare;
    return spare;
}

size_t CArchive::CStoreMap::SlotOf(const void* key) const
{
    // Fibonacci hashing: the multiplication spreads addresses that differ in
    // their low bits only (objects from one allocator) over the whole table.
    return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> m_Shift);
}

DWORD CArchive::CStoreMap::Find(const void* key) const
{
    if (m_Count == 0) return 0;
    const Slot* slots = m_Table.entries.data();
    const size_t mask = m_Table.entries.size() - 1;
    const DWORD mark = m_Table.mark;
    for (size_t i = SlotOf(key);; i = (i + 1) & mask) {
        if (slots[i].mark != mark) return 0;
        if (slots[i].key == key) return slots[i].index;
    }
}

void CArchive::CStoreMap::Insert(const void* key, DWORD index)
{
    // At most half full, so every probe sequence soon meets a free slot.
    if ((m_Count + 1) * 2 > m_Table.entries.size()) Grow();
    Slot* slots = m_Table.entries.data();
    const size_t mask = m_Table.entries.size() - 1;
    const DWORD mark = m_Table.mark;
    size_t i = SlotOf(key);
    while (slots[i].mark == mark) i = (i + 1) & mask;
    slots[i] = {key, index, mark};
    ++m_Count;
}

void CArchive::CStoreMap::Prefetch(const void* key) const
{
    if (!m_Table.entries.empty()) __builtin_prefetch(m_Table.entries.data() + SlotOf(key));
}

void CArchive::CStoreMap::Adopt(Table&& table)
{
    m_Table = std::move(table);
    // A mark no slot carries: the next one. Once the marks run out the
    // table is cleared and they start again.
    if (++m_Table.mark == 0) {
        std::fill(m_Table.entries.begin(), m_Table.entries.end(), Slot{nullptr, 0, 0});
        m_Table.mark = 1;
    }
    m_Shift = 64 - std::countr_zero(m_Table.entries.size());
    m_Count = 0;
}

void CArchive::CStoreMap::Grow()
{
    Table old = std::move(m_Table);
    const size_t size = old.entries.empty() ? 1024 : old.entries.size() * 2;
    Table next;
    {
        std::lock_guard lock(g_SpareTableMutex);
        // The table kept from an earlier store, when it is large enough
        // (usually the one this document filled the last time it was saved).
        if (SpareTable().entries.size() >= size) std::swap(next, SpareTable());
    }
    if (next.entries.empty()) next.entries.assign(size, Slot{nullptr, 0, 0});
    Adopt(std::move(next));
    for (const Slot& s : old.entries)
        if (s.mark == old.mark) Insert(s.key, s.index);
    Offer(std::move(old));
}

void CArchive::CStoreMap::Offer(Table&& table)
{
    if (table.entries.empty()) return;
    Table dropped;
    std::lock_guard lock(g_SpareTableMutex);
    // The larger of the two is kept; the other goes when `dropped` does
    // (after the lock is let go of).
    Table& spare = SpareTable();
    if (table.entries.size() > spare.entries.size()) {
        std::swap(dropped, spare);
        std::swap(spare, table);
    }
}

void CArchive::CStoreMap::Release()
{
    Offer(std::move(m_Table));
    m_Table = Table{};
    m_Count = 0;
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    if (m_Loading) ThrowNotStoring();
    if (!cls || !cls->IsSerializable())
        throw CArchiveException(CArchiveException::badClass, cls ? cls->m_lpszClassName : "null class");
    if (const DWORD index = m_StoreMap.Find(cls)) {
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(kClassTag | index);
        } else {
            *this << kBigObjectTag << static_cast<DWORD>(kBigClassTag | index);
        }
        return;
    }
    WORD len = static_cast<WORD>(std::strlen(cls->m_lpszClassName));
    *this << kNewClassTag << static_cast<WORD>(cls->m_wSchema) << len;
    Write(cls->m_lpszClassName, len);
    if (m_MapCount > kMaxMapCount) throw CArchiveException(CArchiveException::badIndex, "too many objects");
    m_StoreMap.Insert(cls, m_MapCount++);
}

void CArchive::WriteObject(const CObject* obj)
{
    if (m_Loading) ThrowNotStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    if (const DWORD index = m_StoreMap.Find(obj)) {
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(index);
        } else {
            *this << kBigObjectTag << index;
        }
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    if (m_MapCount > kMaxMapCount) throw CArchiveException(CArchiveException::badIndex, "too many objects");
    m_StoreMap.Insert(obj, m_MapCount++);
    const_cast<CObject*>(obj)->Serialize(*this);
}

void CArchive::MapObject(const CObject* obj)
{
    if (m_Loading) {
        AddLoadEntry({nullptr, const_cast<CObject*>(obj)});
    } else if (obj && !m_StoreMap.Find(obj)) {
        m_StoreMap.Insert(obj, m_MapCount++);
    }
}

void CArchive::AddLoadEntry(LoadEntry e)
{
    if (m_LoadArray.size() > kMaxMapCount) throw CArchiveException(CArchiveException::badIndex, "too many objects");
    m_LoadArray.push_back(e);
}

const CRuntimeClass* CArchive::LoadNewClass(UINT* schema)
{
    WORD storedSchema, len;
    *this >> storedSchema >> len;
    if (len == 0 || len > kMaxClassNameLength)
        throw CArchiveException(CArchiveException::badClass, "bad class name length");
    char name[kMaxClassNameLength + 1];
    EnsureRead(name, len);
    name[len] = '\0';
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls || !cls->IsSerializable()) throw CArchiveException(CArchiveException::badClass, name);
    const bool versionable = (cls->m_wSchema & VERSIONABLE_SCHEMA) != 0;
    if (!versionable && storedSchema != static_cast<WORD>(cls->m_wSchema))
        throw CArchiveException(CArchiveException::badSchema, name);
    if (schema) *schema = storedSchema;
    StoredSchemas()[this][cls] = storedSchema;
    AddLoadEntry({cls, nullptr});
    return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* required, UINT* schema)
{
    RequireLoading();
    WORD tag;
    *this >> tag;
    DWORD obTag;
    if (tag == kBigObjectTag) {
        *this >> obTag;
    } else {
        obTag = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }
    const CRuntimeClass* cls;
    if (tag == kNewClassTag) {
        cls = LoadNewClass(schema);
    } else {
        if (!(obTag & kBigClassTag)) throw CArchiveException(CArchiveException::badIndex, "expected a class tag");
        DWORD index = obTag & ~kBigClassTag;
        if (index == 0 || index >= m_LoadArray.size() || !m_LoadArray[index].cls)
            throw CArchiveException(CArchiveException::badIndex, "class reference out of range");
        cls = m_LoadArray[index].cls;
        if (schema) *schema = StoredSchema(this, cls);
    }
    if (required && !cls->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass, cls->m_lpszClassName);
    return cls;
}

void CArchive::SerializeClass(const CRuntimeClass* cls)
{
    if (IsStoring()) {
        WriteClass(cls);
    } else {
        UINT schema = 0;
        ReadClass(cls, &schema);
        m_ObjectSchema = schema;
    }
}

UINT CArchive::GetObjectSchema()
{
    UINT s = m_ObjectSchema;
    m_ObjectSchema = static_cast<UINT>(-1);
    return s;
}

CObject* CArchive::ReadObject(const CRuntimeClass* required)
{
    RequireLoading();
    WORD tag;
    *this >> tag;
    DWORD obTag;
    if (tag == kBigObjectTag) {
        *this >> obTag;
    } else {
        obTag = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }

    const CRuntimeClass* cls = nullptr;
    UINT schema = 0;
    if (tag == kNewClassTag) {
        cls = LoadNewClass(&schema);
    } else if (obTag & kBigClassTag) {
        DWORD index = obTag & ~kBigClassTag;
        if (index == 0 || index >= m_LoadArray.size() || !m_LoadArray[index].cls)
            throw CArchiveException(CArchiveException::badIndex, "class reference out of range");
        cls = m_LoadArray[index].cls;
        schema = StoredSchema(this, cls);
    } else {
        // A null pointer or an object read before.
        if (obTag == 0) return nullptr;
        if (obTag >= m_LoadArray.size() || !m_LoadArray[obTag].obj)
            throw CArchiveException(CArchiveException::badIndex, "object reference out of range");
        if (m_RejectShared) throw CArchiveException(CArchiveException::badIndex, "object stored twice");
        CObject* obj = m_LoadArray[obTag].obj;
        if (required && !obj->IsKindOf(required))
            throw CArchiveException(CArchiveException::badClass, obj->GetRuntimeClass()->m_lpszClassName);
        return obj;
    }

    if (required && !cls->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass, cls->m_lpszClassName);
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj) throw CArchiveException(CArchiveException::badClass, cls->m_lpszClassName);
    size_t slot = m_LoadArray.size();
    AddLoadEntry({nullptr, obj.get()});
    UINT savedSchema = m_ObjectSchema;
    m_ObjectSchema = schema;
    ++m_ReadDepth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The half-read object dies here; nothing may refer to it again.
        m_LoadArray[slot].obj = nullptr;
        m_ObjectSchema = savedSchema;
        --m_ReadDepth;
        throw;
    }
    m_ObjectSchema = savedSchema;
    m_Loaded.push_back(obj.get());
    m_LoadedDepth.push_back(m_ReadDepth);
    --m_ReadDepth;
    return obj.release();
}

// Loading and saving a document allocates and frees many megabytes at a
// time. With the C library's defaults the freed top of the heap goes back to
// the system after every load or save (the trim threshold follows the mmap
// threshold, a few hundred kilobytes to start with), and the next one takes
// every page back with a fault: on a 100 000-figure document that cost more
// than the work itself. Chosen once, at start-up: up to 1 GB of freed heap
// stays with the process for the next load or save (as a memory file keeps
// one spare buffer of up to 1 GB), and blocks of 32 MB or more (the largest
// the library would choose itself) are still mapped apart and returned as
// soon as they are freed. With 128 MB, closing a document of a million
// figures (about 500 MB) gave back whatever part of it happened to lie at
// the top of the heap, and the next load faulted it in again page by page. VEXO_MALLOC_DEFAULTS=1 in the
// environment keeps the library's defaults, so the two can be measured.
#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>

namespace {
struct ArchiveMemorySettings {
    ArchiveMemorySettings()
    {
        const char* keep = std::getenv("VEXO_MALLOC_DEFAULTS");
        if (keep && *keep && *keep != '0') return;
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
};
const ArchiveMemorySettings g_ArchiveMemorySettings;
}  // namespace
#endif
