/*
 * Supplies the common behaviour of a drawn figure: storage, visibility, frame and label
 * transforms, group lookup, text descriptions and the list of construction steps. Picks, measures
 * and drawing calls answer here with a miss, an empty result or nothing done, and derived classes
 * replace those they support. The constructor, Move and Rotate treat the frame as world
 * coordinates and the label point as coordinates of the document's system. Group membership is
 * held by the groups, so a figure finds its group by searching the document, with FIG_GROUPED as a
 * quick first test. Work on steps goes through the callbacks in g_History, which must be set
 * before steps can be made, run or loaded.
 */
#include "document/figure.h"

#include "geometry/file_version.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/paramfunc.h"
#include "document/part.h"
#include "document/text_output.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/bits.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <cmath>

IMPLEMENT_SERIAL(CFigure, CObject, VERSIONABLE_SCHEMA | 1)

bool g_bShowNames = false;
// DrawName uses this colour in place of the figure's own while FIG_HIGHLIGHTED is set.
COLORREF g_HighlightColor = 0xFEFEFE;
// While this is false, Grouped() answers false whatever the flag says, and GetTopGroup() stops at
// the first group it finds instead of climbing further.
bool g_bChangeGroup = true;

namespace {
// Stays null until a provider is set; figures constructed before that get no document and keep
// their default layer, ID and frame.
ActiveDocumentProvider g_ActiveDoc = nullptr;
FigureHistoryServices g_History;

// A line of a text description, formatted into at most 180 bytes.
void AppendLine(CMemFile* file, const CString& line)
{
    if (!file) return;
    // A line of 200 characters is written as its first 179. Write gets the text length, so the
    // terminating zero does not go into the file.
    CString text = line.GetLength() > 179 ? line.Left(179) : line;
    file->Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}
}  // namespace

namespace {
// A result remembered together with this count can be reused only while the count is unchanged.
// Code that changes a figure list has to call TouchFigureLists(), or a stale result would pass as
// current.
unsigned g_FigureEpoch = 1;
}
unsigned GetFigureListEpoch() { return g_FigureEpoch; }
void TouchFigureLists() { ++g_FigureEpoch; }

// Types count from 1 and mask bits from 0, so type 3 is looked up as bit 2.
bool IsFigureTypeInMask(WORD type, DWORD mask) { return IsBitSet(static_cast<int>(type) - 1, mask); }

void SetActiveDocumentProvider(ActiveDocumentProvider provider) { g_ActiveDoc = provider; }
CVexoDoc* GetActiveDocumentForFigures() { return g_ActiveDoc ? g_ActiveDoc() : nullptr; }

// The table is copied, so later changes to the caller's structure have no effect here. The
// functions below test a callback before calling it, which lets figures exist without a history.
void SetFigureHistoryServices(const FigureHistoryServices& services) { g_History = services; }
const FigureHistoryServices& GetFigureHistoryServices() { return g_History; }

// ---------------------------------------------------------------------------
// Construction and storage

CFigure::CFigure() = default;

// Takes the layer, the ID and the frame from the active document. The document's ID counter is
// only read here, not advanced.
CFigure::CFigure(int type, COLORREF color) : m_Type(static_cast<WORD>(type)), m_Color(color)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return;
    m_pDoc = doc;
    m_Layer = doc->m_CurrentLayer;
    // The highest 32-bit value is not given out as an ID. The figure then keeps the document and
    // layer set above, but its ID and frame stay at their defaults.
    if (doc->m_NextFigureId == 0xFFFFFFFFu) {
        ErrorBox("*-Too large ID\n Many Object");
        return;
    }
    m_ID = doc->m_NextFigureId;
    // The new frame is the document's current system seen from the world. The origin is converted
    // as a point, the axes as directions, because a direction must not pick up the shift of the
    // origin.
    CSystemCoord cs;
    doc->GetSystemCoord(cs);
    m_Origin = CPoint3d(0, 0, 0);
    m_Origin.ToWorld(cs);
    m_AxisX = CPoint3d(1, 0, 0);
    m_AxisY = CPoint3d(0, 1, 0);
    m_AxisZ = CPoint3d(0, 0, 1);
    m_AxisX.DirToWorld(cs);
    m_AxisY.DirToWorld(cs);
    m_AxisZ.DirToWorld(cs);
    m_AxisX.Normalize();
    m_AxisY.Normalize();
    m_AxisZ.Normalize();
}

CFigure::~CFigure()
{
    // A figure that goes away may have been counted in an earlier check of the lists, so the epoch
    // has to move on here too.
    TouchFigureLists();
    m_Name.Empty();
    // The figure owns its steps. A step must therefore be allocated with new and be listed once,
    // in one figure only, or it would be deleted twice.
    for (INT_PTR i = m_ParamFunctions.GetSize() - 1; i >= 0; --i) delete m_ParamFunctions[i];
    m_ParamFunctions.RemoveAll();
}

