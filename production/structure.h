// The production structure of a product: assemblies (nodes) holding
// sub-assemblies, details and their own work steps; details holding a
// material grade and work steps. Each owns everything in its lists.
#pragma once

#include "geometry/selectprim.h"
#include "materials/material_sort.h"
#include "materials/technology.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <string>
#include <vector>

class CArchive;

// A line of a production report: formatted from UTF-8 texts and written in
// Windows-1251, as every report of the program. The first form appends the
// converted bytes to a text being built, so that a report reaches its file
// in one atomic write; the second writes them to an open stream.
void WriteReportLine(std::string& out, const char* format, ...);
void WriteReportLine(FILE* f, const char* format, ...);

class CDetail : public CObject {
    DECLARE_SERIAL(CDetail)
public:
    CDetail() = default;
    CDetail(const CDetail&) = delete;
    CDetail& operator=(const CDetail&) = delete;
    ~CDetail() override;

    void AddOperation(COperation* op);
    // Null with "Bad Index of COperation" for an index outside the list.
    COperation* GetOperation(int index) const;
    // Removes and frees the step; an index outside the list reports and
    // answers false.
    bool DeleteOperation(int index);
    int GetOperationCount() const { return static_cast<int>(m_Operations.size()); }

    // total := (total / old count) * count, then count := count.
    void SetCount(int count);
    void SetAssemblyTotal(int assemblyTotal);
    void SetTotal(int total) { m_Total = total; }
    // Copies the grade; its group is the sub-folder of "MaterialConstructive"
    // that its list lies in (empty when the list lies in that folder itself).
    void SetMaterial(const CMaterialSort& grade);

    // Cost of one detail := the sum of its steps' costs (each recomputed);
    // answers count x that.
    double ComputeCost(int batch, double rate);
    void CollectOperations(std::vector<COperation*>& out) const;
    // "name | designation |count total", the row of a tree.
    CString TreeRowText() const;
    void WriteReport(std::string& out) const;
    void WriteReport(FILE* f) const;

    // The steps' array, the grade's record, DWORD version (1), DWORD
    // reserved, name, designation, DWORD count, the link, double cost;
    // from version 1 on also the blank size and DWORD total.
    void Serialize(CArchive& ar) override;

    int m_Reserved = 0;
    CString m_Name = "Detail";
    CString m_Designation;
    int m_Count = 1;
    CMaterialSort m_Sort;
    CString m_BlankSize;
    int m_Total = 1;
    std::vector<COperation*> m_Operations;  // owned
    CSelectPrim m_Link;
    double m_Cost = 0.0;
};

class CNode : public CObject {
    DECLARE_SERIAL(CNode)
public:
    CNode() = default;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;
    ~CNode() override;

    // Append and pass this node's total down.
    void AddNode(CNode* node);
    void AddDetail(CDetail* detail);
    // Remove and free a direct child; false when it is not one.
    bool RemoveNode(CNode* node);
    bool RemoveDetail(CDetail* detail);
    CNode* GetNode(int index) const;
    CDetail* GetDetail(int index) const;

    void AddOperation(COperation* op);
    COperation* GetOperation(int index) const;
    bool DeleteOperation(int index);

    // count := count, then SetTotal(old total / old count).
    void SetCount(int count);
    // total := parentTotal x count, passed on to every sub-node and detail.
    void SetTotal(int parentTotal);
    void SetTotalOnly(int total) { m_Total = total; }

    // Cost of one node := own steps + sub-node results + detail results;
    // answers count x that.
    double ComputeCost(int batch, double rate);
    // Sub-nodes' details (depth first), then its own.
    void CollectDetails(std::vector<CDetail*>& out) const;
    // Sub-nodes' steps, then each detail's, then its own.
    void CollectOperations(std::vector<COperation*>& out) const;
    CString TreeRowText() const;
    void WriteReport(std::string& out) const;
    void WriteReport(FILE* f) const;

    // The arrays of sub-nodes, details, items and steps; DWORD version (1),
    // DWORD reserved, name, designation, DWORD count, the link, float cost;
    // from version 1 on also DWORD total.
    void Serialize(CArchive& ar) override;

    int m_Reserved = 0;
    CString m_Name = "Node";
    CString m_Designation;
    int m_Count = 1;
    std::vector<CNode*> m_Nodes;         // owned
    std::vector<CDetail*> m_Details;     // owned
    std::vector<CObject*> m_Items;       // owned; carried, filled by nothing
    CSelectPrim m_Link;
    float m_Cost = 0.0f;
    std::vector<COperation*> m_Operations;  // owned
    int m_Total = 1;
};
