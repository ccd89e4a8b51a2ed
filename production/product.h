// CProduct: the production description of one article, kept in the
// document as a small table figure (two rows: the name and the
// designation). It owns the assembly tree (nodes and details with their
// work steps), the purchased products, its own work steps, and what its
// cost and material computations found. It writes the labour report and the
// materials report (bar stock cut into lamels, wire totals) as text files.
//
// Its record is the table's, then the nodes, details and purchased products
// (object arrays), DWORD version (0), the spare int, designation and two
// spare texts, width, height, depth and the spare float (floats), and the
// last labour cost (double). Its own work steps are not stored.
#pragma once

#include "annotation/grid2d.h"
#include "geometry/selectprim.h"
#include "production/structure.h"

#include <cstdio>
#include <vector>

// A bought-in product a product lists; carried with its product.
class CPurchasedProduct : public CObject {
    DECLARE_SERIAL(CPurchasedProduct)
public:
    CPurchasedProduct() = default;
    void Serialize(CArchive& ar) override;

    int m_Spare = 0;
    CString m_Name;
    CString m_Designation;
    int m_Count = 0;
    CSelectPrim m_Ref;
};

// Blanks of one length cut from bars.
struct SLamelPortion {
    int m_QtyDetail = 0;        // blanks
    double m_LengthDetail = 0;  // mm
    int m_QtyLamel = 0;         // bars
    double m_LengthOstatok = 0; // waste on each bar, mm
};

struct SWirePortion {
    int m_Qty = 0;
    double m_Length = 0;
};

// The details of one material grade.
struct SMaterialSet {
    CString m_Name;
    std::vector<CDetail*> m_Details;  // borrowed
    std::vector<SLamelPortion> m_Lamels;
    std::vector<SWirePortion> m_Wires;
};

// The details of one material group, by grade.
struct SMaterialFamily {
    CString m_Name;
    std::vector<SMaterialSet> m_Sets;
    std::vector<CDetail*> m_Details;  // borrowed
};

class CProduct : public CGrid2D {
    DECLARE_SERIAL(CProduct)
public:
    // A two-row table of 200 x 100 at the origin named "Изделие - <id>".
    CProduct();
    ~CProduct() override;

    void Serialize(CArchive& ar) override;
    // Empty without nodes and details.
    BOOL IsEmpty() override { return m_Nodes.empty() && m_Details.empty() ? TRUE : FALSE; }
    // A copy with its own tree (through the records).
    CFigure* Clone(BOOL keepId) override;
    // In a 3D view the product is its table's outline, in its colour (the
    // colour's complement while highlighted), picked by the table's origin.
    void Draw3D(CView3d* view) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    // Opens the product dialog on the product (a double click on it).
    void EditProperties() override;

    void SetName(const CString& name);
    void SetDesignation(const CString& designation);
    void AddNode(CNode* node) { if (node) m_Nodes.push_back(node); }
    void AddDetail(CDetail* detail) { if (detail) m_Details.push_back(detail); }
    void AddOperation(COperation* op) { if (op) m_Operations.push_back(op); }
    CNode* GetNode(int i) const;
    CDetail* GetDetail(int i) const;
    // "Bad Index of COperation" and null outside the list.
    COperation* GetOperation(int i) const;
    // Remove and free; false when it is not in the list.
    bool RemoveNode(CNode* node);
    bool RemoveDetail(CDetail* detail);
    // Removes and frees the step (the operation itself, wherever it sits in
    // the tree); false when it is nowhere.
    bool RemoveOperation(COperation* op);
    bool DeleteOperation(int i);

    // The labour cost of the nodes and details (not the own steps) for a
    // batch at an hourly rate; kept as the last labour cost.
    double ComputeCost(int batch, double rate);
    // Nodes' steps, details' steps, then the own ones (borrowed).
    void CollectOperations(std::vector<COperation*>& out) const;

    // ---- Reports and materials -------------------------------------------
    void BuildMaterialSets();
    // Lamel and wire portions of a set for a batch.
    bool CutLamels(SMaterialSet& set, int batch);
    bool CollectWires(SMaterialSet& set, int batch);
    int ComputeMaterials(int batch);
    // Appends the labour report; 1 (said in an error box) when the file
    // cannot be written, the old file then left whole. Every report is
    // built in memory and replaces its file in one atomic write.
    int WriteTextReport(const char* path);
    // Writes (or rewrites) the materials report; 1 (said) when the file
    // cannot be written, the old file then left whole.
    int WriteMaterialsReport(const char* path, int batch);

    int m_Spare = 0;
    CString m_Designation = ".00.00.00";
    CString m_Text2, m_Text3;
    float m_ProductWidth = 10.0f;
    float m_ProductHeight = 20.0f;
    float m_ProductDepth = 5.0f;
    float m_Extra = 1.0f;
    double m_LabourCost = 0.0;
    std::vector<CNode*> m_Nodes;                  // owned
    std::vector<CDetail*> m_Details;              // owned
    std::vector<CPurchasedProduct*> m_Purchased;  // owned
    std::vector<COperation*> m_Operations;        // owned; not stored
    std::vector<SMaterialFamily> m_Families;      // not stored

private:
    void FreeTree();
};

// The program's product dialog, run for a product's own property command.
void SetProductEditor(void (*edit)(CProduct* product));

// Appends a work order: one line per step with its name and cost; 1 (said)
// when the file cannot be written, the old file then left whole.
int WriteWorkOrder(const char* path, const std::vector<COperation*>& operations);