// The loading half reads the fields in exactly the order the storing half writes them. Swapping,
// adding or resizing a field on one side shifts everything read after it and makes stored
// documents unreadable.
void CFigure::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Type << m_ID << m_Layer << m_Flags << static_cast<DWORD>(m_Color);
        ar << m_Name;
        ar << m_LabelPoint << m_PartID << m_Origin << m_AxisX << m_AxisY << m_AxisZ;
        ar << m_Version << m_Reserved;
        m_ParamFunctions.SerializeAs(ar, g_History.stepClass);
        return;
    }
    // The colour is stored as a DWORD, so it is read into one of the same size before it goes to
    // the member.
    DWORD color = 0;
    ar >> m_Type >> m_ID >> m_Layer >> m_Flags >> color;
    m_Color = color;
    ar >> m_Name;
    ar >> m_LabelPoint >> m_PartID >> m_Origin >> m_AxisX >> m_AxisY >> m_AxisZ;
    ar >> m_Version >> m_Reserved;
    // Steps already held are this object's own; a load only appends.
    CObArray steps;
    // The steps are read into a local list first. If the archive throws halfway, those already
    // read are deleted here and m_ParamFunctions is left as it was; the plain fields above have
    // already been overwritten by then.
    try {
        // An empty list consists of its count alone, so reading a 0 finishes it. With any other
        // count the entries could not be created, and reading on would take their bytes for the
        // next object, so the load fails instead.
        if (!g_History.stepClass) {
            // Without the history's step class only an empty list can be read.
            if (ar.ReadCount() != 0) throw CArchiveException(CArchiveException::badClass, "construction steps");
        } else {
            steps.SerializeAs(ar, g_History.stepClass);
        }
    } catch (...) {
        for (CObject* s : steps) delete s;
        throw;
    }
    // Null entries have to go before the loop, which hands each entry to SetOwner and to the
    // figure's own list.
    DropNullEntries(ar, steps, "construction steps");
    for (CObject* s : steps) {
        if (g_History.SetOwner) g_History.SetOwner(s, this);
        // From here the figure owns the step and its destructor deletes it; the local list only
        // lets go of the pointers.
        m_ParamFunctions.Add(s);
    }
}

void CFigure::AssertValid() const {}
void CFigure::Dump(CDumpContext*) const {}

// The base cannot be cloned, so callers have to expect a null result from a class that does not
// override this.
CFigure* CFigure::Clone(BOOL) { return nullptr; }

// Groups find their members by part and ID. A copy that keeps the ID can still be found by its
// group, while a copy with another ID is in no member list, so its grouped flag is cleared.
void CFigure::TakeCloneIdentity(const CFigure& source, BOOL keepId)
{
    if (keepId) m_ID = source.m_ID;
    else m_Flags &= ~FIG_GROUPED;
}
void CFigure::Draw2D(CView2d*, CDC*, double, double, double, double) {}
void CFigure::Draw3D(CView3d*) {}

