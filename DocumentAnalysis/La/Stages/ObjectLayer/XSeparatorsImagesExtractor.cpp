/*
 * Moves vector images that are really separators out of the vector images into the separator
 * lists. The shared Extract reduces an image to one rectangle if IsAcceptable passes each of its
 * operations, lets Filter discard rectangles, and moves the images of the remaining ones to the
 * list given by Target. Rules are judged by length, proportion, the words on them and close
 * parallel neighbours, whereas gradient boxes stay only if they hold text. Both judgements rely on
 * a word map that was filled beforehand.
 */
#include "Stages/ObjectLayer/XSeparatorsImagesExtractor.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Stages/ObjectLayer/SuppliedGeometry.h"

namespace {

// Rules are at least this long, in points, and this many times longer than thick.
constexpr int minimumRuleLengthPoints = 30;
// A rule 300 pixels long may be up to 30 thick.
constexpr int ruleElongation = 10;
// Lines of shaded backgrounds are more than this wide on each side, in points.
constexpr int minimumShadingHalfWidthPoints = 6;

bool IsTallerThanWide(const CRectangularArea& r) { return r.Height() > r.Width(); }

// A negative text height means that none is known; the height of the box then stands in.
int WordHeight(const CXTextObject& word) {
    const int height = word.GetTextHeight();
    return height >= 0 ? height : word.GetRect().Height();
}

// The part of one axis a word surely covers: all of it between two real edges,
// the half at a real edge, else its middle line.
void RealExtent(int start, int end, bool startReal, bool endReal, std::int16_t& outStart, std::int16_t& outEnd) {
    // For an extent from 10 to 20, a real start alone gives 10 to 15, a real end alone 15 to 20,
    // and no real edge 15 to 16. The limits in the half cases keep at least one pixel, as for 10
    // to 11, where the middle falls on the start.
    const int middle = (start + end) / 2;
    if (startReal && endReal) {
        outStart = static_cast<std::int16_t>(start);
        outEnd = static_cast<std::int16_t>(end);
    } else if (startReal) {
        outStart = static_cast<std::int16_t>(start);
        outEnd = static_cast<std::int16_t>(std::max(middle, start + 1));
    } else if (endReal) {
        outStart = static_cast<std::int16_t>(std::min(middle, end - 1));
        outEnd = static_cast<std::int16_t>(end);
    } else {
        outStart = static_cast<std::int16_t>(middle);
        outEnd = static_cast<std::int16_t>(middle + 1);
    }
}

CRectangularArea RealPart(const CXTextObject& word) {
    const CRectangularArea r = word.GetRect();
    if (word.IsClosed()) {
        return r;
    }
    CRectangularArea part;
    RealExtent(r.left, r.right, word.IsLeftReal(), word.IsRightReal(), part.left, part.right);
    RealExtent(r.top, r.bottom, word.IsTopReal(), word.IsBottomReal(), part.top, part.bottom);
    return part;
}

// Whether the rule runs through the word's middle along its own length. A
// word's box reaches from the font's ascent to its descent, beyond the ink: the
// rules of a table set directly under a paragraph or over a line meet the boxes
// of that line's words with their ends only, and do not cross them.
bool RunsThroughMiddle(const CRectangularArea& rule, const CRectangularArea& word, bool vertical) {
    // The middle is kept doubled to avoid rounding: a word from 10 to 15 gives 25, so a rule from
    // 0 to 12 does not pass it (24), while one from 0 to 13 does (26).
    const int middle2 = vertical ? word.top + word.bottom : word.left + word.right;
    return vertical ? 2 * rule.top < middle2 && middle2 < 2 * rule.bottom
                    : 2 * rule.left < middle2 && middle2 < 2 * rule.right;
}

} // namespace

