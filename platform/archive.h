// CArchive: the class library's binary archive, byte for byte.
//
// Numbers are stored little-endian and raw: BYTE 1, WORD/short 2,
// DWORD/LONG/int/unsigned 4, float 4, double 8, LONGLONG 8 bytes.
// Strings are Windows-1251 behind a length prefix (BYTE; 0xFF + WORD;
// 0xFF 0xFFFF + DWORD); a wide string (0xFF 0xFFFE marker) is accepted on
// loading. Objects are stored with class tags:
//   null pointer                 WORD 0
//   new class                    WORD 0xFFFF, WORD schema, WORD name length, name
//   known class                  WORD 0x8000 | class index
//                                (index >= 0x7FFF: WORD 0x7FFF, DWORD 0x80000000 | index)
//   object stored before         WORD object index
//                                (index >= 0x7FFF: WORD 0x7FFF, DWORD index)
// Classes and objects share one index sequence that starts at 1. Counts are
// WORD, or WORD 0xFFFF followed by a DWORD.
//
// Loading treats the input as hostile: every length and count is checked
// against what remains of the input before anything is allocated, and every
// failure raises CArchiveException (or CFileException from the file).
#pragma once

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/object.h"
#include "platform/types.h"

#include <bit>
#include <type_traits>
#include <cstring>
#include <unordered_map>
#include <vector>

static_assert(std::endian::native == std::endian::little, "archives are little-endian");