// Copies the plain fields except the ID, then appends copies of the source's steps to those
// already held. Returns 1 for a null source and 0 otherwise, even when single steps could not be
// copied.
int CFigure::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    m_Type = src->m_Type;
    m_Layer = src->m_Layer;
    m_Flags = src->m_Flags;
    m_Color = src->m_Color;
    m_Name = src->m_Name;
    m_LabelPoint = src->m_LabelPoint;
    m_PartID = src->m_PartID;
    m_Origin = src->m_Origin;
    m_AxisX = src->m_AxisX;
    m_AxisY = src->m_AxisY;
    m_AxisZ = src->m_AxisZ;
    m_Version = src->m_Version;
    m_Reserved = src->m_Reserved;
    m_pDoc = src->m_pDoc;
    // Copying a figure onto itself must skip the steps: the loop would append to the very list it
    // is walking.
    if (src != this && g_History.CopyStep) {
        for (CObject* s : src->m_ParamFunctions) {
            if (!s) continue;
            CObject* copy = g_History.CopyStep(s);
            if (!copy) continue;
            if (g_History.SetOwner) g_History.SetOwner(copy, this);
            m_ParamFunctions.Add(copy);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Visibility, flags, attributes

BOOL CFigure::IsHidden()
{
    if (!m_pDoc) return TRUE;
    if (CPart* part = m_pDoc->GetPartById(m_PartID)) return part->IsFigureHidden(this);
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer || !layer->m_Visible) return TRUE;
    return IsHiddenFlag();
}

BOOL CFigure::IsHiddenFlag() { return (m_Flags & FIG_HIDDEN) != 0; }
void CFigure::Show() { m_Flags &= ~FIG_HIDDEN; }
void CFigure::Highlight() { m_Flags |= FIG_HIGHLIGHTED; }
void CFigure::Hide() { m_Flags |= FIG_HIDDEN; }
void CFigure::Unhighlight() { m_Flags &= ~FIG_HIGHLIGHTED; }

void CFigure::SetLayer(DWORD layer)
{
    if (!m_pDoc) return;
    // The layer is checked only when the figure's part is found; without a part the number is
    // stored unchecked. A layer the part does not have is reported, and the old layer stays.
    if (CPart* part = m_pDoc->GetPartById(m_PartID)) {
        if (!part->Get_Layer_by_ID(layer)) {
            ErrorBox("Not founded layer in part!");
            return;
        }
    }
    m_Layer = layer;
}

void CFigure::SetPartID(CPartID id) { m_PartID = id; }
void CFigure::SetColor(COLORREF color) { m_Color = color; }
BOOL CFigure::IsShadedInView(CView3d*) { return 0; }
void CFigure::MarkInView(CView3d*) {}

void CFigure::DrawName(CWnd* window)
{
    if (!g_bShowNames && !(m_Flags & FIG_SHOW_NAME)) return;
    // The label point is worked out at the first drawing and then kept, because Move, Rotate and
    // Scale carry it along. Code that reshapes a figure has to clear FIG_LABEL_VALID to get a new
    // point.
    if (!(m_Flags & FIG_LABEL_VALID)) {
        m_Flags |= FIG_LABEL_VALID;
        GetLabelPoint(m_LabelPoint);
    }
    const COLORREF color = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    DrawNameLabel(window, m_Name.GetString(), m_LabelPoint, color);
}

void CFigure::Unmark() {}

// Hidden figures cannot be selected, and that includes figures without a document. If the part is
// found, its answer is final; if not, the layer must also be selectable and FIG_LOCKED must be
// clear.
bool CFigure::IsUnselectable()
{
    if (IsHidden()) return true;
    if (!m_pDoc) return false;
    if (CPart* part = m_pDoc->GetPartById(m_PartID)) return part->IsFigureHidden(this);
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return false;
    if (!layer->m_Visible || !layer->m_Selectable) return true;
    return (m_Flags & FIG_LOCKED) != 0;
}

void CFigure::SetAttributes(const CFigureAttributes& a)
{
    m_Layer = a.m_Layer;
    m_Flags = a.m_Flags;
    m_Color = a.m_Color;
}

CFigureAttributes& CFigure::GetAttributes(CFigureAttributes& out)
{
    // Changes the figure itself: the highlight is removed before the flags are copied, so that a
    // later SetAttributes with this copy does not bring it back.
    Unhighlight();
    out.m_Layer = m_Layer;
    out.m_Flags = m_Flags;
    out.m_Color = m_Color;
    return out;
}

void CFigure::SetDocument(CVexoDoc* doc) { m_pDoc = doc; }

// ---------------------------------------------------------------------------
// Frames and transforms

CSystemCoord CFigure::DocSystem() const
{
    CSystemCoord cs;
    // Without a document the default system is returned, so callers need no null test of their
    // own.
    if (m_pDoc) m_pDoc->GetSystemCoord(cs);
    return cs;
}

void CFigure::GetSystemCoord(CSystemCoord& cs) const
{
    cs.m_AxisX = m_AxisX;
    cs.m_AxisY = m_AxisY;
    cs.m_AxisZ = m_AxisZ;
    cs.m_Origin = m_Origin;
}

void CFigure::GetFrame(CPoint3d& o, CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const
{
    o = m_Origin;
    X = m_AxisX;
    Y = m_AxisY;
    Z = m_AxisZ;
}

void CFigure::SetCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_Origin = o;
    m_AxisX = X;
    m_AxisY = Y;
    m_AxisZ = Z;
}

// ToCS and FromCS convert the geometry only and leave the frame as it is; TransformToCS and
// TransformFromCS convert both.
void CFigure::ToCS(const CSystemCoord& cs) { GeometryToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }
void CFigure::FromCS(const CSystemCoord& cs) { GeometryFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

// The label point is the only geometry the base has. An override that converts its own points has
// to convert the label point as well, or the name would be drawn away from the figure.
void CFigure::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_LabelPoint.ToLocalAxes(o, X, Y, Z);
}

void CFigure::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_LabelPoint.ToWorldAxes(o, X, Y, Z);
}

void CFigure::FrameToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_Origin.ToLocalAxes(o, X, Y, Z);
    // Directions take only the axes, not the origin. Normalising afterwards keeps rounding errors
    // from building up in the axis lengths over many transforms.
    m_AxisX.DirToLocalAxes(X, Y, Z);
    m_AxisY.DirToLocalAxes(X, Y, Z);
    m_AxisZ.DirToLocalAxes(X, Y, Z);
    m_AxisX.Normalize();
    m_AxisY.Normalize();
    m_AxisZ.Normalize();
}

void CFigure::FrameFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_Origin.ToWorldAxes(o, X, Y, Z);
    m_AxisX.DirToWorldAxes(X, Y, Z);
    m_AxisY.DirToWorldAxes(X, Y, Z);
    m_AxisZ.DirToWorldAxes(X, Y, Z);
    m_AxisX.Normalize();
    m_AxisY.Normalize();
    m_AxisZ.Normalize();
}

void CFigure::TransformToCS(const CSystemCoord& cs)
{
    GeometryToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    FrameToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
}

void CFigure::TransformFromCS(const CSystemCoord& cs)
{
    GeometryFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    FrameFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
}

// The direction should have length 1: the label moves by dir times t, the origin by the normalised
// direction times t. With (1, 0, 0) and t = 5 both move by 5.
void CFigure::Move(const CPoint3d& dir, double t)
{
    m_LabelPoint += dir * t;
    CPoint3d d = dir;
    d.DirToWorld(DocSystem());
    d.Normalize();
    m_Origin += d * t;
}

void CFigure::MoveTo(const CPoint3d&, const CPoint3d&) {}

// The line through a and b is given in the document's system and is converted first, because the
// frame is turned in world coordinates.
void CFigure::RotateFrame(const CPoint3d& a, const CPoint3d& b, double angle)
{
    CSystemCoord doc = DocSystem();
    CPoint3d wa = a, wb = b;
    wa.ToWorld(doc);
    wb.ToWorld(doc);
    // Two points this close together give no usable axis, so the frame is left unturned.
    if (Distance3d(wa, wb) < 1e-6) return;
    m_Origin.RotateAboutLine(wa, wb, angle);
    m_AxisX.RotateDirAboutLine(wa, wb, angle);
    m_AxisY.RotateDirAboutLine(wa, wb, angle);
    m_AxisZ.RotateDirAboutLine(wa, wb, angle);
    m_AxisX.Normalize();
    m_AxisY.Normalize();
    m_AxisZ.Normalize();
}

