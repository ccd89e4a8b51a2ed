/*
 * Walks a text model line by line and builds document figures from the records it recognises.
 * ImportKorvelText looks for a record's keyword and hands the open file to ReadPolyline, ReadSolid
 * or ReadSurface, which consume the lines of their own record, so the shared file position carries
 * the state from one to the next. Solids and surfaces fill a CSolid through the two cell readers
 * before it is offered to the document, and a solid the document doesn't accept is deleted here. A
 * failed polyline or surface ends the import, while a failed solid is counted and the search for
 * keywords goes on.
 */
#include "exchange/korvel.h"

#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "materials/material.h"
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int kMaxTokens = 256;

// Bytes left in the file from here; a count of records is checked against
// them before anything is allocated.
long BytesLeft(std::FILE* file)
{
    // The position is put back before returning, so the caller can go on reading. Any failure
    // gives 0, which makes the cell readers refuse every count above zero.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? end - here : 0;
}

// A line of at most `limit` characters, its line end removed; false (with
// message 394) at the end of the file.
bool ReadShortLine(std::FILE* file, char* buffer, int limit)
{
    // fgets keeps one place for the terminator: a buffer of 180 takes 179 characters, line end
    // included, and the rest of a longer line is what the next read returns.
    if (!std::fgets(buffer, limit, file)) {
        ErrorBoxId(394);
        return false;
    }
    // The file is opened in binary, so a CR before the LF is still there and is cut too. Without a
    // line end strcspn gives the length and nothing is lost.
    buffer[std::strcspn(buffer, "\r\n")] = 0;
    return true;
}

bool ReadST(std::FILE* file, double& s, double& t)
{
    char* tokens[kMaxTokens + 1] = {};
    if (ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens) < 2) {
        ErrorBoxId(361);
        return false;
    }
    // atof turns text that is no number into 0, so only a missing token fails the read, not a
    // malformed one.
    s = std::atof(tokens[0]);
    t = std::atof(tokens[1]);
    return true;
}

// The material line that follows a record's header unless the line after
// it says "Material". 0, or 1 after the message.
int ReadMaterialRule(std::FILE* file, CMaterial& material, bool& given)
{
    char* tokens[kMaxTokens + 1] = {};
    if (ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens) < 1) {
        ErrorBoxId(361);
        return 1;
    }
    given = std::strcmp(tokens[0], "Material") != 0;
    // In this case one line has been consumed and `material` is as the caller constructed it.
    // Otherwise a second line is read and parsed as the material.
    if (!given) return 0;
    char line[1024];
    if (!ReadShortLine(file, line, sizeof line)) return 1;
    return material.FromText(line) != 0 ? 1 : 0;
}

// Returns a solid the caller must own, or null after the message. A given material goes into the
// document at once and stays there even if the rest of the record fails.
CSolid* NewSolid(CVexoDoc* doc, const CMaterial& material, bool given)
{
    auto* solid = new (std::nothrow) CSolid();
    if (!solid) {
        ErrorBoxId(323);
        return nullptr;
    }
    if (given) {
        // The cells refer to a material of the document.
        auto* kept = new (std::nothrow) CMaterial(material);
        // Without memory for the copy the solid still gets the material's diffuse colour below;
        // only the link to a document material is left out.
        if (kept) {
            doc->AddMaterial(kept);
            solid->SetMaterial(kept);
        }
        solid->SetColor(material.GetDiffuseColorRef());
    }
    return solid;
}

int ReadPolyline(std::FILE* file, CVexoDoc* doc)
{
    char* tokens[kMaxTokens + 1] = {};
    if (ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens) < 1) {
        ErrorBoxId(361);
        return 1;
    }
    // Zero, a negative count or text that is no number reads no points, and the figure is then
    // built from an empty line.
    const int n = std::atoi(tokens[0]);
    CLine points;
    char line[180];
    for (int i = 0; i < n; ++i) {
        if (!ReadShortLine(file, line, sizeof line)) return 1;
        CPoint3d p(0, 0, 0);
        // A point that can't be parsed becomes the origin instead of being dropped, so the
        // polyline still has n points and the file position stays in step.
        if (p.ParseParametric(line) != 0) p = CPoint3d(0, 0, 0);
        if (points.AddPoint(p)) return 1;
    }
    auto* figure = new (std::nothrow) CLineFig(&points);
    if (!figure) {
        ErrorBoxId(323);
        return 1;
    }
    const int result = doc->AddFigure(figure, 1);
    // The document has the figure only when AddFigure returns 0; on any other result it is still
    // ours to delete.
    if (result) delete figure;
    return result;
}