void CXSeparatorsImagesExtractorBase::Extract(CXObjectsSet& set) const {
    std::vector<CPiece> pieces;
    for (size_t i = 0; i < set.VectorImages.size(); i++) {
        const CXVectorImage& image = *set.VectorImages[i];
        if (image.Operations.empty()) {
            continue;
        }
        CRectangularArea rect;
        bool acceptable = true;
        // One unacceptable operation disqualifies the whole image, which then stays a vector
        // image.
        for (const auto& operation : image.Operations) {
            if (!IsAcceptable(*operation)) {
                acceptable = false;
                break;
            }
            rect.Union(rect, operation->GetRect());
        }
        if (!acceptable) {
            continue;
        }
        // Operations may draw beyond the image's own rectangle; only the part inside counts.
        rect = CRectangularArea::IntersectionOf(rect, image.GetRect());
        if (!rect.IsEmpty()) {
            pieces.push_back(CPiece{rect, i});
        }
    }
    Filter(pieces);
    // The pieces carry indices into the vector images, so that array must not change before this
    // point. The flags turn the surviving pieces back into a lookup by index.
    std::vector<bool> kept(set.VectorImages.size(), false);
    for (const CPiece& piece : pieces) {
        kept[piece.image] = true;
    }
    auto& target = Target(set);
    // Going backwards keeps the lower indices in step with the flags while images are erased; the
    // target therefore receives the images in reverse order.
    for (size_t i = set.VectorImages.size(); i-- > 0;) {
        if (kept[i]) {
            target.push_back(std::move(set.VectorImages[i]));
            set.VectorImages.erase(set.VectorImages.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CXSeparatorsImagesExtractorBase::FilterRules(std::vector<CPiece>& pieces) const {
    // At 300 dots per inch, 30 points are 125 pixels.
    const int minimumLength = PointsToPixels(minimumRuleLengthPoints, resolution);
    auto isNoRule = [&](const CPiece& piece) {
        const CRectangularArea& r = piece.rect;
        if (r.MaxSide() < minimumLength || r.MaxSide() < ruleElongation * r.MinSide()) {
            return true;
        }
        const bool vertical = IsTallerThanWide(r);
        int count = 0;
        int crossing = 0;
        long long heights = 0;
        for (const CXWordRecord* record : words.Overlapping(r)) {
            count++;
            heights += WordHeight(*record->word);
            const int direction = record->word->Direction();
            // Words of direction 0 or 2 run across a vertical rule, those of 1 or 3 across a
            // horizontal one. Words running along the rule are counted in the heights but not as
            // crossing.
            const bool across = vertical ? (direction == 0 || direction == 2) : (direction == 1 || direction == 3);
            if (across && RunsThroughMiddle(r, *record, vertical)) {
                crossing++;
            }
        }
        // A single crossing word is tolerated, two are not. The second test asks for words at
        // least twice as high on average as the rule is thick: heights of 10 and 12 give 22, which
        // passes for a thickness of 5 (20) but not of 6 (24). A piece without words stays.
        return count > 0 && (crossing > 1 || heights < 2LL * count * r.MinSide());
    };
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), isNoRule), pieces.end());

    // Both halves of a double rule go: no pair is one separator.
    std::vector<bool> paired(pieces.size(), false);
    // Pairs are only flagged here and removed afterwards, so a third parallel line can still be
    // matched with one that already has a partner.
    for (size_t i = 0; i < pieces.size(); i++) {
        for (size_t j = i + 1; j < pieces.size(); j++) {
            const CRectangularArea& a = pieces[i].rect;
            const CRectangularArea& b = pieces[j].rect;
            const bool vertical = IsTallerThanWide(a);
            if (vertical != IsTallerThanWide(b)) {
                continue;
            }
            // Negative when the two overlap across their thickness, which also satisfies the gap
            // test below.
            const int gap = vertical ? std::max(a.left, b.left) - std::min(a.right, b.right)
                                     : std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
            const int overlap = vertical ? std::min(a.bottom, b.bottom) - std::max(a.top, b.top)
                                         : std::min(a.right, b.right) - std::max(a.left, b.left);
            const int thickness = vertical ? std::max(a.Width(), b.Width()) : std::max(a.Height(), b.Height());
            const int shorter = vertical ? std::min(a.Height(), b.Height()) : std::min(a.Width(), b.Width());
            // Two rules 4 pixels thick pair at a gap of 2 but not of 3. If the shorter is 400
            // long, they must also run side by side for at least 50.
            if (gap <= thickness / 2 && overlap >= shorter / 8) {
                paired[i] = true;
                paired[j] = true;
            }
        }
    }
    std::vector<CPiece> single;
    for (size_t i = 0; i < pieces.size(); i++) {
        if (!paired[i]) {
            single.push_back(pieces[i]);
        }
    }
    pieces.swap(single);
}

bool CXBlackSeparatorsImagesExtractor::IsAcceptable(const CXVectorOperation& operation) const {
    if (operation.Type() == XVO_Line) {
        return static_cast<const CXVectorDrawLineOperation&>(operation).solid;
    }
    if (operation.Type() == XVO_FillRect) {
        return static_cast<const CXVectorFillRectOperation&>(operation).solid;
    }
    return false;
}

bool CXDottedSeparatorsImagesExtractor::IsAcceptable(const CXVectorOperation& operation) const {
    // Filled rectangles are not considered; a dotted separator consists of lines that are not
    // solid and nothing else.
    return operation.Type() == XVO_Line && !static_cast<const CXVectorDrawLineOperation&>(operation).solid;
}

bool CXGradientSeparatorsImagesExtractor::IsAcceptable(const CXVectorOperation& operation) const {
    if (operation.Type() == XVO_Line) {
        const auto& line = static_cast<const CXVectorDrawLineOperation&>(operation);
        // The limit applies to half the width, so the line must be more than 12 points wide in
        // full; thinner ones are not shading.
        return line.solid && line.IsAxisParallel() &&
               line.halfWidth > PointsToPixels(minimumShadingHalfWidthPoints, resolution);
    }
    if (operation.Type() == XVO_FillRect) {
        // No size is asked of a filled rectangle here; Filter decides by the text it holds.
        return static_cast<const CXVectorFillRectOperation&>(operation).solid;
    }
    return false;
}

void CXGradientSeparatorsImagesExtractor::Filter(std::vector<CPiece>& pieces) const {
    auto holdsNoText = [&](const CPiece& piece) {
        const CRectangularArea& r = piece.rect;
        long long contained = 0;
        long long crossing = 0;
        for (const CXWordRecord* record : words.Overlapping(r)) {
            const CRectangularArea word = *record;
            // An eighth of the word's height is the tolerance on each side: a word 40 high may
            // stick out by 5 pixels and still count as contained.
            const int a = WordHeight(*record->word) / 8;
            if (LiesInside(GrownBy(r, a), word)) {
                contained += word.Area();
                continue;
            }
            const CRectangularArea narrowed = GrownBy(r, -a);
            // A word that reaches into the box by no more than the tolerance is ignored.
            if (!word.Intersects(narrowed)) {
                continue;
            }
            const CRectangularArea real = RealPart(*record->word);
            // Only the part of the word vouched for by real edges can make it a crossing one, so a
            // box that is merely too generous does not count against the shading.
            if (real.Intersects(r) && !LiesInside(r, real)) {
                crossing += word.Area();
            }
        }
        // The contained text must have at least four times the area of the crossing text: 1000
        // pixels inside outweigh 250 crossing, but not 251. A box without contained words goes in
        // any case.
        return contained == 0 || contained < 4 * crossing;
    };
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), holdsNoText), pieces.end());
}
