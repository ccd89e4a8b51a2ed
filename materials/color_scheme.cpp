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
    const CRejectSharedObjects owning(ar);
    m_Materials.Serialize(ar);
    DropNullEntries(ar, m_Materials, "CMaterial");
    DWORD unused;
    ar >> m_ID >> m_Name >> m_PartID >> unused;
}

bool WriteColorSchemeFile(const char* path, CColorScheme& scheme)
{
    if (!path) return false;
    try {
        CMemFile mem;
        CArchive ar(&mem, CArchive::store, 4096);
        scheme.Serialize(ar);
        ar.Close();
        return WriteFileAtomically(path, mem.Data().data(), mem.Data().size());
    } catch (const CException&) {
        return false;
    }
}

bool ReadColorSchemeFile(const char* path, CColorScheme& scheme)
{
    if (!path) return false;
    // A scheme of a few hundred slots is tens of kilobytes; a larger file
    // is no scheme and is refused before it is read into memory.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > kMaxColorSchemeFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxColorSchemeFileBytes) return false;
    if (bytes.empty()) return true;
    try {
        CMemFile mem(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&mem, CArchive::load, 4096);
        scheme.Serialize(ar);
        ar.Close();
        return true;
    } catch (const CException&) {
        return false;
    }
}

CColorSchemeFamily::~CColorSchemeFamily()
{
    DeleteAll(m_Objects);
}

void CColorSchemeFamily::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Objects.Serialize(ar);
        ar << m_Name << m_PartID;
        return;
    }
    DeleteAll(m_Objects);
    const CRejectSharedObjects owning(ar);
    m_Objects.Serialize(ar);
    DropNullEntries(ar, m_Objects, "CColorScheme");
    ar >> m_Name >> m_PartID;
}
