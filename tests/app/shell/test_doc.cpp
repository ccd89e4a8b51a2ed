/*
 * Defines, in one source file, the run-time class support that CTestDoc's DECLARE_DYNCREATE
 * declares.
 */
#include "test_doc.h"

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
