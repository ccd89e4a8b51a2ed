// CGroup: a figure that ties other figures together by reference. It owns no
// member: each member is named by (CPartID, figure id) and looked up in the
// document whenever the group acts on it, so a deleted member is simply
// skipped. Groups nest. CGroupDynamic swings or slides its members about a
// line of the model.
#pragma once

#include "document/figure.h"

struct CElementGroup {
    CPartID PartID;
    DWORD ID = 0;
};

// The part path (21 bytes), then the DWORD id.
CArchive& operator<<(CArchive& ar, const CElementGroup& e);
CArchive& operator>>(CArchive& ar, CElementGroup& e);

class CGroup : public CFigure {
    DECLARE_SERIAL(CGroup)
public:
    CGroup();
    ~CGroup() override;

    // Overrides of the figure interface.
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    void Show() override;
    void Highlight() override;
    void Hide() override;
    void Unhighlight() override;
    void SetLayer(DWORD layer) override;
    void SetColor(COLORREF color) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void FrameToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void FrameFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void GetBoundBox(CBoundBox& box) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Rotate(const CPoint3d& a, const CPoint3d& b, double angle) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void Mirror(const CPlane& plane) override;
    void WriteHeader(std::FILE* file) override;
    void SetMaterial(CMaterial* material) override;
    CQuadCell* GetCell(int index) override;
    BOOL IsEmpty() override;
    int UpdateByParams() override;
    // A group that is one thing to the user (a window) answers a double
    // click on any of its members with its own dialog.
    virtual bool EditsForMembers() const { return false; }
    void InsertIntoTree(CTreeCtrl* tree, HTREEITEM parent, CPartManager* manager) override;
    BOOL PushPartLevel(WORD level) override;
    int AddParamFunction(CObject* step) override;
    void AddMirrorFunction(const CPlane& plane) override;
    void AddMoveFunction(const CPoint3d& dir, double t) override;
    int Accept(CUndoRedo* undo) override;
    int ResetCS(const CSystemCoord& cs) override;
    void AfterTransform() override;
    void BeforeTransform() override;
    void EndTransform() override;
    void CollectFaces(CPtrArray* faces) override;
    // A member reference that names no figure of the document is removed
    // (the saving would drop it anyway, and silently).
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;

    // The group's own virtual operations, in this order.
    virtual CGroup* CreateNew();
    virtual void SolidMembersFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual int UpdateMembers();
    virtual int EditParams();
    virtual int Relink();
    virtual bool IsAssemblyKind();
    virtual void Draw3DMembers(CView3d* view);

    // Member management.
    int AddElement(const CElementGroup& ref, BYTE bringTopGroup);
    int AddFigure(CFigure* figure);
    void AddElementRecord(const CElementGroup& ref) { m_Elements.Add(ref); }
    int RemoveElement(CFigure* figure);
    void RemoveAllElements();
    void DeleteMembers();
    CFigure* GetElementFigure(const CElementGroup& ref);
    CFigure* GetElement(int index);
    CElementGroup GetElementRecord(int index) const { return m_Elements.GetAt(index); }
    int UpdateElementGroup(int index, const CElementGroup& ref);
    int GetNumElements() const { return static_cast<int>(m_Elements.GetSize()); }
    bool HasMember(const CPartID& part, DWORD id) const;
    bool HasFigure(const CFigure* figure) const;
    // True when the candidate is a group holding the figure, at any depth.
    static bool Contains(CFigure* candidate, const CFigure* figure);
    void CacheMembers();
    CFigure* GetCachedMember(int index);
    void RestoreMemberCopies(CVexoDoc* doc);

    // A copy of the group itself that shares its members: its own fields
    // and member list, no member copies. Put back in the document with
    // CVexoDoc::ReplaceFigure it takes the group's place and leaves the
    // members as they are (undo of a change that re-made members on their
    // own). The caller owns it.
    CGroup* ShallowCopy();

    CArray<CElementGroup> m_Elements;
    CObArray m_MemberCopies;  // clones not yet in the document
    bool m_ShallowCopy = false;  // set on a shallow copy until it is put back
    CObArray m_MemberCache;   // borrowed

protected:
    // Calls fn for every member that can be resolved, in order.
    template <typename Fn>
    void ForEachMember(Fn fn);
    void CopyMembersInto(CGroup* copy, BOOL keepId);
};

class CGroupDynamic : public CGroup {
    DECLARE_SERIAL(CGroupDynamic)
public:
    CGroupDynamic();
    explicit CGroupDynamic(CGroup* group);

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    int CopyFrom(const CFigure* src) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void MirrorLocalZ() override;
    void Mirror(const CPlane& plane) override;
    CGroup* CreateNew() override;
    int Relink() override;

    int SetMotion(const CSelectPrim& axis, double value, CFigure* driven, DWORD kind);
    void SetAxis(const CSelectPrim& axis) { m_Axis = axis; }
    void Reverse() { m_Reversed = m_Reversed ? 0 : 1; }
    CFigure* GetDrivenFigure();
    // Moves the members into the other position; frames counts the steps
    // taken (30 opening, 3 closing). The drawing of each step is left to the
    // view hook (none without a window). Returns the axis look-up's error.
    int Animate();

    DWORD m_MotionKind = 0;
    CSelectPrim m_Axis;
    double m_Value = 1.5707963267948966;
    double m_Length = 0.0;
    CSelectPrim m_Driven;
    BYTE m_Open = 0;
    DWORD m_Reversed = 0;
};

// The 3D view draws each animation frame through this hook (set by the view).
using GroupAnimationFrameHook = void (*)(CGroupDynamic* group, int frame, int frames);
void SetGroupAnimationFrameHook(GroupAnimationFrameHook hook);