int ReadSolid(std::FILE* file, CVexoDoc* doc)
{
    char* tokens[kMaxTokens + 1] = {};
    if (ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens) < 2) {
        ErrorBoxId(361);
        return 1;
    }
    const std::string layerText = Cp1251ToUtf8(tokens[1]);
    CMaterial material;
    bool given = false;
    if (ReadMaterialRule(file, material, given)) return 1;
    // The pointer owns the solid through all the early returns below and is released only after
    // AddFigure has returned 0.
    std::unique_ptr<CSolid> solid(NewSolid(doc, material, given));
    if (!solid) return 1;
    DWORD number = 0;
    CLayer* layer = nullptr;
    if (doc->FindLayer(layerText.c_str(), number) == 0) layer = doc->Get_Layer_by_ID(number);
    // A layer is made when the name is unknown and also when the number found for it leads to no
    // layer.
    if (!layer) layer = doc->AddLayerByName(layerText.c_str());
    if (!layer) return 1;
    solid->m_Layer = layer->m_Number;
    for (;;) {
        // The count is tested before the keyword, so a line of fewer than two tokens finishes the
        // record whatever its word, and the cells read so far are kept.
        const int count = ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens);
        if (count < 2) {
            // The record ends without its "End" line.
            const int result = doc->AddFigure(solid.get(), 0);
            if (result == 0) solid.release();
            return result;
        }
        if (!std::strcmp(tokens[0], "End")) {
            const int result = doc->AddFigure(solid.get(), 1);
            if (result == 0) solid.release();
            return result;
        }
        const int n = std::atoi(tokens[1]);
        // A line with another keyword is passed over, and so is FACES with a count of zero or
        // less. A negative FACE count is refused by ReadKorvelCells and fails the solid.
        if (!std::strcmp(tokens[0], "FACE")) {
            if (ReadKorvelCells(file, solid.get(), n)) return 1;
        } else if (!std::strcmp(tokens[0], "FACES") && n > 0) {
            if (AppendKorvelCells(file, solid.get(), n)) return 1;
        }
    }
}

int ReadSurface(std::FILE* file, CVexoDoc* doc)
{
    char* tokens[kMaxTokens + 1] = {};
    if (ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens) < 2) {
        ErrorBoxId(361);
        return 1;
    }
    // The conversion wraps a negative number: -1 becomes 0xFFFFFFFF, the one value for which the
    // counter below is not raised, as n + 1 would be 0.
    const DWORD n = static_cast<DWORD>(std::atoi(tokens[1]));
    CMaterial material;
    bool given = false;
    if (ReadMaterialRule(file, material, given)) return 1;
    std::unique_ptr<CSolid> solid(NewSolid(doc, material, given));
    if (!solid) return 1;
    CLayer* layer = doc->Get_Layer_by_ID(n);
    // Keeps automatic numbering clear of the file's number: with the counter at 5 and n = 7 it
    // becomes 8.
    if (doc->m_NextLayerNumber <= n && n < 0xFFFFFFFFu) doc->m_NextLayerNumber = n + 1;
    if (!layer) {
        auto* made = new (std::nothrow) CLayer(FormatString("%u Слой", static_cast<unsigned>(n)).GetString(), n);
        if (!made || doc->AddLayer(made) != 0) {
            delete made;
            ErrorBox("Error Add_Layer!");
            return 1;
        }
        // The layer keeps the number the file gave it.
        made->m_Number = n;
        // Repeated so that the counter is above n however AddLayer left it.
        if (doc->m_NextLayerNumber <= n && n < 0xFFFFFFFFu) doc->m_NextLayerNumber = n + 1;
        layer = made;
    }
    solid->m_Layer = layer->m_Number;
    const int count = ReadLineTokens(file, tokens, " \t\r\n", kMaxTokens);
    if (count < 1 || std::strcmp(tokens[0], "FACES") != 0) {
        ErrorBox("У поверхности нет граней!");
        return 1;
    }
    // FACES without a count means zero cells, which AppendKorvelCells accepts, so the solid is
    // then added without cells.
    if (AppendKorvelCells(file, solid.get(), count > 1 ? std::atoi(tokens[1]) : 0)) return 1;
    const int result = doc->AddFigure(solid.get(), 0);
    if (result == 0) solid.release();
    return result;
}

}  // namespace

