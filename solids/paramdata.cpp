/*
 * Holds the inputs a solid feature is described by, which are ids of parameters, references to
 * figures and a few plain values, and moves them to and from an archive. A Serialize method runs
 * in both directions, so the order of its fields is the file format, and the two branches have to
 * stay in step. Classes bound to parameters pass their id fields to ReplaceFirst to swap one id,
 * and hand out pointers to the same fields through BoundParamIds. The conic and the profile
 * construction also turn their values into editable text and back, through SplitTokens and
 * NumberOf.
 */
#include "solids/paramdata.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "history/expression.h"
#include "platform/archive.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

// As in MFC, the macro ties the class name, its base and a schema number to creating the object
// while reading. Files already written carry these names, so renaming a class here would cut it
// off from them. The second argument has to be the real base, as with the two Ex classes.
IMPLEMENT_SERIAL(CParamDataBlock, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataCylinder, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataConic, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataExtrude, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataExtrude2, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataFillet, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataWire, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataFrame, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataHole, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataProfile, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataProfileEx, CParamDataProfile, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataProfileConstruction, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataProfileLine, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataProfileLineEx, CParamDataProfileLine, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataSheet, CParamData, VERSIONABLE_SCHEMA | 1)

namespace {

// Goes to CheckAvailable as the size of one entry before a reading loop starts. It has to follow
// any change in how a reference is stored.
constexpr ULONGLONG kReferenceBytes = 48;

// Replaces the first id of the list equal to oldId: 0, or 1 when none is.
int ReplaceFirst(std::initializer_list<DWORD*> ids, DWORD oldId, DWORD newId)
{
    // Stops at the first match, so two fields sharing an id need two calls: with 7, 7, 9 and a
    // change from 7 to 4, the first call gives 4, 7, 9 and the second 4, 4, 9.
    for (DWORD* id : ids) {
        if (*id == oldId) {
            *id = newId;
            return 0;
        }
    }
    return 1;
}

// Writes a DWORD count and then the references in list order. Reading appends to the list and
// doesn't clear it, so it expects an empty one.
void SerializeSources(CArchive& ar, CArray<CSelectPrim>& sources)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(sources.GetSize());
        for (INT_PTR i = 0; i < sources.GetSize(); ++i) ar << sources[i];
        return;
    }
    DWORD n = 0;
    ar >> n;
    // The count comes from the archive, so it is checked before it drives the loop and the list
    // grows.
    ar.CheckAvailable(n, kReferenceBytes);
    for (DWORD i = 0; i < n; ++i) {
        CSelectPrim prim;
        ar >> prim;
        sources.Add(prim);
    }
}

// The words of a text split at blanks and tabs.
std::vector<std::string> SplitTokens(const char* text)
{
    std::vector<std::string> out;
    std::string word;
    // A null text is read as an empty one and gives no words.
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            // The test drops the empty words between neighbouring blanks, so "  10   5" gives just
            // "10" and "5".
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    // The last word has no blank after it to push it out, so it is added here.
    if (!word.empty()) out.push_back(word);
    return out;
}

// The number a token starts with (0 when none), whatever the user's locale.
double NumberOf(const std::string& token)
{
    std::string text = token;
    // A decimal comma becomes a point, so "2,5" and "2.5" both give 2.5. A comma used to group
    // thousands is read the same way: "1,000" gives 1.
    for (char& c : text)
        if (c == ',') c = '.';
    const double v = CExpressionParser::ParseNumberPrefix(text.c_str());
    // Infinity and NaN become 0, so they can't get from typed text into a stored shape or angle.
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block and cylinder

CParamDataBlock::CParamDataBlock(const CPoint3d& corner, DWORD idDx, DWORD idDy, DWORD idDz)
    : m_IdDx(idDx), m_IdDy(idDy), m_IdDz(idDz)
{
    m_Origin = corner;
}

void CParamDataBlock::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_Origin << m_IdDx << m_IdDy << m_IdDz;
    else ar >> m_Origin >> m_IdDx >> m_IdDy >> m_IdDz;
    SerializeFrame(ar, m_Frame);
}

