/*
 * Holds helpers for the records that parts and documents own. ReadOwnedList, WriteOwnedList and
 * DeleteOwnedList load, store and destroy a list of owned objects, and the class functions supply
 * runtime classes for such records. The rest push part levels, add parameters under generated
 * names and register two floor materials.
 */
#include "document/records.h"

#include "geometry/file_version.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/archive.h"

CTableParams* NewTableParams() { return new CTableParams; }

const CRuntimeClass* MaterialClass() { return RUNTIME_CLASS(CMaterial); }
const CRuntimeClass* ColorSchemeClass() { return RUNTIME_CLASS(CColorScheme); }
const CRuntimeClass* OperationClass() { return CRuntimeClass::FromName("COperationMCN"); }
const CRuntimeClass* DraftClass() { return CRuntimeClass::FromName("CDraft"); }

void PushMaterialPartLevel(CMaterial* material, WORD level)
{
    if (material) material->m_PartID.PushLevel(level);
}

void PushColorSchemePartLevel(CColorScheme* scheme, WORD level)
{
    if (scheme) scheme->m_PartID.PushLevel(level);
}

CParametr* AddParamWithGeneratedName(CTableParams* table, const char* expression, double value)
{
    if (!table) return nullptr;
    // The count plus one, or the next number whose name is still free: a
    // generated name never takes over a parameter of the table.
    const CString name = table->FreeGeneratedName(table->GetCount() + 1);
    auto* param = new CParametr(0, name, value, expression ? expression : "");
    const int before = table->GetCount();
    // The parameter counts as added only if the call returns 0 and the table has grown; otherwise
    // it is still owned here and is deleted.
    if (table->AddParam(param) != 0 || table->GetCount() == before) {
        delete param;
        return nullptr;
    }
    return param;
}

void ReadOwnedList(CArchive& ar, CObArray& owner, const CRuntimeClass* required)
{
    // With no class to check against, only an empty list can be read.
    if (!required) {
        if (ar.ReadCount() != 0) throw CArchiveException(CArchiveException::badClass, "list of an unknown class");
        return;
    }
    CObArray read;
    try {
        read.SerializeAs(ar, required);
    } catch (...) {
        // Objects read before the failure go to the owner, which can then delete them; without
        // this they would leak when the exception passes on.
        for (CObject* o : read)
            if (o) owner.Add(o);
        throw;
    }
    DropNullEntries(ar, read, required->m_lpszClassName);
    for (CObject* o : read) owner.Add(o);
}

void WriteOwnedList(CArchive& ar, CObArray& list)
{
    const INT_PTR n = list.GetSize();
    ar.WriteCount(static_cast<ULONGLONG>(n));
    // Each object's look-up in the archive's table of stored objects asked
    // for a few objects ahead (see CArchive::ExpectObject).
    constexpr INT_PTR kAhead = 4;
    for (INT_PTR i = 0; i < n; ++i) {
        // With ten objects, i = 0 announces entry 4 and i = 5 announces entry 9, the last.
        if (i + kAhead < n) ar.ExpectObject(list[i + kAhead]);
        ar.WriteObject(list[i]);
    }
}

void DeleteOwnedList(CObArray& list)
{
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) delete list[i];
    // The entries dangle after the deletes, so the list is emptied at once.
    list.RemoveAll();
}

void RegisterFloorMaterials(CVexoDoc* doc)
{
    if (!doc) return;
    const float black[4] = {0, 0, 0, 1};
    {
        const float g1 = 77.0f / 255.0f, g2 = 81.0f / 255.0f;
        const float ambient[4] = {g1, g1, g1, 1}, diffuse[4] = {g2, g2, g2, 1};
        // The material is created only when the name is not found, so a repeated call adds
        // nothing.
        if (!doc->FindMaterial("Ceiling", 1)) doc->AddMaterialIfNew("Ceiling", new CMaterial(ambient, diffuse, black, 0.0f, black));
    }
    {
        const float g = 30.0f / 255.0f;
        const float ambient[4] = {g, g, g, 1};
        const float diffuse[4] = {250.0f / 255.0f, 235.0f / 255.0f, 215.0f / 255.0f, 1};
        if (!doc->FindMaterial("Wall antiquewhite", 1))
            doc->AddMaterialIfNew("Wall antiquewhite", new CMaterial(ambient, diffuse, black, 0.897296f, black));
    }
}
