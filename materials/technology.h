// The costing data of one manufactured part: its kind of blank, material
// grade, the operations that make it, its area, blank length, bends and four
// cost figures. Solids (and later walls, roofs and furniture) each own one
// and store it inside their own record, with no class tag of its own.
//
// The operations are the work steps of the production structure. Only their
// data and records live here: they are carried from file to file intact.
#pragma once

#include "materials/material_sort.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CArchive;

// One work step: what is done, its times, its grade and its cost.
class COperation : public CObject {
    DECLARE_SERIAL(COperation)
public:
    COperation() = default;
    // A step of the grade's work; null grade: "Material==NULL" and the
    // defaults stay. The grade itself is not kept.
    COperation(const char* name, const CMaterialSort* grade, const char* formula, WORD workGrade, float complexity);
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

    // BYTE flag, DWORD value 1, DWORD value 2, text 3, WORD grade, four
    // floats (main, auxiliary and set-up times, complexity), BYTE flag 2,
    // texts 4, 5, 6, formula, comment, text 2, floats norm and cost, name,
    // DWORD profession.
    void Serialize(CArchive& ar) override;

    CString m_Name;
    float m_Norm = 0.0f;
    float m_Cost = 0.0f;
    BYTE m_Flag = 0;
    DWORD m_Value1 = 0;
    WORD m_Grade = 3;
    float m_MainTime = 0.0f;
    float m_AuxTime = 0.0f;
    float m_SetupTime = 0.0f;
    float m_Complexity = 1.0f;
    BYTE m_Flag2 = 1;
    CString m_Comment;
    CString m_Text2;
    CString m_Formula;
    DWORD m_Value2 = 0;
    CString m_Text3, m_Text4, m_Text5, m_Text6;
    int m_Profession = 0;
};

// A typical step: its main time is a formula in p1 and p2, taken from a line
// of a profession's list.
class COperationTemplate : public COperation {
    DECLARE_SERIAL(COperationTemplate)
public:
    COperationTemplate() = default;

    // The step's record, then DWORD 0 (a version, ignored when read), DWORD
    // reserved, DWORD line, DWORD variant, double p1, double p2.
    void Serialize(CArchive& ar) override;

    DWORD m_Reserved = 0;
    int m_OperationIndex = 0;
    int m_VariantIndex = 0;
    double m_P1 = 0.0;
    double m_P2 = 0.0;
};

class CTechnology : public CObject {
    DECLARE_SERIAL(CTechnology)
public:
    enum Kind { kNotSet = 0, kWire = 1, kProfile = 2, kBoard = 3 };

    CTechnology() = default;
    CTechnology(const CTechnology&) = delete;
    CTechnology& operator=(const CTechnology&) = delete;
    ~CTechnology() override;

    // The kind, the grade, the six figures and both counts; the operations
    // are not copied (this record keeps its own).
    void Copy(const CTechnology& other);
    // Appends (the record owns it); null: "Operation==NULL!" and 1.
    int AddOperation(COperation* operation);
    void ClearOperations();

    // The material's price by a record's kind: for wire of the diameter
    // (mm) a metre's steel mass times 3.63 / 5; for a profile of the sheet
    // thickness (mm) a price by thickness times 1.4; else 3.63 x 1.4.
    static double UnitPrice(int kind, double size);
    double GetUnitPrice(double size) const { return UnitPrice(m_Kind, size); }
    // Fills a wire record from its guide's length (mm) and bends and the
    // wire's diameter: area, material, blank and bending costs. The first
    // build of the wire (operation 0) also adds its cutting and bending
    // steps; a rebuild recomputes the numbers only.
    void SetupWire(double guideLength, int bends, double diameter, int operation);
    // Fills a sheet-profile record from its generator line's length (mm)
    // and bends, the sheet's thickness and depth (mm): both faces' area,
    // material, blank and bending costs. Length, bends and steps stay.
    void SetupProfile(double guideLength, int bends, double thickness, double depth);

    // The grade's record, the operations (count, then each with its class),
    // BYTE 0, DWORD kind, six floats (area, wire factor, blank, work and
    // material costs, length), DWORD bends, DWORD reserved.
    void Serialize(CArchive& ar) override;

    BYTE m_Reserved = 0;
    int m_Kind = kNotSet;
    float m_Area = 0.0f;        // m2
    float m_WireFactor = 0.0f;  // wire only
    float m_BlankCost = 0.0f;
    float m_WorkCost = 0.0f;
    float m_MaterialCost = 0.0f;
    float m_Length = 0.0f;
    int m_Bends = 0;
    int m_Reserved2 = 0;
    CMaterialSort m_Sort;
    std::vector<COperation*> m_Operations;  // owned, in order of addition
};
