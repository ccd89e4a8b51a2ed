// CProduction: a production order, a table figure that prices one batch of
// an article from the materials bought for it and the common operations
// performed, and ends with the totals "Итого Материал" and "Итого Работа".
// Orders arrive with documents; their property command edits them in the
// order dialog, which the application installs.
//
// Its record is the table's, then DWORD version (0), the batch (int32), the
// materials and the works (object arrays).
#pragma once

#include "annotation/grid2d.h"
#include "production/common_operations.h"

#include <vector>

class CMaterialItem : public CObject {
    DECLARE_SERIAL(CMaterialItem)
public:
    CMaterialItem() = default;
    CMaterialItem(const char* name, float price, float qty) : m_Name(name), m_Price(price), m_Qty(qty) {}
    // Name, price and quantity (floats), spare and unit (int32).
    void Serialize(CArchive& ar) override;

    CString m_Name;
    float m_Price = 0.0f;
    float m_Qty = 0.0f;
    int m_Spare = 0;
    int m_Unit = 0;  // 0 "м.п.", 1 "м. кв.", 2 "кг.", 3 "шт."
};

class CProduction : public CGrid2D {
    DECLARE_SERIAL(CProduction)
public:
    CProduction();
    ~CProduction() override;
    void Serialize(CArchive& ar) override;
    // The order dialog (installed by the application), then the table laid
    // out again whether it ended with OK or Cancel.
    void EditProperties() override;

    int AddMaterial(CMaterialItem* item);
    int AddWork(COperationCommon* work);
    CMaterialItem* GetMaterial(int i) const;
    COperationCommon* GetWork(int i) const;
    int RemoveMaterial(int i);
    int RemoveWork(int i);
    int AddMaterialItem(const char* name, float price, float qty);
    int AddCommonWork(const char* name, float cost, float service, float qty, float total);
    // The lists as the table; rows are fitted to their texts on the canvas
    // at the scale when one is given.
    void FillTable(CPlanCanvas* canvas = nullptr, double scale = 0.0);
    // The totals of the last layout.
    float m_MaterialTotal = 0.0f;
    float m_WorkTotal = 0.0f;

    std::vector<CMaterialItem*> m_Materials;  // owned
    std::vector<COperationCommon*> m_Works;   // owned
    int m_Batch = 1;
};

// The order dialog; returns after it closed (the table is laid out by the
// caller). The application installs it; without it the table is only laid
// out again.
void SetProductionEditor(void (*edit)(CProduction* order));