int CParamDataBlock::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDx, &m_IdDy, &m_IdDz}, oldId, newId);
}
// The pointers lead into this object, so a write through them changes the block itself, and they
// must not outlive it. The list names the same fields as ReplaceParamId; a new id field belongs in
// both.
std::vector<DWORD*> CParamDataBlock::BoundParamIds() { return {&m_IdDx, &m_IdDy, &m_IdDz}; }

CParamDataCylinder::CParamDataCylinder(const CPoint3d& base, DWORD idDiameter, DWORD idHeight)
    : m_IdDiameter(idDiameter), m_IdHeight(idHeight)
{
    m_Origin = base;
}

void CParamDataCylinder::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_Origin << m_IdDiameter << m_IdHeight;
    else ar >> m_Origin >> m_IdDiameter >> m_IdHeight;
    SerializeFrame(ar, m_Frame);
}

int CParamDataCylinder::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDiameter, &m_IdHeight}, oldId, newId);
}
std::vector<DWORD*> CParamDataCylinder::BoundParamIds() { return {&m_IdDiameter, &m_IdHeight}; }

// ---------------------------------------------------------------------------
// Conic

CParamDataConic::CParamDataConic(const CFigure* generator, const CFigure* guideA, const CFigure* guideB,
                                 double shape1, double shape2)
    : m_Shape1(shape1), m_Shape2(shape2)
{
    // The order generator, first guide, second guide is the only thing that tells the three
    // sources apart, since no role is stored with them.
    AddSource(CSelectPrim(generator));
    AddSource(CSelectPrim(guideA));
    AddSource(CSelectPrim(guideB));
}

void CParamDataConic::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_Shape1 << m_Shape2;
    else ar >> m_Shape1 >> m_Shape2;
    SerializeSources(ar, m_Sources);
}

// Three decimals are kept, so 0.12345 comes back from ApplyShapeText as 0.123. The values 0.5 and
// 0.25 give " 0.500  0.250"; the padding does no harm, as the blanks are dropped when the text is
// split.
CString CParamDataConic::ShapeText() const { return FormatString("%6.3f %6.3f", m_Shape1, m_Shape2); }

// Reads what ShapeText writes. Blank text leaves both shapes alone, a single number sets both, and
// words after the second are ignored. A word that starts with no number counts as 0.
void CParamDataConic::ApplyShapeText(const char* text)
{
    const std::vector<std::string> tokens = SplitTokens(text);
    if (tokens.empty()) return;
    m_Shape1 = NumberOf(tokens[0]);
    m_Shape2 = tokens.size() > 1 ? NumberOf(tokens[1]) : m_Shape1;
}

// ---------------------------------------------------------------------------
// Extrusions

CParamDataExtrude::CParamDataExtrude(const CSelectPrim& sketch, DWORD idDist1, DWORD idDist2, DWORD idSlopeAngle,
                                     BYTE reverse)
    : m_Sketch(sketch), m_IdDist1(idDist1), m_IdDist2(idDist2), m_Reverse(reverse), m_IdSlopeAngle(idSlopeAngle)
{
}

void CParamDataExtrude::Serialize(CArchive& ar)
{
    // The reference comes before the numbers here, while CParamDataExtrude2 writes its sources
    // after them. The two layouts can't be exchanged.
    SerializeReference(ar, m_Sketch);
    if (ar.IsStoring()) ar << m_IdDist1 << m_IdDist2 << m_Reverse << m_IdSlopeAngle << m_Plane;
    else ar >> m_IdDist1 >> m_IdDist2 >> m_Reverse >> m_IdSlopeAngle >> m_Plane;
}

int CParamDataExtrude::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDist1, &m_IdDist2, &m_IdSlopeAngle}, oldId, newId);
}
std::vector<DWORD*> CParamDataExtrude::BoundParamIds() { return {&m_IdDist1, &m_IdDist2, &m_IdSlopeAngle}; }