// Turns the frame directly, but the geometry by changing systems: into one set up from the point a
// and the line's direction, then into axes turned by the angle, then back out. Derived classes
// thus need only their two conversion methods to be rotated. The angle is in radians.
void CFigure::Rotate(const CPoint3d& a, const CPoint3d& b, double angle)
{
    if (std::fabs(angle) < 1e-6 || Distance3d(a, b) < 1e-6) return;
    RotateFrame(a, b, angle);
    CPoint3d dir;
    dir.SetUnitDirection(a, b);
    CSystemCoord line(a, dir);
    ToCS(line);
    const double c = std::cos(angle), s = std::sin(angle);
    // The turned axes written in the line's own system. For a quarter turn c is 0 and s is 1, so X
    // becomes (0, 1, 0) and Y becomes (-1, 0, 0), while Z, the rotation axis, stays.
    GeometryToCS(CPoint3d(0, 0, 0), CPoint3d(c, s, 0), CPoint3d(-s, c, 0), CPoint3d(0, 0, 1));
    FromCS(line);
}

void CFigure::ReservedTransformHook(double, double, double) {}

// Only the positions are scaled. The axes are left alone and so keep unit length and right angles
// even when the three factors differ.
void CFigure::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    m_LabelPoint.ScaleAbout(c, kx, ky, kz);
    m_Origin.ScaleAbout(c, kx, ky, kz);
}

// Reflects in the plane z = 0, so label and frame must already be in the system of the mirror
// plane, as Mirror arranges.
void CFigure::MirrorLocalZ()
{
    m_LabelPoint.z = -m_LabelPoint.z;
    m_Origin.z = -m_Origin.z;
    m_AxisX.z = -m_AxisX.z;
    m_AxisY.z = -m_AxisY.z;
    m_AxisX.Normalize();
    m_AxisY.Normalize();
    // Z is rebuilt from X and Y instead of being reflected, which keeps the frame right-handed.
    // With X (1, 0, 0) and Y (0, 0, 1), Y turns into (0, 0, -1) and Z comes out as (0, 1, 0); a
    // reflected Z would have stayed (0, -1, 0).
    m_AxisZ = m_AxisX.Cross(m_AxisY);
    m_AxisZ.Normalize();
}

// The plane with a unit normal; false for a degenerate plane.
bool UnitPlane(const CPlane& plane, CPlane& out)
{
    const double n = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    // Written as a negated comparison so that NaN is refused too, since NaN fails every
    // comparison. The second test refuses lengths that overflowed to infinity.
    if (!(n > 1e-12) || !std::isfinite(n)) return false;
    // The distance term is divided as well, or the plane would shift: (0, 0, 2, 6) becomes (0, 0,
    // 1, 3), which is the same plane.
    out = CPlane(plane.a / n, plane.b / n, plane.c / n, plane.d / n);
    return true;
}

void CFigure::Mirror(const CPlane& given)
{
    CSystemCoord cs;
    CPlane plane;
    // The plane is checked before anything changes, so a refused mirror leaves the figure
    // untouched and calls none of the transform hooks.
    if (!UnitPlane(given, plane) || cs.SetZFromPlane(plane) != 0) {
        ErrorBox("BAD Plane!");
        return;
    }
    BeforeTransform();
    TransformToCS(cs);
    MirrorLocalZ();
    TransformFromCS(cs);
    AfterTransform();
    // The class is looked up by its registered name, and if it is not registered the step is
    // skipped. The update comes after the way back, when geometry and frame are out of the mirror
    // system again.
    if (const CRuntimeClass* smart = CRuntimeClass::FromName("CSmartLine"); smart && IsKindOf(smart)) UpdateByParams();
    EndTransform();
}

// Starts from the unit frame and converts it out of cs, so the frame ends up equal to cs. The
// geometry goes through the same conversion and must therefore be given in the coordinates of cs.
int CFigure::ResetCS(const CSystemCoord& cs)
{
    m_Origin = CPoint3d(0, 0, 0);
    m_AxisX = CPoint3d(1, 0, 0);
    m_AxisY = CPoint3d(0, 1, 0);
    m_AxisZ = m_AxisX.Cross(m_AxisY);
    TransformFromCS(cs);
    return 0;
}

void CFigure::BeforeTransform() {}
void CFigure::AfterTransform() {}
void CFigure::EndTransform() {}

// ---------------------------------------------------------------------------
// Measures and picks: a figure without geometry is never hit.

double CFigure::DistanceXYAt(const CPoint3d& p, const CPoint3d& offset) { return DistanceXY(p - offset); }
double CFigure::DistanceInDraftView(const CPoint3d&, const CDraftProjection*) { return NO_HIT; }
double CFigure::DistanceXY(const CPoint3d&) { return NO_HIT_FAR; }
double CFigure::DistanceInView(const CPoint3d&, CView3d*) { return NO_HIT_FAR; }
double CFigure::DistanceToSurface(const CPoint3d&, CView3d*) { return NO_HIT_FAR; }
void CFigure::GetBoundBoxCS(const CPoint3d&, const CPoint3d&, const CPoint3d&, CBoundBox&) {}

void CFigure::GetBoundBox(CBoundBox& box)
{
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
}

