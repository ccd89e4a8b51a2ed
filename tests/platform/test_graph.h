// Two small serialisable classes used to exercise the archive format.
#pragma once

#include "platform/archive.h"
#include "platform/collections.h"

class TNode : public CObject {
    DECLARE_SERIAL(TNode)
public:
    CString m_Name;
    LONG m_Value = 0;
    CObArray m_Children;  // not owned: the test graph may repeat objects

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_Name << m_Value;
        else ar >> m_Name >> m_Value;
        m_Children.Serialize(ar);
    }
};

class TLeaf : public CObject {
    DECLARE_SERIAL(TLeaf)
public:
    TLeaf() = default;
    TLeaf(WORD w, double d) : m_W(w), m_D(d) {}
    WORD m_W = 0;
    double m_D = 0;

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_W << m_D;
        else ar >> m_W >> m_D;
    }
};

// A class whose stored schema must match exactly.
class TStrict : public CObject {
    DECLARE_SERIAL(TStrict)
public:
    void Serialize(CArchive&) override {}
};
