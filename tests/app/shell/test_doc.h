// A small document for driving the shell in tests: a magic word and a
// counter, so that a file of anything else fails to open.
#pragma once

#include "platform/archive.h"
#include "platform/document.h"
#include "platform/exceptions.h"

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    DWORD m_nValue = 0;
    void DeleteContents() override { m_nValue = 0; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << CString("VEXOTEST") << m_nValue;
        } else {
            CString magic;
            ar >> magic;
            if (magic != "VEXOTEST") throw CArchiveException(CArchiveException::badSchema, "not a test document");
            ar >> m_nValue;
        }
    }
};
