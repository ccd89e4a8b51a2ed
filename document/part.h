// CPart: a part of the project. Storeys are parts (CFloor). A part owns its
// figures, layers, sub-parts (to ten levels), materials, colour schemes and
// its own parameter table; its path (CPartID) is carried by everything in it.
//
// Part-global index: a part's own entries first, then each sub-part's entries
// depth first. Counting operations take a flag: non-zero counts own entries
// only, 0 the whole subtree.
#pragma once

#include "geometry/partid.h"
#include "geometry/point3d.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

class CColorScheme;
class CFigure;
class CGroup;
class CLayer;
class CMaterial;
class CParametr;
class CPartManager;
class CSelectPrim;
class CTableParams;
class CTreeCtrl;

class CPart : public CObject {
    DECLARE_SERIAL(CPart)
public:
    CPart();
    CPart(const char* name, WORD number);
    ~CPart() override;
    CPart(const CPart&) = delete;
    CPart& operator=(const CPart&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void AssertValid() const {}
    virtual void Dump(void*) const {}
    // 0 added, 1 refused. With assignId the figure takes the part's next id.
    virtual int AddFigure(CFigure* figure, BYTE assignId);
    virtual BOOL IsHidden();
    virtual BOOL IsFigureHidden(CFigure* figure);

    int AddFigureWithMembers(CGroup* group, BYTE assignId);
    int AddLayer(CLayer* layer, BYTE number);
    int AddSubPart(CPart* part);

    int GetNumFigure(int ownOnly);
    int GetNumLayer(int ownOnly);
    int GetNumMaterial(int ownOnly);
    int GetNumPart(int ownOnly);
    CFigure* Get_Figure_by_index(int index);
    CLayer* Get_Layer_by_index(int index);
    CMaterial* Get_Material_by_index(int index);
    int RemoveFigureAt(int index);
    int RemoveLayerAt(int index);
    int RemoveMaterialAt(int index);
    CFigure* GetFigureOfPrim(const CSelectPrim* prim);
    CLayer* Get_Layer_by_ID(DWORD number);
    CLayer* Get_Layer_by_Name(const char* name);
    int ReplaceFigure(CFigure* figure);
    void DeleteEmptyFigures();
    CPart* FindPart(const CPartID& id);
    bool DeleteSubPart(const CPartID& id);
    // Deletes the part with this id from a list of parts or from any depth
    // below it; false when none has it.
    static bool DeletePartInList(CObArray& parts, const CPartID& id);
    // The sum of a count (GetNumFigure, GetNumLayer, ...) over whole subtrees
    // of the parts in a list.
    static int CountInParts(const CObArray& parts, int (CPart::*count)(int ownOnly));
    // Puts the figure in place of the other figure of a list with its id and
    // part id, which is deleted; false when the list has none.
    static bool ReplaceFigureInList(CObArray& figures, CFigure* figure);
    int PushPartLevel(WORD level);
    void Show();
    void Hide();
    CParametr* FindParamById(DWORD id);
    CParametr* FindParam(const char* name);
    double Evaluate(const char* text);
    CParametr* AddParamAutoName(const char* expression);
    CTableParams* FindParamTable(const CParametr* param);
    void InsertIntoTree(CTreeCtrl* tree, void* parent, CPartManager* manager);
    // Hands every figure of the subtree its document (after loading).
    void SetDocument(class CVexoDoc* doc);

    CPartID GetPartID() const { return m_PartID; }
    const CString& GetName() const { return m_Name; }

    CPartID m_PartID;
    DWORD m_NextFigureID = 1;
    DWORD m_NextLayerNumber = 1;
    CString m_Name;
    CPoint3d m_Origin;
    CPoint3d m_AxisX{1.0, 0.0, 0.0};
    CPoint3d m_AxisY{0.0, 1.0, 0.0};
    CPoint3d m_AxisZ{0.0, 0.0, 1.0};
    CString m_Text2;
    DWORD m_Value = 0;
    DWORD m_PartFlags = 0;
    CObArray m_Figures;        // CFigure*, owned
    CObArray m_Layers;         // CLayer*, owned
    CTableParams* m_ParamTable = nullptr;
    CObArray m_SubParts;       // CPart*, owned
    CObArray m_Materials;      // CMaterial*, owned
    CObArray m_ColorSchemes;   // CColorScheme*, owned

    CFigure* FigureAt(INT_PTR i) const;
    CLayer* LayerAt(INT_PTR i) const;
    CPart* SubPartAt(INT_PTR i) const;
    CMaterial* MaterialAt(INT_PTR i) const;

    // Sub-parts may nest ten levels; a stored file that nests deeper than
    // this is refused rather than read recursively without bound.
    static constexpr int kMaxStoredNesting = 16;

protected:
    void Init();
};
