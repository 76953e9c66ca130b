/*
 * Finds vertical rules that have text running across them and gives them the transparent class.
 * Classify first cuts each vertical rule where horizontal rules cross it, then fills the objects
 * map with the text objects, and then asks IsTransparent about every vertical piece. Cutting has
 * to come first, because a long rule may pass through text in one table cell and bound a column in
 * the next. The pieces stay in the caller's separator list, which therefore grows, while the text
 * objects are left as they are.
 */
#include "Legacy/La7/TransparentSeparatorClassifier.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Types/GlobalContext.h"

namespace LA7 {

namespace {

constexpr std::uint32_t HorizontalRule = ClassBit2;
constexpr std::uint32_t VerticalRule = ClassBit3;
constexpr std::uint32_t TransparentRule = ClassBit27;
// Words, lines and the class-14 objects are the text the map holds.
constexpr std::uint32_t WordClasses = ClassBit9 | ClassBit12;
constexpr std::uint32_t LineClasses = ClassBit10 | ClassBit13;
constexpr std::uint32_t TextClasses = WordClasses | LineClasses | ClassBit14;
// The fourth word or line that touches the rule makes it transparent.
constexpr int wordsThroughRule = 4;
// A text line across the rule is longer than 30 points.
constexpr int lineAcrossPoints = 30;

COldImageObject& Old(CImageObject* object) {
    COldImageObject* old = dynamic_cast<COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

// The product is formed in 64 bits: 100000 pixels times a height of 30000 would overflow 32. The
// division rounds down.
std::int32_t ShareByHeight(std::int32_t count, int newHeight, int oldHeight) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * newHeight / oldHeight);
}

// The counts of a piece of the new height cut from a rule of the old height.
void SetPieceCounts(COldImageObject& piece, const CComponentStatistics& old, int oldHeight) {
    if (piece.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TransparentSeparatorClassifier", 62);
    }
    // Counts not scaled below, such as verticalRuns, keep the whole rule's value. A thin piece
    // still gets at least 1: 10 black pixels at 5 of 100 rows would round down to 0.
    CComponentStatistics statistics = old;
    statistics.blackPixels = std::max(1, ShareByHeight(old.blackPixels, piece.Height(), oldHeight));
    statistics.horizontalRuns = std::max(1, ShareByHeight(old.horizontalRuns, piece.Height(), oldHeight));
    statistics.fourthCount = ShareByHeight(old.fourthCount, piece.Height(), oldHeight);
    if (statistics.blackPixels == 0 || statistics.horizontalRuns == 0) {
        OX_INTERNAL_ERROR_AT("TransparentSeparatorClassifier", 63);
    }
    piece.SetStatistics(statistics);
}

// Vertical overlap of at least half the larger height, neither height more than
// twice the other.
bool OnOneTextLine(const CImageObject& a, const CImageObject& b) {
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int larger = std::max(a.Height(), b.Height());
    return 2 * overlap >= larger && a.Height() <= 2 * b.Height() && b.Height() <= 2 * a.Height();
}

} // namespace

void CutVerticalRule(CImageObjectList& separators, COldImageObject& rule, int y) {
    // Leaves at least one row for the upper piece and two for the lower, since SetPieceCounts
    // raises an error on an empty piece.
    if (y <= rule.top || y >= rule.bottom - 1) {
        return;
    }
    // Counts and height are taken before the edges move, because both pieces are shares of the
    // whole: 400 black pixels over 100 rows, cut 25 rows down, become 100 and 300.
    const CComponentStatistics old = rule.Statistics();
    const int oldHeight = rule.Height();
    COldImageObject* upper = static_cast<COldImageObject*>(rule.Clone(false));
    // The upper piece goes in front, so the pieces follow each other from top to bottom, and the
    // caller's reference remains the lower one, ready for a cut further down.
    separators.InsertBefore(&rule, upper);
    upper->bottom = static_cast<std::int16_t>(y);
    rule.top = static_cast<std::int16_t>(y);
    SetPieceCounts(*upper, old, oldHeight);
    SetPieceCounts(rule, old, oldHeight);
}

CTransparentSeparatorClassifier::CTransparentSeparatorClassifier(const CImageObjectList& textObjects,
                                                                 const OxObj::CRect& pageRect)
    : textObjects(textObjects), pageRect(pageRect) {}

void CTransparentSeparatorClassifier::Classify(CImageObjectList& separators) {
    CutAtCrossings(separators);
    BuildMap();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        COldImageObject& rule = Old(object);
        if (rule.ClassBits().HasAll(VerticalRule) && IsTransparent(rule)) {
            rule.ClassBitsForUpdate().Assign(TransparentRule);
        }
    }
}