CFigure* CParamDataExtrude::GetReferencedFigure(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    // The lookup takes a pointer, so it gets a local copy and can't alter the stored sketch
    // reference.
    CSelectPrim prim = m_Sketch;
    return doc->GetFigureOfPrim(&prim);
}

CParamDataExtrude2::CParamDataExtrude2(const CArray<CFigure*>& lines, DWORD idDist1, DWORD idDist2,
                                       DWORD idSlopeAngle, BYTE reverse)
    : m_IdDist1(idDist1), m_IdDist2(idDist2), m_IdSlopeAngle(idSlopeAngle), m_Reverse(reverse)
{
    // Each line becomes one source, in the order of the array.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) AddSource(CSelectPrim(lines[i]));
}

void CParamDataExtrude2::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_IdDist1 << m_IdDist2 << m_Reverse << m_IdSlopeAngle << m_Plane;
    else ar >> m_IdDist1 >> m_IdDist2 >> m_Reverse >> m_IdSlopeAngle >> m_Plane;
    SerializeSources(ar, m_Sources);
}

int CParamDataExtrude2::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDist1, &m_IdDist2, &m_IdSlopeAngle}, oldId, newId);
}
std::vector<DWORD*> CParamDataExtrude2::BoundParamIds() { return {&m_IdDist1, &m_IdDist2, &m_IdSlopeAngle}; }

// ---------------------------------------------------------------------------
// Fillet and wire

CParamDataFillet::CParamDataFillet(const CSelectPrim& edge, DWORD idRadius) : m_IdRadius(idRadius), m_Edge(edge) {}

void CParamDataFillet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_IdRadius;
    else ar >> m_IdRadius;
    SerializeReference(ar, m_Edge);
}

int CParamDataFillet::ReplaceParamId(DWORD oldId, DWORD newId) { return ReplaceFirst({&m_IdRadius}, oldId, newId); }
std::vector<DWORD*> CParamDataFillet::BoundParamIds() { return {&m_IdRadius}; }

CParamDataWire::CParamDataWire(const CSelectPrim& guide, DWORD idDiameter) : m_IdDiameter(idDiameter), m_Guide(guide) {}

void CParamDataWire::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_IdDiameter;
    else ar >> m_IdDiameter;
    SerializeReference(ar, m_Guide);
}

int CParamDataWire::ReplaceParamId(DWORD oldId, DWORD newId) { return ReplaceFirst({&m_IdDiameter}, oldId, newId); }
std::vector<DWORD*> CParamDataWire::BoundParamIds() { return {&m_IdDiameter}; }

// ---------------------------------------------------------------------------
// Frame

CParamDataFrame::CParamDataFrame(const CSelectPrim& generator, DWORD idWidth, DWORD idHeight, DWORD material)
    : m_Gener(generator), m_IdWidth(idWidth), m_IdHeight(idHeight), m_Material(material)
{
}

void CParamDataFrame::Serialize(CArchive& ar)
{
    SerializeReference(ar, m_Gener);
    if (ar.IsStoring()) ar << m_IdWidth << m_IdHeight << m_Material;
    else ar >> m_IdWidth >> m_IdHeight >> m_Material;
}

// The material is a DWORD like the ids but isn't one of them. It stays out of this list and of
// BoundParamIds, or a material equal to oldId would be overwritten.
int CParamDataFrame::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdWidth, &m_IdHeight}, oldId, newId);
}
std::vector<DWORD*> CParamDataFrame::BoundParamIds() { return {&m_IdWidth, &m_IdHeight}; }

// ---------------------------------------------------------------------------
// Hole

void CParamDataHole::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_HoleLead << m_FaceId;
    else ar >> m_HoleLead >> m_FaceId;
    SerializeReference(ar, m_Edge1);
    SerializeReference(ar, m_Edge2);
    // One table serves writing and reading, so the two orders can't drift apart. The order of the
    // entries is the file format: moving or inserting one makes stored holes read into the wrong
    // fields.
    DWORD* fields[] = {&m_IdDist1, &m_IdDist2, &m_IdDiameter,     &m_IdDepth,  &m_HoleKind, &m_Threaded,
                       &m_IdThreadLength, &m_Count1, &m_Count2, &m_IdStep1, &m_IdStep2};
    for (DWORD* f : fields) {
        if (ar.IsStoring()) ar << *f;
        else ar >> *f;
    }
}

