// The running-title finder: header and footer candidates from the bands of blocks at
// the top and at the bottom of the region, with their text lines checked and their
// short lines read as page numbers.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Core/Session/LASession.h"
#include "Export/RoundingDivisions.h"
#include "Models/BookPages/BookPageQualities.h"
#include "Models/BookPages/RunningTitlesDocumentModel.h"
#include "Page/Interpretation/WordQualities.h"
#include "Page/Results/OperationHelpers.h"

namespace {

using BookPageQualities::Falling;
using BookPageQualities::Times;

constexpr const char* sourceName = "RunningTitleFinder";

using CTitleList = CRunningTitlesDocumentModelGenerator::CTitleList;
using CBand = CRunningTitlesDocumentModelGenerator::CBand;

// A band is picture pieces when fewer than one in this many of its objects rate as
// text: a photograph's pieces measured 1 in 20 to 1 in 25, a bold byline 3 in 8.
constexpr int pictureBandTextShare = 10;


// q raised by the floor f: q + f - q x f.
CQuality WithFloor(CQuality q, CQuality f) { return CQuality::CombineIndependent(q, f); }


// The size penalty of a rectangle's longer side over [low, high], raised by the floor.
CQuality SizePenalty(const CRectangularArea& rect, int low, int high, CQuality floor) {
    return WithFloor(Falling(rect.MaxSide(), low, high), floor);
}

int TextHeight(const CLineDocumentModelObject& line) { return line.LowerBound() - line.UpperBound(); }

// A separator comes within m of the rectangle across its direction and overlaps it
// along its direction (a gradient separator must cover the rectangle's whole extent).
bool IsNear(const CImageObject& separator, const CRectangularArea& rect, int m) {
    const bool vertical = separator.IsVertical();
    const int thickness = vertical ? separator.Width() : separator.Height();
    const int tolerance = std::max(thickness, m);
    if (vertical) {
        if (separator.right < rect.left - m || separator.left > rect.right + m) {
            return false;
        }
        if (separator.Kind() == IOK_GradientSeparator) {
            return separator.top <= rect.top && separator.bottom >= rect.bottom;
        }
        return separator.bottom + tolerance > rect.top && separator.top - tolerance < rect.bottom;
    }
    if (separator.bottom < rect.top - m || separator.top > rect.bottom + m) {
        return false;
    }
    if (separator.Kind() == IOK_GradientSeparator) {
        return separator.left <= rect.left && separator.right >= rect.right;
    }
    return separator.right + tolerance > rect.left && separator.left - tolerance < rect.right;
}

// Whether rect is the ink of the separator (or of a part of its rule the
// extraction did not keep in the separator): a stroke along it, at least this many
// times as long as it is thick (a skewed rule's box is as thick as its drift),
// that meets its box widened by m.
constexpr int ruleInkLengthPerThickness = 8;

bool IsInkOfRule(const CImageObject& separator, const CRectangularArea& rect, int m) {
    CRectangularArea reach = separator.Rect();
    reach.Inflate(m, m);
    if (!reach.Intersects(rect)) {
        return false;
    }
    return separator.IsVertical() ? rect.Height() >= ruleInkLengthPerThickness * rect.Width()
                                  : rect.Width() >= ruleInkLengthPerThickness * rect.Height();
}

bool Contains(const CRectangularArea& outer, const CRectangularArea& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool OverlapsBy(const CRectangularArea& a, const CRectangularArea& b, int m) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) > m &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > m;
}

void CollectBlockObjects(const CRXYCBlock& block, OxObj::CArray<CImageObject*>& objects) {
    for (CImageObject* object : block.HorizontalObjects()) {
        objects.Add(object);
    }
    for (CImageObject* object : block.VerticalObjects()) {
        objects.Add(object);
    }
}

// Every child shares the block's top and bottom split points, the cuts between the
// children are strong enough, and a child spanning the whole block is itself cut so.
bool IsCutOnlyVertically(const CRXYCBlock& block) {
    if (!block.HasChildren()) {
        return false;
    }
    const CQuality strong = CQuality::Level(256);
    for (const CRXYCBlock* child = block.First(); child; child = child->Next()) {
        if (child->TopSplitPoint != block.TopSplitPoint || child->BottomSplitPoint != block.BottomSplitPoint) {
            return false;
        }
        for (const CSplitPoint* side : {child->LeftSplitPoint, child->RightSplitPoint}) {
            if (side && side->Quality < strong) {
                return false;
            }
        }
        if (child->LeftSplitPoint == block.LeftSplitPoint && child->RightSplitPoint == block.RightSplitPoint &&
            !IsCutOnlyVertically(*child)) {
            return false;
        }
    }
    return true;
}

void CollectTitleBlocks(CRXYCBlock* block, OxObj::CArray<CRXYCBlock*>& blocks) {
    if (IsCutOnlyVertically(*block)) {
        for (CRXYCBlock* child = block->First(); child; child = child->Next()) {
            CollectTitleBlocks(child, blocks);
        }
        return;
    }
    blocks.Add(block);
}

// Lines of a title candidate set further apart than this many of their text heights
// are not one running title: a caption over the footer shared its leaf block on a
// page whose caption stood five footer heights above it.
constexpr int titleLinesApartInTextHeights = 2;

// The longest word read as the page number at a title line's edge: a year ending a
// short last paragraph ("opened in 1998") is no page number.
constexpr int edgeNumberLengthAtMost = 3;

// The widest ink a number of that many figures or numerals leaves at a line's edge,
// in line heights: three wide figures of a bold face in a line of capitals alone
// (the line as tall as their capitals) stay under it.
constexpr int edgeNumberWidthAtMostInLineHeights = edgeNumberLengthAtMost + 1;

