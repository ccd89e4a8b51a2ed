/*
 * Holds what the dimension kinds share: the saved record, the value's text, the user's edits, the
 * text modes and the handling of lost references. The points m_P carry the geometry; P0 to P6 are
 * saved and copied, while P7 and P8 are not. m_Value is not saved either and starts at 0 after
 * loading. Each shown number is m_Value divided by m_ScaleDivisor, and a text of the user's
 * replaces it. The scale lookup and the editor are hooks set from outside, and the code works
 * without them.
 */
#include "annotation/dimension.h"
#include "document/draft.h"

#include "document/draw_options.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "geometry/geomfunc.h"
#include "geometry/quadcell.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

IMPLEMENT_SERIAL(CDimension, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

// Both hooks are null until installed: without the lookup the divisor stays 1, without the editor
// EditProperties changes nothing.
DimensionScaleLookup g_ScaleLookup = nullptr;
DimensionEditor g_Editor = nullptr;

// A string of blanks alone gives an empty result. FormatValue relies on this function to remove
// its leading blank and the padding of its number format.
CString Trimmed(const CString& s)
{
    std::string t = s.GetString();
    const size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return CString();
    const size_t e = t.find_last_not_of(" \t\r\n");
    return CString(t.substr(b, e - b + 1).c_str());
}

}  // namespace

void SetDimensionScaleLookup(DimensionScaleLookup lookup) { g_ScaleLookup = lookup; }

namespace {
// Receives any figure and passes over those that are no dimension.
void UpdateSheetDimension(CFigure& figure)
{
    if (auto* d = DynamicDowncast<CDimension>(&figure)) d->UpdateScale();
}
// The comma expression registers the updater during static initialisation; the constant only gives
// that call a place to run.
const bool g_SheetUpdaterInstalled = (CDraft::SetDimensionUpdater(&UpdateSheetDimension), true);
// The name a dimension is given after its id, until the user names it.
CString DefaultName(DWORD id) { return FormatString("Dimension %d", static_cast<int>(id)); }
}  // namespace
void SetDimensionEditor(DimensionEditor editor) { g_Editor = editor; }
DimensionEditor GetDimensionEditor() { return g_Editor; }

// The default name is built from the id CFigure has given, which is how Renumbered can recognise
// it later.
CDimension::CDimension() : CFigure(FIG_TYPE_DIMENSION, kDimensionColor)
{
    m_Name = DefaultName(m_ID);
    m_TextHeight = GetDraftOptions().sizeDimensText;
}

// The fields are copied one by one, so a new member has to be added here or clones lose it. The
// defaulted copy constructors of the derived kinds pass through this one.
CDimension::CDimension(const CDimension& src) : CFigure(FIG_TYPE_DIMENSION, src.m_Color)
{
    CFigure::CopyFrom(&src);
    m_Name = src.m_Name;
    m_Value = src.m_Value;
    m_LostLink = src.m_LostLink;
    m_UserText = src.m_UserText;
    m_Prefix = src.m_Prefix;
    m_Suffix = src.m_Suffix;
    m_TextUnder = src.m_TextUnder;
    m_TextMode = src.m_TextMode;
    m_Ref1 = src.m_Ref1;
    m_Ref2 = src.m_Ref2;
    // P7 and P8 are left out, as in the saved record.
    for (int i = 0; i < 7; ++i) m_P[i] = src.m_P[i];
    m_TextWidth = src.m_TextWidth;
    m_Spare = src.m_Spare;
    m_Arrow1 = src.m_Arrow1;
    m_Arrow2 = src.m_Arrow2;
    m_TextHeight = src.m_TextHeight;
    m_Offset = src.m_Offset;
    m_Spare1 = src.m_Spare1;
    m_Spare2 = src.m_Spare2;
    m_ValueKind = src.m_ValueKind;
    m_Spare3 = src.m_Spare3;
    m_Spare4 = src.m_Spare4;
    m_ExtentX = src.m_ExtentX;
    m_ExtentY = src.m_ExtentY;
    m_ScaleDivisor = src.m_ScaleDivisor;
}

