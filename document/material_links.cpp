// How colour schemes and material families reach the document: the lookup
// of the materials linked to a scheme slot, applying a scheme, and giving a
// family's material and texture to its member figures.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/color_scheme.h"
#include "materials/material_family.h"

#include <vector>

int CVexoDoc::FindSchemeMaterials(CArray<CMaterial*>& out, const CPartID& schemePart, DWORD schemeId, int slot)
{
    // The scheme id is compared too: two schemes of one part would otherwise
    // recolour each other's materials through their equal slot numbers.
    const int n = GetNumMaterial(0);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = GetMaterialByIndex(i, 0);
        if (m && m->m_SchemeID == schemeId && m->m_SchemeIndex == slot &&
            CPartID::IsEqual(m->m_SchemePartID, schemePart))
            out.Add(m);
    }
    return 0;
}

void CVexoDoc::ApplyColorScheme(const CColorScheme* scheme)
{
    if (!scheme) return;
    scheme->Apply([this](const CPartID& part, DWORD id, int slot, std::vector<CMaterial*>& linked) {
        CArray<CMaterial*> found;
        if (FindSchemeMaterials(found, part, id, slot) != 0) return 1;
        for (INT_PTR i = 0; i < found.GetSize(); ++i) linked.push_back(found[i]);
        return 0;
    });
}

CMaterial* CVexoDoc::SetFamilyMaterial(CMaterial material, CMaterialFamily* family)
{
    if (!family) return nullptr;
    // The members share one material of the document, named after the
    // family, so that they keep it when the document is saved and loaded.
    // It is made (or updated) only when a member is there to take it.
    CMaterial* shared = nullptr;
    family->SetMaterial(material, [&](const CSelectPrim& member, const CMaterial& look) {
        CFigure* f = GetFigureOfPrim(&member);
        if (!f) return;
        if (!shared) {
            shared = FindMaterial(family->GetName().GetString(), 1);
            if (!shared) {
                shared = new CMaterial;
                shared->m_Name = family->GetName();
                AddMaterial(shared);
            }
            shared->CopyLook(&look);
        }
        f->SetMaterial(shared);
    });
    return shared;
}

void CVexoDoc::SetFamilyTexture(CMaterialFamily* family, const char* name)
{
    if (!family) return;
    family->SetTexture(name, [this](const CSelectPrim& member, const char* texture) {
        if (CFigure* f = GetFigureOfPrim(&member)) f->ReservedNameHook(CString(texture), member);
    });
}
