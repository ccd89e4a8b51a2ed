// CSketh: a sketch container (figure type 7, the type smart lines share).
// It owns plane sketch contours (smart lines) and further figures and acts
// as one figure: it draws its contours, is picked through them and opens
// them for editing. The program makes containers only by reading them
// from a document and by copying one; new sketches are smart lines.
//
// A picked record names the container, with the figure id of the member
// that answered in its Index.
#pragma once

#include "document/figure.h"
#include "geometry/selectprim.h"

#include <vector>

class CSmartLine;

class CSketh : public CFigure {
    DECLARE_SERIAL(CSketh)
public:
    static constexpr COLORREF kDefaultColor = 0xFF8000;

    CSketh();
    CSketh(const CSketh& other);
    CSketh& operator=(const CSketh&) = delete;
    ~CSketh() override;

    // Figure part, the flags, a WORD 0, the four references, the value, the
    // contours and the other figures (each an object array).
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    void Highlight() override;
    void Unhighlight() override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // Opens the contours in their editor (the first contour's; the others
    // stay as they are).
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    // The contour, else the other figure, whose id is the record's Index.
    CFigure* GetSubFigure(const CSelectPrim* prim) override;
    // Empty only when it holds no figure at all: a container with members
    // is kept by every save, whatever its members are.
    BOOL IsEmpty() override { return m_Contours.empty() && m_Others.empty(); }

    // Takes the figure (null is ignored).
    void AddContour(CSmartLine* contour);
    void AddOther(CFigure* figure);
    int GetContourCount() const { return static_cast<int>(m_Contours.size()); }
    int GetOtherCount() const { return static_cast<int>(m_Others.size()); }

    // Stored and copied only.
    DWORD m_SketchFlags = 0;
    CSelectPrim m_References[4];
    DWORD m_SketchValue = 0;

private:
    void DeleteMembers();
    // The nearest answer of the contours (the first of equal ones), its
    // record renamed to the container.
    template <typename Pick>
    double PickContours(CSelectPrim* prim, Pick pick);

    std::vector<CSmartLine*> m_Contours;  // owned
    std::vector<CFigure*> m_Others;       // owned
};