// Pieces of ink in a line set closer than this part of its height are of one word:
// a word space is wider, the white between letters narrower (where it is not, the
// word counts as two, and the line is read).
constexpr int edgeWordGapInLineHeightsAtLeast = 4;

bool IsPictureBand(const CBand& band) {
    int count = 0;
    int text = 0;
    for (const CRXYCBlock* block : band.blocks) {
        OxObj::CArray<CImageObject*> objects;
        CollectBlockObjects(*block, objects);
        for (const CImageObject* object : objects) {
            count++;
            text += GetTextQuality(*object) > CQuality::Level(384) ? 1 : 0;
        }
    }
    return count > 0 && text * pictureBandTextShare < count;
}

// A header or a footer runs over at most this many short lines.
constexpr size_t maxRunningLines = 3;

// A compact mark of no text at least this many times as high and as wide as the
// tallest letter beside it makes the band a letterhead: its emblem beside the sender's name and
// address, which no running title holds (and a title would leave the mark out of
// the reading).
constexpr int markSideInLetterHeights = 2;
// A mark is compact: its longer side at most this many times its shorter (a rule's
// box, or a skewed rule's as high as its drift, is long and low).
constexpr int markLengthInSides = 2;

bool HoldsMarkBesideText(const OxObj::CArray<CRXYCBlock*>& blocks, int tallestLetter) {
    if (tallestLetter <= 0) {
        return false;
    }
    for (const CRXYCBlock* block : blocks) {
        OxObj::CArray<CImageObject*> objects;
        CollectBlockObjects(*block, objects);
        for (const CImageObject* object : objects) {
            const CRectangularArea& rect = object->Rect();
            if (!object->IsSeparator() && GetTextQuality(*object) <= CQuality::Level(384) &&
                rect.MinSide() >= markSideInLetterHeights * tallestLetter &&
                rect.MaxSide() <= markLengthInSides * rect.MinSide()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

CRectangularArea CRunningTitlesDocumentModelGenerator::PageExtent() {
    const CImagesAndObjectsStore* store = Context().Store;
    if (store == nullptr || store->Region.IsEmpty() || store->ImageView.IsNull() || store->ExtractedObjects.IsNull()) {
        return Context().GetRegionRect();
    }
    // The store's region is in the analysed image's pixels, the objects at the
    // extraction resolution.
    const int factor = store->GetReductionFactor();
    const OxObj::CRect bounds = store->Region.GetBoundingRect();
    return CRectangularArea(bounds.left / factor, bounds.top / factor, bounds.right / factor, bounds.bottom / factor);
}

int CRunningTitlesDocumentModelGenerator::P(int points) const { return PointsToPixels(points, GetResolution()); }

CLineExtractionOptions CRunningTitlesDocumentModelGenerator::LineOptions() const {
    CLineExtractionOptions options;
    options.diacriticVariant = Context().HasMode(0x40);
    options.finishingFlag = Context().HasMode(0x80);
    options.letterPieces = Context().IsCJK();
    options.pieceFlag = Context().HasMode(0x100);
    return options;
}

std::vector<CBand> CRunningTitlesDocumentModelGenerator::MakeBands(const CRXYCCoverage& coverage) {
    std::vector<CBand> bands;
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        CRXYCBlock* block = coverage.GetBlock(i);
        const CRectangularArea& rect = block->ObjectsRect().IsEmpty() ? block->Rect() : block->ObjectsRect();
        CBand band;
        band.top = rect.top;
        band.bottom = rect.bottom;
        band.blocks.Add(block);
        bands.push_back(std::move(band));
    }
    std::stable_sort(bands.begin(), bands.end(), [](const CBand& a, const CBand& b) { return a.top < b.top; });
    for (int i = static_cast<int>(bands.size()) - 1; i >= 0; i--) {
        while (i + 1 < static_cast<int>(bands.size()) && bands[i + 1].top <= bands[i].bottom) {
            bands[i].bottom = std::max(bands[i].bottom, bands[i + 1].bottom);
            for (CRXYCBlock* block : bands[i + 1].blocks) {
                bands[i].blocks.Add(block);
            }
            bands.erase(bands.begin() + i + 1);
        }
    }
    for (CBand& band : bands) {
        band.picture = IsPictureBand(band);
    }
    return bands;
}

bool CRunningTitlesDocumentModelGenerator::IsTooTallForTitle(const std::vector<CBand>& bands, int first, int last) {
    int statistic = -1;
    for (int k = first; k <= last; k++) {
        for (const CRXYCBlock* block : bands[k].blocks) {
            statistic = std::max(statistic, block->MedianObjectHeight());
        }
    }
    if (statistic < 0) {
        return false;
    }
    return bands[last].bottom - bands[first].top >= 10 * statistic;
}

std::vector<int> CRunningTitlesDocumentModelGenerator::SelectTopBands(const std::vector<CBand>& bands) {
    const int n = static_cast<int>(bands.size());
    if (n == 0 || IsTooTallForTitle(bands, 0, 0)) {
        return {};
    }
    const auto gap = [&](int k) { return bands[k + 1].top - bands[k].bottom; };
    std::vector<int> group = {0};
    for (int k = 1; k + 1 < n; k++) {
        if (gap(k) < 5 * gap(k - 1) || IsTooTallForTitle(bands, 0, k)) {
            break;
        }
        group.push_back(k);
    }
    return group;
}

std::vector<int> CRunningTitlesDocumentModelGenerator::SelectBottomBands(const std::vector<CBand>& bands) {
    const int n = static_cast<int>(bands.size());
    if (n == 0 || IsTooTallForTitle(bands, n - 1, n - 1)) {
        return {};
    }
    const auto gap = [&](int k) { return bands[k + 1].top - bands[k].bottom; };
    std::vector<int> group = {n - 1};
    for (int k = n - 2; k >= 1; k--) {
        if (gap(k - 1) < 5 * gap(k) || IsTooTallForTitle(bands, k, n - 1)) {
            break;
        }
        group.push_back(k);
    }
    return group;
}

CRunningTitlesDocumentModelGenerator::CEdgeLines CRunningTitlesDocumentModelGenerator::KeepBandsWhereTitlesStand(
        const std::vector<CBand>& bands, const CRectangularArea& region, const std::vector<CRectangularArea>& rules,
        std::vector<int>& topGroup, std::vector<int>& bottomGroup) {
    const int top = region.top;
    const int bottom = region.bottom;
    const int n = static_cast<int>(bands.size());
    const int quarter = (bottom - top) / 4;
    // The top group runs down from band 0, the bottom group up from the last band.
    if (!topGroup.empty() && bands[topGroup.back()].bottom > top + quarter) {
        topGroup.clear();
    }
    if (!bottomGroup.empty() && bands[bottomGroup.back()].top < bottom - quarter) {
        bottomGroup.clear();
    }
    const auto gap = [&](int k) { return bands[k + 1].top - bands[k].bottom; };
    const int first = topGroup.empty() ? 0 : topGroup.back() + 1;
    const int last = bottomGroup.empty() ? n - 1 : bottomGroup.back() - 1;
    int inner = -1;
    for (int k = first; k < last; k++) {
        if (!bands[k].picture && !bands[k + 1].picture) {
            inner = std::max(inner, gap(k));
        }
    }
    if (inner < 0) {
        return {};
    }
    // Set apart by at least 5/4 of the widest gap inside the body, or by a rule in the
    // gap between bands k and k + 1: its middle under band k's middle and over band
    // k + 1's middle (a sloping rule's box, as high as its drift, reaches into the
    // band it runs along).
    const auto ruledOff = [&](int k) {
        return std::any_of(rules.begin(), rules.end(), [&](const CRectangularArea& rule) {
            const int middle = rule.top + rule.bottom;
            return 2 * rule.Width() >= region.Width() && middle > bands[k].top + bands[k].bottom &&
                   middle < bands[k + 1].top + bands[k + 1].bottom && rule.top >= bands[k].top &&
                   rule.bottom <= bands[k + 1].bottom;
        });
    };
    const auto apart = [&](int k) { return 4 * gap(k) >= 5 * inner || ruledOff(k); };
    if (!topGroup.empty() && topGroup.back() + 1 < n && !apart(topGroup.back())) {
        topGroup.clear();
    }
    if (!bottomGroup.empty() && bottomGroup.back() >= 1 && !apart(bottomGroup.back() - 1)) {
        bottomGroup.clear();
    }
    // A page whose body the white around a title or a photograph spaces wide still
    // has its header and footer: the short lines alone at its head or foot.
    CEdgeLines edge;
    if (topGroup.empty()) {
        topGroup = RunningLinesAtTheEdge(bands, region, true, bottomGroup.empty() ? n : bottomGroup.back());
        edge.top = !topGroup.empty();
    }
    if (bottomGroup.empty()) {
        bottomGroup = RunningLinesAtTheEdge(bands, region, false, topGroup.empty() ? -1 : topGroup.back());
        edge.bottom = !bottomGroup.empty();
    }
    return edge;
}

std::vector<int> CRunningTitlesDocumentModelGenerator::RunningLinesAtTheEdge(const std::vector<CBand>& bands,
                                                                             const CRectangularArea& region, bool top,
                                                                             int beyond) {
    const int n = static_cast<int>(bands.size());
    const int width = region.Width();
    // The largest median object height of a band's blocks; -1 when none is known.
    const auto typeOf = [&](int k) {
        int height = -1;
        for (const CRXYCBlock* block : bands[k].blocks) {
            height = std::max(height, block->MedianObjectHeight());
        }
        return height;
    };
    const auto textRect = [](const CRXYCBlock& block) {
        return block.ObjectsRect().IsEmpty() ? block.Rect() : block.ObjectsRect();
    };
    // One line of known type, each piece of it and all of them together short.
    const auto shortLine = [&](int k) {
        const int type = typeOf(k);
        if (bands[k].picture || type <= 0 || bands[k].bottom - bands[k].top > 2 * type) {
            return false;
        }
        int total = 0;
        for (const CRXYCBlock* block : bands[k].blocks) {
            const int pieceWidth = textRect(*block).Width();
            if (3 * pieceWidth > width) {
                return false;
            }
            total += pieceWidth;
        }
        return 2 * total <= width;
    };
    // A piece no longer than 5/2 of its height (a page number), or the band's type
    // smaller than the body's.
    const auto numberOrSmallType = [&](int k, int bodyType) {
        const int type = typeOf(k);
        if (bodyType > 0 && 8 * type <= 7 * bodyType) {
            return true;
        }
        return std::any_of(bands[k].blocks.begin(), bands[k].blocks.end(), [&](const CRXYCBlock* block) {
            const CRectangularArea rect = textRect(*block);
            return 2 * rect.Width() < 5 * rect.Height();
        });
    };
    const int edge = top ? 0 : n - 1;
    const int step = top ? 1 : -1;
    const auto gapBeside = [&](int k) {
        return top ? bands[k + 1].top - bands[k].bottom : bands[k].top - bands[k - 1].bottom;
    };
    const int quarter = region.Height() / 4;
    std::vector<int> run;
    for (int k = edge; run.size() < maxRunningLines && k >= 0 && k < n && shortLine(k); k += step) {
        run.push_back(k);
    }
    // The body band beyond the run, and the gap that parts them.
    while (!run.empty()) {
        const int inner = run.back();
        const int body = inner + step;
        const bool inside = top ? body < beyond : body > beyond;
        const bool outerQuarter =
                top ? bands[inner].bottom <= region.top + quarter : bands[inner].top >= region.bottom - quarter;
        // The band beyond is the body's own text, not one more short line (a table's
        // rows spaced as one another).
        if (inside && outerQuarter && !shortLine(body)) {
            const int gap = gapBeside(inner);
            int type = 0;
            bool closer = true;
            bool marked = false;
            const int bodyType = typeOf(body);
            for (size_t i = 0; i < run.size(); i++) {
                type = std::max(type, typeOf(run[i]));
                closer = closer && (i + 1 == run.size() || gapBeside(run[i]) < gap);
                marked = marked || numberOrSmallType(run[i], bodyType);
            }
            // A blank of at least the lines' height under the body's last line (over
            // its first), the lines closer to one another than to the body, in no
            // larger type than the body's.
            if (gap >= type && closer && marked && (bodyType <= 0 || 8 * type <= 9 * bodyType)) {
                return run;
            }
        }
        run.pop_back();
    }
    return {};
}

CTitleList CRunningTitlesDocumentModelGenerator::BuildTitlesOfBands(const std::vector<CBand>& bands,
                                                                    const std::vector<int>& group) {
    OxObj::CArray<CRXYCBlock*> blocks;
    for (const int index : group) {
        for (CRXYCBlock* block : bands[index].blocks) {
            CollectTitleBlocks(block, blocks);
        }
    }
    int hMin = -1;
    int hMax = -1;
    for (CRXYCBlock* block : blocks) {
        OxObj::CArray<CImageObject*> objects;
        CollectBlockObjects(*block, objects);
        for (const CImageObject* object : objects) {
            if (GetTextQuality(*object) > CQuality::Level(384)) {
                hMin = hMin < 0 ? object->Height() : std::min(hMin, object->Height());
                hMax = std::max(hMax, object->Height());
            }
        }
    }
    if (HoldsMarkBesideText(blocks, hMax)) {
        return {};
    }
    int low = P(3);
    int high = 3 * P(3) / 2;
    if (hMin >= 0) {
        low = std::min(hMin / 2, P(3));
        high = std::min(3 * low, std::max(3 * low / 2, hMax / 2));
    }
    CTitleList titles;
    for (CRXYCBlock* block : blocks) {
        BuildTitleOfBlock(*block, low, high, titles);
    }
    return titles;
}

void CRunningTitlesDocumentModelGenerator::BuildTitleOfBlock(CRXYCBlock& block, int low, int high, CTitleList& titles) {
    const int m = P(1);
    CExtractedImageObjects& page = Context().GetObjects();
    const CRectangularArea& rect = block.Rect();
    const Rgn::CRegion& region = Context().Region;
    OxObj::CArray<const CImageObject*> separators;
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&page.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&page.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&page.GradientSeparators())}) {
        for (const CImageObject* separator = list->First(); separator; separator = CImageObjectList::Next(separator)) {
            if (IsNear(*separator, rect, m)) {
                separators.Add(separator);
            }
        }
    }
    const auto inRegion = [&](const CImageObject& object) { return region.ContainsRect(object.Rect().ToRect()); };
    const auto insideVerticalRule = [&](const CImageObject& object) {
        for (const CImageObject* separator : separators) {
            if (separator->IsVertical() && Contains(separator->Rect(), object.Rect())) {
                return true;
            }
        }
        return false;
    };

    OxObj::CArray<CImageObject*> objects;
    CollectBlockObjects(block, objects);
    CRectangularArea core;
    OxObj::CArray<CImageObject*> rest;
    for (CImageObject* object : objects) {
        const bool inBlock = Contains(rect, object->Rect()) || OverlapsBy(rect, object->Rect(), m);
        const CQuality text = GetTextQuality(*object);
        const bool textLike =
                text > CQuality::Level(384) || (object->Rect().MaxSide() > high && text > CQuality::Level(64));
        const bool ruled = object->Kind() != IOK_XText && insideVerticalRule(*object);
        if (inBlock && inRegion(*object) && !ruled && textLike) {
            core = core.IsEmpty() ? object->Rect() : CRectangularArea::UnionOf(core, object->Rect());
        } else {
            rest.Add(object);
        }
    }
    if (core.IsEmpty()) {
        return;
    }
    CRectangularArea shrunk = rect;
    shrunk.Inflate(-m, -m);
    CQuality q = CQuality::Maximum;
    OxObj::CArray<CImageObject*> pending;
    const auto isSmallNeighbour = [&](const CImageObject& object) {
        const CRectangularArea& r = object.Rect();
        return r.MinSide() <= 3 * m && r.bottom >= core.top - m && r.top <= core.bottom + m &&
               r.Height() <= core.Height() / 2 && r.right >= core.left - 3 * r.Width() &&
               r.left <= core.right + 3 * r.Width();
    };
    for (CImageObject* object : rest) {
        const CRectangularArea& r = object->Rect();
        if (!(Contains(rect, r) || shrunk.Intersects(r)) || !inRegion(*object)) {
            continue;
        }
        // The ink of a rule the extraction also keeps as a separator (a header's
        // rule across the page, among the objects of the header's band) is that
        // rule, not an object beside it.
        if (std::any_of(separators.begin(), separators.end(), [&](const CImageObject* separator) {
                return separator != object && IsInkOfRule(*separator, r, m);
            })) {
            continue;
        }
        bool nearRule = false;
        for (const CImageObject* separator : separators) {
            nearRule = nearRule || (separator != object && IsNear(*separator, r, m));
        }
        if (object->IsSeparator() || nearRule) {
            q = Times(q, SizePenalty(r, low, high, CQuality::Level(682)));
            continue;
        }
        bool grows = false;
        if (r.right > core.left && r.left < core.right) {
            for (const CImageObject* inside : objects) {
                if (!Contains(core, inside->Rect()) || inside == object) {
                    continue;
                }
                const int reach = std::max(inside->Height() / 3, m);
                if (r.right > inside->left && r.left < inside->right && r.bottom >= inside->top - reach &&
                    r.top <= inside->bottom + reach) {
                    grows = true;
                    break;
                }
            }
        }
        if (grows) {
            core = CRectangularArea::UnionOf(core, r);
        } else if (!isSmallNeighbour(*object)) {
            q = Times(q, SizePenalty(r, low, high, CQuality::Level(768)));
        } else {
            pending.Add(object);
        }
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = pending.Size() - 1; i >= 0; i--) {
            if (isSmallNeighbour(*pending[i])) {
                core = CRectangularArea::UnionOf(core, pending[i]->Rect());
                pending.DeleteAt(i);
                joined = true;
            }
        }
    }
    for (const CImageObject* object : pending) {
        q = Times(q, SizePenalty(object->Rect(), low, high, CQuality::Level(682)));
    }
    core.Intersection(core, Context().GetRegionRect());
    if (core.IsEmpty() || q < CQuality::Level(512)) {
        return;
    }
    CTitlePtr title = new CRunningTitle;
    title->Rect = core;
    title->BlockFlag = block.HasFlag(CRXYCBlock::InvertedFlag);
    title->Quality = q;
    titles.push_back(title);
}

