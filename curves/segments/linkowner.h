// What a segment of a composite plane curve asks of the world around it.
//
// Segments live in curves/, the sketch that owns them and the constraints
// that drive them live higher up or beside: the segment sees its owner
// through CLinkOwner and the constraints that bind it through
// CLinkConstraint. The sketch line implements the first, every constraint
// and driving dimension the second.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/types.h"

#include <vector>

class CFigure;
class CFillet;
class CLinkLine;
class CSystemCoord;
class CFile;
struct LINE_2P;

// Constraint kinds as segments and constraints both count them.
enum LinkConstraintKind : short {
    CONSTR_NONE = 0,
    CONSTR_X_CONST = 1,
    CONSTR_Y_CONST = 2,
    CONSTR_LENGTH_CONST = 3,
    CONSTR_ANGLE_CONST = 4,
    CONSTR_RAD = 5,
    CONSTR_MIRROR = 6,
    CONSTR_TANTO_CR = 7,
    CONSTR_TANTO2 = 8,
    CONSTR_SMOOTH = 9,
    CONSTR_TOUCH = 10,
    CONSTR_NODE_LINKED = 11,
};

// One constraint or active driving dimension as a segment uses it while it
// re-places itself. The frame is the sketch's own system; null means the
// sketch's points are used as they are.
class CLinkConstraint {
public:
    virtual ~CLinkConstraint() = default;

    virtual short GetKind() = 0;
    // The plane line the constrained node must lie on; 0 when set, 1 when
    // the kind gives none or a reference cannot be resolved.
    virtual int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) = 0;
    // Makes the constraint hold; 0 on success.
    virtual int Enforce(const CSystemCoord* frame) = 0;
    // The node of the segment: 0 start, 1 end (arcs: 1 centre, 2 end).
    virtual int GetPointIndex() = 0;
    // Whether the constraint may now be marked updated: nothing that is
    // still waiting will move the node it depends on.
    virtual int IsSettled() = 0;
    virtual int GetTargetValue(double& value) = 0;
    virtual int IsUpdated() = 0;
    virtual void SetUpdated(int updated) = 0;
    virtual BYTE GetSide() = 0;
    virtual void SetSide(BYTE side) = 0;
    // The one-line description (nothing without a file).
    virtual void WriteText(CFile* file) = 0;
    // The two option bytes of the kinds that carry them; nothing elsewhere.
    virtual void SetOptions(BYTE /*option1*/, BYTE /*option2*/) {}
};

// A new constraint of one of the kinds a segment makes by itself (tangency
// to a neighbouring arc, tangency to both neighbours). The sketch
// constraints register the maker when the program starts; without it the
// segment makes none. The caller owns the result.
using LinkConstraintMaker = CLinkConstraint* (*)(short kind, const CSelectPrim& prim);
void SetLinkConstraintMaker(LinkConstraintMaker maker);
CLinkConstraint* MakeLinkConstraint(short kind, const CSelectPrim& prim);

// The sketch that owns segments, as its segments see it.
class CLinkOwner {
public:
    virtual ~CLinkOwner() = default;

    // The owner as a document figure (its id and part name the sketch in
    // references); null for an owner outside any document.
    virtual CFigure* GetOwnerFigure() = 0;

    virtual int GetLinkCount() const = 0;
    virtual CLinkLine* GetLink(int index) const = 0;
    // Position of the segment; -1 when the owner does not hold it.
    virtual int GetLinkIndex(const CLinkLine* link) const = 0;
    virtual CLinkLine* GetLinkById(int id) const = 0;
    virtual bool IsClosed() const = 0;
    // Neighbours; they wrap around on a closed owner.
    virtual CLinkLine* GetPrevLink(const CLinkLine* link) const = 0;
    virtual CLinkLine* GetNextLink(const CLinkLine* link) const = 0;
    virtual CLinkLine* GetLastLink() const = 0;

    // The ends of a segment trimmed by the owner's fillets.
    virtual CPoint3d GetLinkStartPoint(const CLinkLine* link) const = 0;
    virtual CPoint3d GetLinkEndPoint(const CLinkLine* link) const = 0;
    virtual int GetFilletCount() const = 0;
    virtual CFillet* GetFillet(int index) const = 0;

    // The constraints and active driving dimensions of a segment, the
    // constraints first (borrowed pointers).
    virtual void GetLinkConstraints(const CLinkLine* link, std::vector<CLinkConstraint*>& out) = 0;
    // How many constraints and dimensions hold one node of a segment.
    virtual int CountPointConstraints(const CLinkLine* link, int point) = 0;
    // The segment a constraint or dimension binds to the vertex before this
    // one (null when none).
    virtual CLinkLine* GetConstrainedLink(const CLinkLine* link) = 0;
    // Whether a constraint or dimension other than `except` that is still
    // waiting in this solve has the reference as its first reference: then
    // `except` must wait too before it counts as settled.
    virtual bool IsNodeWaiting(const CSelectPrim& /*prim*/, const CLinkConstraint* /*except*/) { return false; }
    // Asks a segment to re-place itself again.
    virtual int RelinkLink(CLinkLine* link, const CSystemCoord* frame) = 0;

    // A point of the document's current system as s, t in the owner's plane.
    virtual void PointTo2D(const CPoint3d& p, double& s, double& t) const = 0;
    // The owner's own frame and the document's current system.
    virtual void GetOwnerFrame(CSystemCoord& cs) const = 0;
    virtual void GetDocumentFrame(CSystemCoord& cs) const = 0;
};
