// A document that the factory finds as the active one, and the measures the
// factory tests compare with hand values.
#pragma once

#include "../document/doc_fixture.h"

#include "document/figure.h"
#include "document/group.h"
#include "furniture/assembled.h"
#include "furniture/fabric.h"
#include "furniture/kitchen.h"
#include "furniture/tumba.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fabric_fixture {

// What the size-change tests build: a kitchen cabinet (of a door type), a
// cabinet with three drawers, or a bare carcass.
enum class Sized { Kitchen, Drawers, Carcass };

class FabricTest : public doctest::ActiveDocTest {
protected:
    // Figures of the document whose class is named (its own list).
    int Count(const char* className) { return doc.CountOfClass(className); }
    // The newest parameter of the expression.
    CParametr* LastParamOf(const char* text)
    {
        CParametr* found = nullptr;
        for (DWORD id = 1; id < 2000; ++id)
            if (CParametr* p = doc.GetParamById(CPartID(), id))
                if (p->GetExpression() == text) found = p;
        return found;
    }
    void Resize(CParametr* P, const char* value)
    {
        P->SetExpression(value, doc.GetParamOwner(P));
        P->m_Changed = 1;
        ASSERT_EQ(doc.GetParamOwner(P)->Recalculate(), 0);
        ASSERT_EQ(doc.UpdateByParams(), 0);
    }
    // The product at the sizes (width, height, depth); P gets the parameter
    // of the size asked for (0 width, 1 height, 2 depth).
    CFigure* BuildSized(Sized kind, int kitchenType, const char* const whd[3], int size, CParametr** P)
    {
        if (kind == Sized::Drawers) {
            CTumba t;
            t.m_WidthText = whd[0];
            t.m_HeightText = whd[1];
            t.m_DepthText = whd[2];
            for (double h : {200.0, 200.0, 300.0}) {
                DRAWER_ITEM item;
                item.m_Height = h;
                t.m_Drawers.push_back(item);
            }
            CAssembled* made = t.Generate(&doc);
            if (P) *P = LastParamOf(whd[size]);
            return made;
        }
        if (kind == Sized::Carcass) {
            fabric.CreateDefaultMaterials();
            CParametr* v[3] = {doc.AddParamAutoName(whd[0], nullptr), doc.AddParamAutoName(whd[1], nullptr),
                               doc.AddParamAutoName(whd[2], nullptr)};
            CAssembled* made = fabric.CreateCarcass(v[0], v[1], v[2], doc.AddParamValue(18), 2, 0);
            if (P) *P = v[size];
            return made;
        }
        CKitchen k;
        k.RenewNames(&doc);
        k.m_Type = kitchenType;
        k.m_WidthValue = whd[0];
        k.m_HeightValue = whd[1];
        k.m_DepthValue = whd[2];
        CFigure* made = k.Generate(&doc);
        CParametr* sizes[3] = {k.m_ParamWidth, k.m_ParamHeight, k.m_ParamDepth};
        if (P) *P = sizes[size];
        return made;
    }
    CFurnitureFabric fabric;
};

inline CBoundBox Box(CFigure* f)
{
    CBoundBox box;
    f->GetBoundBox(box);
    return box;
}

inline double Volume(CSolid* s) { return s->GetVolume(0.5); }

// The figures that carry geometry, in member order, groups opened.
inline void Leaves(CFigure* f, std::vector<CFigure*>& out, int depth = 0)
{
    if (!f || depth > 12) return;
    if (auto* g = dynamic_cast<CGroup*>(f)) {
        for (int i = 0; i < g->GetNumElements(); ++i) Leaves(g->GetElement(i), out, depth + 1);
        return;
    }
    out.push_back(f);
}

inline std::vector<CFigure*> Leaves(CFigure* f)
{
    std::vector<CFigure*> out;
    Leaves(f, out);
    return out;
}

// The solids of a product in member order, groups opened.
inline std::vector<CSolid*> SolidsOf(CFigure* product)
{
    std::vector<CSolid*> out;
    for (CFigure* f : Leaves(product))
        if (auto* s = dynamic_cast<CSolid*>(f)) out.push_back(s);
    return out;
}

// What a figure of the document shows: its class, id, name, box and, for a
// solid, its volume.
struct Shown {
    std::string key;
    CBoundBox box;
    double volume = 0;
    bool operator<(const Shown& o) const { return key < o.key; }
};

// Every figure of the document in its list's order.
inline std::vector<Shown> ShownFigures(CVexoDoc& d)
{
    std::vector<Shown> out;
    for (int i = 0; i < d.GetNumFigure(0); ++i) {
        CFigure* f = d.Get_Figure_by_index(i);
        if (!f) continue;
        Shown s;
        s.key = std::string(f->GetRuntimeClass()->m_lpszClassName) + " " + std::to_string(f->m_ID) + " " +
                f->m_Name.GetString();
        f->GetBoundBox(s.box);
        if (auto* solid = dynamic_cast<CSolid*>(f)) s.volume = Volume(solid);
        out.push_back(s);
    }
    return out;
}

}  // namespace fabric_fixture