BOOL CFigure::IntersectsBox(const CPoint3d&, const CPoint3d&) { return 0; }
BOOL CFigure::IsInsideRect(const CPoint3d&, const CPoint3d&, CView3d*) { return 0; }
int CFigure::RefreshForView(CView3d*) { return 0; }
void CFigure::SetMaterial(CMaterial*) {}
CQuadCell* CFigure::GetCell(int) { return nullptr; }
int CFigure::WriteDXF(CDxfFile*) { return 0; }
double CFigure::PickLineAt(const CPoint3d& p, const CPoint3d& offset, CSelectPrim* prim) { return PickLine(p - offset, prim); }
double CFigure::PickLineInDraftView(const CPoint3d&, const CDraftProjection*, CSelectPrim*) { return NO_HIT_FAR; }
double CFigure::PickLine(const CPoint3d&, CSelectPrim*) { return NO_HIT; }
double CFigure::PickLineInView(const CPoint3d&, CView3d*, CSelectPrim*) { return NO_HIT; }

// The result 1 means that there is no line, and the two points are left as they were. A primitive
// with another figure's ID is a mistake of the caller and is reported.
int CFigure::GetLine(const CSelectPrim* prim, CPoint3d&, CPoint3d&)
{
    if (prim && prim->ID != m_ID) ErrorBox("line->ID!=m_ID!");
    return 1;
}

double CFigure::PickPointAt(const CPoint3d& p, const CPoint3d& offset, CSelectPrim* prim) { return PickPoint(p - offset, prim); }
double CFigure::PickPointInDraftView(const CPoint3d&, const CDraftProjection*, CSelectPrim*) { return NO_HIT_FAR; }
double CFigure::PickPoint(const CPoint3d&, CSelectPrim*) { return NO_HIT; }
double CFigure::PickPointInView(const CPoint3d&, CView3d*, CSelectPrim*) { return NO_HIT; }

int CFigure::GetPoint(const CSelectPrim* prim, CPoint3d&)
{
    if (prim && prim->ID != m_ID) ErrorBox("prim->ID!=m_ID!");
    return 1;
}

int CFigure::GetSegmentKnots(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second)
{
    if (!prim || !first || !second) return 1;
    *first = *prim;
    *second = *prim;
    // Segment i runs from knot i to knot i + 1, so segment 4 gives knots 4 and 5. There is no wrap
    // to the first knot here; a closed outline needs its own version.
    second->Index += 1;
    return 0;
}

void CFigure::Recalc() {}
// A derived class with content has to override this. The base counts as empty, and the purge
// before a document is stored deletes empty figures.
BOOL CFigure::IsEmpty() { return 1; }
void CFigure::Renumbered(DWORD) {}

CPoint3d CFigure::GetLabelPoint(CPoint3d& out)
{
    if (Grouped()) {
        // Members of a group share the label point of the topmost group. The comparison with this
        // keeps a group that comes back as its own top from calling itself without end.
        if (CGroup* top = GetTopGroup(); top && top != this) return top->GetLabelPoint(out);
    }
    CBoundBox box;
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    // The middle of the box, taken as the minimum plus half the extent: from 10 to 30 gives 20.
    out = CPoint3d(box.XMin + (box.XMax - box.XMin) / 2, box.YMin + (box.YMax - box.YMin) / 2,
                   box.ZMin + (box.ZMax - box.ZMin) / 2);
    return out;
}

void CFigure::GetPlane(CPlane& plane)
{
    plane = CPlane(0, 0, 1, 0);
    plane.ToWorldAxes(m_Origin, m_AxisX, m_AxisY, m_AxisZ);
    CSystemCoord cs = DocSystem();
    plane.ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
}

void CFigure::GetPlaneAt(CView3d*, CPlane& plane, CSelectPrim& prim)
{
    GetPlane(plane);
    prim.ID = m_ID;
    prim.PartID = m_PartID;
}

void CFigure::EditProperties() {}
int CFigure::MoveKnot(const CSelectPrim*, const CPoint3d&, CView3d*) { return 0; }

int CFigure::MakeFillet(CString, const CSelectPrim*)
{
    ErrorBoxId(363);
    return 1;
}

double CFigure::FindFillet(const CPoint3d&, CView3d*, int& index)
{
    // The index is set to -1 along with the miss, so a caller does not go on with an index from an
    // earlier search.
    index = -1;
    return NO_HIT;
}

