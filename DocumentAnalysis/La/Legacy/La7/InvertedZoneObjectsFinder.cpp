/*
 * Locates dark bars in a run-length page image and picks out the components lying on them. Run
 * drives the steps in a fixed order, each leaving its result in member lists: components and
 * noise, then candidates, the cleaned image, zone groups, zones and finally objects. Lists are
 * kept sorted by top because the later sweeps stop early or advance a cursor on that order.
 * Growing works on the cleaned image, in which candidates are painted solid, while the darkness
 * test reads the original one. Rectangles are half-open throughout: right and bottom lie just
 * outside.
 */
#include "Legacy/La7/InvertedZoneObjectsFinder.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Export/RoundingDivisions.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/La7WordBuilder.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/OldObjectLists.h"
#include "Core/Objects/OldObjectOrders.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"

namespace {

constexpr std::uint32_t InvertedBit = ClassBit23;

// The 64-bit parameters let callers form products without overflow, but both values are narrowed
// to int before the division, so they must fit an int by then.
int Nearest(std::int64_t numerator, std::int64_t denominator) {
    return DivideRoundedAwayFromZero(static_cast<int>(numerator), static_cast<int>(denominator));
}

// A null pointer also ends in the internal error, because dynamic_cast returns null for it.
COldImageObject& Old(CImageObject* object) {
    COldImageObject* old = dynamic_cast<COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

// Black pixels of the image inside the rectangle (clipped to the image).
std::int64_t BlackIn(const CRLEImageBody& image, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.Width());
    bottom = std::min(bottom, image.Height());
    if (left >= right || top >= bottom) {
        return 0;
    }
    std::int64_t black = 0;
    for (int y = top; y < bottom; y++) {
        black += RLELine::LengthBetween(image.RowStart(y), 1, left, right);
    }
    return black;
}

// A strip of the image and its black pixels; empty once it leaves the image.
struct CStrip {
    int left;
    int top;
    int right;
    int bottom;

    // The order of the sides is tested before multiplying; otherwise a strip inverted in both
    // directions would give a positive product.
    std::int64_t Area() const {
        return left < right && top < bottom ? static_cast<std::int64_t>(right - left) * (bottom - top) : 0;
    }
};

// A strip wholly outside the image comes back inverted, not normalised: in an image 1000 wide,
// columns 1010 to 1030 become 1010 to 1000. Area reports 0 for it, which is how callers notice the
// image edge.
CStrip Clipped(CStrip strip, const CRLEImageBody& image) {
    strip.left = std::max(strip.left, 0);
    strip.top = std::max(strip.top, 0);
    strip.right = std::min(strip.right, image.Width());
    strip.bottom = std::min(strip.bottom, image.Height());
    return strip;
}

// At least 95 % of the strip is black (a strip of no pixels never is).
bool IsFilled(const CRLEImageBody& image, const CStrip& strip) {
    const std::int64_t area = strip.Area();
    // Both sides are multiplied out to stay in integers: a strip of 200 by 20 has 4000 pixels and
    // needs 3800 black ones.
    return area > 0 && 100 * BlackIn(image, strip.left, strip.top, strip.right, strip.bottom) >= 95 * area;
}

OxObj::CRect ToRect(const CStrip& strip) { return OxObj::CRect(strip.left, strip.top, strip.right, strip.bottom); }

// Rectangles that only touch, one ending at column 100 and the other starting there, do not
// overlap.
bool OverlapHorizontally(const OxObj::CRect& a, const OxObj::CRect& b) { return a.left < b.right && b.left < a.right; }

// The group that the bands join: its first rectangle starts inside the last band, ends
// at or below it and overlaps it; or its last rectangle ends inside the first band,
// starts at or above it and overlaps it.
bool BandsJoinGroup(const CRectStack& group, const OxObj::CRect& firstBand, const OxObj::CRect& lastBand) {
    if (group.IsEmpty()) {
        return false;
    }
    const OxObj::CRect& first = group[0];
    const OxObj::CRect& last = group[group.GetSize() - 1];
    // With a last band on rows 400 to 500, a first rectangle on rows 480 to 560 joins if the
    // columns overlap; one on rows 480 to 490 does not, as it ends above the band's bottom.
    const bool below = first.top >= lastBand.top && first.top < lastBand.bottom && first.bottom >= lastBand.bottom &&
                       OverlapHorizontally(first, lastBand);
    const bool above = last.bottom > firstBand.top && last.bottom <= firstBand.bottom && last.top <= firstBand.top &&
                       OverlapHorizontally(last, firstBand);
    return below || above;
}

} // namespace

