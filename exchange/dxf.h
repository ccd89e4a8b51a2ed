// CDxf: ASCII DXF into the document and the document out as an R12-era DXF
// file. Reading turns LINE, POLYLINE, LWPOLYLINE, POINT, 3DFACE, SOLID,
// CIRCLE, ARC, ELLIPSE, SPLINE, TEXT, MTEXT, LAYER, BLOCK and INSERT into
// figures and layers; every other drawing entity is counted by its kind and
// the counts are said once after the read, and a file that is not DXF text
// (empty, binary DXF, DWG) is refused with a message. Writing emits a fixed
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
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unordered_map>

class CFigure;
class CCubSpline;
class CGroup;
class CVexoDoc;

// The text figure is made by whoever owns it; the reader only hands over
// what the TEXT entity held: the text (UTF-8), the insertion point, the
// height and the angle in tenths of a degree. Without a maker TEXT entities
// are read and dropped.
using DxfTextMaker = CFigure* (*)(const char* text, const CPoint3d& point, int height, int angleTenths);
void SetDxfTextMaker(DxfTextMaker maker);
DxfTextMaker GetDxfTextMaker();
// The multi-line text figure, for MTEXT: its lines (UTF-8, '\n' between
// them), the two corners of its rectangle and the height. Without a maker
// MTEXT entities are counted as not read.
using DxfMultiTextMaker = CFigure* (*)(const char* text, const CPoint3d& corner1, const CPoint3d& corner2, int height);
void SetDxfMultiTextMaker(DxfMultiTextMaker maker);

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

    // After a read: the figures made and the entities passed over, by kind
    // (a passed-over kind may carry a reason in parentheses).
    const std::map<std::string, int>& ReadCounts() const { return m_ReadCounts; }
    const std::map<std::string, int>& SkippedCounts() const { return m_Skipped; }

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
    int ReadPoint(CFigure** made);
    int ReadLwPolyline(CFigure** made);
    int ReadEllipse(CFigure** made);
    int ReadSpline(CFigure** made);
    int ReadMText(CFigure** made);
    // Places cubic splines that follow a curve; the first is the figure made.
    int PlaceSplines(const char* kind, std::vector<std::unique_ptr<CCubSpline>>& splines, double worst, DWORD layer,
                     CFigure** made);
    int ReadAll(const char* data, size_t size);
    // Counts a kind (UTF-8) passed over, for the report after the read.
    void Skip(const std::string& kind);
    void Report();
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
    // The section being read ("ENTITIES", "BLOCKS" ...), the entity kinds
    // passed over with their counts, whether anything DXF was met, and the
    // last entity name (a complete file ends at "EOF").
    std::string m_Section;
    std::map<std::string, int> m_Skipped;
    std::map<std::string, int> m_ReadCounts;
    bool m_SawDxf = false;
    std::string m_LastName;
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
    // An INSERT as read: the block's name and how its copy is placed.
    struct SInsert {
        std::string name;
        DWORD layer = 0;
        CPoint3d at{0, 0, 0};
        double kx = 1.0, ky = 1.0, kz = 1.0, angle = 0.0;
        // The block being read that holds it; null in the drawing itself.
        CGroup* owner = nullptr;
    };
    static constexpr long kTooMany = 1L << 40;
    long CopySize(CGroup* group, int depth);
    void Grown(CGroup* block);
    void AddMember(CGroup* block, CFigure* member);
    // The figures a copy of each block (or copy) would add, as far as worked
    // out, and the block each nested block was read in.
    std::unordered_map<const CGroup*, long> m_CopySizes;
    std::unordered_map<const CGroup*, CGroup*> m_BlockParents;
    // Places a copy of the block; null when none was made (counted).
    CGroup* Insert(const SInsert& insert, CGroup* block);
    // Inserts whose block had not been read yet: a block may name one
    // defined further on. They are placed once the blocks are all read.
    void PlaceWaitingInserts();
    std::vector<SInsert> m_Waiting;
    CGroup* m_Reading = nullptr;
};