int CFigure::DeleteFillet(int) { return 1; }
int CFigure::EditFillet(int, CString) { return 1; }
int CFigure::OnFigureChanged(CFigure*) { return 0; }
CFillet* CFigure::GetFillet(int) { return nullptr; }
double CFigure::PickRadiusInDraftView(const CPoint3d&, const CDraftProjection*, CSelectPrim*) { return NO_HIT_FAR; }
double CFigure::PickRadius(const CPoint3d&, CSelectPrim*) { return NO_HIT; }
double CFigure::PickRadiusInView(const CPoint3d&, CView3d*, CSelectPrim*) { return NO_HIT; }
double CFigure::PickFaceInView(const CPoint3d&, CView3d*, CSelectPrim*) { return NO_HIT; }
CFace* CFigure::GetFaceOfPrim(CSelectPrim) { return nullptr; }
int CFigure::GetRadius(const CSelectPrim*, CRadiusData*) { return 1; }
int CFigure::UpdateByParams() { return 0; }
double CFigure::GetLength() { return 0.0; }
int CFigure::ExportGeometry(std::FILE*) { return 0; }
void CFigure::CollectKnotsInRect(const CPoint3d&, const CPoint3d&, CView3d*, CArray<CSelectPrim>*) {}
int CFigure::CrossPointsXY(const LINE_2P&, CPoint3d**) { return 0; }
int CFigure::CrossPointsLine(const LINE_2P&, CPoint3d**) { return 0; }
// Adds no tree item; it only remembers the parent under which one would go.
void CFigure::InsertIntoTree(CTreeCtrl*, HTREEITEM parent, CPartManager*) { m_ParentItem = parent; }
CLine* CFigure::Approximate(double) { return nullptr; }
int CFigure::AddScreenRects(CPtrArray*) { return 0; }
int CFigure::AppendApproximation(CPtrArray*, double) { return 0; }
int CFigure::RefineForView(CView3d*) { return 0; }
void CFigure::CollectFaces(CPtrArray*) {}
void CFigure::ReservedNameHook(CString, CSelectPrim) {}
void CFigure::CollectFacePrims(CArray<CSelectPrim>*) {}
CFigure* CFigure::GetSubFigure(const CSelectPrim*) { return nullptr; }
void CFigure::NearestPoint(const CPoint3d& p, CPoint3d& out) { out = p; }

// The area of the bounding rectangle in XY, not of the outline itself: an extent of 3 by 4 gives
// 12 even for a triangle.
double CFigure::GetArea2D()
{
    CBoundBox box;
    GetBoundBox(box);
    return std::fabs(box.YMax - box.YMin) * std::fabs(box.XMax - box.XMin);
}

void CFigure::AppendBoundBox(CArray<CBoundBox*>* boxes)
{
    if (!boxes) return;
    // The array holds plain pointers, so whoever owns it has to delete the boxes.
    auto* box = new CBoundBox;
    GetBoundBox(*box);
    boxes->Add(box);
}

void CFigure::Draw3DEdges(CView3d* view) { Draw3D(view); }
void CFigure::Draw3DDepth(CView3d*) {}

// ---------------------------------------------------------------------------
// Groups

bool CFigure::Grouped()
{
    if (!(m_Flags & FIG_GROUPED) || !g_bChangeGroup) return false;
    return GetTopGroup() != nullptr;
}

namespace {
// The first group of the document (in global index order) that lists the
// figure among its members, other than the figure itself.
CGroup* FirstGroupHolding(CVexoDoc* doc, const CFigure* member)
{
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        auto* g = DynamicDowncast<CGroup>(doc->Get_Figure_by_index(i));
        if (g && g != member && g->HasMember(member->m_PartID, member->m_ID)) return g;
    }
    return nullptr;
}
}  // namespace

CGroup* CFigure::GetGroup()
{
    if (!m_pDoc) return nullptr;
    if (CGroup* g = FirstGroupHolding(m_pDoc, this)) return g;
    // No group lists the figure, so the flag is out of date; clearing it lets the next Grouped()
    // call answer without a search.
    m_Flags &= ~FIG_GROUPED;
    return nullptr;
}

CGroup* CFigure::GetTopGroup()
{
    if (!m_pDoc) return nullptr;
    // Climb; a crafted file could make groups contain each other, so the
    // climb is bounded by the number of figures.
    CFigure* current = this;
    CGroup* top = nullptr;
    const int limit = m_pDoc->GetNumFigure(0) + 1;
    for (int step = 0; step < limit; ++step) {
        CGroup* g = FirstGroupHolding(m_pDoc, current);
        if (!g) break;
        // Keeps the highest group found so far. For a line in group A that is itself in group B,
        // the first pass sets A and the second sets B; B is not flagged as grouped, so the climb
        // ends with B.
        top = g;
        if (!(g->m_Flags & FIG_GROUPED) || !g_bChangeGroup || g == this) break;
        current = g;
    }
    // Reached without a top only if the very first search failed, which means this figure is in no
    // group.
    if (!top) m_Flags &= ~FIG_GROUPED;
    return top;
}

// Climbs from the nearest group outwards and returns the first one of the wanted class or derived
// from it. The climb ends with null at a group that is not grouped itself, and the same step limit
// as in GetTopGroup() stops groups that contain each other.
CGroup* CFigure::FindContainingGroup(const CRuntimeClass* wanted)
{
    if (!m_pDoc || !wanted) return nullptr;
    CFigure* member = this;
    const int limit = m_pDoc->GetNumFigure(0) + 1;
    for (int step = 0; step < limit; ++step) {
        CGroup* found = FirstGroupHolding(m_pDoc, member);
        if (!found) return nullptr;
        if (found->IsKindOf(wanted)) return found;
        if (!found->Grouped()) return nullptr;
        member = found;
    }
    return nullptr;
}

// The classes are found by their registered names. An unknown name gives a null class, which
// FindContainingGroup answers with null.
CGroup* CFigure::FindWindowGroup() { return FindContainingGroup(CRuntimeClass::FromName("CWindow1")); }
CGroup* CFigure::FindDoorGroup() { return FindContainingGroup(CRuntimeClass::FromName("CDoor")); }

// ---------------------------------------------------------------------------
// Text descriptions