void CRunningTitlesDocumentModelGenerator::MergeTitles(CTitleList& titles) {
    for (const auto& title : titles) {
        if (title->Rect.IsEmpty() || !title->Quality.IsSet() || !title->Lines.IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 330);
            return;
        }
    }
    size_t i = 0;
    while (i < titles.size()) {
        bool merged = false;
        for (size_t j = titles.size() - 1; j > i; j--) {
            if (titles[i]->BlockFlag == titles[j]->BlockFlag && titles[i]->Rect.Intersects(titles[j]->Rect)) {
                titles[i]->Rect = CRectangularArea::UnionOf(titles[i]->Rect, titles[j]->Rect);
                titles[i]->Quality = Times(titles[i]->Quality, titles[j]->Quality);
                titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
        if (!merged) {
            i++;
        }
    }
}

void CRunningTitlesDocumentModelGenerator::RemoveConflictingTitles(CTitleList& top, CTitleList& bottom) {
    if (top.empty() || bottom.empty()) {
        return;
    }
    const CRectangularArea& r = Context().GetRegionRect();
    int a = r.top;
    for (const auto& title : top) {
        a = std::max<int>(a, title->Rect.bottom);
    }
    int b = r.bottom;
    for (const auto& title : bottom) {
        b = std::min<int>(b, title->Rect.top);
    }
    std::erase_if(top, [b](const CTitlePtr& title) { return title->Rect.bottom > b; });
    std::erase_if(bottom, [a](const CTitlePtr& title) { return title->Rect.top < a; });
}

void CRunningTitlesDocumentModelGenerator::RemoveTitlesBesideColumnRules(CTitleList& top, CTitleList& bottom) {
    CExtractedImageObjects& page = Context().GetObjects();
    const CRectangularArea& r = Context().GetRegionRect();
    // The typical letter height of the page; 8 points where the extraction found none.
    const int typical = page.TypicalLetterHeight() > 0 ? page.TypicalLetterHeight() : P(8);
    OxObj::CArray<const CImageObject*> rules;
    for (const CImageObject* separator = page.BlackSeparators().First(); separator;
         separator = CImageObjectList::Next(separator)) {
        if (separator->IsVertical() && Contains(r, separator->Rect()) && separator->Height() > 2 * typical) {
            rules.Add(separator);
        }
    }
    std::sort(rules.begin(), rules.end(),
              [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    OxObj::CArray<CRectangularArea> columnRules;
    // The spans of the matched pairs: a ruled frame such as a table's.
    OxObj::CArray<CRectangularArea> frames;
    std::vector<bool> matched(static_cast<size_t>(rules.Size()), false);
    for (int i = 0; i < rules.Size(); i++) {
        if (matched[i]) {
            continue;
        }
        for (int j = i + 1; j < rules.Size(); j++) {
            if (!matched[j] && CImageObject::AreParallelAndApart(*rules[i], *rules[j], typical)) {
                matched[j] = true;
                columnRules.Add(rules[i]->Rect());
                break;
            }
        }
    }
    // A frame spans a rule and every later rule that matches it.
    for (int i = 0; i < rules.Size(); i++) {
        CRectangularArea frame = rules[i]->Rect();
        for (int j = i + 1; j < rules.Size(); j++) {
            if (CImageObject::AreParallelAndApart(*rules[i], *rules[j], typical)) {
                frame = CRectangularArea::UnionOf(frame, rules[j]->Rect());
            }
        }
        if (frame != rules[i]->Rect()) {
            frames.Add(frame);
        }
    }
    for (CTitleList* list : {&top, &bottom}) {
        for (const auto& title : *list) {
            const bool beside = std::any_of(columnRules.begin(), columnRules.end(), [&](const CRectangularArea& rule) {
                return title->Rect.top >= rule.top && title->Rect.bottom <= rule.bottom;
            });
            // A title sitting on the end of a ruled frame (within its own height),
            // inside the frame's width, is the frame's own header or footer row (a
            // table's dark header row), not a running title.
            const int reach = std::max(P(4), title->Rect.Height());
            const bool onFrame = std::any_of(frames.begin(), frames.end(), [&](const CRectangularArea& frame) {
                return title->Rect.left >= frame.left - reach && title->Rect.right <= frame.right + reach &&
                       title->Rect.bottom >= frame.top - reach && title->Rect.top <= frame.bottom + reach;
            });
            if (beside || onFrame) {
                list->clear();
                break;
            }
        }
    }
}

void CRunningTitlesDocumentModelGenerator::KeepLinesAtThePageEdge(CLineArray& lines, bool top) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) {
                         return a->UpperBound() < b->UpperBound();
                     });
    const int count = lines.Size();
    for (int k = 0; k + 1 < count; k++) {
        // Walk in from the page's edge: from the last line up for a footer.
        const int i = top ? k : count - 2 - k;
        const CLineDocumentModelObject& upper = *lines[i];
        const CLineDocumentModelObject& lower = *lines[i + 1];
        const int height = std::max(TextHeight(upper), TextHeight(lower));
        if (lower.UpperBound() - upper.LowerBound() > titleLinesApartInTextHeights * height) {
            if (top) {
                lines.DeleteAt(i + 1, count - i - 1);
            } else {
                lines.DeleteAt(0, i + 1);
            }
            return;
        }
    }
}