int CParamDataHole::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDist1, &m_IdDist2, &m_IdDiameter, &m_IdDepth}, oldId, newId);
}
std::vector<DWORD*> CParamDataHole::BoundParamIds() { return {&m_IdDist1, &m_IdDist2, &m_IdDiameter, &m_IdDepth}; }

// ---------------------------------------------------------------------------
// Profiles

CParamDataProfile::CParamDataProfile(DWORD kind, DWORD idA, DWORD idB, DWORD idLen, DWORD idT)
    : m_ProfileKind(kind), m_IdParamA(idA), m_IdParamB(idB), m_IdParamLen(idLen), m_IdParamT(idT)
{
}

void CParamDataProfile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_ProfileKind << m_IdParamA << m_IdParamB << m_IdParamLen << m_IdParamT;
    else ar >> m_ProfileKind >> m_IdParamA >> m_IdParamB >> m_IdParamLen >> m_IdParamT;
    SerializeFrame(ar, m_Frame);
}

// The profile kind is left out because it is a plain value; a kind that happened to equal oldId
// must not change.
int CParamDataProfile::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdParamA, &m_IdParamB, &m_IdParamLen, &m_IdParamT}, oldId, newId);
}
std::vector<DWORD*> CParamDataProfile::BoundParamIds() { return {&m_IdParamA, &m_IdParamB, &m_IdParamLen, &m_IdParamT}; }

CParamDataProfileEx::CParamDataProfileEx(DWORD kind, DWORD idA, DWORD idB, DWORD idLen, DWORD idT, BYTE placement)
    : CParamDataProfile(kind, idA, idB, idLen, idT), m_Placement(placement)
{
}

void CParamDataProfileEx::Serialize(CArchive& ar)
{
    // The base part comes first, so the fields of the plain profile lead the record and the extra
    // ones follow.
    CParamDataProfile::Serialize(ar);
    if (ar.IsStoring()) {
        // The zero holds a place in the format. It must stay four bytes wide, because the reading
        // branch skips it with a DWORD.
        ar << DWORD{0} << m_Placement << m_Reserved1 << m_Reserved2;
    } else {
        DWORD ignored = 0;
        ar >> ignored >> m_Placement >> m_Reserved1 >> m_Reserved2;
    }
}

// Looks for an editor registered for this class, then for one of the base class, and calls it with
// this object. Without an editor or an owner it returns what EditWithDialog answers.
int CParamDataProfileEx::Edit(CFigure* owner)
{
    // One dialog serves both profiles; it may be registered for the plain one.
    ParamDataEditor editor = FindParamDataEditor(RUNTIME_CLASS(CParamDataProfileEx));
    if (!editor) editor = FindParamDataEditor(RUNTIME_CLASS(CParamDataProfile));
    if (!editor || !owner) return EditWithDialog(owner);
    return editor(*this, owner);
}

CParamDataProfileLine::CParamDataProfileLine(const CSelectPrim& line, WORD kind, DWORD idSize1, DWORD idSize2,
                                             DWORD idSize3)
    : m_Line(line), m_ProfileKind(kind), m_IdSize1(idSize1), m_IdSize2(idSize2), m_IdSize3(idSize3)
{
}

void CParamDataProfileLine::Serialize(CArchive& ar)
{
    SerializeReference(ar, m_Line);
    if (ar.IsStoring()) {
        ar << m_ProfileKind << m_IdSize1 << m_IdSize2 << m_IdSize3;
        // No count is stored with these values, so the number of them is part of the format.
        // Changing it would shift everything read afterwards.
        for (double v : m_LineValues) ar << v;
    } else {
        ar >> m_ProfileKind >> m_IdSize1 >> m_IdSize2 >> m_IdSize3;
        for (double& v : m_LineValues) ar >> v;
    }
}

