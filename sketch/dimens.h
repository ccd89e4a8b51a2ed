// Driving dimensions. A dimension measures a distance, a radius or an angle
// between elements of a sketch and shows it in the views; while it is bound
// to a name (a document parameter or an expression over the parameters of
// the sketch's part) it also drives the sketch: the solver moves the node of
// its first reference until the measurement matches. Unbound (empty name)
// it only measures.
//
//   CDimensHor    CONSTR_X_CONST       distance along the sketch's x axis
//   CDimensVert   CONSTR_Y_CONST       distance along the sketch's y axis
//   CDimensPar    CONSTR_LENGTH_CONST  straight distance
//   CDimensRad    CONSTR_RAD           radius of an arc segment
//   CDimensAngle  CONSTR_ANGLE_CONST   angle between two straight segments
//   CDimens3D     (kind 0)             two points in space owned by a solid
//                                      or an assembly; never moves geometry
//
// The second reference (m_BasePrim) is the base the measurement starts from;
// an empty base is the origin of the sketch's plane. The four drawing points
// are kept in the document's current coordinate system; the kinds compute
// them in the sketch's plane and convert them back.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "sketch/constraint.h"

#include <vector>

class CConstraintMirror;
class CSketchSystem;
class CVexoDoc;
struct SketchPoint;
class CView3d;
class CWnd;

// Runs the parameter dialog on a dimension: fills name and value with what
// the dialog shows, lets the user change them and answers true on OK. The
// program installs it when it starts; without it Edit changes nothing.
class CDimens;
using DimensEditDialog = bool (*)(CDimens* dimension, CString& name, CString& value);
void SetDimensEditDialog(DimensEditDialog dialog);
// The number dialog a 3D dimension in edit mode 1 uses: the expression text
// in and out; true on OK.
using DimensValueDialog = bool (*)(CString& text);
void SetDimensValueDialog(DimensValueDialog dialog);
DimensEditDialog GetDimensEditDialog();
DimensValueDialog GetDimensValueDialog();

class CDimens : public CConstraint {
    DECLARE_SERIAL(CDimens)

public:
    DWORD m_Diameter = 0;    // non-zero: the value shows with the diameter sign
    double m_Value = 0.0;    // the last measured value (angles in radians)
    CString m_Name;          // bound parameter name or expression; empty: unbound
    CSelectPrim m_BasePrim;  // the base point or base line
    double m_Offset = 0.0;   // signed distance of the dimension line
    CPoint3d m_P1;           // base point
    CPoint3d m_P2;           // measured point
    CPoint3d m_P3;           // outer end of the base-side extension line
    CPoint3d m_P4;           // outer end of the measured-side extension line
    DWORD m_Number = 0;      // given by an owning solid
    WORD m_Spare = 0;        // stored and copied only
    BYTE m_Shown = 0;        // 3D dimensions: shown on their own; never stored
    WORD m_Operation = 0;    // construction step of a 3D dimension

    CDimens() = default;
    CDimens(const CDimens& o);

    // The linear kind's object for a kind code (CONSTR_X_CONST,
    // CONSTR_Y_CONST, CONSTR_LENGTH_CONST) on a node, bound to the name;
    // the base stays empty (the sketch's origin). Null for other kinds.
    static CDimens* MakeLinear(short kind, const CSelectPrim& node, const char* name);

