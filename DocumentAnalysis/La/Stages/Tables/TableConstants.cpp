#include "Stages/Tables/TableConstants.h"

#include "Export/RationalFunctions.h"

const OxObj::rational TableBlockMargin(3, 2);
// Made after the margin it is derived from (same translation unit, in order).
const int TableEdgeTolerance = static_cast<int>(RationalTimesInt(TableBlockMargin, 2));
const CImageObjectClassBits LegacyMovedClassMask(ClassPair2And3Mask | ClassPair4And5Mask | ClassPair28And29Mask);
const CImageObjectClassBits LegacyBlockClassMask(ClassLevel2Mask);
