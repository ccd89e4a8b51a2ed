// The class library's collections, thin over the standard library, with
// their archive forms: a count (CArchive::WriteCount) followed by the
// elements; objects polymorphically, numbers raw, strings as strings.
#pragma once

#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// Position in a list: an opaque handle, null past the end.
struct VexoPosition;
using POSITION = VexoPosition*;

namespace vexo_detail {

// Stores or loads n elements of an array the way the class library does:
// plain values as raw bytes, strings and other records one by one.
template <typename T>
void SerializeElements(CArchive& ar, T* data, size_t n)
{
    // Trivially copyable elements go out as one block in their memory layout, so changing such a
    // type's size or field order changes the file format. Everything else relies on the element's
    // own archive operators.
    if constexpr (std::is_trivially_copyable_v<T>) {
        size_t bytes = n * sizeof(T);
        if (ar.IsStoring()) {
            ar.Write(data, static_cast<UINT>(bytes));
        } else {
            ar.EnsureRead(data, static_cast<UINT>(bytes));
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (ar.IsStoring()) ar << data[i];
            else ar >> data[i];
        }
    }
}

// Smallest stored size of one element, for checking counts before allocating.
template <typename T>
constexpr ULONGLONG MinStoredSize()
{
    // A lower bound only: strings and records vary in length, so they count as one byte. A loaded
    // count of 1000 DWORDs is thus checked against 4000 bytes.
    if constexpr (std::is_trivially_copyable_v<T>) return sizeof(T);
    else return 1;
}

}  // namespace vexo_detail

// Dynamic array of values.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_Data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_Data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Zero or a negative size empties the array. New elements are value-initialized, so numbers
    // are zero and pointers null. The second argument is accepted and ignored, since the vector
    // manages its own growth.
    void SetSize(INT_PTR size, INT_PTR = -1) { m_Data.resize(size > 0 ? static_cast<size_t>(size) : 0); }
    void RemoveAll() { m_Data.clear(); }
    void FreeExtra() { m_Data.shrink_to_fit(); }

    // at() checks the bounds: a bad index throws std::out_of_range, and a negative one does so too
    // because it turns into a huge size_t.
    const TYPE& GetAt(INT_PTR i) const { return m_Data.at(static_cast<size_t>(i)); }
    TYPE& ElementAt(INT_PTR i) { return m_Data.at(static_cast<size_t>(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_Data.at(static_cast<size_t>(i)) = v; }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE* GetData() { return m_Data.data(); }
    const TYPE* GetData() const { return m_Data.data(); }

    INT_PTR Add(ARG_TYPE v) { m_Data.push_back(v); return GetSize() - 1; }
    // Writing at 5 in an array of 2 first grows it to 6, leaving elements 2 to 4
    // value-initialized. i must not be negative.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        if (i >= GetSize()) SetSize(i + 1);
        m_Data[static_cast<size_t>(i)] = v;
    }
    // Unlike SetAtGrow, the gap is filled only up to i, because the insertion adds the element
    // itself: at 5 in an array of 2, the size becomes 5 and then 6.
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1)
    {
        if (i > GetSize()) SetSize(i);
        m_Data.insert(m_Data.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        // Clamps the end: removing 10 from index 3 of 5 elements gives last = 5 and drops two.
        INT_PTR last = std::min(GetSize(), i + count);
        m_Data.erase(m_Data.begin() + i, m_Data.begin() + last);
    }
    // Returns the index of the first appended element, which is the old size.
    INT_PTR Append(const CArray& other)
    {
        INT_PTR old = GetSize();
        m_Data.insert(m_Data.end(), other.m_Data.begin(), other.m_Data.end());
        return old;
    }
    void Copy(const CArray& other) { m_Data = other.m_Data; }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_Data.size());
        } else {
            ULONGLONG n = ar.ReadCount();
            // Comes before assign, so that the count is checked before memory is allocated for it.
            // The elements must exist before SerializeElements runs, since it fills them in place.
            ar.CheckAvailable(n, vexo_detail::MinStoredSize<TYPE>());
            m_Data.assign(static_cast<size_t>(n), TYPE());
        }
        vexo_detail::SerializeElements(ar, m_Data.data(), m_Data.size());
    }

    auto begin() { return m_Data.begin(); }
    auto end() { return m_Data.end(); }
    auto begin() const { return m_Data.begin(); }
    auto end() const { return m_Data.end(); }
    std::vector<TYPE>& Vector() { return m_Data; }
    const std::vector<TYPE>& Vector() const { return m_Data; }

