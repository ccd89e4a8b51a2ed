// CIges: free-form geometry in the fixed-column IGES format (80-column
// records; sections Start, Global, Directory, Parameter, Terminate).
//
// Reading turns lines (110), circular arcs (100), rational B-spline curves
// (126), composite curves (102), rational B-spline surfaces (128) and
// surfaces of revolution (120) into polylines, cubic splines and free
// surfaces, placed by their transformations (124). A trimmed surface (144)
// comes in cut to its boundaries: over 128 and 120 through the boundaries'
// curves in its parameters, over a plane (108) through their model-space
// curves. Curves that belong to a surface (its boundaries, above all those
// in its parameter space) are not model lines and stay out. Whatever is
// passed over is counted and said once after the read. Writing emits every visible cubic
// spline as 126 and every free surface and every face of a solid as 128,
// under a trimmed surface (144) when cut-outs cut it.
//
// The input is hostile: an entity's counts are checked against the tokens
// it really holds before anything is allocated, numbers must be finite, and
// the tabulation's output is bounded.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/point3d.h"

class CCubSpline;
class CSurface;
class CVexoDoc;
class CFreeSurface;
namespace exact {
struct Affine;
struct SurfaceDerivatives;
}  // namespace exact

class CIges {
public:
    virtual ~CIges() = default;

    // 0 when every Directory entry was handled; 1 on a failure, when the
    // user declines the entry count or stops the read. Figures made before
    // a failure stay.
    int Read(const char* path, CVexoDoc* doc);
    int ReadBytes(const char* data, size_t size, CVexoDoc* doc);
    // 0 on success; 1 without a document, when an entity cannot be written
    // whole or the file cannot be written (a previous file then stays).
    int Write(const char* path, CVexoDoc* doc);
    int WriteText(CVexoDoc* doc, std::string& out);

    // One Directory entry (its two records) handled; 0 done or passed over.
    int ReadEntity(const char* dir1, const char* dir2);
    // The parameter tokens of lines first .. first + count - 1.
    std::vector<std::string> GetTokens(long first, long count);
    // A number of the file: a D exponent reads as E; a trailing ";" ends it.
    // False for text that is not a finite number.
    static bool ParseReal(const char* text, double& value);

    // The fixed file name the Start and Global sections carry.
    static constexpr const char* kFileName = "My first file iges.igs";