    // After the constraint record: double value, name, the base reference,
    // double offset, DWORD diameter flag, DWORD number, WORD operation,
    // WORD spare. The kinds append their own fields.
    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    short GetKind() override;
    int IsUpdated() override;
    int IsSettled() override;
    CSelectPrim GetBasePrim() override;
    int GetTargetValue(double& value) override;
    int Check(const CSystemCoord* frame) override;
    void ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure) override;
    void SetPartID(const CPartID& id) override;
    int PushPartLevel(WORD level) override;

    // ---- What every kind answers -------------------------------------------------
    // Everything Clone copies but the solve flag, m_Spare and m_Shown.
    virtual void CopyDimens(const CDimens& other);
    // The required value: the name evaluated in the parameter table of the
    // sketch's part, or m_Value while unbound or without the sketch.
    virtual double GetValue() const;
    // Screen distance from the cursor (in the units the view's projection
    // gives) to the dimension; 1e15 when nothing can be measured.
    virtual double DistanceInView(const CPoint3d& cursor, CView3d* view);
    // The two ends of the dimension line; refreshes the drawing points (and
    // m_Value where the kind measures there). 0 on success, 1 on failure.
    virtual int GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension);
    virtual void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void Move(const CPoint3d& dir, double dist);
    // Dimension line, arrow heads and extension lines in a 3D view.
    virtual void DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* doc, const CPartID& part);
    // The text over the window at the point plus the direction times half
    // of m_Value.
    virtual void DrawTextGDI(CWnd* window, const CPoint3d& point, const CPoint3d& dir, double value,
                             COLORREF colour);
    virtual void DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part);
    // Moves the dimension line or text with the mouse.
    virtual void DragTo(const CPoint3d& from, const CPoint3d& to);
    virtual double GetArrowSize(CView3d* view);
    // The value's text: an integer within the modelling tolerance of one,
    // else two decimals; flag 1 adds the diameter sign when set.
    virtual CString FormatValue(double value, int flag) const;
    // Edits the binding through the parameter dialog; 0 when something
    // changed and the owner re-solved.
    virtual int Edit();
    // Swaps the references when both lie on the sketch; 0 when swapped.
    virtual int Reverse();
    virtual void ReverseIfAxisSegment() {}

    // ---- Not virtual -----------------------------------------------------------
    // The point of the second or first reference in the document's current
    // system; 1 when it cannot be read.
    int GetBasePoint(CPoint3d& out) const;
    int GetMovedPoint(CPoint3d& out) const;
    CConstraintMirror* GetMirrorConstraint() const;
    // Inverts the side flag and re-solves the sketch.
    void ToggleSide();
    void ScalePoints(const CPoint3d& c, double kx, double ky, double kz);
    void RotatePoints(const CPoint3d& a, const CPoint3d& b, double angle);
    // 1 refuses a new dimension that breaks the sketch's symmetry.
    int CheckMirrorSymmetry();
    // Applies what the parameter dialog gave (name and value texts): binds
    // the dimension, creates or changes the parameter and re-solves the
    // owner. When the re-solve fails the sketch and every parameter the edit
    // created or changed are put back (message 422). 0 when applied, 1 when
    // nothing changed or it was put back. `this` may be gone afterwards
    // (the undo that puts the sketch back replaces it).
    int ApplyEdit(const CString& name, const CString& value);
    // What the parameter dialog shows for this dimension.
    void GetDialogTexts(CString& name, CString& value) const;
    // The measured-vs-required colour: green while the bound value holds
    // within the modelling tolerance (or unbound), red when not.
    static constexpr COLORREF kGreen = 65280;
    static constexpr COLORREF kRed = 255;

protected:
    // The required value a text of the parameter dialog stands for.
    virtual double ValueOfText(const CString& text) const;
    // Turns the points about the z axis (cosine and sine of the angle).
    virtual void TurnLocal(double c, double s);
    // The point of a reference in the sketch's plane (s, t, 0): a node of
    // the sketch, a point of another figure, or the origin for an empty
    // reference. 1 when it cannot be read.
    int PlanePointOfRef(const CSelectPrim& prim, CPoint3d& out) const;
    // The same point as an equation reads it: a node of the system's sketch
    // or a fixed point. 1 when it names a point of that sketch that is no
    // node of the system, or cannot be read.
    int EquationPoint(const CSelectPrim& prim, const CSketchSystem& system, SketchPoint& out) const;
    // Plane point to the document's current system and back.
    CPoint3d PlaneToDoc(const CPoint3d& q) const;
    CPoint3d DocToPlane(const CPoint3d& p) const;
    // The four drawing points, converted together.
    void PointsPlaneToDoc();
    void PointsDocToPlane();
    // The colour a bound value gets against the measurement.
    COLORREF MatchColour(double required, COLORREF unbound) const;
};

// What the three linear kinds share; never stored on its own.
class CDimensLinear : public CDimens {
    DECLARE_DYNAMIC(CDimensLinear)

public:
    CDimensLinear() = default;
    CDimensLinear(const CDimensLinear& o) : CDimens(o) {}

    CConstraint* Clone() const override;
    int GetTargetX(double& value, const CSystemCoord* frame) override;
    int GetTargetY(double& value, const CSystemCoord* frame) override;
    int GetTargetValue(double& value) override;
    int RelinkElement() override;
    int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
    int AddEquations(CSketchSystem& system) override;
    int GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension) override;
    void DragTo(const CPoint3d& from, const CPoint3d& to) override;
    void DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;

protected:
    // Measures after construction: drawing points, side flag, value and
    // the first offset; messages 371 and 372 when it cannot.
    void Measure();
    // The measured node's required plane coordinate along x or y.
    int TargetAlong(int axis, double current, double& value);
};

class CDimensHor : public CDimensLinear {
    DECLARE_SERIAL(CDimensHor)

public:
    CDimensHor() { m_Kind = CONSTR_X_CONST; }
    // The base, then the measured node.
    CDimensHor(const CSelectPrim& base, const CSelectPrim& node);
    CDimensHor(const CDimensHor& o) : CDimensLinear(o) {}
    CConstraint* Clone() const override;
};

class CDimensVert : public CDimensLinear {
    DECLARE_SERIAL(CDimensVert)

public:
    CDimensVert() { m_Kind = CONSTR_Y_CONST; }
    CDimensVert(const CSelectPrim& base, const CSelectPrim& node);
    CDimensVert(const CDimensVert& o) : CDimensLinear(o) {}
    CConstraint* Clone() const override;
};

class CDimensPar : public CDimensLinear {
    DECLARE_SERIAL(CDimensPar)

public:
    CDimensPar() { m_Kind = CONSTR_LENGTH_CONST; }
    CDimensPar(const CSelectPrim& base, const CSelectPrim& node);
    CDimensPar(const CDimensPar& o) : CDimensLinear(o) {}
    CConstraint* Clone() const override;
};

