// A document that the factory finds as the active one, and the measures the
// factory tests compare with hand values.
#pragma once

#include "../document/doc_fixture.h"

#include "document/figure.h"
#include "furniture/fabric.h"
#include "solids/solid.h"

#include <cmath>

namespace fabric_fixture {

class FabricTest : public doctest::ActiveDocTest {
protected:
    // Figures of the document whose class is named (its own list).
    int Count(const char* className) { return doc.CountOfClass(className); }
    CFurnitureFabric fabric;
};

inline CBoundBox Box(CFigure* f)
{
    CBoundBox box;
    f->GetBoundBox(box);
    return box;
}

inline double Volume(CSolid* s) { return s->GetVolume(0.5); }

}  // namespace fabric_fixture