class CDocument;
class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_Loading; }
    bool IsStoring() const { return !m_Loading; }
    CFile* GetFile() const { return m_File; }

    // Writes what is buffered to the file (storing).
    void Flush();
    // Flushes and detaches from the file.
    void Close();
    // Detaches without writing what is buffered.
    void Abort();

    // Raw blocks. Read returns what it could read; EnsureRead throws at the end.
    UINT Read(void* buffer, UINT count);
    void EnsureRead(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Copies the next count bytes without consuming them; false (nothing
    // copied) when fewer remain. For readers that must tell two layouts of a
    // record apart by what follows.
    bool Peek(void* buffer, UINT count);

    // Bytes still to be read: buffered plus what remains of the file.
    ULONGLONG BytesRemaining() const;
    // Throws end-of-file when fewer than count * elementSize bytes remain;
    // readers call it before allocating for a count they read.
    void CheckAvailable(ULONGLONG count, ULONGLONG elementSize = 1) const;

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONG v) { return Put(v); }
    CArchive& operator<<(short v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(static_cast<BYTE>(v)); }
    CArchive& operator<<(bool v) { return Put(static_cast<BYTE>(v ? 1 : 0)); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    CArchive& operator<<(const CObject* obj) { WriteObject(obj); return *this; }

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONG& v) { return Get(v); }
    CArchive& operator>>(short& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(bool& v) { BYTE b; Get(b); v = b != 0; return *this; }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(CString& s);
    // Reads an object of any registered class.
    CArchive& operator>>(CObject*& obj) { obj = ReadObject(nullptr); return *this; }
    template <typename T>
    CArchive& operator>>(T*& obj) requires std::is_base_of_v<CObject, T>
    {
        obj = static_cast<T*>(ReadObject(RUNTIME_CLASS(T)));
        return *this;
    }

    // Objects, polymorphically with their run-time class.
    void WriteObject(const CObject* obj);
    // Asks for the memory that storing `obj` looks it up in. A caller
    // writing a long list names the object a few places ahead, so that
    // look-up does not wait for memory: the table of a million objects is
    // far larger than the cache, and a save spent a quarter of its time
    // waiting there. Does nothing when loading.
    void ExpectObject(const CObject* obj) const
    {
        if (!m_Loading) m_StoreMap.Prefetch(obj);
    }
    // The object read must be of the required class or derived from it
    // (null: any class). Returns null for a stored null pointer.
    CObject* ReadObject(const CRuntimeClass* required);

    void WriteClass(const CRuntimeClass* cls);
    // Reads a class tag; *schema receives the stored schema.
    const CRuntimeClass* ReadClass(const CRuntimeClass* required = nullptr, UINT* schema = nullptr);
    // Stores or loads a class tag, as the class library's SerializeClass.
    void SerializeClass(const CRuntimeClass* cls);

    // The schema of the object being loaded (versionable classes).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_ObjectSchema = schema; }

    // Makes an object known so that later references to it are back references.
    void MapObject(const CObject* obj);

    void WriteCount(ULONGLONG count);
    ULONGLONG ReadCount();

    // Text lines in Windows-1251 (the archive used as a text stream).
    void WriteString(const char* text);
    bool ReadString(CString& line);

    // Owners that delete what they read set this while loading, so that a
    // crafted stream cannot hand one object to two owners through a back
    // reference (which would free it twice).
    void SetRejectSharedObjects(bool reject) { m_RejectShared = reject; }
    bool IsRejectingSharedObjects() const { return m_RejectShared; }

    // Every object this loading archive created and fully read, in order.
    const std::vector<CObject*>& LoadedObjects() const { return m_Loaded; }
    // How many object reads enclosed the reading of LoadedObjects()[i], its
    // own included; and how many enclose the code running now. An owner
    // that breaks off can so tell the objects it read itself from those
    // they own in turn.
    unsigned LoadedDepth(size_t i) const { return m_LoadedDepth[i]; }
    unsigned ReadDepth() const { return m_ReadDepth; }

    CDocument* m_pDocument = nullptr;

private:
    template <typename T>
    CArchive& Put(T v)
    {
        if (m_Loading) ThrowNotStoring();
        if (m_Buffer.size() - m_Pos < sizeof(T)) FlushBuffer();
        std::memcpy(m_Buffer.data() + m_Pos, &v, sizeof(T));
        m_Pos += sizeof(T);
        return *this;
    }
    template <typename T>
    CArchive& Get(T& v)
    {
        if (m_End - m_Pos < sizeof(T)) Refill(sizeof(T));
        std::memcpy(&v, m_Buffer.data() + m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return *this;
    }

    void FlushBuffer();
    // Makes at least `need` bytes available or throws end-of-file.
    void Refill(size_t need);
    [[noreturn]] void ThrowNotStoring() const;
    [[noreturn]] void ThrowNotLoading() const;
    void RequireLoading() const;

    struct LoadEntry {
        const CRuntimeClass* cls;  // a class entry
        CObject* obj;              // an object entry (null while dead)
    };
    const CRuntimeClass* LoadNewClass(UINT* schema);
    void AddLoadEntry(LoadEntry e);

    CFile* m_File;
    bool m_Loading;
    bool m_Closed = false;
    bool m_RejectShared = false;
    std::vector<BYTE> m_Buffer;
    size_t m_Pos = 0;  // next byte to read or write
    size_t m_End = 0;  // loading: end of valid buffered data

    // Storing: index of each class and object written, by address. Open
    // addressing in one array of entries: a store of many objects allocates a
    // few times in all instead of once an object, and a look-up reads one
    // slot (key and index on one line). A slot counts only when it carries
    // the table's current mark, so a table needs no clearing before reuse:
    // the table of the last store is kept for the next one (the largest
    // let go of, see CStoreMap::Release), and saving a large document again
    // neither clears nor grows one, nor touches fresh memory.
    class CStoreMap {
    public:
        CStoreMap() = default;
        ~CStoreMap() { Release(); }
        CStoreMap(const CStoreMap&) = delete;
        CStoreMap& operator=(const CStoreMap&) = delete;

        // The index kept for `key`, or 0 when it has none (indices start at 1).
        DWORD Find(const void* key) const;
        // `key` must not be there yet; `index` is not 0.
        void Insert(const void* key, DWORD index);
        // Asks for the memory a look-up of `key` starts at.
        void Prefetch(const void* key) const;

        struct Slot {
            const void* key;
            DWORD index;
            DWORD mark;  // the slot counts when it equals the table's mark
        };
        struct Table {
            // Not named "slots": the window toolkit's headers define that word.
            std::vector<Slot> entries;
            DWORD mark = 0;
        };

    private:
        size_t SlotOf(const void* key) const;
        void Grow();
        // Gives the table back for a later store to take.
        void Release();
        // Keeps the table for a later store when it is larger than the one
        // kept so far.
        static void Offer(Table&& table);
        // The table kept (guarded by a lock in archive.cpp).
        static Table& SpareTable();
        // Makes `table` this map's, with a mark none of its entries carries.
        void Adopt(Table&& table);

        Table m_Table;
        size_t m_Count = 0;
        int m_Shift = 64;
    };
    CStoreMap m_StoreMap;
    DWORD m_MapCount = 1;
    // Loading: entries by index (0 is the null pointer).
    std::vector<LoadEntry> m_LoadArray;
    std::vector<CObject*> m_Loaded;
    std::vector<unsigned> m_LoadedDepth;
    unsigned m_ReadDepth = 0;
    UINT m_ObjectSchema = static_cast<UINT>(-1);
};

// Refuses shared objects for the length of an owning load and then puts the
// archive's earlier choice back, so that one record's rule does not leak
// into the records read after it.
class CRejectSharedObjects {
public:
    explicit CRejectSharedObjects(CArchive& ar) : m_Ar(ar), m_Was(ar.IsRejectingSharedObjects())
    {
        ar.SetRejectSharedObjects(true);
    }
    ~CRejectSharedObjects() { m_Ar.SetRejectSharedObjects(m_Was); }
    CRejectSharedObjects(const CRejectSharedObjects&) = delete;
    CRejectSharedObjects& operator=(const CRejectSharedObjects&) = delete;

private:
    CArchive& m_Ar;
    bool m_Was;
};