CQuality CRunningTitlesDocumentModelGenerator::RateTitleList(CTitleList& titles, bool top) {
    CQuality q = CQuality::Maximum;
    for (int i = static_cast<int>(titles.size()) - 1; i >= 0; i--) {
        CQuality penalty = CQuality::Maximum;
        if (!CheckTitleLines(*titles[i], top, penalty)) {
            titles.erase(titles.begin() + i);
        }
        q = Times(q, penalty);
    }
    if (titles.empty() || titles.size() > 4) {
        return CQuality::Minimum;
    }
    for (const auto& title : titles) {
        q = Times(q, title->Quality);
    }
    return q;
}

bool CRunningTitlesDocumentModelGenerator::CheckTitleLines(CRunningTitle& title, bool top, CQuality& penalty) {
    Rgn::CRegion area;
    Rgn::Intersect(area, Context().Region, Rgn::CRegion(title.Rect.ToRect()));
    if (area.IsEmpty()) {
        return false;
    }
    CLineExtractionOptions options = LineOptions();
    options.inverted = title.BlockFlag;
    const OxObj::CArray<CLineInterval> excluded;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    CLineExtractor extractor(area, Context().GetObjects(), excluded, options);
    extractor.Extract(lines, dropCaps, failures, noise, newObjects);
    KeepLinesAtThePageEdge(lines, top);

    title.Quality = Times(title.Quality, RateTitleLines(title, lines, noise));
    CRectangularArea united;
    for (const CLineDocumentModelObject* line : lines) {
        united = united.IsEmpty() ? line->Rect() : CRectangularArea::UnionOf(united, line->Rect());
    }
    united.Intersection(united, Context().GetRegionRect());
    if (title.Quality < CQuality::Level(512) || united.IsEmpty()) {
        for (const CLineDocumentModelObject* line : lines) {
            for (const CImageObject* word : line->Words()) {
                penalty = Times(penalty, SizePenalty(word->Rect(), 0, 2 * TextHeight(*line), CQuality::Level(768)));
            }
        }
        return false;
    }
    title.Rect = united;
    lines.MoveTo(title.Lines);
    title.Objects.AddListLast(newObjects);
    return true;
}

