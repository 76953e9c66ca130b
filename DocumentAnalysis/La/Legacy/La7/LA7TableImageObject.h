#pragma once

// The old image object that carries a found table into the legacy document tree: an
// object of class 0x20000 sharing the table structure the table analysis found.

#include <cstdint>

#include "OxObj/Object.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

// The class bit of a table.
constexpr std::uint32_t TableBit = 0x20000;

class CTableImageObject : public CDerivedFromOldImageObject {
public:
    // A table object over the rectangle, of class 0x20000, without a structure.
    explicit CTableImageObject(const CRectangularArea& rect = CRectangularArea());

    // The table structure, shared by reference count.
    void SetTable(OxObj::CFastObject* structure) { table = structure; }
    OxObj::CFastObject* GetTable() const { return table.Get(); }

    // A copy of the old-object data sharing the structure; a transposed copy is an
    // internal error ("LA7TableImageObject" 12).
    CImageObject* Clone(bool transpose) const override;

private:
    OxObj::CPtr<OxObj::CFastObject> table;
};

} // namespace LA7
