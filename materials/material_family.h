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

#include <vector>

class CArchive;

class CMaterialFamily : public CObject {
    DECLARE_SERIAL(CMaterialFamily)
public:
    CString GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }

    // The family's own material becomes the given one. How the member
    // figures then take it is the document's part: it resolves each member
    // to its face (CVexoDoc::GetFaceOfPrim) and gives it the material.
    void SetMaterial(CMaterial material) { m_Material = material; }
    // Records the texture name. The document then calls each member
    // figure's CFigure::NameHook with the member reference and the name.
    void SetTexture(const char* name) { m_TextureName = name; }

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