CQuality CRunningTitlesDocumentModelGenerator::RateTitleLines(CRunningTitle& title, const CLineArray& lines,
                                                              const OxObj::CArray<CImageObject*>& noise) {
    if (lines.IsEmpty() || lines.Size() > 3) {
        return CQuality::Minimum;
    }
    const int h0 = FractionOfPointsToPixels(3, 1, GetResolution());
    const bool cjk = Context().IsCJK();
    CQuality q = CQuality::Maximum;
    for (const CLineDocumentModelObject* line : lines) {
        const bool shortLine = line->Width() * 2 < TextHeight(*line) * 5 && lines.Size() == 1;
        const bool supplied = std::any_of(line->Words().begin(), line->Words().end(), [](const CImageObject* word) {
            return word->Kind() == IOK_XText && GetTextQuality(*word) > CQuality::Level(384);
        });
        if (shortLine && !supplied && !cjk) {
            q = Times(q, RateLine(title, *line, 3 * h0 / 2, true));
        } else {
            q = Times(q, RateLine(title, *line, h0, false));
        }
    }
    if (q < CQuality::Level(512)) {
        return CQuality::Minimum;
    }
    if (lines.Size() >= 2) {
        int sMin = -1;
        int sMax = -1;
        for (int i = 0; i + 1 < lines.Size(); i++) {
            const int span = CLineDocumentModelObject::GetLineSpan(lines[i], lines[i + 1]);
            sMin = sMin < 0 ? span : std::min(sMin, span);
            sMax = std::max(sMax, span);
        }
        const int low = std::max(sMin / 3, P(1));
        const int high = std::max(sMin, 3 * P(1) / 2);
        q = Times(q, Falling(sMax - sMin, low, std::max(low, high)));
        if (q < CQuality::Level(512)) {
            return CQuality::Minimum;
        }
    }
    int tMin = -1;
    int tMax = -1;
    for (const CLineDocumentModelObject* line : lines) {
        tMin = tMin < 0 ? TextHeight(*line) : std::min(tMin, TextHeight(*line));
        tMax = std::max(tMax, TextHeight(*line));
    }
    const int low = std::min(tMin / 2, P(4));
    const int high = std::min(3 * low, std::max(3 * low / 2, tMax / 2));
    for (const CImageObject* object : noise) {
        q = Times(q, SizePenalty(object->Rect(), low, std::max(low, high), CQuality::Level(768)));
    }
    return q >= CQuality::Level(512) ? q : CQuality(CQuality::Minimum);
}

