/*
 * Keeps ordered lists of owned materials, hands their look to linked materials, and moves them to
 * and from archives and files. A slot's place in the list is also stored in the material itself,
 * so slots go in through AddMaterial or come complete from an archive. File import loads into a
 * temporary scheme first and hands the slots over with TakeSlotsOf only after the whole record has
 * been read.
 */
#include "materials/color_scheme.h"

#include "geometry/file_version.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/profile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

IMPLEMENT_SERIAL(CColorScheme, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CColorSchemeFamily, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// Deletes the entries and then empties the list, so that no dangling pointers remain and a second
// call finds nothing to delete.
void DeleteAll(CObArray& list)
{
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) delete list.GetAt(i);
    list.RemoveAll();
}

}  // namespace

void CColorScheme::AddMaterial(CMaterial* material)
{
    if (!material) return;
    material->m_SchemePartID = m_PartID;
    material->m_SchemeID = m_ID;
    // The count before the add is the new slot's index: with two slots present the third gets 2.
    // Setting it after the add would be off by one.
    material->m_SchemeIndex = GetCount();
    m_Materials.Add(material);
}

void CColorScheme::DeleteMaterials()
{
    DeleteAll(m_Materials);
}

CMaterial* CColorScheme::GetMaterial(int index) const
{
    if (index < 0 || index >= GetCount()) throw std::invalid_argument("CColorScheme::GetMaterial: bad index");
    return m_Materials.GetAt(index);
}

void CColorScheme::Apply(const SlotLookup& lookup) const
{
    if (!lookup) return;
    for (int i = 0; i < GetCount(); ++i) {
        std::vector<CMaterial*> linked;
        // A failed lookup leaves the slots already handled applied; nothing is rolled back.
        if (lookup(m_PartID, m_ID, i, linked) != 0) return;
        const CMaterial* slot = m_Materials.GetAt(i);
        for (CMaterial* m : linked)
            if (m && m != slot) m->CopyLook(slot);
    }
}

void CColorScheme::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Materials.Serialize(ar);
        ar << m_ID << m_Name << m_PartID << static_cast<DWORD>(0);
        return;
    }
    DeleteMaterials();
    // Each array entry is deleted by DeleteAll, so an object listed twice would be deleted twice.
    // The guard has to exist before the array is read.
    const CRejectSharedObjects owning(ar);
    m_Materials.Serialize(ar);
    DropNullEntries(ar, m_Materials, "CMaterial");
    DWORD unused;
    ar >> m_ID >> m_Name >> m_PartID >> unused;
}

void CColorScheme::TakeSlotsOf(CColorScheme& other)
{
    // Taking from itself would delete the very slots that are to be moved.
    if (&other == this) return;
    DeleteMaterials();
    m_Name = other.m_Name;
    for (INT_PTR i = 0; i < other.m_Materials.GetSize(); ++i) AddMaterial(other.m_Materials.GetAt(i));
    // Both lists hold the same pointers after the loop. Emptying the other without deleting leaves
    // this scheme the only owner of the two.
    other.m_Materials.RemoveAll();
}

namespace {

void SetError(CString* error, const CString& text)
{
    if (error) *error = text;
}

}  // namespace

bool WriteColorSchemeFile(const char* path, CColorScheme& scheme, CString* error)
{
    if (!path || !*path) {
        SetError(error, "Не задано имя файла цветовой схемы");
        return false;
    }
    try {
        CMemFile mem;
        CArchive ar(&mem, CArchive::store, 4096);
        scheme.Serialize(ar);
        // Closing flushes the archive's buffer into mem, so it must come before the bytes are
        // taken.
        ar.Close();
        if (WriteFileAtomically(path, mem.Data().data(), mem.Data().size())) return true;
    } catch (const CException&) {
    }
    SetError(error, FormatString("Не удалось записать файл цветовой схемы\n%s", path));
    return false;
}

bool ReadColorSchemeFile(const char* path, CColorScheme& scheme, CString* error)
{
    if (!path || !*path) {
        SetError(error, "Не задано имя файла цветовой схемы");
        return false;
    }
    // A scheme of a few hundred slots is tens of kilobytes; a larger file
    // is no scheme and is refused before it is read into memory.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    const CString tooLarge = FormatString("Файл слишком велик для цветовой схемы\n%s", path);
    // file_size answers the largest possible value when it fails, so without the sizeError test a
    // missing file would be reported as too large.
    if (!sizeError && size > kMaxColorSchemeFileBytes) {
        SetError(error, tooLarge);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || sizeError) {
        SetError(error, FormatString("Не удалось открыть файл цветовой схемы\n%s", path));
        return false;
    }
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checks the bytes really read, since the file may have grown after its size was taken.
    // Exactly 16777216 bytes still pass.
    if (bytes.size() > kMaxColorSchemeFileBytes) {
        SetError(error, tooLarge);
        return false;
    }
    if (bytes.empty()) {
        SetError(error, FormatString("Файл цветовой схемы пуст\n%s\nСхема не изменена.", path));
        return false;
    }
    // A failure halfway through loading throws away only this temporary, whose destructor frees
    // the slots it had already taken.
    CColorScheme read;
    try {
        CMemFile mem(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&mem, CArchive::load, 4096);
        read.Serialize(ar);
        // Bytes after the record mean the file is not what it claims.
        if (ar.BytesRemaining() != 0) throw CArchiveException(CArchiveException::badIndex);
        ar.Close();
    } catch (const CException&) {
        SetError(error, FormatString("Файл цветовой схемы поврежден\n%s\nСхема не изменена.", path));
        return false;
    }
    scheme.TakeSlotsOf(read);
    return true;
}

CColorSchemeFamily::~CColorSchemeFamily()
{
    // Deleting a scheme deletes its slot materials too, so this frees the whole tree.
    DeleteAll(m_Objects);
}

void CColorSchemeFamily::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Objects.Serialize(ar);
        ar << m_Name << m_PartID;
        return;
    }
    // Loading replaces the old schemes. They are freed first, because reading the array would
    // otherwise lose the pointers to them.
    DeleteAll(m_Objects);
    const CRejectSharedObjects owning(ar);
    m_Objects.Serialize(ar);
    DropNullEntries(ar, m_Objects, "CColorScheme");
    ar >> m_Name >> m_PartID;
}
