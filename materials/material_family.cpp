/*
 * Keeps and stores named families that give one material and one texture name to a set of members.
 * The setters record the new value, then pass the family's own copy to the caller's function for
 * each member. The manager owns its families and replaces the whole list on load.
 */
#include "materials/material_family.h"

#include "geometry/file_version.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CMaterialFamily, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMaterialManager, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// Stored size of one picked-primitive record.
constexpr ULONGLONG kSelectPrimSize = 48;
}  // namespace

void CMaterialFamily::SetMaterial(CMaterial material, const MaterialToMember& give)
{
    m_Material = material;
    if (!give) return;
    for (const CSelectPrim& member : m_Members) give(member, m_Material);
}

void CMaterialFamily::SetTexture(const char* name, const TextureToMember& give)
{
    m_TextureName = name ? name : "";
    if (!give) return;
    for (const CSelectPrim& member : m_Members) give(member, m_TextureName.GetString());
}

void CMaterialFamily::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_ID << m_Name;
        m_Material.WriteBody(ar);
        ar << m_TextureName << static_cast<DWORD>(m_Members.size());
        for (const CSelectPrim& p : m_Members) ar << p;
        return;
    }
    ar >> m_ID >> m_Name;
    m_Material.ReadBody(ar);
    DWORD count;
    ar >> m_TextureName >> count;
    // The count comes from the archive, so it is checked at 48 bytes a record before reserve
    // allocates for it: 1000 members ask for 48000 bytes.
    ar.CheckAvailable(count, kSelectPrimSize);
    m_Members.clear();
    m_Members.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        CSelectPrim p;
        ar >> p;
        m_Members.push_back(p);
    }
}

void CMaterialManager::DeleteFamilies()
{
    for (INT_PTR i = m_Families.GetSize() - 1; i >= 0; --i) delete m_Families.GetAt(i);
    m_Families.RemoveAll();
}

void CMaterialManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Families.Serialize(ar);
        ar << m_Counter;
        return;
    }
    DeleteFamilies();
    // DeleteFamilies deletes whatever stands in each slot, so a family loaded into two slots would
    // be deleted twice.
    const CRejectSharedObjects owning(ar);
    m_Families.Serialize(ar);
    DropNullEntries(ar, m_Families, "CMaterialFamily");
    ar >> m_Counter;
}
