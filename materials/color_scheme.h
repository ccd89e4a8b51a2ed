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
    // Takes the other scheme's name and slots (the other is left empty);
    // the slots are linked to this scheme's part id, id and their places.
    void TakeSlotsOf(CColorScheme& other);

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
// the whole record is written. Reading takes the file whole before it
// touches the scheme: a file that cannot be read, is empty, too large or
// damaged leaves the scheme as it was. A scheme read from a file takes the
// file's name and slots; it keeps its own id and part id (the document gave
// them, and another scheme of the document may hold the file's), and its
// slots are linked to it. Both answer false with the reason in `error`.
constexpr size_t kMaxColorSchemeFileBytes = 16u << 20;
bool WriteColorSchemeFile(const char* path, CColorScheme& scheme, CString* error = nullptr);
bool ReadColorSchemeFile(const char* path, CColorScheme& scheme, CString* error = nullptr);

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