// At 300 dots per inch this gives noise size 5, strip 10, band 42 (3000 / 72), short run 2, small
// gap 10 and zone areas from 5400 to 12857. The products with r are widened to 64 bits before they
// are multiplied.
CInvertedZoneConstants::CInvertedZoneConstants(int r)
    : noiseSize(Nearest(r, 60)), strip(Nearest(r, 30)), band(Nearest(static_cast<std::int64_t>(r) * 10, 72)),
      shortRun(Nearest(r, 150)), smallGap(Nearest(r, 30)),
      minimumZoneArea(Nearest(static_cast<std::int64_t>(r) * r * 6, 100)),
      maximumZoneArea(Nearest(static_cast<std::int64_t>(r) * r, 7)) {}

CInvertedZoneObjectsFinder::CInvertedZoneObjectsFinder(const OxObj::CPtr<CRLEImageBody>& image, int resolution)
    : image(image), resolution(resolution) {
    // The later steps dereference the image without a test of their own, so null is refused here.
    if (!image) {
        OX_INTERNAL_ERROR();
    }
}

void CInvertedZoneObjectsFinder::Run() {
    // The context has to live until the last step: LA7 helpers such as ScaleByResolution are
    // called without a resolution argument.
    LA7::CGlobalContextScope context(resolution);
    const CInvertedZoneConstants constants(resolution);
    ExtractComponents(constants);
    FindCandidates(constants);
    // With nothing to grow from, the zones and objects lists stay empty.
    if (candidates.IsEmpty()) {
        return;
    }
    CleanImage(constants);
    GrowZones(constants);
    RateGroups(constants);
    CollectObjects();
}

void CInvertedZoneObjectsFinder::ExtractComponents(const CInvertedZoneConstants& constants) {
    // Every component, the smallest included: the small ones are counted as noise below.
    CRLSAExtractor extractor(image, resolution, false);
    extractor.SetSmallSize(OxObj::rational(0));
    extractor.SetStatisticalFilter(false);
    CConnectedComponentList found;
    extractor.ExtractComponents(found);
    // Only the rectangle and the statistics are carried over into old image objects, the type that
    // the later steps work on.
    for (const CConnectedComponentList::CNode* node = found.First(); node != nullptr; node = node->next) {
        auto* component = new COldImageObject(node->payload->Rect());
        component->SetStatistics(node->payload->Statistics());
        rawComponents.AddLast(component);
    }
    // The loop relies on AddLast taking the component out of rawComponents, since that is what
    // moves First() on. With a noise size of 5, a speck of 5 by 5 goes to noise and a dash of 6 by
    // 2 goes to components.
    while (CImageObject* component = rawComponents.First()) {
        (component->MaxSide() > constants.noiseSize ? components : noise).AddLast(component);
    }
    // RateGroups stops its noise scan at the first object below a group, which needs this order.
    LA7::SortObjectsByTopLeft(noise);
}