// Reading must follow the order of writing exactly, and the derived kinds append their own fields
// after this record.
void CDimension::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_UserText << m_Prefix << m_Suffix << m_TextUnder << m_TextMode << m_Ref1 << m_Ref2;
        for (int i = 0; i < 7; ++i) ar << m_P[i].x << m_P[i].y << m_P[i].z;
        // Without a document there is nothing to measure in: the bit stays
        // clear, and a lost link was reported when it was read.
        BYTE spare = static_cast<BYTE>(m_Spare & ~kSavedMeasuringNothing);
        // The check is the quiet one, so that saving leaves the status line alone. The bit goes
        // into a local copy, and m_Spare itself stays as it was.
        if (!m_LostLink && GetDocument() && MeasuresNothingQuietly()) spare |= kSavedMeasuringNothing;
        ar << m_TextWidth << spare << m_Arrow1 << m_Arrow2 << m_TextHeight << m_Offset << m_Spare1 << m_Spare2
           << m_ValueKind << m_Spare3 << m_Spare4 << m_ScaleDivisor;
        return;
    }
    ar >> m_UserText >> m_Prefix >> m_Suffix >> m_TextUnder >> m_TextMode >> m_Ref1 >> m_Ref2;
    for (int i = 0; i < 7; ++i) ar >> m_P[i].x >> m_P[i].y >> m_P[i].z;
    ar >> m_TextWidth >> m_Spare >> m_Arrow1 >> m_Arrow2 >> m_TextHeight >> m_Offset >> m_Spare1 >> m_Spare2 >>
        m_ValueKind >> m_Spare3 >> m_Spare4 >> m_ScaleDivisor;
    // Neither the value nor P7 and P8 are in the record, so they are cleared rather than left over
    // from before the loading.
    m_Value = 0.0;
    m_P[7] = m_P[8] = CPoint3d();
    // A divisor of 0 (or no number) would write no value at all.
    if (!(std::fabs(m_ScaleDivisor) > 0.0) || !std::isfinite(m_ScaleDivisor)) m_ScaleDivisor = 1.0;
}

// The radius overrides this, because its P0 and P1 join the outline to the text and not the two
// ends of a measured length.
double CDimension::LayoutValue() const { return m_P[0].DistanceTo(m_P[1]); }

void CDimension::TellWhyNothing(int textId) const
{
    if (!m_Quiet) SetStatusTextId(textId);
}

// Restores the former state instead of clearing it, so a quiet check inside another quiet one does
// not turn the messages on again.
BOOL CDimension::MeasuresNothingQuietly()
{
    const bool was = m_Quiet;
    m_Quiet = true;
    const BOOL nothing = MeasuresNothing();
    m_Quiet = was;
    return nothing;
}

// When the id goes from 5 to 9, "Dimension 5" becomes "Dimension 9", while a name the user gave
// stays.
void CDimension::Renumbered(DWORD before)
{
    if (before != m_ID && m_Name == DefaultName(before)) m_Name = DefaultName(m_ID);
}

// The mark is cleared first, so a reference that is found again at a later check is no longer
// taken for lost.
void CDimension::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CFigure::CheckReferences(doc, told);
    m_LostLink = false;
    if (!doc || !MeasuresNothingQuietly()) return;
    // Saved measuring nothing: the file shows it as the user left it.
    if (m_Spare & kSavedMeasuringNothing) return;
    m_LostLink = true;
    // The reference gives no measurement any more, so the value is taken from the saved points.
    m_Value = LayoutValue();
    // The user reads the load log: it speaks the program's language.
    told.push_back(FormatString("%s: не измеряет ничего из документа; оставлен, как был сохранен, и больше не "
                                "следует за чертежом",
                                m_Name.GetString())
                       .GetString());
}

// A value of 50 with divisor 2 is written as 25. The user's text replaces the number but still
// gets the kind's symbol. Numbers within g_ModellTolerance of a whole one are written without
// decimals, the others with two, as 12.50.
CString CDimension::FormatValue(double value, bool withSymbol) const
{
    const double v = value / m_ScaleDivisor;
    const int n = RoundToInt(v);
    CString number;
    if (!m_UserText.IsEmpty()) number = m_UserText;
    else if (std::fabs(v - n) < g_ModellTolerance) number = FormatString("%d", n);
    else number = FormatString("%-8.2f", v);
    CString text;
    if (withSymbol) {
        switch (m_ValueKind) {
        case 1: text = CString(" \xD0\x96") + number; break;  // the Symbol face's diameter sign (0xC6)
        case 2: text = " R" + number; break;
        case 3: text = " M" + number; break;
        case 4: text = " ." + number; break;
        default: text = " " + number; break;
        }
    } else {
        text = " " + number;
    }
    return Trimmed(text);
}

