/*
 * Marks the object as a table on construction; a clone starts from a default table object,
 * receives the old-object data and then the shared structure pointer.
 */
#include "Legacy/La7/LA7TableImageObject.h"

#include "OxObj/Exception.h"

namespace LA7 {

CTableImageObject::CTableImageObject(const CRectangularArea& rect) : CDerivedFromOldImageObject(rect) {
    ClassBitsForUpdate().Assign(TableBit);
}

CImageObject* CTableImageObject::Clone(bool transpose) const {
    if (transpose) {
        OX_INTERNAL_ERROR_AT("LA7TableImageObject", 12);
        return nullptr;
    }
    CTableImageObject* copy = new CTableImageObject();
    CopyOldDataTo(*copy, false);
    copy->table = table;
    return copy;
}

} // namespace LA7
