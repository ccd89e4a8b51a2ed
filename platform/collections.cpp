/*
 * Supplies the serialization definitions that CObArray and CObList declare.
 */
#include "platform/collections.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CObList, CObject, 0)
