// Colour schemes: a named, ordered list of materials (the slots) to which
// document materials are linked. Applying a scheme gives every linked
// material the look of the slot material it is linked to.
#pragma once

#include "geometry/partid.h"
#include "materials/material.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <vector>

class CArchive;

class CColorScheme : public CObject {
    DECLARE_SERIAL(CColorScheme)
public:
    CColorScheme() = default;
    CColorScheme(const CColorScheme&) = delete;
    CColorScheme& operator=(const CColorScheme&) = delete;
    ~CColorScheme() override { DeleteMaterials(); }

    // Links the material to the next slot and takes it over; nothing for null.
    void AddMaterial(CMaterial* material);
    void DeleteMaterials();
    int GetCount() const { return static_cast<int>(m_Materials.GetSize()); }
    // The slot material; an index outside the list is a caller error
    // (std::invalid_argument).
    CMaterial* GetMaterial(int index) const;
    CString GetName() const { return m_Name; }

    // The materials linked to one slot: the document fills the list with
    // its own and its parts' materials whose scheme part id and slot index
    // match (CVexoDoc::FindSchemeMaterials) and answers 0, or 1 when it
    // cannot look them up.
    using SlotLookup =
        std::function<int(const CPartID& schemePart, DWORD schemeId, int slot, std::vector<CMaterial*>& out)>;
    // For each slot in order, every linked material takes the slot's look;
    // a failed lookup ends the walk. (The document's Apply passes its
    // lookup here.)
    void Apply(const SlotLookup& lookup) const;

    // The slot materials as an object array, DWORD id, name, part id, DWORD
    // 0. The same bytes are the whole of a "*.ColorScheme" file.
    void Serialize(CArchive& ar) override;

    DWORD m_ID = 0;
    CPartID m_PartID;
    BYTE m_Unused = 0;
    CString m_Name;
    CTypedPtrArray<CObArray, CMaterial*> m_Materials;  // owned
};

// Export and import of one scheme as a "*.ColorScheme" file (an archive of
// its own holding the scheme record). Writing replaces the file only once
// the whole record is written. Reading an empty file changes nothing; a
// damaged file leaves what was read before the damage and answers false.
// A file larger than kMaxColorSchemeFileBytes is refused unread.
constexpr size_t kMaxColorSchemeFileBytes = 16u << 20;
bool WriteColorSchemeFile(const char* path, CColorScheme& scheme);
bool ReadColorSchemeFile(const char* path, CColorScheme& scheme);

// A named list of colour schemes with a part id. No command makes one; it
// is kept for the documents that hold one.
class CColorSchemeFamily : public CObject {
    DECLARE_SERIAL(CColorSchemeFamily)
public:
    CColorSchemeFamily() = default;
    CColorSchemeFamily(const CColorSchemeFamily&) = delete;
    CColorSchemeFamily& operator=(const CColorSchemeFamily&) = delete;
    ~CColorSchemeFamily() override;

    // The schemes as an object array, then the name and the part id.
    void Serialize(CArchive& ar) override;

    CString m_Name;
    CPartID m_PartID;
    CTypedPtrArray<CObArray, CColorScheme*> m_Objects;  // owned
};
