#pragma once

// "CompareByShadow": a reading that cuts a shaded margin off a scanned page (a shadow
// instance whose inner reading covers the page without the band) against a reading
// that keeps the margin. Every found block of the other reading outside the inner
// region is asked whether it looks like scanner shadow or noise (the score rises,
// favouring the shadow reading) or like text, tables or rules (the score falls).

#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Stages/Lines/LineExtractor.h"
#include "Page/Results/FoundTableBlock.h"

// Positive favours the first instance; 0 unless one of the two is itself a shadow
// instance (a shadow instance under another wrapper does not count).
int CompareByShadow(const CDocumentModelContext& context, CDocumentModelInstance* first,
                    CDocumentModelInstance* second);

// One comparison: the size unit of the two readings and the page's stored region of
// matrix print. The context's store must hold extracted objects.
class CShadowComparison {
public:
    CShadowComparison(const CDocumentModelContext& context, CDocumentModelInstance& first,
                      CDocumentModelInstance& second);
    CShadowComparison(const CShadowComparison&) = delete;
    CShadowComparison& operator=(const CShadowComparison&) = delete;

    // The size unit in pixels: the mean of the two text heights, the known one of
    // them, or 10 points when neither reading has one.
    int Unit() const { return unit; }

    // The evidence, summed over the other reading's blocks outside the shadow
    // reading's inner region, that those blocks are shadow or noise.
    int ShadowScore(const CShadowDocumentModelInstance& shadow, CDocumentModelInstance& other);

    // -24 (clean text) to 24 (noise), 0 with less than two units of text evidence, 10
    // when the rejected rows alone are noise enough; skip leaves the rejected rows
    // out. A vertical area is read on the request's quarter-turned page.
    int NoiseScore(const Rgn::CRegion& region, bool inverted, bool vertical, bool skip);

    // The text evidence of one part of a block cut by the inner region's halves: the
    // rejected rows of the block's extraction that meet the part count against it,
    // the lines that meet it for it; never below -10. Lines, failures and area are
    // in the coordinates of the objects (the turned page for a vertical block); x is
    // the part's edge towards the cut.
    int HalfScore(const Rgn::CRegion& part, const CLineArray& lines, const OxObj::CArray<CLineInterval>& failures,
                  const Rgn::CRegion& area, int x, const CFoundTextBlock& block);

    // The words of a line that a part keeps against those it cuts off: a lone
    // confident word away from the cut sitting on the line's middle counts for text,
    // letter-like pieces spanning the line do too; everything else against.
    static int WordsScore(const OxObj::CArray<const CImageObject*>& inside,
                          const OxObj::CArray<const CImageObject*>& outside, const CLineDocumentModelObject& line,
                          int x, bool contentsBand);

private:
    const CDocumentModelContext& context;
    CExtractedImageObjects& objects;
    int resolution;
    int unit = 1;
    // The stored matrix-print region in the store's image; null without stored data.
    OxObj::CPtr<Image::IRegion> storedRegion;

    // The state of one ShadowScore call.
    Rgn::CRegion inner;
    CRectangularArea innerRect;
    const Rgn::CRegion* innerObjects = nullptr;
    Rgn::CRegion text;
    CRectangularArea extent;

    void CopyStoredRegion();
    bool SkipsFailures(const CRect16& tableRect) const;
    CExtractedImageObjects& ObjectsOf(bool vertical, OxObj::CRect& turnedPage) const;
    CLineExtractionOptions LineOptions(bool inverted, bool lastSwitch) const;

    int WhollyOutsideScore(const CFoundBlock& block);
    int PartlyOutsideScore(const CFoundBlock& block, const Rgn::CRegion& outside);
    int TextWhollyOutside(const CFoundTextBlock& block);
    int TableWhollyOutside(const CFoundTableBlock& table);
    int TextPartlyOutside(const CFoundTextBlock& block, const Rgn::CRegion& outside);
    int HalvesScore(const CFoundTextBlock& block, const Rgn::CRegion& outside);
    int LineScore(const Rgn::CRegion& part, const CLineDocumentModelObject& line, int x, const CFoundTextBlock& block,
                  CExtractedImageObjects& lineObjects);
    int NoiseScoreOver(const Rgn::CRegion& region, CExtractedImageObjects& source, bool inverted, bool skip);

    bool LiesBeyondAtEdge(const CRectangularArea& rect, bool vertical) const;
    bool IsGapFilled(const CRectangularArea& rect) const;
    bool HasNearbyOutsideObjects(const CRectangularArea& rect, bool inverted) const;
    void SeparatorsMeeting(const Rgn::CRegion& region, OxObj::CArray<const CImageObject*>& out) const;
    int SeparatorShare(const Rgn::CRegion& region) const;
    int SeparatorLengths(const OxObj::CArray<const CImageObject*>& separators, const Rgn::CRegion& region) const;
};