// Prefix "2x", a radius of 5 and suffix "typ" give "2x R5 typ". With underToo the result is the
// longer of the two lines, not both together; at equal length the upper one stays.
CString CDimension::GetFullText(bool underToo) const
{
    CString s;
    if (!m_Prefix.IsEmpty()) s = m_Prefix + " ";
    s += FormatValue(m_Value, true);
    if (!m_Suffix.IsEmpty()) s += " " + m_Suffix;
    if (underToo && m_TextUnder.GetLength() > s.GetLength()) s = m_TextUnder;
    return s;
}

CString CDimension::GetKindSymbol() const
{
    switch (m_ValueKind) {
    case 0: return " ";
    case 1: return "\xD0\x96";
    case 2: return "R";
    case 3: return "M";
    case 4: return "\xD1\x8F";
    default: return "";
    }
}

// Mode 1 leaves the text where it is. The other modes put it at the middle of P0 and P1, except
// when a mode 2 text gets a mode other than 0: it keeps the place it was slid to. The old
// m_TextMode is needed for that test, so it is overwritten last.
void CDimension::SetTextMode(int mode)
{
    if (mode == 1) {
        m_TextMode = 1;
        return;
    }
    if (!(m_TextMode == 2 && mode != 0)) m_P[6] = (m_P[0] + m_P[1]) * 0.5;
    m_TextMode = static_cast<BYTE>(mode);
}

// The divisor is reset first, so a reference without a view, a missing lookup or an unusable
// answer gives 1. Zero, negative and non-finite answers are refused because FormatValue divides by
// it.
void CDimension::UpdateScale()
{
    m_ScaleDivisor = 1.0;
    if (m_Ref1.ViaView == 0 || !g_ScaleLookup) return;
    const double d = g_ScaleLookup(GetDocument(), m_Ref1.DraftID, m_Ref1.ViaView);
    if (d > 0.0 && std::isfinite(d)) m_ScaleDivisor = d;
}

void CDimension::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    for (CPoint3d& p : m_P) p.ToLocalAxes(o, X, Y, Z);
}

void CDimension::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    for (CPoint3d& p : m_P) p.ToWorldAxes(o, X, Y, Z);
}

// P7 to P8 counts only when the text is off the line's middle (mode 1 or 2), and the leader from
// P7 to that middle only in mode 1.
double CDimension::DistanceXY(const CPoint3d& p)
{
    const auto seg = [&](const CPoint3d& a, const CPoint3d& b) {
        return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
    };
    double d = std::min({seg(m_P[0], m_P[1]), seg(m_P[2], m_P[4]), seg(m_P[3], m_P[5])});
    if (m_TextMode != 0) d = std::min(d, seg(m_P[7], m_P[8]));
    if (m_TextMode == 1) d = std::min(d, seg(m_P[7], (m_P[0] + m_P[1]) * 0.5));
    return d;
}

void CDimension::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    const auto add = [&](const CPoint3d& p) {
        // ToLocalAxes changes its point in place, so it works on a copy.
        CPoint3d q = p;
        q.ToLocalAxes(CPoint3d(0, 0, 0), X, Y, Z);
        box.AddPoint(q);
    };
    for (int i = 2; i <= 5; ++i) add(m_P[i]);
    if (m_TextMode != 0) {
        add(m_P[7]);
        add(m_P[8]);
    }
}

// Shifts P7 and P8 too, so DistanceXY keeps matching what was drawn last.
void CDimension::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    for (CPoint3d& p : m_P) p += dir * t;
}

void CDimension::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    // Below this length a unit direction would mean little, so the figure stays put.
    if (d < 1e-6) return;
    Move(dir, d);
}

// Index 0 to 3 stands for P2 to P5, the numbering PickPointInView writes, and 4 for the text point
// P6. On a result of 1 `out` is untouched.
int CDimension::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index < 0 || prim->Index > 4) return 1;
    out = m_P[2 + prim->Index];
    return 0;
}

// The references have to move down a level along with the figure. A failure is remembered but does
// not stop the other pushes.
BOOL CDimension::PushPartLevel(WORD level)
{
    BOOL failed = CFigure::PushPartLevel(level);
    if (m_Ref1.PartID.PushLevel(level) != 0) failed = TRUE;
    if (m_Ref2.PartID.PushLevel(level) != 0) failed = TRUE;
    return failed;
}

