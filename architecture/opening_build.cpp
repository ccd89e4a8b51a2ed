#include "architecture/opening_build.h"

#include "document/figure.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/messages.h"

namespace {

CVexoDoc* DocOf(const CFigure* figure)
{
    if (figure && figure->m_pDoc) return figure->m_pDoc;
    return GetActiveDocumentForFigures();
}

} // namespace

int AddFigureToOwnerPart(CFigure* owner, CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig==NULL");
        return 1;
    }
    CVexoDoc* doc = DocOf(owner);
    if (!doc) return 1;
    if (owner) {
        if (CPart* part = doc->GetPartById(owner->m_PartID)) {
            // The part's own adding gives the id within the part (a storey
            // also tags the name with it); the document still owns it.
            figure->m_pDoc = doc;
            return part->AddFigure(figure, 1);
        }
    }
    figure->SetPartID(CPartID());
    return doc->AddFigure(figure, 0);
}

CMaterial* ApplyNamedMaterial(CFigure* figure, const CMaterial* preset)
{
    if (!figure || !preset) return nullptr;
    CVexoDoc* doc = DocOf(figure);
    if (!doc) return nullptr;
    const CString name = preset->m_Name;
    CMaterial* material = doc->FindMaterial(name, 1);
    if (!material) {
        auto* copy = new CMaterial;
        *copy = *preset;
        // Assignment leaves the textures out; the preset's look carries them.
        copy->CopyLook(preset);
        // A copy keeps the preset's identity only in its name: the document
        // numbers its own materials.
        copy->m_ID = 0;
        copy->m_PartID = CPartID();
        material = doc->AddMaterialIfNew(name, copy);
        if (material != copy) delete copy;
    }
    if (material) figure->SetMaterial(material);
    return material;
}

CParametr* ReuseDerivedParam(CVexoDoc* doc, CFigure* owner, std::vector<DWORD>& ids, size_t& next,
                             const char* expression)
{
    if (!doc || !owner) return nullptr;
    const size_t at = next++;
    if (at < ids.size()) {
        if (CParametr* p = doc->GetParamById(owner->m_PartID, ids[at])) {
            p->SetExpression(expression, doc->GetParamOwner(p));
            return p;
        }
    }
    CParametr* p = doc->AddParamAutoName(expression, owner);
    if (!p) return nullptr;
    if (at < ids.size()) ids[at] = p->m_Id;
    else ids.push_back(p->m_Id);
    return p;
}

void SerializeDerivedParams(CArchive& ar, std::vector<DWORD>& ids)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(ids.size());
        for (DWORD id : ids) ar << id;
        return;
    }
    DWORD n = 0;
    ar >> n;
    ids.clear();
    // No room is taken ahead for the count: a damaged one runs into the end
    // of the stream, which the archive reports, before it can ask for much.
    for (DWORD i = 0; i < n; ++i) {
        DWORD id = 0;
        ar >> id;
        ids.push_back(id);
    }
}

std::set<CFigure*> AllFigures(CVexoDoc* doc)
{
    std::set<CFigure*> all;
    for (int i = 0; i < doc->GetNumFigure(1); ++i)
        if (CFigure* f = doc->FigureAt(i)) all.insert(f);
    for (int p = 0; p < doc->GetNumPart(0); ++p)
        if (CPart* part = doc->GetPartByIndex(p))
            for (int i = 0; i < part->GetNumFigure(1); ++i)
                if (CFigure* f = part->FigureAt(i)) all.insert(f);
    return all;
}