CQuality CRunningTitlesDocumentModelGenerator::RateLine(CRunningTitle& title, const CLineDocumentModelObject& line,
                                                        int minimumHeight, bool pageNumber) {
    const int height = TextHeight(line);
    CQuality h = CQuality::Maximum;
    if (height <= 0) {
        h = CQuality::Minimum;
    } else if (height < minimumHeight) {
        h = CQuality::FromRatio(height, minimumHeight);
    }
    CQuality factor = Times(WithFloor(line.Quality(), CQuality::Level(896)), h);
    if (pageNumber) {
        const CQuality rating = RatePageNumber(line, title.Rect);
        factor = Times(factor, rating);
        title.PageNumberQuality = title.PageNumberQuality.IsSet() ? Times(title.PageNumberQuality, rating) : rating;
    }
    return factor;
}

bool CRunningTitlesDocumentModelGenerator::ReadsAsPageNumber(int type, const OxObj::CUnicodeString& text) {
    if (type == 4 || type == 5 || type == 8) {
        return true;
    }
    int digits = 0;
    const int count = text.GetLength();
    for (int i = 0; i < count; i++) {
        digits += text[i] >= u'0' && text[i] <= u'9' ? 1 : 0;
    }
    return 5 * digits > 3 * count;
}

CQuality CRunningTitlesDocumentModelGenerator::RatePageNumberText(bool number, int scoreSum) {
    const CQualityRange<int> range = number ? CQualityRange<int>(-100, -40) : CQualityRange<int>(-50, 10);
    return range.GetRisingQuality(scoreSum);
}