protected:
    std::vector<TYPE> m_Data;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
// Stores CString but takes const char*, so literals can be added and each is converted on the way
// in.
class CStringArray : public CArray<CString, const char*> {};

// Array of untyped pointers (never stored).
class CPtrArray : public CArray<void*, void*> {
public:
    // Addresses mean nothing in a file, so not even a count is written, and loading leaves the
    // array as it was.
    void Serialize(CArchive&) override {}
};

// Array of object pointers; it does not own them. Stored polymorphically.
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override { SerializeAs(ar, nullptr); }

    // Loading accepts only objects of the given class (null: any).
    void SerializeAs(CArchive& ar, const CRuntimeClass* required)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(m_Data.size());
            for (CObject* o : m_Data) ar.WriteObject(o);
        } else {
            ULONGLONG n = ar.ReadCount();
            // Every stored object takes at least its two-byte tag.
            ar.CheckAvailable(n, 2);
            // Dropping the old pointers does not delete their objects; whoever owns them must do
            // that.
            m_Data.clear();
            m_Data.reserve(static_cast<size_t>(n));
            for (ULONGLONG i = 0; i < n; ++i) m_Data.push_back(ar.ReadObject(required));
        }
    }
};

// Typed view of a pointer array. Over CObArray, loading checks that every
// object read is of the element class, so a crafted file cannot make one
// class pass for another.
template <typename BASE, typename TYPE>
class CTypedPtrArray : public BASE {
public:
    // These accessors hide the base methods rather than override them. Through a BASE reference
    // the untyped versions run, and the element type is not enforced.
    TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    // Reinterprets the base array's own slot, so that assigning through operator[] changes the
    // stored pointer. This relies on TYPE and the base pointer having the same representation and
    // address.
    TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE::ElementAt(i)); }
    void SetAt(INT_PTR i, TYPE v) { BASE::SetAt(i, v); }
    INT_PTR Add(TYPE v) { return BASE::Add(v); }
    void InsertAt(INT_PTR i, TYPE v, INT_PTR count = 1) { BASE::InsertAt(i, v, count); }
    void SetAtGrow(INT_PTR i, TYPE v) { BASE::SetAtGrow(i, v); }
    TYPE operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }

    void Serialize(CArchive& ar) override
    {
        // Chosen at compile time. With CObArray underneath, TYPE must point to a class that has
        // GetThisClass; a CPtrArray base stores nothing.
        if constexpr (std::is_base_of_v<CObArray, BASE>) {
            BASE::SerializeAs(ar, std::remove_pointer_t<TYPE>::GetThisClass());
        } else {
            BASE::Serialize(ar);
        }
    }
};

// Doubly linked list with positions, as the class library's lists.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList : public CObject {
    // The list owns its nodes. A POSITION is a node's address in disguise, so it stays valid until
    // that very node is removed, whatever happens to the others.
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    static POSITION P(Node* n) { return reinterpret_cast<POSITION>(n); }

