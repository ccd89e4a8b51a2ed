// Material families: named groups of figures that share one material and
// one texture, and the document's list of them. Families arrive only with
// loaded documents; no command makes one.
#pragma once

#include "geometry/selectprim.h"
#include "materials/material.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <functional>
#include <vector>

class CArchive;

class CMaterialFamily : public CObject {
    DECLARE_SERIAL(CMaterialFamily)
public:
    CString GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }

    // What a member takes: the document resolves the reference to its
    // figure (or face) and gives it the family's material or texture.
    using MaterialToMember = std::function<void(const CSelectPrim& member, const CMaterial& material)>;
    using TextureToMember = std::function<void(const CSelectPrim& member, const char* name)>;

    // The family's own material becomes the given one, and each member is
    // handed the family's material. Nothing program-wide changes: the
    // material a face uses when it has none of its own stays as it was.
    void SetMaterial(CMaterial material, const MaterialToMember& give = {});
    // Records the texture name and hands it to each member.
    void SetTexture(const char* name, const TextureToMember& give = {});

    // DWORD id, name, the material body, texture name, DWORD member count
    // and that many picked-primitive records.
    void Serialize(CArchive& ar) override;

    DWORD m_ID = 0;
    CString m_Name;
    std::vector<CSelectPrim> m_Members;
    CMaterial m_Material;
    CString m_TextureName;
};

class CMaterialManager : public CObject {
    DECLARE_SERIAL(CMaterialManager)
public:
    CMaterialManager() = default;
    CMaterialManager(const CMaterialManager&) = delete;
    CMaterialManager& operator=(const CMaterialManager&) = delete;
    ~CMaterialManager() override { DeleteFamilies(); }

    void DeleteFamilies();
    int GetCount() const { return static_cast<int>(m_Families.GetSize()); }

    // The families as an object array, then the DWORD counter.
    void Serialize(CArchive& ar) override;

    CTypedPtrArray<CObArray, CMaterialFamily*> m_Families;  // owned
    DWORD m_Counter = 0;                                     // only stored and loaded
};