bool CRunningTitlesDocumentModelGenerator::ReadLine(const CLineDocumentModelObject& line,
                                                    OxObj::CPtr<IRecognizerText>& text) {
    return ReadArea(line.Rect(), (line.Flags() & 0x1) != 0, text);
}

bool CRunningTitlesDocumentModelGenerator::ReadArea(const CRectangularArea& area, bool inverted,
                                                    OxObj::CPtr<IRecognizerText>& text) {
    const CLASession* session = GetCurrentSession();
    IRecognizerParams* params =
            session == nullptr ? nullptr : dynamic_cast<IRecognizerParams*>(session->GetParameter(2));
    CImagesAndObjectsStore* store = Context().Store;
    if (params == nullptr || store == nullptr || store->GetRecognizedObjects() == nullptr) {
        return false;
    }
    CImagePreprocessingData* data = Context().Request ? Context().Request->GetPreprocessingData() : nullptr;
    text = store->GetRecognizedText(area, params, data, inverted);
    return true;
}

CRectangularArea CRunningTitlesDocumentModelGenerator::PageNumberArea(const CLineDocumentModelObject& line,
                                                                      const CRectangularArea& core) {
    // The line extractor may leave out a stroke of a lone figure that the scan parted from
    // the rest (the bar of a "5" at 150 dpi): read without it, "5" reads as a degree sign.
    // The title's core holds all of the figure's ink.
    CRectangularArea area = line.Rect();
    if (!core.IsEmpty() && core.left <= area.right && area.left <= core.right && core.top <= area.bottom &&
        area.top <= core.bottom) {
        area = CRectangularArea::UnionOf(area, core);
        area.Intersection(area, Context().GetRegionRect());
    }
    return area.IsEmpty() ? line.Rect() : area;
}

CQuality CRunningTitlesDocumentModelGenerator::RatePageNumber(const CLineDocumentModelObject& line,
                                                              const CRectangularArea& core) {
    const bool inverted = (line.Flags() & 0x1) != 0;
    OxObj::CPtr<IRecognizerText> text;
    if (!ReadArea(line.Rect(), inverted, text)) {
        return CQuality::Maximum;
    }
    bool number = false;
    const CQuality rating = RateReadPageNumber(text, number);
    // Only a line that does not read as a number is read again with all of its figure's
    // ink: a line read as one keeps its reading.
    const CRectangularArea whole = PageNumberArea(line, core);
    if (number || whole == line.Rect() || !ReadArea(whole, inverted, text)) {
        return rating;
    }
    return std::max(rating, RateReadPageNumber(text, number));
}

CQuality CRunningTitlesDocumentModelGenerator::RateReadPageNumber(const OxObj::CPtr<IRecognizerText>& text,
                                                                  bool& number) {
    number = false;
    if (text.IsNull() || text->GetLineCount() != 1 || text->GetLine(0)->GetWordCount() != 1) {
        return CQuality::Minimum;
    }
    IRecognizedWord* word = text->GetLine(0)->GetWord(0);
    IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
    if (variant == nullptr) {
        return CQuality::Minimum;
    }
    if (variant->GetCharCount() == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 560);
        return CQuality::Minimum;
    }
    const int sum = variant->GetScore(0) + variant->GetScore(1) + variant->GetScore(2);
    number = ReadsAsPageNumber(word->GetType(), variant->GetText());
    return RatePageNumberText(number, sum);
}

