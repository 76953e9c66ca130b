#pragma once

// Turns the run-length image of a page into its final lists of horizontal and
// vertical black separators: extracts both directions with the inverted zones
// counted as black, lowers the quality of separators inside inverted zones, of those
// that look like parts of text and of those in dense sets of parallel lines, drops
// the weak ones, and keeps a doubtful separator only when both its ends meet
// something that can hold a line: another separator, an inverted zone or the page
// border. It also removes found separators from an image, so that later stages see
// the text without its rules.

#include <vector>

#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImageBody.h"

class CBlackSeparatorManager {
public:
    explicit CBlackSeparatorManager(int resolution);

    // The request builds only the legacy block model: words from letters recognised by
    // their shape, with the gap factor doubled.
    bool legacyOnly = false;
    // A recognition language is Chinese, Japanese or Korean.
    bool cjk = false;
    // No words, no word and parallel-line filters and no end-connection filter.
    bool skipFilters = false;

    // Empties the output and fills it with the horizontal separators, then the
    // vertical ones. The region's pixels and those of the inverted zones (kind 1,
    // only read) count as black.
    void ExtractSeparators(const OxObj::CPtr<CRLEImageBody>& image, const Rgn::CRegion& region,
                           const CImageObjectList& invertedZones, CImageObjectList& output) const;

    // Replaces the image by a copy without the separators: the pixels of sure ones
    // (quality 768 and more) are cut out, and runs that lie wholly inside a doubtful
    // one are dropped. The image the reference held before is not changed.
    static void ApplySeparatorRegions(const CImageObjectList& separators, OxObj::CPtr<CRLEImageBody>& image);

    // The steps of ExtractSeparators on lists of separators of one direction each.
    // Words around a separator of their own size lower its quality.
    void FilterByWords(CImageObjectList& separators, bool horizontal, const CImageObjectList& horizontalWords,
                       const CImageObjectList& verticalWords) const;
    // Of the shapes the word rating did not take for text, those that are letters
    // of a line: a word taken for text, at least half as tall, stands on the same
    // base line close beside it (a large capital or ascender of a hairline face
    // beside its small letters).
    std::vector<CRectangularArea> LetterShapes(const std::vector<CRectangularArea>& rejected,
                                               const CImageObjectList& horizontalWords) const;
    // A separator that is a stroke of such a letter (inside it, the letter
    // reaching well across it) is at most doubtful: it stays only while its ends
    // are held, as a box's sides hold each other.
    void FilterStrokesOfShapes(CImageObjectList& separators, bool horizontal,
                               const std::vector<CRectangularArea>& letters) const;
    // A sure horizontal separator inside a shape of the word building (a word, or a
    // shape the rating did not take for text) of the height of display type, that
    // reaches well across it but is no more than twelve times as tall, may be
    // the bars of a row of large letters (the tops of "ETTE"), strung into one line
    // over the gaps between the letters: it loses quality as the extractor's
    // spacing of breaks says. A rule or an underline touched by the letters runs
    // on unbroken and keeps its quality.
    void FilterBarsOfType(CImageObjectList& separators, const std::vector<CRectangularArea>& shapes,
                          const CRLEImageBody& image) const;
    // A separator with much of its length beside other parallel separators within
    // 5 pt loses quality.
    void FilterParallel(CImageObjectList& separators, bool horizontal) const;
    // Drops the weak separators; a doubtful one (below 768) stays only while both its
    // ends meet an inverted zone, the page border, a sure perpendicular separator or a
    // remaining doubtful perpendicular one.
    void FilterByEnds(CImageObjectList& horizontal, CImageObjectList& vertical, const CImageObjectList& invertedZones,
                      const CRectangularArea& page) const;

private:
    OxObj::rational endTolerance = OxObj::rational(5);
    OxObj::rational parallelTolerance = OxObj::rational(5);
    int resolution;

    // The rated words of both directions, and the boxes of the horizontal words
    // the rating did not take for text.
    void BuildWords(const OxObj::CPtr<CRLEImageBody>& image, CImageObjectList& horizontalWords,
                    CImageObjectList& verticalWords, std::vector<CRectangularArea>& rejectedShapes) const;
};
