#pragma once

// The table stage of the legacy builder, on the root block of the X-Y tree: the
// paragraphs whose lines cover them evenly and cross no rule are handed to the page's
// table finder as candidates, each table it finds becomes a table object holding the
// objects inside it, and the table sticker glues fragments onto the tables.
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context. Internal errors are raised under the source name "Builder".

#include <vector>

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Regions/RegionN.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/Legacy/LegacyStages.h"
#include "OxObj/Rational.h"
#include "Page/Interpretation/TableModelStructure.h"

namespace LA7 {

// Nothing with the legacy-only switch or without the tables switch.
void BuildTables(CLA7BlocksModelGenerator& generator, const CBuilderSwitches& switches);

// The rectangles of the paragraph's parts, those overlapping vertically united into rows.
std::vector<CRectangularArea> MakeRows(const COldImageObject& paragraph);
// More than four rows whose horizontal coverage leaves little free at the sides.
bool HasEvenCoverage(const COldImageObject& paragraph, const std::vector<CRectangularArea>& rows);
// A vertical rule through the paragraph with text of its rows on both sides.
bool IsSplitByRule(const CImageObjectList& separators, const COldImageObject& paragraph,
                   const std::vector<CRectangularArea>& rows);
bool HasTextOnBothSides(const std::vector<CRectangularArea>& rows, const CRectangularArea& rule, int margin);
// The regions of the candidate paragraphs, their rows scaled by the rational.
void CollectTableCandidates(const CImageObjectList& objects, const CImageObjectList& separators,
                            const OxObj::rational& scale, OxObj::CArray<Rgn::CRegion>& candidates);
// A table object of the found table (rectangle times r over f) takes in the root's
// objects inside it and replaces the paragraphs it meets.
void MakeTableObject(CRXYCBlock& root, CTableModelStructure& table, int r, int f);

// Glues the fragments that lie on a table into it.
class CTableSticker : public CAbstractObjectBuilder<CImageObject> {
public:
    explicit CTableSticker(CImageObjectList& objects) : CAbstractObjectBuilder(objects) {}

    bool IsSeed(const CImageObject* element) const override;
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return element->top < seed->bottom;
    }
    bool IsInBackwardRange(const CImageObject*, const CImageObject*) const override { return true; }
};

} // namespace LA7