    // A curve of the file as the reader evaluates it.
    struct CurveSource;

private:
    // A Directory entry: entity type, first Parameter line (0-based), its
    // line count, transformation pointer, and whether its use is a curve
    // in a surface's parameter space.
    struct Entry {
        long type = 0, first = 0, lines = 0, transform = 0;
        bool parametric = false;
    };
    // The entry two directory lines of 80 columns or more describe.
    static Entry DirectoryEntry(const std::string& r1, const std::string& r2);
    // Reads entry e unless it belongs to another entity; 0 goes on.
    int ReadListed(int e);
    int ReadTopEntity(int e, int depth);
    void MarkOwned();
    // The index of the entry a Directory pointer names; -1 for none.
    int EntryOf(long pointer) const;
    // 0 with the tokens, 1 on a failure that ends the read, 2 when the
    // entity is passed over (counted).
    int EntryTokens(int e, std::vector<std::string>& tokens);
    exact::Affine TransformOf(int e, int depth);
    int CurveSourceOf(int e, CurveSource& c);
    int LineSource(const std::vector<std::string>& tokens, const exact::Affine& xf, CurveSource& c);
    int ArcSource(const std::vector<std::string>& tokens, const exact::Affine& xf, CurveSource& c);
    int SplineSource(const std::vector<std::string>& tokens, const exact::Affine& xf, CurveSource& c);
    int PlaceCurve(const CurveSource& c);
    int ReadSurface(const std::vector<std::string>& tokens, const exact::Affine& xf);
    int ReadRevolution(const std::vector<std::string>& tokens, const exact::Affine& xf);
    // A grid of free-surface nodes that keeps to the surface at evaluates:
    // breaks are where its spans meet, each cut into firstPieces to start.
    using SurfaceAt = std::function<bool(double, double, exact::SurfaceDerivatives&)>;
    int PlaceSurface(const SurfaceAt& at, const std::vector<double>& breaksU, const std::vector<double>& breaksV,
                     int firstPieces);
    int ReadTrimmed(const std::vector<std::string>& tokens);
    // A boundary of a trimmed surface as points: in the surface's
    // parameters (u, v, 0) or, with model, in model space; one run of
    // points per curve of the boundary.
    struct TrimLoop {
        std::vector<std::vector<CPoint3d>> runs;
        bool outer = false;
    };
    // The points along curve e (members of a composite one by one); false
    // for a curve that cannot be followed.
    bool SampleCurve(int e, int depth, std::vector<std::vector<CPoint3d>>& runs);
    bool BoundaryLoop(int e, bool model, TrimLoop& loop);
    // Cuts the surface just built to the pending boundaries (file
    // parameters us, vs at its grid columns and rows); false when they
    // cannot be laid on it.
    bool ApplyTrims(CSurface& surface, const SurfaceAt& at, const std::vector<double>& us,
                    const std::vector<double>& vs);
    // A plane (108) cut to boundaries given in model space.
    int ReadTrimmedPlane(int plane, const std::vector<TrimLoop>& loops);
    // Counts what was passed over, for the one report after the read.
    void Skip(const std::string& what);
    void Report();
    static void KeepExactNodes(CSurface& surface);
    // Numbers from tokens first .. first + n - 1, false (with a message) on
    // a bad one.
    bool Numbers(const std::vector<std::string>& tokens, size_t first, size_t n, double* out);
    int Place(class CFigure* figure);
    void Clear();

    void WriteStartGlobal(std::string& out);
    void WriteDirEntry(int type, std::string& dir, int statusKind, int paramPointer, int paramLines, int form);
    // Pads and numbers one Parameter line into the staging file.
    bool WriteParamLine(const char* text);
    // Appends one value to the pending line and writes it once it is long.
    bool AddValue(std::string& line, double v, size_t limit);
    int WriteSpline(std::string& dir, CCubSpline* spline);
    // status 0 for a surface of its own, 1 for one under a trimmed surface.
    int WriteSurface(std::string& dir, CSurface* surface, int status);
    // A surface with cut-outs: the surface, its boundaries (curves in its
    // parameters and in model space) and a trimmed surface (144) per outer
    // boundary. Cut-outs that do not close into loops leave it whole.
    int WriteTrimmedSurface(std::string& dir, CSurface* surface);
    // One entity of the fields given; its Directory pointer, -1 when the
    // staging file fails.
    int WriteRecord(std::string& dir, int type, int status, int form, const std::vector<std::string>& fields);
    // A degree-1 B-spline through the points; in a surface's parameters
    // (use flag 05) or in model space.
    int WritePolylineCurve(std::string& dir, const std::vector<CPoint3d>& points, bool parametric);

    CVexoDoc* m_pDoc = nullptr;
    int m_nParamLines = 0;
    int m_nDirLines = 0;
    int m_nEntities = 0;
    std::FILE* m_Param = nullptr;
    int m_EntityPointer = 0;
    int m_UntrimmedFaces = 0;
    std::vector<std::string> m_DirLine1;
    std::vector<std::string> m_DirLine2;
    std::vector<std::string> m_ParamLine;
    std::vector<Entry> m_Entries;
    // Per entry: 0 free, 1 part of another entity, 2 read.
    std::vector<char> m_Owned;
    // Curves a boundary may still be followed through.
    int m_BorderBudget = 0;
    // The boundaries the surface being read is cut to; null for none.
    const std::vector<TrimLoop>* m_Trims = nullptr;
    bool m_TrimFailed = false;
    std::map<std::string, int> m_Skipped;
};