bool CRunningTitlesDocumentModelGenerator::NumbersItsLine(const CTitleList& titles) {
    return std::any_of(titles.begin(), titles.end(), [this](const CTitlePtr& title) {
        if (title->NumberAtLineEdge < 0) {
            title->NumberAtLineEdge = title->Lines.Size() == 1 && ReadsNumberAtLineEdge(*title->Lines[0]) ? 1 : 0;
        }
        return title->NumberAtLineEdge == 1;
    });
}

bool CRunningTitlesDocumentModelGenerator::EdgeInkCanBeNumber(const CLineDocumentModelObject& line) {
    // The line's word pieces (its letters or runs of touching letters, never more than
    // a word) in reading order, joined into words across gaps narrower than a space.
    const OxObj::CArray<CImageObject*>& pieces = line.Words();
    const int height = line.Rect().Height();
    if (pieces.IsEmpty() || height <= 0) {
        return true;
    }
    std::vector<std::pair<int, int>> spans;
    for (const CImageObject* piece : pieces) {
        spans.emplace_back(piece->Rect().left, piece->Rect().right);
    }
    std::sort(spans.begin(), spans.end());
    const int gapAtMost = height / edgeWordGapInLineHeightsAtLeast;
    const int widest = edgeNumberWidthAtMostInLineHeights * height;
    std::vector<std::pair<int, int>> words;
    for (const auto& span : spans) {
        if (words.empty() || span.first - words.back().second > gapAtMost) {
            words.push_back(span);
        } else {
            words.back().second = std::max(words.back().second, span.second);
        }
    }
    return words.front().second - words.front().first <= widest || words.back().second - words.back().first <= widest;
}

bool CRunningTitlesDocumentModelGenerator::ReadsNumberAtLineEdge(const CLineDocumentModelObject& line) {
    // A line whose first and last words are wider than any short number is not read:
    // the page's recognition reads it with its block.
    if (!EdgeInkCanBeNumber(line)) {
        return false;
    }
    // Without a recogniser nothing is read: a close title stays unproven.
    OxObj::CPtr<IRecognizerText> text;
    if (!ReadLine(line, text) || text.IsNull() || text->GetLineCount() != 1) {
        return false;
    }
    IRecognizedLine* read = text->GetLine(0);
    const int words = read->GetWordCount();
    // A line of one word is the page number's own line, rated by its own rule.
    if (words < 2) {
        return false;
    }
    for (IRecognizedWord* word : {read->GetWord(0), read->GetWord(words - 1)}) {
        IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
        if (variant == nullptr || variant->GetCharCount() == 0 || variant->GetCharCount() > edgeNumberLengthAtMost) {
            continue;
        }
        const int sum = variant->GetScore(0) + variant->GetScore(1) + variant->GetScore(2);
        const bool number = ReadsAsPageNumber(word->GetType(), variant->GetText());
        if (number && RatePageNumberText(true, sum) >= CQuality::Level(512)) {
            return true;
        }
    }
    return false;
}

void CRunningTitlesDocumentModelGenerator::FindRunningTitles() {
    topTitles.clear();
    bottomTitles.clear();
    topQuality = CQuality::Minimum;
    bottomQuality = CQuality::Minimum;
    if (!coverage || coverage->GetBlockCount() == 0) {
        return;
    }
    const std::vector<CBand> bands = MakeBands(*coverage);
    std::vector<int> topGroup = SelectTopBands(bands);
    std::vector<int> bottomGroup = SelectBottomBands(bands);
    const CRectangularArea region = PageExtent();
    std::vector<CRectangularArea> rules;
    for (const CImageObject* rule = Context().GetObjects().BlackSeparators().First(); rule != nullptr;
         rule = CImageObjectList::Next(rule)) {
        if (!rule->IsVertical()) {
            rules.push_back(rule->Rect());
        }
    }
    const CEdgeLines edge = KeepBandsWhereTitlesStand(bands, region, rules, topGroup, bottomGroup);
    topTitles = BuildTitlesOfBands(bands, topGroup);
    bottomTitles = BuildTitlesOfBands(bands, bottomGroup);
    for (CTitleList* list : {&topTitles, &bottomTitles}) {
        MergeTitles(*list);
        if (list->size() > 8) {
            list->clear();
        }
    }
    RemoveConflictingTitles(topTitles, bottomTitles);
    RemoveTitlesBesideColumnRules(topTitles, bottomTitles);
    const CTitleList topCandidates = topTitles;
    const CTitleList bottomCandidates = bottomTitles;
    topQuality = RateTitleList(topTitles, true);
    if (topQuality < CQuality::Level(512) || LosesFailedTitles(topCandidates, topTitles, true, edge.top)) {
        topTitles.clear();
    }
    bottomQuality = RateTitleList(bottomTitles, false);
    if (bottomQuality < CQuality::Level(512) || LosesFailedTitles(bottomCandidates, bottomTitles, false, edge.bottom)) {
        bottomTitles.clear();
    }
}

bool CRunningTitlesDocumentModelGenerator::LosesFailedTitles(const CTitleList& candidates, const CTitleList& kept,
                                                             bool top, bool edgeLines) {
    if (kept.empty()) {
        return false;
    }
    if (edgeLines && kept.size() < candidates.size()) {
        return true;
    }
    // The body starts below the lowest kept header (ends above the highest kept footer).
    int edge = top ? kept.front()->Rect.bottom : kept.front()->Rect.top;
    for (const auto& title : kept) {
        edge = top ? std::max<int>(edge, title->Rect.bottom) : std::min<int>(edge, title->Rect.top);
    }
    for (const auto& candidate : candidates) {
        if (std::find(kept.begin(), kept.end(), candidate) != kept.end()) {
            continue;
        }
        if (top ? candidate->Rect.top < edge : candidate->Rect.bottom > edge) {
            return true;
        }
    }
    return false;
}