int CParamDataProfileLine::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdSize1, &m_IdSize2, &m_IdSize3}, oldId, newId);
}
std::vector<DWORD*> CParamDataProfileLine::BoundParamIds() { return {&m_IdSize1, &m_IdSize2, &m_IdSize3}; }

CParamDataProfileLineEx::CParamDataProfileLineEx(const CSelectPrim& line, WORD kind, DWORD idSize1, DWORD idSize2,
                                                 DWORD idSize3, BYTE placement)
    : CParamDataProfileLine(line, kind, idSize1, idSize2, idSize3), m_Placement(placement)
{
}

void CParamDataProfileLineEx::Serialize(CArchive& ar)
{
    CParamDataProfileLine::Serialize(ar);
    if (ar.IsStoring()) {
        // The same tail as in CParamDataProfileEx: a four-byte zero that is skipped on reading,
        // then the placement and the two reserved fields.
        ar << DWORD{0} << m_Placement << m_Reserved1 << m_Reserved2;
    } else {
        DWORD ignored = 0;
        ar >> ignored >> m_Placement >> m_Reserved1 >> m_Reserved2;
    }
}

// ---------------------------------------------------------------------------
// Profile construction

void CParamDataProfileConstruction::Serialize(CArchive& ar)
{
    SerializeBase(ar);
    if (ar.IsStoring()) {
        ar << m_DeltaX << m_DeltaY << m_Angle << static_cast<DWORD>(m_Prims.size());
        for (const SProfilePrim& p : m_Prims) ar << p.m_Ref << p.m_Number << p.m_PrimKind;
        return;
    }
    ar >> m_DeltaX >> m_DeltaY >> m_Angle;
    DWORD n = 0;
    ar >> n;
    // An entry is a reference followed by a DWORD number and a WORD kind, which gives 48 + 4 + 2 =
    // 54 bytes.
    ar.CheckAvailable(n, kReferenceBytes + 6);
    // Reading replaces the list, so an object that already had entries doesn't keep them.
    m_Prims.clear();
    for (DWORD i = 0; i < n; ++i) {
        SProfilePrim p;
        ar >> p.m_Ref >> p.m_Number >> p.m_PrimKind;
        m_Prims.push_back(p);
    }
}

// Returns the index of the new entry. Duplicates are not looked for, and the searches below stop
// at the first match, so a second entry with the same number and kind stays hidden behind the
// first.
int CParamDataProfileConstruction::AddPrim(const CFigure* figure, DWORD number, WORD kind)
{
    SProfilePrim p;
    p.m_Ref = CSelectPrim(figure);
    p.m_Number = number;
    p.m_PrimKind = kind;
    m_Prims.push_back(p);
    return static_cast<int>(m_Prims.size()) - 1;
}

CFigure* CParamDataProfileConstruction::FindPrimFigure(CVexoDoc* doc, DWORD number, WORD kind) const
{
    if (!doc) return nullptr;
    for (const SProfilePrim& p : m_Prims) {
        if (p.m_Number == number && p.m_PrimKind == kind) {
            // The method is const and the lookup wants a pointer it may write through, hence the
            // copy.
            CSelectPrim ref = p.m_Ref;
            return doc->GetFigureOfPrim(&ref);
        }
    }
    return nullptr;
}

// Finds the entry by number alone and points it at another figure, keeping its number and kind.
// Returns 0 when done and 1 when no entry has the number, in which case nothing is added.
int CParamDataProfileConstruction::SetPrimFigure(const CFigure* figure, DWORD number)
{
    for (SProfilePrim& p : m_Prims) {
        if (p.m_Number == number) {
            p.m_Ref = CSelectPrim(figure);
            return 0;
        }
    }
    return 1;
}

