// CDxf: ASCII DXF into the document and the document out as an R12-era DXF
// file. Reading turns LINE, POLYLINE, 3DFACE, SOLID, CIRCLE, ARC, TEXT,
// LAYER, BLOCK and INSERT into figures and layers; writing emits a fixed
// header and tables, then lets every visible figure write its entities.
//
// The input is hostile: every loop consumes a pair or stops, blocks nest
// only so deep, and the figures that INSERT may copy are budgeted by the
// size of the file, so a small file cannot expand into millions of copies.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

class CFigure;
class CGroup;
class CVexoDoc;

// The text figure is made by whoever owns it; the reader only hands over
// what the TEXT entity held: the text (UTF-8), the insertion point, the
// height and the angle in tenths of a degree. Without a maker TEXT entities
// are read and dropped.
using DxfTextMaker = CFigure* (*)(const char* text, const CPoint3d& point, int height, int angleTenths);
void SetDxfTextMaker(DxfTextMaker maker);
DxfTextMaker GetDxfTextMaker();

class CDxf {
public:
    // 0 when the file was read to its end (or to "EOF"), 1 on a failure.
    // Figures read before a failure stay. The caller fits the view when it
    // asked for that and the result is 0.
    int Import(const char* path, CVexoDoc* doc);
    int ImportBytes(const char* data, size_t size, CVexoDoc* doc);
    // 0 on success; 1 without a document or when the file cannot be written
    // (the previous file is then left as it was).
    int Export(const char* path, CVexoDoc* doc);
    // The whole file's text (UTF-8; Windows-1251 only on disk). The header's
    // extents are the 3D view's rectangle, (0, 0) to (100, 100) without one.
    int ExportText(CVexoDoc* doc, std::string& out);

    const double m_dInchFactor = 25.4;
    // How often a read lets a window message through and asks whether the
    // user wants to stop (checked every 64 KB read); zero asks at every check.
    std::chrono::milliseconds m_PollInterval{150};

private:
    enum Step { kGo, kStop, kEnd };

    int ReadPair();
    Step Dispatch(bool inBlock, CFigure** made);
    int ReadLine(CFigure** made);
    int ReadPolyline(CFigure** made);
    bool ReadVertex(CPoint3d& point, double& bulge);
    int ReadCircle(CFigure** made);
    int ReadArc(CFigure** made);
    int ReadText(CFigure** made);
    int ReadFace(CFigure** made);
    int ReadLayer();
    int ReadBlock(CFigure** made);
    int ReadInsert(CFigure** made);
    // The common tail: adds the figure (flag 1), sets its layer and applies
    // the inch factor. False when the document refused it (it is deleted).
    bool Place(CFigure* figure, DWORD layer);
    DWORD LayerByName(const char* name);
    double Number() const;

    CVexoDoc* m_pDoc = nullptr;
    const char* m_p = nullptr;
    const char* m_End = nullptr;
    int m_nLine = 0;
    short m_Code = 999;
    std::string m_Value;
    int m_BlockDepth = 0;
    long m_CopyBudget = 0;
    // Block copies: the figures they added, the INSERT entities met, the
    // user's answer to the growth question (0 before it was asked, IDYES or
    // IDNO) and the inserts left out after a no.
    // The groups INSERT may name: the document's own as the import began,
    // then every block read.
    std::unordered_map<std::string, CGroup*> m_Blocks;
    long m_Copied = 0;
    long m_Inserts = 0;
    int m_GrowthAnswer = 0;
    long m_DroppedInserts = 0;

public:
    // How many times what the file describes its block copies may make the
    // document before the user is asked.
    static constexpr long kMaxGrowth = 100;
    // After an import: the INSERT entities left out because the user did
    // not want the document multiplied.
    long DroppedInserts() const { return m_DroppedInserts; }

private:
    bool AllowCopy(long size);
    CGroup* FindBlock(const std::string& name);
};