class CDimensRad : public CDimens {
    DECLARE_SERIAL(CDimensRad)

public:
    CPoint3d m_LeaderDir{1.0, 0.0, 0.0};  // from the centre towards the leader point

    CDimensRad() { m_Kind = CONSTR_RAD; }
    // The arc segment and the leader point (document's current system).
    CDimensRad(const CSelectPrim& arc, const CPoint3d& leader);
    CDimensRad(const CDimensRad& o) : CDimens(o), m_LeaderDir(o.m_LeaderDir) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    void CopyDimens(const CDimens& other) override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
    int GetTargetValue(double& value) override;
    int GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension) override;
    void DragTo(const CPoint3d& from, const CPoint3d& to) override;
    void DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    void DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    CString FormatValue(double value, int flag) const override;

private:
    // Centre (plane) and radius of the arc segment; 1 when it is no arc.
    int ArcCircle(CPoint3d& centre, double& radius) const;
};

class CDimensAngle : public CDimens {
    DECLARE_SERIAL(CDimensAngle)

public:
    CPoint3d m_TangentApex;               // where both arrow heads start
    CPoint3d m_MidDir{1.0, 0.0, 0.0};     // vertex to mid-arc point
    CPoint3d m_TextDir{1.0, 0.0, 0.0};    // vertex towards the text
    double m_Radius = 0.0;                // radius of the dimension arc
    BYTE m_DirFlags = 0;                  // bit 0 base line, bit 1 moved line reversed

    CDimensAngle() { m_Kind = CONSTR_ANGLE_CONST; }
    // The base line, the moved line and a pick point on each.
    CDimensAngle(const CSelectPrim& baseLine, const CSelectPrim& movedLine, const CPoint3d& basePick,
                 const CPoint3d& movedPick);
    CDimensAngle(const CDimensAngle& o);

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    void CopyDimens(const CDimens& other) override;
    int Enforce(const CSystemCoord* frame) override;
    int Check(const CSystemCoord* frame) override;
    int GetLocusLine(LINE_2P& out, const CSystemCoord* frame) override;
    int AddEquations(CSketchSystem& system) override;
    double GetValue() const override;
    double DistanceInView(const CPoint3d& cursor, CView3d* view) override;
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    void DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    void DragTo(const CPoint3d& from, const CPoint3d& to) override;
    CString FormatValue(double value, int flag) const override;
    int Reverse() override;
    void ReverseIfAxisSegment() override;
    double ValueOfText(const CString& text) const override;
    void TurnLocal(double c, double s) override;

    // The arc of the dimension: fills m_Value and the drawing points and
    // writes the two text points and up to 1000 arc points (document's
    // system). The number of arc points; 1 when a line is missing or the
    // lines are parallel.
    int BuildArc(double chord, double textShift, CPoint3d& t1, CPoint3d& t2, std::vector<CPoint3d>& arc);

private:
    // The two lines in the sketch's plane.
    int PlaneLines(CPoint3d& b0, CPoint3d& b1, CPoint3d& m0, CPoint3d& m1) const;
    // Side flag, direction flags and the moved node from the drawing points.
    void DeriveFlags(const CPoint3d& b0, const CPoint3d& b1, const CPoint3d& m0, const CPoint3d& m1);
    // Pivot and the moving node's required place (plane).
    int Rotated(CPoint3d& pivot, CPoint3d& q, int& moving) const;
    int ArcPoints(double chord, std::vector<CPoint3d>& out);
};

class CDimens3D : public CDimens {
    DECLARE_SERIAL(CDimens3D)

public:
    DWORD m_ParamId = 0;  // the bound parameter; 0 none
    WORD m_EditMode = 0;  // 1: Edit changes the parameter's expression only

    CDimens3D() { m_Offset = -10.0; }
    CDimens3D(const CPoint3d& a, const CPoint3d& b, const class CParametr* param, int editMode);
    CDimens3D(const CDimens3D& o) : CDimens(o), m_ParamId(o.m_ParamId), m_EditMode(o.m_EditMode) {}

    void Serialize(CArchive& ar) override;
    CConstraint* Clone() const override;
    void CopyDimens(const CDimens& other) override;
    int Check(const CSystemCoord* frame) override;
    int GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension) override;
    double DistanceInView(const CPoint3d& cursor, CView3d* view) override;
    void DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    void DrawTextGDI(CWnd* window, const CPoint3d& point, const CPoint3d& dir, double value,
                     COLORREF colour) override;
    void DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part) override;
    // The line moves along its normal by the signed drag distance, so a
    // drag back brings it back.
    void DragTo(const CPoint3d& from, const CPoint3d& to) override;
    int Edit() override;

    // Binds to the parameter of that name (made or changed in the owner's
    // part) when the name differs; the bound id.
    DWORD SetParameter(CVexoDoc* doc, const char* name, const char* expression);
    void RebindParameter(DWORD id);
    // What Edit does after the dialog, without it.
    int ApplyEdit3D(const CString& name, const CString& value);

private:
    CPoint3d Normal() const;
};
