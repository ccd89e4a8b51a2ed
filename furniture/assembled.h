// CAssembled: the group of an assembly. Its member boards are placed by
// matings (CAssemblyItem): each names faces of a master part and faces and
// a point of the moved part, and applying it turns and slides the moved
// part until its faces lie on the master's face planes at given distances.
// The matings run again whenever the document's parameters change, after
// every board has taken its new size, so mated boards follow a resized one.
//
// A face is named by a CSelectPrim of the whole solid whose SubKind holds
// the face id (operation << 16 | index), as CSolid::GetFaceOfPrim reads it;
// the moved part's point is the first grid node of the face named the same
// way. Only solids can be mated.
#pragma once

#include "document/group.h"
#include "geometry/selectprim.h"

#include <vector>

class CArchive;
class CDimens3D;
class CSolid;
class CTechnology;
class CVexoDoc;

class CAssemblyItem {
public:
    // An empty record: nothing to apply.
    CAssemblyItem() = default;
    // Three faces of one master, two faces and a point of the moved part;
    // kind 3, no offsets, no turn flags.
    CAssemblyItem(const CFigure* master, const CFigure* moved, DWORD baseFace, DWORD secondFace, DWORD thirdFace,
                  DWORD baseFace2, DWORD secondFace2, DWORD basePoint2);
    // One face of each of three masters.
    CAssemblyItem(const CFigure* master1, DWORD baseFace, const CFigure* moved, DWORD baseFace2,
                  const CFigure* master2, DWORD secondFace, DWORD secondFace2, const CFigure* master3,
                  DWORD thirdFace, DWORD basePoint2);

    // 1 (reported) when two references that must differ are the same.
    int Check() const;
    // Applies the matings the kind asks for; 0, or 1 at the first failure.
    int Apply(CVexoDoc* doc) const;
    int ApplyFirst(CVexoDoc* doc) const;
    int ApplySecond(CVexoDoc* doc) const;
    int ApplyThird(CVexoDoc* doc) const;

    // WORD 0, WORD kind, the six references, three floats, two WORDs.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);

    WORD m_Reserved = 0;
    WORD m_Kind = 0;  // 0 nothing; 1 the first mating; 2 or 3 all three
    CSelectPrim m_BaseFace;
    CSelectPrim m_SecondFace;
    CSelectPrim m_ThirdFace;
    CSelectPrim m_BaseFace2;
    CSelectPrim m_SecondFace2;
    CSelectPrim m_BasePoint2;
    float m_Offset1 = 0.0f;
    float m_Offset2 = 0.0f;
    float m_Offset3 = 0.0f;
    WORD m_Turn1 = 0;  // 0: the first faces end facing each other; else facing the same way
    WORD m_Turn2 = 0;  // 0: the second faces end facing the same way; else facing each other
};

// The stored size of one item: 2 + 2 + 6 x 48 + 3 x 4 + 2 + 2.
inline constexpr int kAssemblyItemBytes = 308;

// A face reference of a solid for a mating (the id in SubKind).
CSelectPrim FaceRef(const CFigure* solid, DWORD faceId);

class CAssembled : public CGroup {
    DECLARE_SERIAL(CAssembled)
public:
    CAssembled();
    ~CAssembled() override;
    CAssembled(const CAssembled&) = delete;
    CAssembled& operator=(const CAssembled&) = delete;

    void Serialize(CArchive& ar) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    void MarkInView(CView3d* view) override;
    void Unmark() override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Rotate(const CPoint3d& a, const CPoint3d& b, double angle) override;
    void Mirror(const CPlane& plane) override;
    // Re-makes what the new parameters change and puts the rest back in
    // step: nested assemblies first (each by its own update), the boards
    // and the parts of drawers and doors from their histories (a board
    // whose history lacks a placement keeps the place it had), facades by
    // their own rebuild; then every mating in order (1 at the first
    // failure); then the members a width change must move (legs, doors
    // after the first, handles, a drawer's far side) keep their distance
    // to the end of the boards or of their front they are nearer to.
    int UpdateByParams() override;
    CGroup* CreateNew() override;
    // After a copy of the group: the matings name the copies of the
    // boards, not the boards of the source (which they would move).
    int Relink() override;
    int EditParams() override;
    bool IsAssemblyKind() override { return true; }

    // 1 when the item is refused (repeated references); otherwise appended
    // and, with update, every item applied again.
    int AddItem(const CAssemblyItem& item, BYTE update);
    // The interactive assembly: both figures become members and the first
    // mating is applied at once; 1 when a figure cannot be added.
    int AddMate(const CSelectPrim& masterFace, const CSelectPrim& movedFace);
    int SetSecondMate(const CSelectPrim& masterFace, const CSelectPrim& movedFace);
    int SetThirdMate(const CSelectPrim& masterFace, const CSelectPrim& movedPoint);

    int AddDimension(CDimens3D* dimension);
    CDimens3D* GetMemberDimension(int index) const;
    double FindDimensionInView(const CPoint3d& cursor, CView3d* view, int& index) const;

    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    const CAssemblyItem& GetItem(int index) const { return m_Items[static_cast<size_t>(index)]; }

    CTechnology* m_Technology = nullptr;  // owned
    std::vector<CDimens3D*> m_Dimensions;  // owned
    BYTE m_ShowDimensions = 0;
    DWORD m_NextDimension = 0;
    std::vector<CAssemblyItem> m_Items;

private:
    CVexoDoc* Doc() const;
    void ClearDimensions();
    // The member solids with a history that no mating places, and those
    // of the plain groups among the members (drawers, doors), which no
    // mating places either; facades re-make their parts themselves and a
    // nested assembly keeps its own.
    std::vector<CSolid*> FreeSolids();
    bool IsMated(const CFigure* solid) const;
};

// Moves the figure and writes the move into the history of every solid in
// it that has one (nested groups too, facades' parts not), so that a board
// re-made from its history after a size change stays where it was put.
void MoveKeepingHistory(CFigure* figure, const CPoint3d& dir, double t);
