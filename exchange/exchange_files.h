// The Import and Export commands' choice of reader or writer by the file's
// extension (compared without regard to case).
#pragma once

#include <string>
#include <unordered_set>

class CFigure;
class CLayer;
class CVexoDoc;

enum class ExchangeResult {
    Done,     // the reader or writer ran (it reported its own failures)
    Failed,   // it ran and failed
    Unknown,  // no reader or writer for the extension: nothing was touched
};

// The extension of a path without its dot, lower case (ASCII).
std::string ExchangeExtension(const char* path);

// Import of DXF ("dxf", and "dwg", which holds no text entities), HPGL
// ("plt"), IGES ("igs", "iges"), Korvel text ("txt") and 3D Studio ("3ds"). The document's merge of "wrk" files
// belongs to the document command and is not handled here. For a failed
// Korvel read *failedLine gets the line number. *fitView is set when the
// reader asks the view to show the whole scene afterwards.
ExchangeResult ImportExchangeFile(CVexoDoc* doc, const char* path, int* failedLine, bool* fitView);

// Export by extension: "dxf", the Tesmar "dat", IGES ("igs", "iges"), the figure text "txt" and
// 3D Studio "3ds". viewRect (x, y, width, height of the 3D view's window,
// may be null) sizes the 3D Studio file's viewport.
ExchangeResult ExportExchangeFile(CVexoDoc* doc, const char* path, const int* viewRect = nullptr);

// Whether an extension (as ExchangeExtension gives it) has a reader or a
// writer.
bool CanImportExtension(const std::string& ext);
bool CanExportExtension(const std::string& ext);

// What the document held before an import. A failed import is taken back
// to it: the figures and layers the reader had added by then are removed.
// After an import that succeeded only what it added is tidied: its empty
// figures and its empty layers go, the user's own stay, empty or not.
class ImportSnapshot {
public:
    explicit ImportSnapshot(CVexoDoc* doc);
    ImportSnapshot(const ImportSnapshot&) = delete;
    ImportSnapshot& operator=(const ImportSnapshot&) = delete;
    // Removes (and frees) every figure and layer added since; the current
    // layer is the one it was.
    void Restore();
    // Removes the added figures that are empty and the added layers that
    // hold nothing (never the current layer).
    void TidyAdded();
    // Hands every figure added since to the undo list's collection, so that
    // one undo step takes the import away again.
    void CollectAddedForUndo();

private:
    // Removes the added figures for which drop is true, the last first, so
    // that a group is checked after the empty figures behind it went.
    template <typename Drop>
    void RemoveAddedFigures(Drop drop);
    template <typename Drop>
    void RemoveAddedLayers(Drop drop);

    CVexoDoc* m_Doc;
    std::unordered_set<const CFigure*> m_Figures;
    std::unordered_set<const CLayer*> m_Layers;
    unsigned long m_CurrentLayer = 0;
};
