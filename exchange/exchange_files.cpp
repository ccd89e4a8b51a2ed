/*
 * Chooses a reader or writer by the file's extension and turns its integer result, zero for
 * success, into an ExchangeResult. ImportSnapshot has to be built before the import runs: it
 * records which figures and layers the document holds and which layer is current. Afterwards
 * whatever is missing from those sets counts as added, and the snapshot can take it out again,
 * hand the figures to undo or drop the empty leftovers.
 */
#include "exchange/exchange_files.h"

#include "document/figure.h"
#include "document/layer.h"
#include "document/reports.h"
#include "document/vexodoc.h"
#include "exchange/dxf.h"
#include "exchange/hpgl.h"
#include "exchange/iges.h"
#include "exchange/korvel.h"
#include "exchange/studio3ds.h"
#include "platform/cstring.h"
#include "platform/messages.h"

#include <filesystem>

// "a/Part.DXF" gives "dxf". Only ASCII capitals are lowered; a null path or a name without an
// extension gives an empty string, which both extension checks refuse.
std::string ExchangeExtension(const char* path)
{
    if (!path) return {};
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool CanImportExtension(const std::string& ext)
{
    return ext == "dxf" || ext == "dwg" || ext == "plt" || ext == "igs" || ext == "iges" || ext == "txt" ||
           ext == "3ds";
}

bool CanExportExtension(const std::string& ext)
{
    return ext == "dxf" || ext == "dat" || ext == "igs" || ext == "iges" || ext == "txt" || ext == "3ds";
}

ExchangeResult ImportExchangeFile(CVexoDoc* doc, const char* path, int* failedLine, bool* fitView)
{
    // Cleared before the extension check, so the caller reads defined values even when the answer
    // is Unknown.
    if (failedLine) *failedLine = 0;
    if (fitView) *fitView = false;
    const std::string ext = ExchangeExtension(path);
    if (!doc || !CanImportExtension(ext)) return ExchangeResult::Unknown;
    int result = 0;
    if (ext == "dxf" || ext == "dwg") {
        CDxf dxf;
        result = dxf.Import(path, doc);
        if (fitView) *fitView = result == 0;
    } else if (ext == "plt") {
        CHPGL hpgl;
        result = hpgl.Read(path, doc);
        if (fitView) *fitView = result == 0;
    } else if (ext == "igs" || ext == "iges") {
        CIges iges;
        result = iges.Read(path, doc);
        if (fitView) *fitView = result == 0;
    } else if (ext == "txt") {
        int line = 0, skipped = 0;
        result = ImportKorvelText(path, doc, &line, &skipped);
        // The line is passed on only for a failed read; skipped solids alone leave the result at
        // Done.
        if (result && failedLine) *failedLine = line;
        // A solid that could not be read is said, not only logged.
        if (skipped) ErrorBox(FormatString("Не прочитано тел: %d", skipped).GetString());
    } else if (ext == "3ds") {
        result = Import3ds(path, doc);
    }
    return result ? ExchangeResult::Failed : ExchangeResult::Done;
}

ExchangeResult ExportExchangeFile(CVexoDoc* doc, const char* path, const int* viewRect)
{
    const std::string ext = ExchangeExtension(path);
    if (!doc || !CanExportExtension(ext)) return ExchangeResult::Unknown;
    int result = 0;
    if (ext == "dxf") {
        CDxf dxf;
        result = dxf.Export(path, doc);
    } else if (ext == "dat") {
        result = ExportTesmarDat(doc, path);
    } else if (ext == "igs" || ext == "iges") {
        CIges iges;
        result = iges.Write(path, doc);
    } else if (ext == "txt") {
        result = ExportFigureText(doc, path);
    } else if (ext == "3ds") {
        result = Export3ds(path, doc, viewRect);
    }
    return result ? ExchangeResult::Failed : ExchangeResult::Done;
}

// Figures and layers are remembered by address, not copied.
ImportSnapshot::ImportSnapshot(CVexoDoc* doc) : m_Doc(doc)
{
    if (!doc) return;
    const int figures = doc->GetNumFigure(0);
    for (int i = 0; i < figures; ++i) m_Figures.insert(doc->Get_Figure_by_index(i));
    const int layers = doc->GetNumLayer(0);
    for (int i = 0; i < layers; ++i) m_Layers.insert(doc->GetLayerByIndex(i));
    m_CurrentLayer = doc->m_CurrentLayer;
}

// Walks from the end so that a removal does not shift the places still to visit. If freeing the
// figure at 9 leaves 7 in the list, places 8 and 7 are passed over and the walk resumes at 6. A
// figure the document declines to remove is not deleted, since the list still holds it.
template <typename Drop>
void ImportSnapshot::RemoveAddedFigures(Drop drop)
{
    for (int i = m_Doc->GetNumFigure(0) - 1; i >= 0; --i) {
        // Freeing a figure may shorten the list behind this place.
        if (i >= m_Doc->GetNumFigure(0)) continue;
        CFigure* f = m_Doc->Get_Figure_by_index(i);
        if (m_Figures.count(f) || !drop(f)) continue;
        if (m_Doc->RemoveFigureAt(i) == 0) delete f;
    }
}

template <typename Drop>
void ImportSnapshot::RemoveAddedLayers(Drop drop)
{
    bool removed = false;
    for (int i = m_Doc->GetNumLayer(0) - 1; i >= 0; --i) {
        CLayer* l = m_Doc->GetLayerByIndex(i);
        if (m_Layers.count(l) || !drop(l)) continue;
        if (m_Doc->RemoveLayerAt(i) == 0) {
            delete l;
            removed = true;
        }
    }
    // Refreshed once after the loop, and only if a layer really went.
    if (removed) GetDocumentHooks().UpdateLayerCombo(m_Doc, 1);
}

void ImportSnapshot::Restore()
{
    if (!m_Doc) return;
    RemoveAddedFigures([](CFigure*) { return true; });
    // Put back before the added layers go, so the combo refresh that follows their removal already
    // sees the restored number.
    m_Doc->m_CurrentLayer = static_cast<DWORD>(m_CurrentLayer);
    RemoveAddedLayers([](CLayer*) { return true; });
}

void ImportSnapshot::CollectAddedForUndo()
{
    if (!m_Doc) return;
    const int n = m_Doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = m_Doc->Get_Figure_by_index(i);
        if (f && !m_Figures.count(f)) m_Doc->UndoCollectAdded(f);
    }
}

void ImportSnapshot::TidyAdded()
{
    if (!m_Doc) return;
    RemoveAddedFigures([](CFigure* f) { return !f || f->IsEmpty(); });
    // The current layer stays even when empty, so the document's current number keeps its layer.
    RemoveAddedLayers([this](CLayer* l) { return !l || (l->m_Number != m_Doc->m_CurrentLayer && l->IsEmpty(m_Doc)); });
}