void CTransparentSeparatorClassifier::CutAtCrossings(CImageObjectList& separators) {
    std::vector<const COldImageObject*> horizontals;
    std::vector<COldImageObject*> verticals;
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        COldImageObject& rule = Old(object);
        if (rule.ClassBits().HasAll(HorizontalRule)) {
            horizontals.push_back(&rule);
        }
        if (rule.ClassBits().HasAll(VerticalRule)) {
            verticals.push_back(&rule);
        }
    }
    // The order by top allows the early break below and yields the cuts in ascending order, so
    // each next cut falls into the lower piece that the last one left.
    std::stable_sort(horizontals.begin(), horizontals.end(),
                     [](const COldImageObject* a, const COldImageObject* b) { return a->top < b->top; });
    // A horizontal rule must pass the vertical one by a fifth of an inch on every side.
    const int margin = CGlobalContext::Current().resolution / 5;
    for (COldImageObject* vertical : verticals) {
        // The rows are collected before any cut is made, because a cut moves the rule's top and
        // the margins must be measured against the whole rule. Equal rows do no harm: the second
        // is at the top by then and is ignored.
        std::vector<int> cuts;
        for (const COldImageObject* h : horizontals) {
            if (h->top >= vertical->bottom) {
                break;
            }
            if (h->top > vertical->top && vertical->left + margin < h->right && h->left < vertical->right - margin &&
                vertical->top + margin < h->bottom && h->top < vertical->bottom - margin) {
                cuts.push_back(h->top);
            }
        }
        for (int y : cuts) {
            CutVerticalRule(separators, *vertical, y);
        }
    }
}

void CTransparentSeparatorClassifier::BuildMap() {
    for (CImageObject* object = textObjects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (Old(object).ClassBits().HasAny(TextClasses)) {
            map.AddObject(object);
        }
    }
    map.Build(pageRect);
}

bool CTransparentSeparatorClassifier::IsTransparent(const COldImageObject& rule) const {
    const int resolution = CGlobalContext::Current().resolution;
    // Text within a fiftieth of an inch of the rule is judged against it.
    const int near = resolution / 50;
    // At 300 dpi near is 6 pixels and lineAcross 125.
    const int lineAcross = PointsToPixels(lineAcrossPoints, resolution);
    OxObj::CArray<CImageObject*> found;
    map.FindObjects(OxObj::CRect(rule.left - near, rule.top, rule.right + near, rule.bottom), found);
    std::vector<const COldImageObject*> objects;
    for (CImageObject* object : found) {
        objects.push_back(&Old(object));
    }
    // Sorted by left edge, both loops below can stop at the first object beyond the rule, and a
    // partner for an object is sought among those that start no further left.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const COldImageObject* a, const COldImageObject* b) { return a->left < b->left; });
    int wordsTouching = 0;
    for (size_t i = 0; i < objects.size() && objects[i]->left < rule.right + near; i++) {
        const COldImageObject& r = *objects[i];
        // The larger of the two signed gaps is negative when the object overlaps the rule's
        // columns, so overlapping objects count as close.
        const bool close = std::max(r.left - rule.right, rule.left - r.right) <= near;
        const bool inside = rule.top < r.top && r.bottom < rule.bottom;
        if (!close || !inside) {
            continue;
        }
        // Text crosses the rule: it reaches at least its height beyond both sides.
        const int side = std::min(rule.left - r.left, r.right - rule.right);
        const int h = r.Height();
        // A text 20 high and 70 wide must stick out at least 20 pixels on both sides. For class 14
        // it is enough to be wider than high and to stick out half the height.
        if ((3 * h < r.Width() && side >= h) || (r.ClassBits().HasAny(ClassBit14) && h < r.Width() && side >= h / 2)) {
            return true;
        }
        // The counter moves only for words whose box meets the rule, as the increment comes last
        // in the condition.
        if (r.ClassBits().HasAny(WordClasses) && r.Intersects(rule.Rect()) && ++wordsTouching == wordsThroughRule) {
            return true;
        }
        if (r.left + 2 < rule.right && rule.left < r.right - 2) {
            if (r.Width() > lineAcross) {
                return true;
            }
        } else if (r.left <= rule.right) {
            // The text stops at the rule or barely enters it, so it may be the left half of a line
            // that continues beyond. The first object on the same text line decides: widths of 70
            // and 60 add up to 130 and exceed 125 at 300 dpi.
            for (size_t j = i + 1; j < objects.size() && objects[j]->left < rule.right + near; j++) {
                if (OnOneTextLine(r, *objects[j])) {
                    if (r.Width() + objects[j]->Width() > lineAcross) {
                        return true;
                    }
                    break;
                }
            }
        }
    }
    return false;
}

} // namespace LA7