void CFigure::WriteInfo(CString title, std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s\n", title.GetString());
    std::fprintf(file, "ID=%ld\n", static_cast<long>(m_ID));
    if (!m_Name.IsEmpty()) std::fprintf(file, "name=%s\n", m_Name.GetString());
    // Without a document or a known layer the text ends here, after the ID and the name, so the
    // construction steps are not listed either.
    if (!m_pDoc) return;
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return;
    std::fprintf(file, "%s=%s\n", LoadResString(344).GetString(), layer->m_Name.GetString());
    if (Grouped()) {
        if (CGroup* top = GetTopGroup())
            std::fprintf(file, "%s %d.\n", LoadResString(345).GetString(), static_cast<int>(top->m_ID));
    }
    std::fprintf(file, "Num Param Function=%d\n", GetNumFunctions());
    for (int i = 0; i < GetNumFunctions(); ++i) {
        CObject* s = m_ParamFunctions[i];
        // A null entry still gets a line, with an empty name and operation 0, so the number of
        // lines agrees with the count printed above.
        const char* name = s ? s->GetRuntimeClass()->m_lpszClassName : "";
        int op = (s && g_History.GetOperation) ? g_History.GetOperation(s) : 0;
        std::fprintf(file, "%s %d.\n", name, op);
    }
}

void CFigure::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s=%s=======\n", LoadResString(343).GetString(), m_Name.GetString());
    if (!m_pDoc) return;
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return;
    std::fprintf(file, "%s=%s\n", LoadResString(344).GetString(), layer->m_Name.GetString());
    if (Grouped()) {
        if (CGroup* top = GetTopGroup())
            std::fprintf(file, "%s %d.\n", LoadResString(345).GetString(), static_cast<int>(top->m_ID));
    }
}

// Writes the same opening lines as WriteInfo, but into memory, with carriage return and line feed
// at each end and without the construction steps.
void CFigure::AppendDescription(const char* title, CMemFile* file)
{
    const char* eol = "\r\n";
    AppendLine(file, FormatString("%s%s", title ? title : "", eol));
    AppendLine(file, FormatString("ID=%ld%s", static_cast<long>(m_ID), eol));
    if (!m_Name.IsEmpty()) AppendLine(file, FormatString("name=%s%s", m_Name.GetString(), eol));
    if (!m_pDoc) return;
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return;
    AppendLine(file, FormatString("%s=%s%s", LoadResString(344).GetString(), layer->m_Name.GetString(), eol));
    if (Grouped()) {
        if (CGroup* top = GetTopGroup())
            AppendLine(file, FormatString("%s %d.%s", LoadResString(345).GetString(), static_cast<int>(top->m_ID), eol));
    }
}

// Unlike AppendDescription, this puts the ID and the part path last, so a figure without a
// document or a known layer gets only its name line.
void CFigure::AppendInfo(CMemFile* file)
{
    const char* eol = "\r\n";
    AppendLine(file, FormatString("%s=%s%s", LoadResString(343).GetString(), m_Name.GetString(), eol));
    if (!m_pDoc) return;
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return;
    AppendLine(file, FormatString("%s=%s%s", LoadResString(344).GetString(), layer->m_Name.GetString(), eol));
    if (Grouped()) {
        if (CGroup* top = GetTopGroup())
            AppendLine(file, FormatString("%s %d.%s", LoadResString(345).GetString(), static_cast<int>(top->m_ID), eol));
    }
    AppendLine(file, FormatString("ID=%d%s", static_cast<int>(m_ID), eol));
    // The four levels are printed one after another without a separator: 1, 2, 0, 0 appears as
    // 1200.
    AppendLine(file, FormatString("Part_ID=%d%d%d%d  %s", m_PartID.m_Level[0], m_PartID.m_Level[1], m_PartID.m_Level[2],
                                  m_PartID.m_Level[3], eol));
}

// ---------------------------------------------------------------------------
// Construction history

CObject* CFigure::GetFunction(int index)
{
    // A negative index quietly means no step, while one past the end is reported as an error.
    if (index < 0) return nullptr;
    if (index >= GetNumFunctions()) {
        ErrorBox("Bad Index ParamFunction!\n CFigure::GetFunction");
        return nullptr;
    }
    return m_ParamFunctions[index];
}

// Compares addresses, not contents, so data must be the very object a step holds. The first match
// wins.
CObject* CFigure::FindFunctionByData(const CObject* data)
{
    if (!g_History.GetData) return nullptr;
    for (CObject* s : m_ParamFunctions)
        if (s && g_History.GetData(s) == data) return s;
    return nullptr;
}

CObject* CFigure::FindFunctionByOperation(WORD operation)
{
    if (!g_History.GetOperation) return nullptr;
    for (CObject* s : m_ParamFunctions)
        if (s && g_History.GetOperation(s) == operation) return s;
    return nullptr;
}

int CFigure::AddParamFunction(CObject* step)
{
    // This also catches a factory callback that returned null, since the Add functions below pass
    // its result straight on. After a successful call the figure owns the step.
    if (!step) {
        ErrorBox("Bad ParamFunction to Add!");
        return 1;
    }
    m_ParamFunctions.Add(step);
    if (g_History.SetOwner) g_History.SetOwner(step, this);
    return 0;
}

int CFigure::DeleteParamFunction(CObject* step)
{
    if (!step) {
        ErrorBox("Bad ParamFunction to Delete!");
        return 1;
    }
    bool deleted = false;
    // Goes from the end so that RemoveAt does not move entries still to be visited. A step listed
    // twice is deleted once but removed from both places; a step that is not in the list is left
    // alone, and the result is still 0.
    for (INT_PTR i = m_ParamFunctions.GetSize() - 1; i >= 0; --i) {
        if (m_ParamFunctions[i] == step) {
            if (!deleted) delete step;
            deleted = true;
            m_ParamFunctions.RemoveAt(i);
        }
    }
    return 0;
}

