/*
 * Looks for PDF417 symbols among a page's image objects. Objects are collected as level and turned
 * candidates, the builder joins those that lie side by side, stacked or inside one another, and
 * IsCandidate judges a candidate by its size, runs and blackness. Build joins twice, strictly and
 * then with relaxed limits on copies of the strict result, and hands on both readings. The
 * builder's range tests need a list sorted by top, which its constructor provides.
 */
#include "Stages/BarCode/BarcodePDF417Extractor.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BarCode/BarcodeLocatorTools.h"

using namespace BarcodeLocation;

namespace {

constexpr DWORD PDF417Kind = 0x20;
// The settings the host reads level and turned symbols with.
constexpr int levelSetting = 5;
constexpr int turnedSetting = 10;

// round(B / Rh): the mean thickness of the bars; 0 without runs.
int MeanBarThickness(const CBarcode2DExtractor::CBarcode& candidate) {
    // Without runs the 0 also brings the horizontal tolerance of AreNear down to 0. For example,
    // 1200 black pixels in 300 runs give bars 4 pixels thick.
    return candidate.Statistics.horizontalRuns <= 0
                   ? 0
                   : RoundedDivision(candidate.Statistics.blackPixels, candidate.Statistics.horizontalRuns);
}

} // namespace

bool LiesInsideAndMeets(const CBarcode2DExtractor::CBarcode& node, const CBarcode2DExtractor::CBarcode& other) {
    // Containment of the rectangles alone would also accept a piece lying in an empty part of the
    // node's region. The test is one-sided: a node inside the other does not pass.
    return IsInside(other, node) &&
           (node.Region.IntersectsRect(other.ToRect()) || node.Region.Intersects(other.Region));
}

bool MergeIntoFirst(CBarcode2DExtractor::CBarcode*& node, CBarcode2DExtractor::CBarcode* other) {
    // Either object may survive, which is why node is a reference. After the call only node may be
    // used; the caller's second pointer is either deleted or the same object as node.
    if (ByTopThenLeft<CBarcode2DExtractor::CBarcode>(other, node)) {
        other->Merge(*node);
        delete node;
        node = other;
    } else {
        node->Merge(*other);
        delete other;
    }
    return true;
}