public:
    CList() = default;
    // A copied list would share the nodes, and both destructors would delete them.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_Count; }
    INT_PTR GetSize() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

    // The list must not be empty: m_Head is followed without a check.
    TYPE& GetHead() { return m_Head->data; }
    const TYPE& GetHead() const { return m_Head->data; }
    TYPE& GetTail() { return m_Tail->data; }
    const TYPE& GetTail() const { return m_Tail->data; }

    POSITION AddHead(ARG_TYPE v) { return InsertBefore(P(m_Head), v); }
    POSITION AddTail(ARG_TYPE v) { return InsertAfter(P(m_Tail), v); }
    TYPE RemoveHead()
    {
        // The value is copied out before RemoveAt deletes the node it lives in.
        TYPE v = m_Head->data;
        RemoveAt(P(m_Head));
        return v;
    }
    TYPE RemoveTail()
    {
        TYPE v = m_Tail->data;
        RemoveAt(P(m_Tail));
        return v;
    }
    void RemoveAll()
    {
        while (m_Head) {
            Node* n = m_Head;
            m_Head = n->next;
            delete n;
        }
        m_Tail = nullptr;
        m_Count = 0;
    }

    POSITION GetHeadPosition() const { return P(m_Head); }
    POSITION GetTailPosition() const { return P(m_Tail); }
    // Returns the element at pos and moves pos on, to null after the last. pos must not be null on
    // entry, so callers loop while it is set.
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = N(pos);
        pos = P(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = N(pos);
        pos = P(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = N(pos);
        pos = P(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return N(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return N(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE v) { N(pos)->data = v; }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION pos, ARG_TYPE v)
    {
        Node* at = N(pos);
        Node* n = new Node{nullptr, nullptr, v};
        // With a null position the new node goes between nothing and m_Head. In an empty list both
        // neighbours are null, and Link then makes the node head and tail at once.
        Link(n, at ? at->prev : nullptr, at ? at : m_Head);
        return P(n);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE v)
    {
        Node* at = N(pos);
        Node* n = new Node{nullptr, nullptr, v};
        Link(n, at ? at : m_Tail, at ? at->next : nullptr);
        return P(n);
    }
    void RemoveAt(POSITION pos)
    {
        Node* n = N(pos);
        // A missing neighbour means the node was at that end, so the head or tail pointer moves
        // instead. pos is dead afterwards; a loop that removes elements must step on with GetNext
        // first.
        if (n->prev) n->prev->next = n->next;
        else m_Head = n->next;
        if (n->next) n->next->prev = n->prev;
        else m_Tail = n->prev;
        delete n;
        --m_Count;
    }
    POSITION FindIndex(INT_PTR index) const
    {
        // Also covers the empty list. Past this check the walk from the head cannot run off the
        // end.
        if (index < 0 || index >= m_Count) return nullptr;
        Node* n = m_Head;
        while (index--) n = n->next;
        return P(n);
    }
    POSITION Find(ARG_TYPE v, POSITION after = nullptr) const
    {
        // The search begins after the given position, so passing the last match finds the next
        // one.
        Node* n = after ? N(after)->next : m_Head;
        for (; n; n = n->next)
            if (n->data == v) return P(n);
        return nullptr;
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<ULONGLONG>(m_Count));
            // One element per call gives the same bytes as CArray writes for the same values.
            for (Node* n = m_Head; n; n = n->next) vexo_detail::SerializeElements(ar, &n->data, 1);
        } else {
            ULONGLONG count = ar.ReadCount();
            ar.CheckAvailable(count, vexo_detail::MinStoredSize<TYPE>());
            RemoveAll();
            for (ULONGLONG i = 0; i < count; ++i) {
                // Read into a local first, so a read that throws adds no half-filled node.
                TYPE v{};
                vexo_detail::SerializeElements(ar, &v, 1);
                AddTail(v);
            }
        }
    }

private:
    // The one place where nodes are joined and counted. before and after must be adjacent, with
    // null standing for an end of the list.
    void Link(Node* n, Node* before, Node* after)
    {
        n->prev = before;
        n->next = after;
        if (before) before->next = n;
        else m_Head = n;
        if (after) after->prev = n;
        else m_Tail = n;
        ++m_Count;
    }

    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    INT_PTR m_Count = 0;
};

class CPtrList : public CList<void*, void*> {
public:
    void Serialize(CArchive&) override {}
};
class CStringList : public CList<CString, const char*> {};

// List of object pointers; it does not own them. Stored polymorphically.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    void Serialize(CArchive& ar) override { SerializeAs(ar, nullptr); }
    void SerializeAs(CArchive& ar, const CRuntimeClass* required)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<ULONGLONG>(GetCount()));
            // GetNext advances p, so the loop header has no step.
            for (POSITION p = GetHeadPosition(); p;) ar.WriteObject(GetNext(p));
        } else {
            ULONGLONG n = ar.ReadCount();
            ar.CheckAvailable(n, 2);
            RemoveAll();
            for (ULONGLONG i = 0; i < n; ++i) AddTail(ar.ReadObject(required));
        }
    }
};

// Typed view of a pointer list, built like CTypedPtrArray. Methods it does not redeclare, such as
// Find and InsertAfter, still take the base's element type.
template <typename BASE, typename TYPE>
class CTypedPtrList : public BASE {
public:
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
    TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetNext(pos)); }
    TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetPrev(pos)); }
    TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE::GetAt(pos)); }
    POSITION AddHead(TYPE v) { return BASE::AddHead(v); }
    POSITION AddTail(TYPE v) { return BASE::AddTail(v); }

    void Serialize(CArchive& ar) override
    {
        if constexpr (std::is_base_of_v<CObList, BASE>) {
            BASE::SerializeAs(ar, std::remove_pointer_t<TYPE>::GetThisClass());
        } else {
            BASE::Serialize(ar);
        }
    }
};