int CFigure::UpdateFunction(int* failingStep)
{
    // With no steps, a frozen history or no run callback there is nothing to rebuild, and that
    // counts as success.
    if (m_ParamFunctions.IsEmpty() || (m_Flags & FIG_HISTORY_FROZEN)) return 0;
    return g_History.Run ? g_History.Run(this, failingStep) : 0;
}

void CFigure::AddMoveFunction(const CPoint3d& dir, double t)
{
    // The last step is offered the move first. If it takes it in, the list does not grow, so
    // several moves in a row can remain one step.
    if (!m_ParamFunctions.IsEmpty() && g_History.ExtendMove) {
        if (g_History.ExtendMove(m_ParamFunctions[m_ParamFunctions.GetSize() - 1], dir, t)) return;
    }
    if (!g_History.MakeMove) return;
    CPoint3d d = dir;
    d.DirToWorld(DocSystem());
    AddParamFunction(g_History.MakeMove(d, t));
}

int CFigure::AddRotateFunction(const CPoint3d& p, const CPoint3d& dir, double angle)
{
    if (!g_History.MakeRotate) return 1;
    CSystemCoord cs = DocSystem();
    CPoint3d wp = p, wd = dir;
    // The point is converted with the origin of the system, the direction only with its axes, and
    // the step then holds world values that do not depend on the document's current system.
    wp.ToWorld(cs);
    wd.DirToWorld(cs);
    wd.Normalize();
    return AddParamFunction(g_History.MakeRotate(wp, wd, angle));
}

void CFigure::AddMirrorFunction(const CPlane& plane)
{
    if (g_History.MakeMirror) AddParamFunction(g_History.MakeMirror(plane));
}

int CFigure::AddCopyFunction(const CFigure* src)
{
    if (!src || !g_History.MakeCopy) return 1;
    // The step refers to its source by ID and part rather than by pointer, so it does not dangle
    // when the source is deleted.
    CSelectPrim ref;
    ref.ID = src->m_ID;
    ref.PartID = src->m_PartID;
    return AddParamFunction(g_History.MakeCopy(ref));
}

int CFigure::AddCopyFunctionEx(const CFigure* src, const CPoint3d& dir, double t)
{
    // The copy step goes in before the move. In an empty history it becomes the first step, the
    // one GetSourceSketch looks at.
    AddCopyFunction(src);
    if (!g_History.MakeMove) return 1;
    return AddParamFunction(g_History.MakeMove(dir, t));
}

CContour* CFigure::GetSourceSketch(void* argument)
{
    if (m_ParamFunctions.IsEmpty()) return nullptr;
    return g_History.GetReferencedFigure ? g_History.GetReferencedFigure(m_ParamFunctions[0], argument) : nullptr;
}

// TRUE when a path could not take the level (already at the deepest level);
// the levels pushed before stay.
BOOL CFigure::PushPartLevel(WORD level)
{
    BOOL failed = FALSE;
    if (g_History.PushPartLevel)
        for (CObject* s : m_ParamFunctions)
            if (s && g_History.PushPartLevel(s, level)) failed = TRUE;
    if (m_PartID.PushLevel(level) != 0) failed = TRUE;
    return failed;
}

int CFigure::Accept(CUndoRedo* undo)
{
    // The result 1 stands for a missing undo object; otherwise the caller gets what the undo
    // object returns.
    if (!undo) return 1;
    return undo->UndoCollectAttributes(this);
}

// ---------------------------------------------------------------------------
// References after a load

CString DescribeFigureForLog(const CFigure& figure)
{
    // Gives the class name, the ID and, if there is one, the name in quotes, as in CLine 12
    // "Axis".
    CString text = FormatString("%s %u", figure.GetRuntimeClass()->m_lpszClassName, static_cast<unsigned>(figure.m_ID));
    if (!figure.m_Name.IsEmpty()) text += CString(" \"") + figure.m_Name + "\"";
    return text;
}

// Only reports: the messages are appended to told, and neither the figure nor its steps are
// changed.
void CFigure::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    if (!doc) return;
    // A bound parameter that is gone leaves the step's values as they were
    // stored: the figure keeps its shape, and only a rebuild would fail.
    for (INT_PTR i = 0; i < m_ParamFunctions.GetSize(); ++i) {
        // Entries of another type, null entries and steps without parameter data have no bindings
        // to check and are passed over.
        auto* step = dynamic_cast<CParamFunction*>(m_ParamFunctions[i]);
        CParamData* data = step ? step->GetParamData() : nullptr;
        if (!data) continue;
        // An ID of 0 means that the value is not bound. Other IDs are looked up within the
        // figure's own part, so m_PartID must be right before this runs. Steps are numbered from 1
        // in the message, so index 0 is told as step 1.
        for (const DWORD* id : data->BoundParamIds())
            if (*id != 0 && !doc->GetParamById(m_PartID, *id))
                told.push_back(FormatString("%s: step %d is bound to parameter %u, which is not in the document",
                                            DescribeFigureForLog(*this).GetString(), static_cast<int>(i + 1),
                                            static_cast<unsigned>(*id))
                                   .GetString());
    }
}