void CInvertedZoneObjectsFinder::FindCandidates(const CInvertedZoneConstants& constants) {
    const int r = resolution;
    LA7::CWordBuilderParams wordParams;
    wordParams.nearGap = LA7::ScaleByResolution(1, 16);
    wordParams.reach = LA7::ScaleByResolution(1, 8);
    wordParams.gapRatio = OxObj::rational(1, 4);
    wordParams.overlapRatio = OxObj::rational(1, 2);
    wordParams.seedHeight = LA7::ScaleByResolution(3, 72);
    LA7::CWordBuilder(components, wordParams).Build();
    // CollectObjects advances through the zones on the assumption that component tops never
    // decrease.
    LA7::SortObjectsByTopLeft(components);

    const CImageObjectList noNeighbours;
    CSimpleImageObjectClassifier classifier(r, 1, false, true);
    classifier.Classify(components, noNeighbours);

    // The candidates are clones, so joining them into lines and deleting the rejected ones leaves
    // the components available for CollectObjects.
    CloneObjectsOfClass(components, candidates, ClassBit7 | ClassBit15);
    LA7::CLineBuilderParameters lineParams;
    lineParams.lineReach = LA7::ScaleByResolution(1, 10);
    lineParams.joinRatio = OxObj::rational(7, 3);
    const CImageObjectList noSeparators;
    const CImageObjectList noRules;
    LA7::CLineBuilder(candidates, noSeparators, noRules, lineParams).Build();

    CImageObject* candidate = candidates.First();
    while (candidate != nullptr) {
        // The successor is read first because the candidate may be deleted below.
        CImageObject* next = CImageObjectList::Next(candidate);
        COldImageObject& old = Old(candidate);
        const int h = old.Height();
        // The size limits run before IsDark, which has to count pixels. At 300 dots per inch a
        // candidate must be at least 30 wide and 15 high.
        const bool kept = old.ClassBits().HasAny(ClassLevel2Mask) && old.Width() >= r / 10 && h >= r / 20 &&
                          h <= LA7::ScaleByResolution(8, 10) && IsWide(old) && IsDark(old, constants);
        if (kept) {
            old.ClassBitsForUpdate().Assign(InvertedBit);
        } else {
            delete candidate;
        }
        candidate = next;
    }
    // CleanImage admits candidates as its row reaches their tops, and GrowZones and RateGroups
    // break off at a top below the group, so all three need this order.
    LA7::SortObjectsByTopLeft(candidates);
}

// The taller the candidate, the more elongated it must be. At 300 dots per inch a height of 40
// needs a width of at least 61 (over 3/2), a height of 60 needs 121 (over twice) and a height of
// 150 needs 451 (over three times).
bool CInvertedZoneObjectsFinder::IsWide(const COldImageObject& candidate) const {
    const int h = candidate.Height();
    const int w = candidate.Width();
    if (h < resolution / 6) {
        return 2 * w > 3 * h;
    }
    if (h < resolution / 2) {
        return w > 2 * h;
    }
    return w > 3 * h;
}

// Decides in stages: reject when too much of the rectangle is not black, accept when the rectangle
// itself is dark enough, reject when it is far too light, and otherwise let the surroundings
// decide. Here a is the area looked at, e the black pixels of the image in it and b the
// candidate's own black pixels.
bool CInvertedZoneObjectsFinder::IsDark(const COldImageObject& candidate,
                                        const CInvertedZoneConstants& constants) const {
    const bool legacyOnly = LA7::TestSessionParamsFlag();
    const std::int64_t p = legacyOnly ? 3 : 4;
    const std::int64_t q = legacyOnly ? 4 : 5;
    const OxObj::rational surroundShare = legacyOnly ? OxObj::rational(1, 2) : OxObj::rational(3, 5);
    std::int64_t a = static_cast<std::int64_t>(candidate.Width()) * candidate.Height();
    std::int64_t e = BlackIn(*image, candidate.left, candidate.top, candidate.right, candidate.bottom);
    const std::int64_t b = candidate.Statistics().blackPixels;
    // Pixels that are not black may reach 5/4 of b, or 4/3 with the flag. For a = 10000, e = 6000
    // and b = 3000 the test is 16000 > 15000 and rejects; with the flag it is 12000 > 12000 and
    // goes on.
    if ((a - e) * p > b * q) {
        return false;
    }
    // From 55 % black the rectangle is accepted on its own, and below one third it is rejected.
    // For an area of 10000, 5500 black pixels accept, 3333 reject and 3334 lead on to the strips.
    if (e >= Nearest(a * 11, 20)) {
        return true;
    }
    if (3 * e < a) {
        return false;
    }
    const int s = constants.strip;
    // The strips of each side, one after another outward; dx and dy step them.
    const CStrip firsts[4] = {
            {candidate.left, candidate.top - s, candidate.right, candidate.top},
            {candidate.left, candidate.bottom, candidate.right, candidate.bottom + s},
            {candidate.left - s, candidate.top, candidate.left, candidate.bottom},
            {candidate.right, candidate.top, candidate.right + s, candidate.bottom},
    };
    const int steps[4][2] = {{0, -s}, {0, s}, {-s, 0}, {s, 0}};
    for (int side = 0; side < 4; side++) {
        CStrip strip = firsts[side];
        // At most five strips are taken per side, ending at the image edge or at the first strip
        // less than 80 % black. That strip is not added to the totals.
        for (int k = 0; k < 5; k++) {
            const CStrip clipped = Clipped(strip, *image);
            const std::int64_t area = clipped.Area();
            if (area == 0) {
                break;
            }
            const std::int64_t f = BlackIn(*image, clipped.left, clipped.top, clipped.right, clipped.bottom);
            if (5 * f < 4 * area) {
                break;
            }
            // The totals carry over from side to side, so dark strips above still count when the
            // later sides are judged.
            e += f;
            a += area;
            strip.left += steps[side][0];
            strip.right += steps[side][0];
            strip.top += steps[side][1];
            strip.bottom += steps[side][1];
        }
        // The share is tested after each side. A candidate of 300 by 40 with 5500 black pixels has
        // 46 %; two fully black strips of 3000 pixels above it give 11500 of 18000, or 64 %, which
        // passes the 3/5 limit.
        if (e * surroundShare.denominator >= a * surroundShare.numerator) {
            return true;
        }
    }
    return false;
}