// The number is offered without its symbol, so that ApplyEditValues can evaluate it as an
// expression.
DimensionEditValues CDimension::GetEditValues() const
{
    DimensionEditValues v;
    v.text = m_UserText.IsEmpty() ? FormatValue(m_Value, false) : m_UserText;
    v.prefix = m_Prefix;
    v.under = m_TextUnder;
    v.suffix = m_Suffix;
    v.textPosition = m_TextMode;
    v.arrow1 = m_Arrow1;
    v.arrow2 = m_Arrow2;
    v.valueKind = m_ValueKind;
    return v;
}

void CDimension::ApplyEditValues(const DimensionEditValues& v)
{
    const DimensionEditValues offered = GetEditValues();
    m_ValueKind = static_cast<BYTE>(std::clamp(v.valueKind, 0, 4));
    // An unchanged text is not read back: the offered number may be rounded, 12.35 for 12.3456,
    // and would then be kept as a fixed text that no longer follows the measurement.
    if (v.text != offered.text) {
        // Read quietly: a text that is no expression (a note, "2x45") is
        // simply not the measured number.
        CVexoDoc* doc = GetDocument();
        CTableParams* params = doc ? doc->GetParamTable(m_PartID) : nullptr;
        std::string error;
        const double typed = params ? params->Evaluate(v.text, &error) : 0.0;
        // Typing the measured number returns the dimension to measuring: with m_Value 50 and
        // divisor 2, "25" empties the user's text, while "26" is kept.
        if (params && error.empty() && std::fabs(typed - m_Value / m_ScaleDivisor) < g_ModellTolerance)
            m_UserText.Empty();
        else
            m_UserText = v.text;
    }
    m_Prefix = v.prefix;
    m_Suffix = v.suffix;
    m_TextUnder = v.under;
    m_Arrow1 = static_cast<BYTE>(std::clamp(v.arrow1, 0, 4));
    m_Arrow2 = static_cast<BYTE>(std::clamp(v.arrow2, 0, 4));
    // A virtual call: the radial kinds turn mode 0 into 2 here.
    SetTextMode(std::clamp(v.textPosition, 0, 2));
}

// Green says that the user's text agrees with the measurement, red that it does not. Texts that
// cannot be evaluated keep the figure's colour.
COLORREF CDimension::NameColour() const
{
    if (m_Flags & FIG_HIGHLIGHTED) return g_HighlightColor;
    if (m_UserText.IsEmpty()) return m_Color;
    CVexoDoc* doc = GetDocument();
    CTableParams* params = doc ? doc->GetParamTable(m_PartID) : nullptr;
    if (!params) return m_Color;
    // Read quietly: this runs at every frame.
    std::string error;
    const double meant = params->Evaluate(m_UserText.GetString(), &error);
    if (!error.empty() || !std::isfinite(meant)) return m_Color;
    const double shown = m_ScaleDivisor != 0.0 ? m_Value / m_ScaleDivisor : m_Value;
    // The sign of the typed number is ignored: for a shown 25 both "25" and "-25" are green, "30"
    // is red.
    return std::fabs(std::fabs(meant) - shown) <= g_ModellTolerance ? RGB(0, 255, 0) : RGB(255, 0, 0);
}

bool CDimension::ShowsTextUnderIn3D() const
{
    // Characters, not bytes: a UTF-8 character is one lead byte and its
    // continuation bytes.
    int characters = 0;
    // The count stops at two, which is all the answer needs. A single accented letter of two bytes
    // counts once, so it is not shown.
    for (const char* p = m_TextUnder.GetString(); p && *p && characters < 2; ++p)
        characters += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return characters > 1;
}

// A refused dialog leaves both the dimension and the document's modified mark alone.
void CDimension::EditProperties()
{
    SetStatusTextId(183);
    if (!g_Editor) return;
    DimensionEditValues v = GetEditValues();
    if (!g_Editor(this, v)) return;
    ApplyEditValues(v);
    if (CVexoDoc* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
}

// A null source fails silently, one of the wrong kind with a message; 0 means the copy may go on.
int DimensionCopySourceFault(const CFigure* src, bool ofKind)
{
    if (!src) return 1;
    if (!ofKind) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return 0;
}