int ReadKorvelCells(std::FILE* file, CSolid* solid, int n)
{
    if (!file || !solid || n < 0) return 1;
    // Nine lines a cell, of two bytes at least.
    if (static_cast<long>(n) > BytesLeft(file) / 18) {
        // One normal line and four pairs of lines make the nine. With 180 bytes left, 10 cells
        // pass and 11 are refused before Init is asked for memory.
        ErrorBoxId(394);
        return 1;
    }
    CFace& face = solid->m_CellFace;
    if (face.Init(n)) return 1;
    char line[180];
    for (int i = 0; i < n; ++i) {
        CQuadCell* cell = face.GetCell(i);
        if (!ReadShortLine(file, line, sizeof line)) return 1;
        // One normal serves all four corners of the cell. Its parse result is not tested, unlike
        // that of the positions.
        CPoint3d normal(0, 0, 0);
        normal.Parse(line);
        CQuadVertex* v[4] = {&cell->V0, &cell->V1, &cell->V2, &cell->V3};
        for (CQuadVertex* vertex : v) {
            if (!ReadShortLine(file, line, sizeof line)) return 1;
            CPoint3d p(0, 0, 0);
            if (p.ParseParametric(line) != 0) p = CPoint3d(0, 0, 0);
            double s = 0, t = 0;
            if (!ReadST(file, s, t)) return 1;
            *vertex = CQuadVertex(p, normal, s, t);
        }
    }
    return 0;
}

int AppendKorvelCells(std::FILE* file, CSolid* solid, int n)
{
    if (!file || !solid || n < 0) return 1;
    CFace& face = solid->m_CellFace;
    const int first = face.GetCellCount();
    // Twelve lines a cell, of two bytes at least.
    if (static_cast<long>(n) > BytesLeft(file) / 24 || n > 0x7FFFFFFF - first) {
        // Each of the four corners takes three lines here. The second test keeps first + n within
        // int.
        ErrorBoxId(394);
        return 1;
    }
    if (n == 0) return 0;
    if (first == 0 ? face.Init(n) : face.Resize(first + n)) return 1;
    char line[180];
    int result = 0;
    // `break` leaves only the loop over the corners; the test of `result` ends this one.
    for (int i = first; i < first + n && !result; ++i) {
        CQuadCell* cell = face.GetCell(i);
        CQuadVertex* v[4] = {&cell->V0, &cell->V1, &cell->V2, &cell->V3};
        for (CQuadVertex* vertex : v) {
            CPoint3d p(0, 0, 0), normal(0, 0, 0);
            double s = 0, t = 0;
            if (!ReadShortLine(file, line, sizeof line)) {
                result = 1;
                break;
            }
            if (p.ParseParametric(line) != 0) p = CPoint3d(0, 0, 0);
            if (!ReadShortLine(file, line, sizeof line)) {
                result = 1;
                break;
            }
            normal.Parse(line);
            if (!ReadST(file, s, t)) {
                result = 1;
                break;
            }
            *vertex = CQuadVertex(p, normal, s, t);
        }
    }
    // Reached after a broken read as well, which is why the loop sets `result` instead of
    // returning.
    face.UpdateCells();
    return result;
}

int ImportKorvelText(const char* path, CVexoDoc* doc, int* line, int* skippedSolids)
{
    int dummy = 0;
    if (!line) line = &dummy;
    *line = 0;
    if (skippedSolids) *skippedSolids = 0;
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file || !doc) {
        if (file) std::fclose(file);
        ErrorBox("Problem to open file !");
        return 1;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    char text[1024];
    while (std::fgets(text, sizeof text, file)) {
        // Lines taken by the record readers are not counted: after a POLYLINE of three points,
        // five lines in the file, the next keyword line is number 2.
        ++*line;
        const size_t length = std::strlen(text);
        // A line without its line end, be it the last of the file or one over 1023 characters,
        // stops the import; figures already added stay.
        if (length == 0 || text[length - 1] != '\n') {
            ErrorBoxId(403);
            return 1;
        }
        text[std::strcspn(text, "\r\n")] = 0;
        if (!std::strcmp(text, "POLYLINE")) {
            if (ReadPolyline(file, doc)) return 1;
        } else if (!std::strcmp(text, "SOLID")) {
            // After a failure the loop goes on where ReadSolid stopped. What is left of the record
            // matches no keyword and is skipped up to the next one that does.
            if (ReadSolid(file, doc)) {
                DebugLog("BAD load_file_data_SOLID");
                if (skippedSolids) ++*skippedSolids;
            }
        } else if (!std::strcmp(text, "BSPLINE_SURFACE")) {
            if (ReadSurface(file, doc)) return 1;
        }
    }
    return 0;
}