// Sweeps the rows from top to bottom with the set of candidates that cover the current row. Their
// column ranges are merged into a mask and ORed into the row, so light text inside a candidate no
// longer breaks the dark area when GrowZones measures strips.
void CInvertedZoneObjectsFinder::CleanImage(const CInvertedZoneConstants& constants) {
    const int width = image->Width();
    const int height = image->Height();
    cleanedImage = OxObj::CPtr<CRLEImageBody>(new CRLEImageBody(width, height));
    std::vector<const CImageObject*> pending;
    for (const CImageObject* c = candidates.First(); c != nullptr; c = CImageObjectList::Next(c)) {
        pending.push_back(c);
    }
    size_t nextPending = 0;
    std::vector<const CImageObject*> active;
    std::vector<RLELine::CRun> mask(1, RLELine::Terminator);
    // The very low start value makes the rows above the first candidate count as far from any
    // earlier one.
    int lastSmallestBottom = -32768;
    bool changed = false;
    std::vector<RLELine::CRun> merged;
    for (int y = 0; y < height; y++) {
        const size_t before = active.size();
        active.erase(
                std::remove_if(active.begin(), active.end(), [y](const CImageObject* c) { return c->bottom <= y; }),
                active.end());
        changed = active.size() != before;
        while (nextPending < pending.size() && pending[nextPending]->top <= y) {
            // A candidate that already ends at or above this row has no rows to paint and is
            // passed over.
            if (pending[nextPending]->bottom > y) {
                active.push_back(pending[nextPending]);
            }
            nextPending++;
            changed = true;
        }
        if (changed) {
            // Sorting by left lets one pass merge the ranges into ordered, disjoint runs: 100 to
            // 200 and 180 to 260 become 100 to 260.
            std::sort(active.begin(), active.end(),
                      [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
            mask.clear();
            for (const CImageObject* c : active) {
                if (!mask.empty() && c->left <= mask.back().End()) {
                    mask.back().end = static_cast<std::int16_t>(std::max<int>(mask.back().End(), c->right));
                } else {
                    mask.push_back(RLELine::CRun{c->left, c->right});
                }
            }
            mask.push_back(RLELine::Terminator);
            // When no candidate is active the old value is kept, so it still tells where the last
            // active ones ended.
            if (!active.empty()) {
                lastSmallestBottom = INT_MAX;
                for (const CImageObject* c : active) {
                    lastSmallestBottom = std::min<int>(lastSmallestBottom, c->bottom);
                }
            }
        }
        const int nextTop = nextPending < pending.size() ? pending[nextPending]->top : INT_MAX;
        // Rows more than one inch from candidates on both sides are left blank. At 300 dots per
        // inch, with the last bottom at 1000 and the next top at 2000, these are rows 1301 to
        // 1699.
        const bool farFromCandidates = active.empty() && y - lastSmallestBottom > resolution &&
                                       static_cast<std::int64_t>(nextTop) - y > resolution;
        const RLELine::CRun* row = image->RowStart(y);
        const int rowWords = image->RowLength(y);
        if (farFromCandidates) {
            // A blank row is committed too: AllocRow takes no row number, so a skipped row would
            // shift the ones that follow.
            RLELine::CRun* out = cleanedImage->AllocRow(1);
            out[0] = RLELine::Terminator;
            cleanedImage->CommitRow(out + 1);
            continue;
        }
        // The union cannot have more runs than both inputs together, and the two steps after it
        // work in place because they only drop or join runs.
        RLELine::CRun* out = cleanedImage->AllocRow(rowWords + static_cast<int>(mask.size()));
        RLELine::CRun* end = RLELine::Or(row, mask.data(), out);
        // Short runs have to go before gaps are closed. In the other order, specks 2 pixels long
        // and 8 apart would first be joined into one long run and survive as false darkness.
        end = RLELine::RemoveShortRuns(out, out, constants.shortRun, 1);
        end = RLELine::CloseGaps(out, out, constants.smallGap, 1);
        cleanedImage->CommitRow(end);
    }
}

// Takes the candidates from top to bottom, grows each up and down over filled strips, cuts the
// result into bands, widens each band by itself and adds the bands to a group. The floors array
// remembers for each column how far down the zones made so far reach.
void CInvertedZoneObjectsFinder::GrowZones(const CInvertedZoneConstants& constants) {
    const CRLEImageBody& cleaned = *cleanedImage;
    const int width = cleaned.Width();
    const int height = cleaned.Height();
    const int s = constants.strip;
    std::vector<int> floors(width, 0);
    CImageObjectList clones;
    // Covered clones are deleted further down; the candidates themselves must remain, since
    // RateGroups adds up their areas.
    CloneObjectsOfClass(candidates, clones, AllClassBits);
    for (CImageObject* clone = clones.First(); clone != nullptr; clone = CImageObjectList::Next(clone)) {
        const int left = std::max<int>(clone->left, 0);
        const int right = std::min<int>(clone->right, width);
        int limit = INT_MAX;
        // The limit is the smallest floor over the clone's columns. Floors are never negative, so
        // the search can end at 0.
        for (int x = left; x < right && limit > 0; x++) {
            limit = std::min(limit, floors[x]);
        }
        // No column was inside the image, so there is no floor to respect.
        if (limit == INT_MAX) {
            limit = 0;
        }
        CStrip grown{clone->left, clone->top, clone->right, clone->bottom};
        // Each step adds one strip, clipped at the image edge and therefore possibly thinner
        // there. An empty strip is never filled, which also ends the loop.
        while (grown.top > limit && grown.top > 0) {
            const CStrip strip = Clipped(CStrip{grown.left, grown.top - s, grown.right, grown.top}, cleaned);
            if (!IsFilled(cleaned, strip)) {
                break;
            }
            grown.top = strip.top;
        }
        while (grown.bottom < height) {
            const CStrip strip = Clipped(CStrip{grown.left, grown.bottom, grown.right, grown.bottom + s}, cleaned);
            if (!IsFilled(cleaned, strip)) {
                break;
            }
            grown.bottom = strip.bottom;
        }
        std::vector<CStrip> bands;
        const int band = constants.band;
        if (grown.bottom - grown.top <= band) {
            bands.push_back(grown);
        } else {
            int y = grown.top;
            // Full bands are cut while more than two fit, and the rest is halved so that no thin
            // sliver remains. With a band of 42, a height of 200 gives 0 to 42, 42 to 84 and 84 to
            // 126, then halves 126 to 163 and 163 to 200.
            while (y + 2 * band < grown.bottom) {
                bands.push_back(CStrip{grown.left, y, grown.right, y + band});
                y += band;
            }
            const int half = y + (grown.bottom - y) / 2;
            bands.push_back(CStrip{grown.left, y, grown.right, half});
            bands.push_back(CStrip{grown.left, half, grown.right, grown.bottom});
        }
        // Each band widens independently, so a zone can follow an outline whose width changes from
        // top to bottom.
        for (CStrip& b : bands) {
            while (b.left > 0) {
                const CStrip strip = Clipped(CStrip{b.left - s, b.top, b.left, b.bottom}, cleaned);
                if (!IsFilled(cleaned, strip)) {
                    break;
                }
                b.left = strip.left;
            }
            while (b.right < width) {
                const CStrip strip = Clipped(CStrip{b.right, b.top, b.right + s, b.bottom}, cleaned);
                if (!IsFilled(cleaned, strip)) {
                    break;
                }
                b.right = strip.right;
            }
            // Done after the widening, so that columns gained sideways also hold back the upward
            // growth of later clones.
            for (int x = std::max(b.left, 0); x < std::min(b.right, width); x++) {
                floors[x] = std::max(floors[x], b.bottom);
            }
        }
        const OxObj::CRect firstBand = ToRect(bands.front());
        const OxObj::CRect lastBand = ToRect(bands.back());
        CRectStack* group = nullptr;
        // The first group that fits is taken, even if a later one would fit as well.
        for (CRectStack& candidateGroup : zoneGroups) {
            if (BandsJoinGroup(candidateGroup, firstBand, lastBand)) {
                group = &candidateGroup;
                break;
            }
        }
        if (group == nullptr) {
            // Growing the vector may move the groups, so the pointer is taken afterwards and used
            // only for the current clone.
            zoneGroups.emplace_back();
            group = &zoneGroups.back();
        }
        for (const CStrip& b : bands) {
            group->AddRect(ToRect(b));
        }
        // The following clones that the group already covers get no zone of their own.
        const int groupBottom = (*group)[group->GetSize() - 1].bottom;
        // Clones are in top order, so the scan can end below the group's bottom. The successor is
        // read before a delete, and the outer loop then continues with the clones that are left.
        CImageObject* following = CImageObjectList::Next(clone);
        while (following != nullptr && following->top <= groupBottom) {
            CImageObject* after = CImageObjectList::Next(following);
            if (group->ContainsRect(following->Rect().ToRect())) {
                delete following;
            }
            following = after;
        }
    }
}

// Multiplies three judgements: shape, from the widest candidate and the candidates' total area;
// noise, from specks per candidate pixel; and the group's area. At 300 dots per inch the width
// rises from 60 to 150 and the candidate area from 3600 to 5400.
CQuality CInvertedZoneObjectsFinder::GroupQuality(int r, int area, int candidateArea, int widestCandidate,
                                                  int noiseCount) {
    const CInvertedZoneConstants constants(r);
    const CQuality areaQuality =
            CQualityRange<int>(constants.minimumZoneArea, constants.maximumZoneArea).RisingQuality(area);
    const CQuality noiseQuality =
            candidateArea > 0 ? CQualityRange<OxObj::rational>(OxObj::rational(9, 100), OxObj::rational(11, 100))
                                        .FallingQuality(OxObj::rational(noiseCount, candidateArea))
                              : CQuality(CQuality::Minimum);
    const CQuality widthQuality = CQualityRange<int>(r / 5, r / 2).RisingQuality(widestCandidate);
    const int r2 = r * r;
    const CQuality candidateQuality = CQualityRange<int>(r2 * 4 / 100, r2 * 6 / 100).RisingQuality(candidateArea);
    const CQuality shape = CQuality::CombineIndependent(widthQuality, candidateQuality);
    return CQuality::Product(CQuality::Product(shape, noiseQuality), areaQuality);
}

bool CInvertedZoneObjectsFinder::IsGroupKept(CQuality quality) { return quality > CQuality::Level(512); }

void CInvertedZoneObjectsFinder::RateGroups(const CInvertedZoneConstants& constants) {
    // Going backwards, an erase shifts only groups that have been rated already, so the remaining
    // indices stay valid.
    for (size_t index = zoneGroups.size(); index-- > 0;) {
        const CRectStack& group = zoneGroups[index];
        const int area = static_cast<int>(group.Area());
        // Groups below the minimum area are dropped without scanning the candidates and the noise.
        bool kept = area >= constants.minimumZoneArea;
        if (kept) {
            const int groupTop = group[0].top;
            const int groupBottom = group[group.GetSize() - 1].bottom;
            int candidateArea = 0;
            int widest = 0;
            for (const CImageObject* c = candidates.First(); c != nullptr && c->top < groupBottom;
                 c = CImageObjectList::Next(c)) {
                // Only candidates lying fully on the group's rectangles count; a partly covered
                // one adds neither area nor width.
                if (c->top >= groupTop && group.ContainsRect(c->Rect().ToRect())) {
                    candidateArea += c->Width() * c->Height();
                    widest = std::max(widest, c->Width());
                }
            }
            int noiseCount = 0;
            for (const CImageObject* n = noise.First(); n != nullptr && n->top < groupBottom;
                 n = CImageObjectList::Next(n)) {
                if (n->top >= groupTop && group.ContainsRect(n->Rect().ToRect())) {
                    noiseCount++;
                }
            }
            kept = IsGroupKept(GroupQuality(resolution, area, candidateArea, widest, noiseCount));
        }
        if (!kept) {
            zoneGroups.erase(zoneGroups.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    for (const CRectStack& group : zoneGroups) {
        for (const OxObj::CRect& rect : group) {
            auto* zone = new COldImageObject(CRectangularArea(rect.left, rect.top, rect.right, rect.bottom));
            CComponentStatistics statistics;
            // The statistics describe a solid block and are not counted from the image: a
            // rectangle of 200 by 42 gets 8400 black pixels, 42 horizontal runs, 200 vertical runs
            // and a longest run of 200.
            statistics.blackPixels = (rect.right - rect.left) * (rect.bottom - rect.top);
            statistics.horizontalRuns = rect.bottom - rect.top;
            statistics.verticalRuns = rect.right - rect.left;
            statistics.maximum = static_cast<std::int16_t>(rect.right - rect.left);
            zone->SetStatistics(statistics);
            zone->ClassBitsForUpdate().Assign(InvertedBit);
            zones.AddLast(zone);
        }
    }
    // CollectObjects ends its inner scan at the first zone that starts below the component, which
    // needs the zones ordered by top.
    SortObjectList(zones, CompareByTopThenLeft);
}

// Walks components and zones together in top order and moves each component whose area is covered
// by zones into objects. The rest stay in components.
void CInvertedZoneObjectsFinder::CollectObjects() {
    const CImageObject* firstZone = zones.First();
    CImageObject* component = components.First();
    while (component != nullptr && firstZone != nullptr) {
        CImageObject* next = CImageObjectList::Next(component);
        // A zone that ends above this component cannot meet a later one, whose top is no higher,
        // so the cursor passes it for good.
        while (firstZone != nullptr && firstZone->bottom <= component->top) {
            firstZone = CImageObjectList::Next(firstZone);
        }
        std::int64_t covered = 0;
        for (const CImageObject* zone = firstZone; zone != nullptr && zone->top < component->bottom;
             zone = CImageObjectList::Next(zone)) {
            // The shares are summed because a component may straddle two bands: one of 30 by 40
            // with 25 rows in one band and 15 in the next gets 750 + 450 = 1200, its full area.
            covered += CRectangularArea::IntersectionOf(component->Rect(), zone->Rect()).Area();
        }
        if (firstZone != nullptr && covered >= static_cast<std::int64_t>(component->Width()) * component->Height()) {
            Old(component).ClassBitsForUpdate().Assign(InvertedBit);
            // This takes the component out of the list being walked, which is why its successor
            // was read at the top of the loop.
            objects.AddLast(component);
        }
        component = next;
    }
}