CBarcodePDF417Extractor::CBarcodePDF417Builder::CBarcodePDF417Builder(CBarcodeList& list, int resolution, bool relaxed)
    : CAbstractObjectBuilder<CBarcode>(list), resolution(resolution), reach(PointsToPixels(6, resolution)),
      relaxed(relaxed) {
    // The range tests compare tops with bottoms only, so they presume this order.
    OxObj::SortList(list, ByTopThenLeft<CBarcode2DExtractor::CBarcode>);
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::IsInForwardRange(const CBarcode* node,
                                                                      const CBarcode* next) const {
    // With a reach of 25 pixels a node ending at 400 still sees candidates starting at 450. This
    // is wider than the vertical tolerance of AreStacked, so the range itself rules out no pair
    // that could be joined.
    return next->top <= node->bottom + 2 * reach;
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::IsInBackwardRange(const CBarcode* node,
                                                                       const CBarcode* previous) const {
    return node->top <= previous->bottom + 2 * reach;
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::TryMerge(CBarcode*& node, CBarcode* other) {
    if (!LiesInsideAndMeets(*node, *other) && !AreStacked(*node, *other) && !AreSideBySide(*node, *other)) {
        return false;
    }
    return MergeIntoFirst(node, other);
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::AreNear(const CBarcode& node, const CBarcode& other) const {
    const int smallerHeight = std::min(node.Height(), other.Height());
    const int byHeight = relaxed ? 2 * smallerHeight / 3 : smallerHeight / 4;
    const int thickness = std::min(MeanBarThickness(node), MeanBarThickness(other));
    const int byThickness = (relaxed ? 16 : 12) * thickness;
    // The stricter of the two limits holds. For heights 40 and 60 and a bar thickness of 3, the
    // strict pass allows min(10, 36) = 10 pixels and the relaxed one min(26, 48) = 26, both
    // horizontally only.
    return node.TouchesWithTolerance(other, std::min(byHeight, byThickness), 0);
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::AreSideBySide(const CBarcode& node, const CBarcode& other) const {
    // Pieces of one row must share some height; rectangles that merely meet at a top or bottom
    // edge do not.
    if (node.HorizontalGap(other) > resolution / 5 || !(node.top < other.bottom && other.top < node.bottom)) {
        return false;
    }
    if (!AreNear(node, other)) {
        return false;
    }
    const std::int64_t dx = std::int16_t((node.left + node.right) / 2) - std::int16_t((other.left + other.right) / 2);
    const std::int64_t dy = std::int16_t((node.top + node.bottom) / 2) - std::int16_t((other.top + other.bottom) / 2);
    const bool contained = (node.top >= other.top && node.bottom <= other.bottom) ||
                           (other.top >= node.top && other.bottom <= node.bottom);
    // Unless one vertical span contains the other, the centres must be at least ten times as far
    // apart across as down: with dy 6, a dx of 50 is refused and 60 passes.
    if (std::abs(dx) < 10 * std::abs(dy) && !contained) {
        return false;
    }
    const std::int64_t hmax = std::max(node.Height(), other.Height());
    const std::int64_t hmin = std::min(node.Height(), other.Height());
    // Against a height of 40, the strict pass accepts less than 50 and the relaxed one less than
    // 120.
    return relaxed ? hmax < 3 * hmin : 4 * hmax < 5 * hmin;
}

bool CBarcodePDF417Extractor::CBarcodePDF417Builder::AreStacked(const CBarcode& node, const CBarcode& other) const {
    // One row has to fit within the other's width, give or take the reach on each side, but either
    // may be the wider one.
    const bool otherWithin = other.left >= node.left - reach && other.right <= node.right + reach;
    const bool nodeWithin = node.left >= other.left - reach && node.right <= other.right + reach;
    if (!otherWithin && !nodeWithin) {
        return false;
    }
    const int wmin = std::min(node.Width(), other.Width());
    const int wmax = std::max(node.Width(), other.Width());
    if (wmin <= 0) {
        OX_INTERNAL_ERROR_AT("BarcodePDF417Extractor", 113);
        return false;
    }
    // A narrow fragment may still join a wide row: 20 pixels go with 340, but not with 341.
    if (wmax > 17 * wmin) {
        return false;
    }
    // The tolerance is vertical only. A reach of 25 gives 4 pixels, and the minimum of 1 matters
    // when the reach is below 6.
    return node.TouchesWithTolerance(other, 0, std::max(1, reach / 6));
}

bool CBarcodePDF417Extractor::IsEnabled(IBarcodeParameters* params) const {
    return (params->GetTypeMask() & PDF417Kind) != 0;
}

void CBarcodePDF417Extractor::SetRecognitionParameters(IBarcodeParameters* params, const CBarcode&, bool vertical) {
    // The mask is replaced, not narrowed, so a candidate found here is read for this one kind
    // whatever else was asked for.
    params->SetTypeMask(PDF417Kind);
    params->SetSetting(vertical ? turnedSetting : levelSetting);
}

void CBarcodePDF417Extractor::CollectFromObjects(CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        bool letter = false;
        // Objects of other kinds keep letter false and are taken both ways. The blackness limit is
        // 45 percent: of 1000 pixels, 449 black ones can still be a letter, 450 cannot.
        if (object->Kind() == IOK_Simple) {
            const CSimpleImageObject& simple = static_cast<const CSimpleImageObject&>(*object);
            // A clear letter that is no solid blot is no part of a symbol.
            letter = simple.GetLetterQuality() >= CQuality::Level(682) &&
                     simple.GetBit15Quality() <= CQuality::Level(102) &&
                     20 * std::int64_t(simple.Statistics().blackPixels) < 9 * std::int64_t(object->GetArea());
        }
        if (!letter) {
            AddHorizontalCandidate(*object);
        }
        // The letter test bars an object from level candidates only; it is still offered for
        // turned ones.
        AddVerticalCandidate(*object);
    }
}

bool CBarcodePDF417Extractor::IsCandidate(const CBarcode& c) const {
    const std::int64_t w = c.Width();
    const std::int64_t h = c.Height();
    const std::int64_t black = c.Statistics.blackPixels;
    const std::int64_t rh = c.Statistics.horizontalRuns;
    const std::int64_t rv = c.Statistics.verticalRuns;
    const std::int64_t area = c.Region.Area();
    if (w < MinimumStroke() || h < MinimumStroke()) {
        return false;
    }
    // On average each row needs 18 black runs and each column 0.6. An area 200 wide and 60 high
    // needs 1080 horizontal and 120 vertical runs.
    if (rh < 18 * h || rv < (3 * w) / 5) {
        return false;
    }
    if (area > 6 * black) {
        return false;
    }
    if (RoundedDivision(black, rh) > w / 8) {
        return false;
    }
    // The run test above already gives at least 18 runs per row, so with a positive height this
    // cannot hold; it guards the divisor below.
    if (rh <= h) {
        OX_INTERNAL_ERROR_AT("BarcodePDF417Extractor", 294);
        return false;
    }
    // A row of n runs has n - 1 gaps between them, so rh - h counts the gaps when every row has a
    // run: 60 rows of 20 runs have 1140. Like the mean bar, the mean gap may be at most an eighth
    // of the width.
    return RoundedDivision(area - black, rh - h) <= w / 8;
}

void CBarcodePDF417Extractor::Build(CBarcodeList& list) {
    {
        CBarcodePDF417Builder builder(list, Resolution(), false);
        builder.Build();
    }
    // The relaxed pass may join what the strict one kept apart, so it works on copies and the
    // strict results stay available.
    CBarcodeList relaxedList;
    for (CBarcode* c = list.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        relaxedList.AddLast(c->Copy());
    }
    {
        CBarcodePDF417Builder builder(relaxedList, Resolution(), true);
        builder.Build();
    }
    OxObj::SortList(list, ByTopThenLeft<CBarcode2DExtractor::CBarcode>);
    OxObj::SortList(relaxedList, ByTopThenLeft<CBarcode2DExtractor::CBarcode>);
    for (CBarcode* c = relaxedList.First(); c != nullptr;) {
        // Taken before c can be deleted below.
        CBarcode* next = CBarcodeList::Next(c);
        for (const CBarcode* kept = list.First(); kept != nullptr; kept = CBarcodeList::Next(kept)) {
            // The cast compares the rectangles alone; differing regions or statistics do not save
            // a relaxed copy.
            if (static_cast<const CRectangularArea&>(*kept) == *c) {
                delete c;
                break;
            }
        }
        c = next;
    }
    // The remaining relaxed candidates follow the strict ones, so the list as a whole may no
    // longer be in (top, left) order.
    list.AddListLast(relaxedList);
}