// Splits the size of the angle and reports the sign apart, because whole degrees can't carry it:
// minus half a degree is 1800 seconds and gives 0, 30, 0 with negative set.
void RadiansToDms(double radians, int& degrees, int& minutes, int& seconds, bool& negative)
{
    negative = radians < 0.0;
    double total = std::fabs(radians) * 180.0 / std::numbers::pi * 3600.0;
    // Rounded to the whole second; a carry goes up into minutes and degrees.
    if (!std::isfinite(total) || total > 2.0e9) total = 0.0;
    // Rounding the total once keeps minutes and seconds below 60: 59.9999 degrees is 215999.64
    // seconds, rounds to 216000 and gives 60, 0, 0. The limit above keeps the degrees within an
    // int, at 555555 at most; larger or non-finite angles give 0.
    const long long s = std::llround(total);
    degrees = static_cast<int>(s / 3600);
    minutes = static_cast<int>((s / 60) % 60);
    seconds = static_cast<int>(s % 60);
    // A tiny negative angle that rounds to nothing loses its sign, so it isn't shown as "-0°".
    if (degrees == 0 && minutes == 0 && seconds == 0) negative = false;
}

double DmsToRadians(double degrees, int minutes, int seconds, bool negative)
{
    // The sign goes on after the sum. Minus 10 degrees 30 minutes is 10 + 0.5 = 10.5, then -10.5,
    // about -0.1833 radians; adding the minutes to a signed -10 would give -9.5. Minutes above 59
    // are simply added, so 90 count as 1.5 degrees.
    const double magnitude = std::fabs(degrees) + minutes / 60.0 + seconds / 3600.0;
    return (negative ? -magnitude : magnitude) * std::numbers::pi / 180.0;
}

CString CParamDataProfileConstruction::AngleText() const
{
    int d = 0, m = 0, s = 0;
    bool negative = false;
    RadiansToDms(m_Angle, d, m, s, negative);
    // The sign is written even when the degrees are 0, so that a turn of
    // less than a degree keeps its direction through the dialog.
    const char* sign = negative ? "-" : "";
    // Minutes are written even when 0 if seconds follow, as in 5° 0' 20", because ApplyAngleText
    // tells the parts by their position and not by their marks.
    if (s != 0) return FormatString("%s%d° %d' %d\"", sign, d, m, s);
    if (m > 0) return FormatString("%s%d° %d'", sign, d, m);
    return FormatString("%s%d°", sign, d);
}

void CParamDataProfileConstruction::ApplyAngleText(const char* text)
{
    int d = 0, m = 0, s = 0;
    bool negative = false;
    // Minutes and seconds start from the present angle, so words left out keep them: with 10° 30'
    // stored, the text "20" gives 20° 30'. The sign and the degrees are set afresh below.
    RadiansToDms(m_Angle, d, m, s, negative);
    const std::vector<std::string> tokens = SplitTokens(text);
    double degrees = 0.0;
    negative = false;
    if (!tokens.empty()) {
        degrees = NumberOf(tokens[0]);
        // The sign is taken from the character, since the number in "-0° 30'" is zero and would
        // lose it; this text gives minus half a degree.
        negative = tokens[0][0] == '-';
    }
    // atoi stops at the first character that isn't a digit, so the mark in "30'" needs no
    // stripping.
    if (tokens.size() > 1) m = std::atoi(tokens[1].c_str());
    if (tokens.size() > 2) s = std::atoi(tokens[2].c_str());
    m_Angle = DmsToRadians(degrees, m, s, negative);
}

// ---------------------------------------------------------------------------
// Sheet

CParamDataSheet::CParamDataSheet(const CSelectPrim& generator, DWORD idThick, DWORD idDepth, BYTE side)
    : m_Gener(generator), m_IdThick(idThick), m_IdDepth(idDepth), m_Side(side)
{
}

void CParamDataSheet::Serialize(CArchive& ar)
{
    SerializeReference(ar, m_Gener);
    if (ar.IsStoring()) ar << m_IdThick << m_IdDepth << m_Side;
    else ar >> m_IdThick >> m_IdDepth >> m_Side;
}

// The side is a plain value and takes no part in the replacement; the thickness is tried before
// the depth.
int CParamDataSheet::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdThick, &m_IdDepth}, oldId, newId);
}
std::vector<DWORD*> CParamDataSheet::BoundParamIds() { return {&m_IdThick, &m_IdDepth}; }
