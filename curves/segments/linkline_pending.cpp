// Operations of the segment still being written; they refuse for now.
#include "curves/segments/linkline.h"

#include "curves/segments/linkline_hv.h"

// The answers in this group follow the return type: null where an object would be made, 1e15 for a
// distance and, apart from SettleList and Settle, 1 for an int. None of these CLinkLine bodies
// changes the segment or writes to an output argument.
CLinkLine* CLinkLine::ToBezier() const { return nullptr; }
void CLinkLine::Dump(const char* /*title*/, std::FILE* /*file*/) {}
void CLinkLine::AppendInfo(CFile* /*buffer*/) {}
// The box is left exactly as the caller passed it, not set to an empty one, so a caller that reads
// it afterwards must have filled it before.
void CLinkLine::GetBoundBoxCS(const CPoint3d& /*A*/, const CPoint3d& /*B*/, const CPoint3d& /*C*/, CBoundBox& /*box*/) const {}
void CLinkLine::GetBoundBox(CBoundBox& /*box*/) const {}
// 1e15 is larger than any working distance, so a search for the nearest segment within a tolerance
// passes over this one. The index isn't written; read it only after the distance has been
// accepted.
double CLinkLine::PickPointProbe(const CPoint3d& /*probe*/, const CSystemCoord& /*A*/, const CSystemCoord& /*B*/, const CPoint3d& /*shift*/, double /*scale*/, int& /*index*/) const { return 1e15; }
double CLinkLine::NearestPoint(const CPoint3d& /*p*/, int& /*index*/) const { return 1e15; }
double CLinkLine::PickPointInView(const CPoint3d& /*cursor*/, const CViewProjection& /*view*/, int& /*index*/) const { return 1e15; }
double CLinkLine::PickEndInView(const CPoint3d& /*cursor*/, const CViewProjection& /*view*/, int& /*index*/) const { return 1e15; }
// With the answer 1 the output point still holds whatever the caller put there, so test the answer
// before using the point.
int CLinkLine::PointAtFraction(double /*f*/, CPoint3d& /*out*/) const { return 1; }
double CLinkLine::DistanceProbe(const CPoint3d& /*probe*/, const CSystemCoord& /*A*/, const CSystemCoord& /*B*/, const CPoint3d& /*shift*/, double /*scale*/) const { return 1e15; }
double CLinkLine::DistanceXY(const CPoint3d& /*p*/) const { return 1e15; }
double CLinkLine::DistanceInView(const CPoint3d& /*cursor*/, const CViewProjection& /*view*/) const { return 1e15; }
int CLinkLine::IntersectsBox(const CPoint3d& /*a*/, const CPoint3d& /*b*/) const { return 1; }
int CLinkLine::IsInsideRect(const CPoint3d& /*a*/, const CPoint3d& /*b*/, const CView3d* /*view*/) const { return 1; }
void CLinkLine::Draw2D(CDrawDC* /*dc*/, double /*dx*/, double /*dy*/, double /*kx*/, double /*ky*/) const {}
void CLinkLine::Draw3D(CView3d* /*view*/) const {}
int CLinkLine::GetMidPoint(CPoint3d& /*out*/) const { return 1; }
// Null here means that there is no polyline; callers must test for it before walking the points.
CLine* CLinkLine::Approximate(double /*tolerance*/) const { return nullptr; }
double CLinkLine::GetLength() const { return 1e15; }
// The fillet record isn't filled in, and neither neighbour is trimmed.
int CLinkLine::MakeFillet(CLinkLine* /*next*/, CFillet& /*fillet*/, double /*r*/) { return 1; }
int CLinkLine::MakeFilletWithArc(CLinkLine* /*arc*/, CFillet& /*fillet*/, double /*r*/) { return 1; }
int CLinkLine::GetStartDirection(CPoint3d& /*out*/) const { return 1; }
int CLinkLine::GetEndDirection(CPoint3d& /*out*/) const { return 1; }
int CLinkLine::RemoveEndFillet(CLinkOwner* /*owner*/) { return 1; }
// The pointer behind out isn't set. A caller that frees the crossings afterwards has to start it
// at null.
int CLinkLine::CrossSmartLine(CLinkOwner* /*line*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::Cross(CLinkLine* /*other*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::CrossLine2D(const LINE_2P& /*segment*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::CrossLineRecord(const LINE_2P& /*line*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::CrossCircle(const CPoint3d& /*centre*/, double /*radius*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::CrossArc(CLinkLine* /*arc*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::IntersectLine2D(const LINE_2P& /*line*/, CPoint3d& /*out*/, CPoint3d& /*out2*/) { return 1; }
int CLinkLine::CrossFillet(const CFillet& /*fillet*/, CPoint3d** /*out*/) { return 1; }
int CLinkLine::PlaneSection(const CPlane& /*plane*/, CPoint3d** /*out*/) { return 1; }
double CLinkLine::DistanceToXY(double /*x*/, double /*y*/) const { return 1e15; }
// Nothing is handed to the sink, so a collection gathered over many segments simply gains no knots
// from this one.
void CLinkLine::CollectKnotsInRect(CFigure* /*sketch*/, const CPoint3d& /*a*/, const CPoint3d& /*b*/, const CView3d* /*view*/, CLinkKnotSink* /*box*/) const {}
int CLinkLine::Offset(double /*d*/) { return 1; }
int CLinkLine::ProjectPoint(const CPoint3d& /*p*/, CPoint3d& /*out*/) const { return 1; }
double CLinkLine::ParamOfPoint(const CPoint3d& /*p*/) const { return 1e15; }
int CLinkLine::PointAtLength(double /*length*/, CPoint3d& /*out*/) const { return 1; }
int CLinkLine::ExtendStartToBoundary(CFigure* /*contour*/, const CPoint3d& /*p*/) { return 1; }
int CLinkLine::ExtendEndToBoundary(CFigure* /*contour*/, const CPoint3d& /*p*/) { return 1; }
// Null means that there is no second part, and the segment keeps both its ends.
CLinkLine* CLinkLine::SplitAt(const CPoint3d& /*p*/) { return nullptr; }
int CLinkLine::CutByCircle(const CPoint3d& /*centre*/, double /*radius*/) { return 1; }
CLinkLine* CLinkLine::CutByRect(const CEdgeRect& /*rect*/) { return nullptr; }
// The join routines leave both segments where they are, so a gap between neighbours stays open
// after the answer 1.
int CLinkLine::JoinTo(CLinkLine* /*next*/) { return 1; }
int CLinkLine::JoinToLast() { return 1; }
int CLinkLine::JoinToArc(CLinkLine* /*arc*/) { return 1; }
int CLinkLine::JoinToArcStart(CLinkLine* /*arc*/) { return 1; }
CTrimLine* CLinkLine::MakeTrimLine(CSurface* /*surface*/) const { return nullptr; }
CLinkLine* CLinkLine::ToSpline() const { return nullptr; }
// In the linking routines 1 says that the segment was not placed. No constraint is marked updated
// and m_solved isn't touched, so the segment counts as waiting just as it did before the call.
int CLinkLine::LinkToNext(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::LinkToNextLine(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::SolveLinks(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::LinkToPrev(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::LinkToNextArc(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::LinkToArc(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::LinkThroughCircle(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::IsAnchorRef(const CSelectPrim& /*prim*/) const { return 1; }
int CLinkLine::CheckDirection() const { return 1; }
int CLinkLine::ConnectNext(CLinkLine* /*next*/) { return 1; }
// Null says that no constraint was made, so there is nothing for the caller to own or to add to a
// list.
CLinkConstraint* CLinkLine::MakeTangentToPrevArc(const CSelectPrim& /*prim*/) { return nullptr; }
int CLinkLine::MakeTangentToPrev(int /*end*/, int /*side*/) { return 1; }
int CLinkLine::MakeTangentToNext(int /*side*/) { return 1; }
CLinkConstraint* CLinkLine::AddTangentConstraint() { return nullptr; }
int CLinkLine::ApplyDoubleTangency(int /*side1*/, int /*side2*/, int /*unused*/) { return 1; }
int CLinkLine::CheckTangency(int /*side*/) const { return 1; }
// There is no answer to test here; only the unchanged ends show that nothing moved.
void CLinkLine::ExtendBy(double /*d*/, int /*atEnd*/) {}
int CLinkLine::CheckDoubleTangency() const { return 1; }
CLinkLine* CLinkLine::ProjectToSpline(const CPlane& /*plane*/, const CPoint3d& /*dir*/) const { return nullptr; }
int CLinkLine::HasAngleConstraint() { return 1; }
int CLinkLine::ApplyConstraints(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::CheckPointOnRef(int /*i*/, const CSelectPrim& /*prim*/) const { return 1; }
int CLinkLine::SnapToRef(int /*atEnd*/, const CSelectPrim& /*prim*/) { return 1; }
// No grip is added for the request, neither at the ends here nor in the middle below.
int CLinkLine::AddGrips(CLinkGripRequest /*request*/) { return 1; }
void CLinkLine::AddMiddleGrips(CLinkGripRequest /*request*/) {}
double CLinkLine::NearestEnd(const CPoint3d& /*p*/, int& /*index*/) const { return 1e15; }
void CLinkLine::RemoveKnotsInRect(CFigure* /*sketch*/, const CPoint3d& /*a*/, const CPoint3d& /*b*/, const CView3d* /*view*/, CLinkKnotSink* /*box*/) const {}
int CLinkLine::MakeFilletWithBezier(CLinkLine* /*next*/, CFillet& /*fillet*/, double /*r*/) { return 1; }
int CLinkLine::MakeFilletWithSpline(CLinkLine* /*next*/, CFillet& /*fillet*/, double /*r*/) { return 1; }
CLinkConstraint* CLinkLine::MakeTangentToNextArc(const CSelectPrim& /*prim*/) { return nullptr; }
int CLinkLine::ApplyAngleAndTangency(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLine::HasStartAngleConstraint() { return 1; }
int CLinkLine::HasEndAngleConstraint() { return 1; }
// The list keeps all its entries, and null reads as no constraint of that kind.
CLinkConstraint* CLinkLine::TakeOutKind(std::vector<CLinkConstraint*>& /*list*/, short /*kind*/) { return nullptr; }
// Here 1 would mean that every constraint has settled, so the cautious answer is 0 and not the 1
// used for refusals elsewhere. The same holds for Settle, whose 1 would declare the segment
// solved.
int CLinkLine::SettleList(const std::vector<CLinkConstraint*>& /*list*/) { return 0; }
int CLinkLine::Settle(const std::vector<CLinkConstraint*>& /*list*/) { return 0; }

// The maker is dropped, not stored, so installing one has no effect.
void SetLinkGripMaker(LinkGripMaker /*maker*/) {}
BYTE LinkGripMoved(CSelectPrim& /*prim*/, const CPoint3d& /*dir*/, double /*dist*/) { return 0; }

// Registers both classes with the MFC runtime, so that an archive can create them by name; this is
// why each needs a default constructor. The schema number 1 is written with the objects, and
// VERSIONABLE_SCHEMA lets Serialize read which one a file holds. Renaming a class would break
// reading of files saved under the old name.
IMPLEMENT_SERIAL(CLinkLineHor, CLinkLine, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLinkLineVert, CLinkLine, VERSIONABLE_SCHEMA | 1)
CLinkLineHor::CLinkLineHor() = default;
// The points go to the base class as given; neither is adjusted to suit the kind.
CLinkLineHor::CLinkLineHor(const CPoint3d& p1, const CPoint3d& p2) : CLinkLine(p1, p2) {}
// Turns any straight segment into this kind: the base part is copied, and from then on GetType
// answers LINK_HOR.
CLinkLineHor::CLinkLineHor(const CLinkLine& other) : CLinkLine(other) {}
// Each kind needs its own Clone, or the copy would lose its type. The caller owns the copy. A
// shortage of memory shows as an exception from plain new, not as null.
CLinkLine* CLinkLineHor::Clone() const { return new CLinkLineHor(*this); }
int CLinkLineHor::GetType() const { return LINK_HOR; }
// The class name in front of the call matters: without it the method would call itself without
// end. The answer and the propagation are those of the base class.
int CLinkLineHor::SetPoint(int i, const CPoint3d& p, int propagate) { return CLinkLine::SetPoint(i, p, propagate); }
int CLinkLineHor::SetEndPoint(const CPoint3d& p, int propagate) { return CLinkLine::SetEndPoint(p, propagate); }
int CLinkLineHor::SetStartPoint(const CPoint3d& p) { return CLinkLine::SetStartPoint(p); }
// Overrides the base routine, so a segment of this kind isn't placed by the general linking and
// answers 1.
int CLinkLineHor::LinkToNext(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLineHor::LinkToNextLine(const CSystemCoord* /*cs*/) { return 1; }
// Here 0 means that the direction is accepted, whatever the points are.
int CLinkLineHor::CheckDirection() const { return 0; }
CLinkConstraint* CLinkLineHor::MakeTangentToPrevArc(const CSelectPrim& /*prim*/) { return nullptr; }
int CLinkLineHor::MakeTangentToPrev(int /*end*/, int /*side*/) { return 1; }
// Answers 1 without reading the constraint list, so a caller that asks takes the direction of this
// segment as bound.
int CLinkLineHor::HasAngleConstraint() { return 1; }
int CLinkLineHor::ApplyConstraints(const CSystemCoord* /*cs*/) { return 1; }
CLinkLineVert::CLinkLineVert() = default;
CLinkLineVert::CLinkLineVert(const CPoint3d& p1, const CPoint3d& p2) : CLinkLine(p1, p2) {}
// Copies the base part of any straight segment, even one of the other kind; only the type reported
// by GetType changes.
CLinkLineVert::CLinkLineVert(const CLinkLine& other) : CLinkLine(other) {}
CLinkLine* CLinkLineVert::Clone() const { return new CLinkLineVert(*this); }
// Linking code chooses its routine by this value, so it has to stay distinct for each kind.
int CLinkLineVert::GetType() const { return LINK_VERT; }
// Forwards to the base class by its qualified name, as do the two setters below, so the x
// coordinates aren't forced to agree here.
int CLinkLineVert::SetPoint(int i, const CPoint3d& p, int propagate) { return CLinkLine::SetPoint(i, p, propagate); }
int CLinkLineVert::SetEndPoint(const CPoint3d& p, int propagate) { return CLinkLine::SetEndPoint(p, propagate); }
int CLinkLineVert::SetStartPoint(const CPoint3d& p) { return CLinkLine::SetStartPoint(p); }
int CLinkLineVert::LinkToNext(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLineVert::LinkToNextLine(const CSystemCoord* /*cs*/) { return 1; }
int CLinkLineVert::CheckDirection() const { return 0; }
CLinkConstraint* CLinkLineVert::MakeTangentToPrevArc(const CSelectPrim& /*prim*/) { return nullptr; }
int CLinkLineVert::MakeTangentToPrev(int /*end*/, int /*side*/) { return 1; }
int CLinkLineVert::HasAngleConstraint() { return 1; }
int CLinkLineVert::ApplyConstraints(const CSystemCoord* /*cs*/) { return 1; }
