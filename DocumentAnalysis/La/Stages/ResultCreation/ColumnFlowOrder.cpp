#include "Stages/ResultCreation/ColumnFlowOrder.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using CItems = std::vector<CColumnFlowOrder::CItem>;

// Two column parts share a column when their left and right edges lie within
// this share of the wider one's width (a skewed scan and ragged last lines move
// the edges a little).
const int edgeTolerancePercent = 8;
// A part below may start this share of the shorter part's height above the
// foot of the part above (found blocks touch where a model cut them).
const int overlapSlackDivisor = 4;
// A title heads a block at least this many times its height (a column, not the next line of an address).
const int headedHeightFactor = 3;
// A title over columns of its own is at least this share (in 1/5) of the width of a column it heads; a
// running header's or a page number's text is narrower.
const int titleWidthOverTextFifths = 4;
// The text type of a found block that holds a running title.
const int runningTitleType = 5;
// An outer band (header, footer) holds at most this many blocks side by side.
const int outerBandMaxBlocks = 3;
// An outer band is at most this share of the height all blocks span.
const int outerBandMaxHeightPercent = 20;
// A caption of at most this many lines may stand under its picture as far as captionGapLineSteps of its line
// steps (a figure's caption set off by a wide white, as under a row of framed charts).
const int captionMaxLines = 2;
const int captionGapLineSteps = 4;
// A single line's step is taken as this share (in 1/5) of its height.
const int oneLineStepFifths = 6;
// Such a caption stands under a picture whose width holds its middle and this share (in 1/4) of its width.
const int captionUnderFourths = 3;

int Tolerance(const OxObj::CRect& a, const OxObj::CRect& b) {
    return std::max(a.Width(), b.Width()) * edgeTolerancePercent / 100;
}

bool SameEdges(const OxObj::CRect& a, const OxObj::CRect& b) {
    const int tolerance = Tolerance(a, b);
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.right - b.right) <= tolerance;
}

bool OverlapsHorizontally(const OxObj::CRect& a, const OxObj::CRect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left);
}

// Whether wide covers narrow from its left edge to its right edge.
bool Covers(const OxObj::CRect& wide, const OxObj::CRect& narrow) {
    const int tolerance = narrow.Width() * edgeTolerancePercent / 100;
    return wide.left <= narrow.left + tolerance && wide.right >= narrow.right - tolerance;
}

int Slack(const OxObj::CRect& a, const OxObj::CRect& b) {
    return std::min(a.Height(), b.Height()) / overlapSlackDivisor;
}

// Whether a text block in the interruption of the column part `upper` spans every text column beside
// that part's foot, as a headline over the next story does (vacuously so on a page of one column there).
// A column beside may end a little above the part's foot (a skewed scan, a ragged last line).
bool SpansAllBeside(const CItems& items, int upper, const OxObj::CRect& text) {
    const OxObj::CRect& part = items[upper].Rect;
    for (int i = 0; i < static_cast<int>(items.size()); i++) {
        const OxObj::CRect& other = items[i].Rect;
        const bool beside = i != upper && items[i].Text && other.top < part.bottom &&
                            other.bottom >= part.bottom - Slack(part, other) && !OverlapsHorizontally(other, part);
        if (beside && !Covers(text, other)) {
            return false;
        }
    }
    return true;
}

// Whether text wider than a column part, in the white under it, starts at the part's left edge and reaches
// into no other column (no block stands under or over it that the part leaves aside): the text of the part's
// own column under a short line of it (the definition under a term), not a block across columns that the
// part runs past.
bool OwnsColumnOf(const CItems& items, const OxObj::CRect& part, const OxObj::CRect& text) {
    const int tolerance = text.Width() * edgeTolerancePercent / 100;
    if (std::abs(text.left - part.left) > tolerance) {
        return false;
    }
    return std::none_of(items.begin(), items.end(), [&](const CColumnFlowOrder::CItem& other) {
        return OverlapsHorizontally(other.Rect, text) && !OverlapsHorizontally(other.Rect, part);
    });
}

// Of two blocks side by side, the left one first; of two above one another, the upper one.
bool ReadsBefore(const OxObj::CRect& a, const OxObj::CRect& b) {
    const bool sideBySide = a.top < b.bottom && b.top < a.bottom;
    return sideBySide ? a.left < b.left : a.top < b.top;
}

int Middle(const OxObj::CRect& r) { return (r.top + r.bottom) / 2; }

// A text block of one or two lines of ink, as a caption is.
bool IsShortBlock(const CColumnFlowOrder::CItem& item) {
    return item.Text && item.Lines > 0 && item.Lines <= captionMaxLines && item.LineStep > 0;
}

// Whether text may be a figure's caption under picture, set off by a wide white or starting beside the
// figure's box: a short block under a picture. Under a table it is the next row of a form or the text going
// on, not its caption.
bool MayBeFigureCaption(const CColumnFlowOrder::CItem& text, const CColumnFlowOrder::CItem& picture) {
    return IsShortBlock(text) && !picture.Table;
}

// Whether a rule runs across a block from its left edge to its right edge. On a skewed scan the rule is drawn
// along the ink, while the block's box widens by the drift over its height: the rule's box is as high as the
// same drift over its width.
bool RuleCovers(const OxObj::CRect& rule, const OxObj::CRect& block) {
    const int drift = static_cast<int>(static_cast<long>(block.Height()) * rule.Height() / std::max(1, rule.Width()));
    const int tolerance = block.Width() * edgeTolerancePercent / 100 + drift;
    return rule.left <= block.left + tolerance && rule.right >= block.right - tolerance;
}

// Whether the rule's middle lies in the white from the foot of a to the top of b (a skewed rule's box is as
// high as its drift).
bool RuleBetween(const OxObj::CRect& rule, const OxObj::CRect& a, const OxObj::CRect& b, int slack) {
    return Middle(rule) >= a.bottom - slack && Middle(rule) <= b.top + slack;
}

} // namespace

bool CColumnFlowOrder::RuleEndsColumn(const CItems& items, const std::vector<OxObj::CRect>& rules, int upper,
                                      int lower) {
    const OxObj::CRect& a = items[upper].Rect;
    const OxObj::CRect& b = items[lower].Rect;
    const int slack = Slack(a, b);
    const std::vector<int> inside = InterruptionOf(items, upper, lower);
    for (const OxObj::CRect& rule : rules) {
        if (!RuleBetween(rule, a, b, slack) || !RuleCovers(rule, a)) {
            continue;
        }
        // Text set off between this rule and another one in the same white is a quote or a box the column
        // runs past.
        bool setOff = false;
        for (int i : inside) {
            const OxObj::CRect& text = items[i].Rect;
            for (const OxObj::CRect& other : rules) {
                setOff = setOff ||
                         (items[i].Text && &other != &rule && RuleBetween(other, a, b, slack) &&
                          OverlapsHorizontally(other, text) && std::min(Middle(rule), Middle(other)) <= Middle(text) &&
                          std::max(Middle(rule), Middle(other)) >= Middle(text));
            }
        }
        if (!setOff) {
            return true;
        }
    }
    return false;
}

std::vector<int> CColumnFlowOrder::InterruptionOf(const CItems& items, int upper, int lower) {
    const OxObj::CRect& a = items[upper].Rect;
    const OxObj::CRect& b = items[lower].Rect;
    const int slack = Slack(a, b);
    std::vector<int> inside;
    for (int i = 0; i < static_cast<int>(items.size()); i++) {
        const OxObj::CRect& r = items[i].Rect;
        if (i != upper && i != lower && OverlapsHorizontally(r, a) && r.top >= a.bottom - slack &&
            r.bottom <= b.top + slack) {
            inside.push_back(i);
        }
    }
    return inside;
}

bool CColumnFlowOrder::InterruptionLetsColumnGoOn(const CItems& items, int upper, int lower) {
    const std::vector<int> inside = InterruptionOf(items, upper, lower);
    const bool picture = std::any_of(inside.begin(), inside.end(), [&](int i) { return !items[i].Text; });
    const OxObj::CRect& part = items[upper].Rect;
    for (int i : inside) {
        if (!items[i].Text) {
            continue;
        }
        const OxObj::CRect& text = items[i].Rect;
        const int tolerance = Tolerance(part, text);
        const bool inColumn = text.left >= part.left - tolerance && text.right <= part.right + tolerance;
        // The column's own heading over the part below (the term of the next entry of a glossary, the
        // question of a list of questions) is read between the two parts.
        if (inColumn && FindHeadedBlock(items, i) == lower) {
            continue;
        }
        // Narrower text of the column itself is its next part unless it goes with a picture (its caption);
        // wider text of the column under a narrower part (the definition under a term) ends that part.
        if (inColumn ? !picture : OwnsColumnOf(items, part, text) || SpansAllBeside(items, upper, text)) {
            return false;
        }
    }
    return true;
}

int CColumnFlowOrder::FindContinuation(const CItems& items, const std::vector<OxObj::CRect>& rules, int upper) {
    const OxObj::CRect& a = items[upper].Rect;
    int best = -1;
    for (int i = 0; i < static_cast<int>(items.size()); i++) {
        const OxObj::CRect& b = items[i].Rect;
        if (i == upper || !items[i].Text || b.top < a.bottom - Slack(a, b) || !SameEdges(a, b)) {
            continue;
        }
        if (best < 0 || b.top < items[best].Rect.top) {
            best = i;
        }
    }
    return best >= 0 && InterruptionLetsColumnGoOn(items, upper, best) && !RuleEndsColumn(items, rules, upper, best)
                   ? best
                   : -1;
}

bool CColumnFlowOrder::HeadsThroughByline(const CItems& items, int title, int byline) {
    const OxObj::CRect& t = items[title].Rect;
    if (items[byline].Rect.Height() > t.Height()) {
        return false;
    }
    const int headed = FindHeadedBlock(items, byline);
    return headed >= 0 && items[headed].Rect.Height() >= t.Height() * headedHeightFactor;
}

int CColumnFlowOrder::FindHeadedBlock(const CItems& items, int title) {
    if (!items[title].Text) {
        return -1;
    }
    const OxObj::CRect& t = items[title].Rect;
    const int count = static_cast<int>(items.size());
    const auto below = [&](const OxObj::CRect& r) {
        return OverlapsHorizontally(r, t) && r.top >= t.bottom - Slack(t, r);
    };
    for (int i = 0; i < count; i++) {
        const OxObj::CRect& r = items[i].Rect;
        // A title is much shorter than the text it heads, which starts at its left edge;
        // or it heads a smaller byline under it that heads such text in its turn.
        if (i == title || !items[i].Text || !below(r) ||
            std::abs(r.left - t.left) > r.Width() * edgeTolerancePercent / 100 ||
            (r.Height() < t.Height() * headedHeightFactor && !HeadsThroughByline(items, title, i))) {
            continue;
        }
        OxObj::CRect gap(std::max(r.left, t.left), t.bottom, std::min(r.right, t.right), r.top);
        bool between = false;
        for (int k = 0; k < count && !between; k++) {
            const OxObj::CRect& other = items[k].Rect;
            between = k != i && k != title && below(other) && OverlapsHorizontally(other, gap) &&
                      other.bottom <= r.top + Slack(other, r);
        }
        if (!between) {
            return i;
        }
    }
    return -1;
}

std::vector<int> CColumnFlowOrder::CaptionsOf(const CItems& items, const std::vector<int>& next,
                                              const std::vector<int>& previous) {
    const int count = static_cast<int>(items.size());
    // Whether text stands under the picture's width: covered by it, or, a short caption, its middle over the
    // picture and most of it under the picture (a chart whose scale figures were found apart from it).
    const auto under = [&](const CItem& text, const CItem& figure) {
        const OxObj::CRect& picture = figure.Rect;
        const int overlap = std::min(text.Rect.right, picture.right) - std::max(text.Rect.left, picture.left);
        const int middle = (text.Rect.left + text.Rect.right) / 2;
        return Covers(picture, text.Rect) ||
               (MayBeFigureCaption(text, figure) && middle >= picture.left && middle <= picture.right &&
                overlap * 4 >= text.Rect.Width() * captionUnderFourths);
    };
    std::vector<int> pictureOf(count, -1);
    for (int i = 0; i < count; i++) {
        const OxObj::CRect& text = items[i].Rect;
        if (!items[i].Text || next[i] >= 0 || previous[i] >= 0) {
            continue;
        }
        for (int p = 0; p < count && pictureOf[i] < 0; p++) {
            const OxObj::CRect& picture = items[p].Rect;
            const int gap = text.top - picture.bottom;
            const int near = std::max(text.Height(), picture.Height() / 10);
            const int reach = MayBeFigureCaption(items[i], items[p])
                                      ? std::max(near, captionGapLineSteps * items[i].LineStep)
                                      : near;
            if (items[p].Text || text.Height() >= picture.Height() || !under(items[i], items[p]) ||
                gap < -Slack(picture, text) || gap > reach) {
                continue;
            }
            // Nothing stands in the white between them, and no like block is set by the picture but on the
            // caption's row under it: labels along a chart's axis (read as pieces of the chart) run past a
            // piece of it, and names set round a chart are its own text, each as near to it as a caption (a
            // caption set off farther than they stand is none of them). A block on the row under another
            // picture (the caption of the next chart of a row) is no label.
            const OxObj::CRect white(text.left, picture.bottom, text.right, std::max(picture.bottom, text.top));
            bool apart = false;
            for (int k = 0; k < count && !apart; k++) {
                const OxObj::CRect& other = items[k].Rect;
                const bool between = OverlapsHorizontally(other, white) && other.top >= white.top &&
                                     other.bottom <= white.bottom && other.Height() > 0;
                const bool sameRow = 2 * std::abs(other.top - text.top) <= text.Height();
                const bool underOther = std::any_of(items.begin(), items.end(), [&](const CItem& q) {
                    return &q != &items[p] && !q.Text && q.Rect.bottom <= other.top + Slack(q.Rect, other) &&
                           under(items[k], q);
                });
                const int dx = std::max({0, picture.left - other.right, other.left - picture.right});
                const int dy = std::max({0, picture.top - other.bottom, other.top - picture.bottom});
                const bool label =
                        items[k].Text && other.Height() <= 2 * text.Height() &&
                        (sameRow ? !Covers(picture, other) && !underOther : gap <= near && std::max(dx, dy) <= near);
                apart = k != i && k != p && (between || label);
            }
            if (!apart) {
                pictureOf[i] = p;
            }
        }
    }
    return pictureOf;
}

std::vector<int> CColumnFlowOrder::OuterBand(const CItems& items, bool top) {
    const int count = static_cast<int>(items.size());
    std::vector<int> byEdge(count);
    for (int i = 0; i < count; i++) {
        byEdge[i] = i;
    }
    std::stable_sort(byEdge.begin(), byEdge.end(), [&](int a, int b) {
        return top ? items[a].Rect.top < items[b].Rect.top : items[a].Rect.bottom > items[b].Rect.bottom;
    });
    int spanTop = items[0].Rect.top, spanBottom = items[0].Rect.bottom;
    for (const CItem& item : items) {
        spanTop = std::min(spanTop, item.Rect.top);
        spanBottom = std::max(spanBottom, item.Rect.bottom);
    }
    for (int size = 1; size <= std::min(outerBandMaxBlocks, count - 2); size++) {
        OxObj::CRect band = items[byEdge[0]].Rect;
        for (int k = 1; k < size; k++) {
            band.Union(OxObj::CRect(band), items[byEdge[k]].Rect);
        }
        bool apart = true;
        for (int k = size; k < count && apart; k++) {
            const OxObj::CRect& rest = items[byEdge[k]].Rect;
            apart = top ? rest.top >= band.bottom : rest.bottom <= band.top;
        }
        if (!apart) {
            continue;
        }
        if (band.Height() * 100 > (spanBottom - spanTop) * outerBandMaxHeightPercent) {
            return {};
        }
        std::vector<int> members(byEdge.begin(), byEdge.begin() + size);
        // Side by side, left to right; above one another, top to bottom.
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return ReadsBefore(items[a].Rect, items[b].Rect); });
        return members;
    }
    return {};
}

bool CColumnFlowOrder::IsTitleRow(const CItems& items, const std::vector<int>& band) {
    if (band.size() < 2) {
        return false;
    }
    return std::all_of(band.begin(), band.end(), [&](int title) {
        const OxObj::CRect& t = items[title].Rect;
        return items[title].Text && !items[title].RunningTitle &&
               std::any_of(items.begin(), items.end(), [&](const CItem& item) {
                   const OxObj::CRect& r = item.Rect;
                   return item.Text && r.Height() >= t.Height() * headedHeightFactor && OverlapsHorizontally(r, t) &&
                          r.top >= t.bottom - Slack(t, r) && r.Width() * titleWidthOverTextFifths <= t.Width() * 5;
               });
    });
}

std::vector<std::vector<int>> CColumnFlowOrder::Stories(const CItems& items, const std::vector<OxObj::CRect>& rules,
                                                        const std::vector<int>& header) {
    const int count = static_cast<int>(items.size());
    if (count < 5) {
        return {};
    }
    const std::vector<int> footer = OuterBand(items, false);
    std::vector<bool> inBand(count, false);
    for (int i : header) {
        inBand[i] = true;
    }
    for (int i : footer) {
        inBand[i] = true;
    }
    // A title: text over a block of text that starts under it and is at least the headed factor times as tall.
    const auto headsText = [&](int title) {
        const OxObj::CRect& t = items[title].Rect;
        for (int i = 0; i < count; i++) {
            const OxObj::CRect& r = items[i].Rect;
            if (i != title && !inBand[i] && items[i].Text && r.Height() >= t.Height() * headedHeightFactor &&
                OverlapsHorizontally(r, t) && r.top >= t.bottom - Slack(t, r)) {
                return true;
            }
        }
        return false;
    };
    // The body's topmost block and the titles side by side with it, left to right: titles that stand lower
    // down the page, under text of the page above them, head no stories side by side.
    int first = -1;
    for (int i = 0; i < count; i++) {
        if (!inBand[i] && (first < 0 || items[i].Rect.top < items[first].Rect.top)) {
            first = i;
        }
    }
    if (first < 0 || !items[first].Text || !headsText(first)) {
        return {};
    }
    std::vector<int> titles;
    for (int i = 0; i < count; i++) {
        const OxObj::CRect& r = items[i].Rect;
        const OxObj::CRect& f = items[first].Rect;
        if (!inBand[i] && items[i].Text && r.top < f.bottom && f.top < r.bottom && headsText(i)) {
            titles.push_back(i);
        }
    }
    std::sort(titles.begin(), titles.end(), [&](int a, int b) { return items[a].Rect.left < items[b].Rect.left; });
    if (titles.size() < 2) {
        return {};
    }
    int bandBottom = items[first].Rect.bottom;
    for (size_t k = 0; k < titles.size(); k++) {
        const OxObj::CRect& t = items[titles[k]].Rect;
        bandBottom = std::max(bandBottom, static_cast<int>(t.bottom));
        if (k > 0 && items[titles[k - 1]].Rect.right >= t.left) {
            return {};
        }
    }
    // The stories run down to a rule with text side by side under it (the next stories' head) ...
    int zoneBottom = std::numeric_limits<int>::max();
    for (const OxObj::CRect& rule : rules) {
        if (Middle(rule) <= bandBottom) {
            continue;
        }
        const auto under = [&](int i) {
            return !inBand[i] && items[i].Text && items[i].Rect.top >= Middle(rule) && RuleCovers(rule, items[i].Rect);
        };
        for (int a = 0; a < count; a++) {
            for (int b = 0; b < count; b++) {
                const OxObj::CRect& ra = items[a].Rect;
                const OxObj::CRect& rb = items[b].Rect;
                if (under(a) && under(b) && ra.right <= rb.left && ra.top < rb.bottom && rb.top < ra.bottom) {
                    zoneBottom = std::min(zoneBottom, Middle(rule));
                }
            }
        }
    }
    // ... or to the first block across the whites between the titles' stories: the white left free between
    // each two titles by the blocks above it.
    std::vector<int> byTop;
    for (int i = 0; i < count; i++) {
        if (!inBand[i]) {
            byTop.push_back(i);
        }
    }
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) { return items[a].Rect.top < items[b].Rect.top; });
    std::vector<std::vector<std::pair<int, int>>> free;
    for (size_t k = 0; k + 1 < titles.size(); k++) {
        free.push_back({{items[titles[k]].Rect.right, items[titles[k + 1]].Rect.left}});
    }
    for (int i : byTop) {
        const OxObj::CRect& r = items[i].Rect;
        if (r.top >= zoneBottom) {
            break;
        }
        // A block's edges may reach a little into the white (a skewed scan, a ragged line).
        const int tolerance = r.Width() * edgeTolerancePercent / 100;
        const int left = r.left + tolerance, right = r.right - tolerance;
        size_t crossed = 0;
        for (std::vector<std::pair<int, int>>& white : free) {
            std::vector<std::pair<int, int>> rest;
            for (const auto& [from, to] : white) {
                if (left > from) {
                    rest.emplace_back(from, std::min(to, left));
                }
                if (right < to) {
                    rest.emplace_back(std::max(from, right), to);
                }
            }
            crossed += rest.empty() ? 1 : 0;
            if (!rest.empty()) {
                white = std::move(rest);
            }
        }
        // Only a block across the whole body ends the stories: one across some of them (a column of one
        // going on under the other) leaves them no story of their own.
        if (crossed == free.size()) {
            zoneBottom = r.top;
            break;
        }
        if (crossed > 0) {
            return {};
        }
    }
    // Each story from the middle of the widest white left of it to that right of it.
    std::vector<int> bounds;
    for (const std::vector<std::pair<int, int>>& white : free) {
        const auto widest = std::max_element(white.begin(), white.end(), [](const auto& a, const auto& b) {
            return a.second - a.first < b.second - b.first;
        });
        bounds.push_back((widest->first + widest->second) / 2);
    }
    std::vector<std::vector<int>> parts(titles.size() + 3);
    parts.front() = header;
    for (int i = 0; i < count; i++) {
        const OxObj::CRect& r = items[i].Rect;
        if (inBand[i]) {
            continue;
        }
        if (r.top >= zoneBottom) {
            parts[titles.size() + 1].push_back(i);
            continue;
        }
        const int centre = (r.left + r.right) / 2;
        const size_t story = std::upper_bound(bounds.begin(), bounds.end(), centre) - bounds.begin();
        parts[1 + story].push_back(i);
    }
    // Each story holds its title and the text it heads.
    for (size_t k = 0; k < titles.size(); k++) {
        const std::vector<int>& story = parts[1 + k];
        const OxObj::CRect& t = items[titles[k]].Rect;
        if (std::none_of(story.begin(), story.end(), [&](int i) {
                return items[i].Text && items[i].Rect.Height() >= t.Height() * headedHeightFactor;
            })) {
            return {};
        }
    }
    parts.back() = footer;
    for (int i : footer) {
        if (std::find(header.begin(), header.end(), i) != header.end()) {
            return {};
        }
    }
    return parts;
}

std::vector<int> CColumnFlowOrder::Order(const CItems& items, const std::vector<OxObj::CRect>& rules) {
    // The titles of two stories side by side at the head of the page stand above all the other blocks, as a
    // header does: where the page has no stories under its header band, the band may be their titles.
    const std::vector<int> header = OuterBand(items, true);
    std::vector<std::vector<int>> parts = Stories(items, rules, header);
    if (parts.empty() && IsTitleRow(items, header)) {
        parts = Stories(items, rules, {});
    }
    if (parts.empty()) {
        return FlowOrder(items, rules, true);
    }
    std::vector<int> order;
    for (size_t p = 0; p < parts.size(); p++) {
        const std::vector<int>& part = parts[p];
        // The bands keep their own order; the other parts are each read down their columns.
        if (p == 0 || p + 1 == parts.size()) {
            order.insert(order.end(), part.begin(), part.end());
            continue;
        }
        CItems own;
        for (int i : part) {
            own.push_back(items[i]);
        }
        for (int k : FlowOrder(own, rules, false)) {
            order.push_back(part[static_cast<size_t>(k)]);
        }
    }
    return order;
}

std::vector<int> CColumnFlowOrder::FlowOrder(const CItems& items, const std::vector<OxObj::CRect>& rules,
                                             bool outerBands) {
    const int count = static_cast<int>(items.size());
    if (count == 0) {
        return {};
    }
    std::vector<int> next(count, -1), previous(count, -1);
    for (int i = 0; i < count; i++) {
        const int lower = items[i].Text ? FindContinuation(items, rules, i) : -1;
        if (lower < 0) {
            continue;
        }
        // A part goes on from the nearest part above it.
        if (previous[lower] >= 0 && items[previous[lower]].Rect.bottom >= items[i].Rect.bottom) {
            continue;
        }
        if (previous[lower] >= 0) {
            next[previous[lower]] = -1;
        }
        next[i] = lower;
        previous[lower] = i;
    }
    std::vector<int> heads(count, -1);
    for (int i = 0; i < count; i++) {
        const int headed = next[i] < 0 && previous[i] < 0 ? FindHeadedBlock(items, i) : -1;
        heads[i] = headed >= 0 && previous[headed] < 0 ? headed : -1;
    }
    const std::vector<int> pictureOf = CaptionsOf(items, next, previous);
    std::vector<bool> emitted(count, false), last(count, false);
    std::vector<int> order;
    // A block comes right after the titles that head it; a caption right after its picture, which it fetches
    // where it comes first (a caption wider than its column part's interruption).
    const std::function<void(int)> emit = [&](int i) {
        if (emitted[i]) {
            return;
        }
        if (pictureOf[i] >= 0 && !emitted[pictureOf[i]]) {
            emit(pictureOf[i]);
            return;
        }
        emitted[i] = true;
        for (int title = 0; title < count; title++) {
            if (heads[title] == i && !emitted[title]) {
                emitted[i] = false;
                emit(title);
                emitted[i] = true;
            }
        }
        order.push_back(i);
        // The picture's captions (a label under each of the photographs it holds side by side) line by line,
        // left to right.
        std::vector<int> captions;
        for (int caption = 0; caption < count; caption++) {
            if (pictureOf[caption] == i) {
                captions.push_back(caption);
            }
        }
        std::stable_sort(captions.begin(), captions.end(),
                         [&](int a, int b) { return ReadsBefore(items[a].Rect, items[b].Rect); });
        for (int caption : captions) {
            emit(caption);
        }
    };
    // A band of which two blocks or more go on down their columns (the first or the last row of entries
    // aligned across the columns: a definition going on under the next term, a question heading its answer)
    // is no header or footer: it is read in its columns. A header's link to a footer does not count, nor
    // does a running title's (a running header's runs, each over its column).
    const std::vector<int> topBand = outerBands ? OuterBand(items, true) : std::vector<int>();
    const std::vector<int> footBand = outerBands ? OuterBand(items, false) : std::vector<int>();
    const auto band = [&](bool top) {
        const std::vector<int>& members = top ? topBand : footBand;
        const std::vector<int>& other = top ? footBand : topBand;
        const auto body = [&](int i) { return i >= 0 && std::find(other.begin(), other.end(), i) == other.end(); };
        const auto inColumn = [&](int i) {
            return !items[i].RunningTitle && (top ? body(next[i]) || body(heads[i]) : body(previous[i]));
        };
        return std::count_if(members.begin(), members.end(), inColumn) >= 2 ? std::vector<int>() : members;
    };
    for (int i : band(true)) {
        emit(i);
    }
    const std::vector<int> foot = band(false);
    for (int i : foot) {
        last[i] = !emitted[i];
        emitted[i] = true;
    }
    // A block under a rule waits for the text above it that the rule spans (the story the rule ends), other
    // than its own title. Where
    // the rule heads text in several columns side by side (a story across them), it also waits for the text
    // beside that starts higher (the stories standing there); a rule over a single column's quote does not
    // hold the column's foot back behind the next columns. Once one block has waited in a pass the blocks
    // after it under that rule wait with it, keeping their order.
    const auto under = [&](const OxObj::CRect& rule, const OxObj::CRect& r) {
        return r.top >= Middle(rule) && RuleCovers(rule, r);
    };
    std::vector<bool> acrossColumns(rules.size(), false);
    for (size_t r = 0; r < rules.size(); r++) {
        for (int a = 0; a < count && !acrossColumns[r]; a++) {
            for (int b = 0; b < count && !acrossColumns[r]; b++) {
                const OxObj::CRect& ra = items[a].Rect;
                const OxObj::CRect& rb = items[b].Rect;
                acrossColumns[r] = items[a].Text && items[b].Text && under(rules[r], ra) && under(rules[r], rb) &&
                                   ra.right <= rb.left && ra.top < rb.bottom && rb.top < ra.bottom;
            }
        }
    }
    std::vector<bool> closed(rules.size(), false);
    const auto waits = [&](int head) {
        bool wait = false;
        for (size_t r = 0; r < rules.size(); r++) {
            const OxObj::CRect& rule = rules[r];
            if (!under(rule, items[head].Rect)) {
                continue;
            }
            for (int k = 0; k < count && !closed[r]; k++) {
                const OxObj::CRect& above = items[k].Rect;
                // A title heading the block comes out with it.
                closed[r] = !emitted[k] && items[k].Text && heads[k] != head &&
                            (acrossColumns[r] ? above.top < Middle(rule)
                                              : above.bottom <= Middle(rule) && RuleCovers(rule, above));
            }
            wait = wait || closed[r];
        }
        return wait;
    };
    for (bool progress = true; progress;) {
        progress = false;
        std::fill(closed.begin(), closed.end(), false);
        for (int head = 0; head < count; head++) {
            if (emitted[head] || (previous[head] >= 0 && !emitted[previous[head]]) ||
                (heads[head] >= 0 && !emitted[heads[head]]) || waits(head)) {
                continue;
            }
            progress = true;
            for (int part = head; part >= 0 && !emitted[part]; part = next[part]) {
                emit(part);
                if (next[part] < 0) {
                    break;
                }
                // What stands in the interruption follows the first part it interrupts.
                for (int inside : InterruptionOf(items, part, next[part])) {
                    if (previous[inside] < 0 && next[inside] < 0) {
                        emit(inside);
                    }
                }
            }
        }
    }
    for (int i = 0; i < count; i++) {
        emit(i); // a part whose chain was cut short keeps its own place at the end
    }
    for (int i : foot) {
        if (last[i]) {
            order.push_back(i);
        }
    }
    return order;
}

void CColumnFlowOrder::CountLines(CItem& item, const std::vector<OxObj::CRect>& words) {
    item.Lines = 0;
    item.LineStep = 0;
    std::vector<const OxObj::CRect*> inside;
    for (const OxObj::CRect& word : words) {
        const int x = (word.left + word.right) / 2;
        const int y = Middle(word);
        if (word.Height() > 0 && word.Height() < item.Rect.Height() + 1 && x >= item.Rect.left && x < item.Rect.right &&
            y >= item.Rect.top && y < item.Rect.bottom) {
            inside.push_back(&word);
        }
    }
    if (inside.empty()) {
        return;
    }
    // Dots, marks and specks, much lower than the typical letter, would each count as a line of their own.
    std::sort(inside.begin(), inside.end(),
              [](const OxObj::CRect* a, const OxObj::CRect* b) { return a->Height() < b->Height(); });
    const int typical = inside[inside.size() / 2]->Height();
    std::erase_if(inside, [&](const OxObj::CRect* word) { return 2 * word->Height() < typical; });
    std::sort(inside.begin(), inside.end(),
              [](const OxObj::CRect* a, const OxObj::CRect* b) { return Middle(*a) < Middle(*b); });
    std::vector<OxObj::CRect> lines;
    for (const OxObj::CRect* word : inside) {
        if (lines.empty() || Middle(*word) > lines.back().bottom) {
            lines.push_back(*word);
        } else {
            lines.back().top = std::min(lines.back().top, word->top);
            lines.back().bottom = std::max(lines.back().bottom, word->bottom);
        }
    }
    item.Lines = static_cast<int>(lines.size());
    if (lines.size() == 1) {
        item.LineStep = lines.front().Height() * oneLineStepFifths / 5;
    } else if (lines.size() > 1) {
        item.LineStep = (Middle(lines.back()) - Middle(lines.front())) / (item.Lines - 1);
    }
}

void CColumnFlowOrder::Apply(CDocumentAnalysisResult& result, const std::vector<OxObj::CRect>& rules,
                             const std::vector<OxObj::CRect>& words) {
    // A double page's halves are read one after the other, each with its own header and footer.
    if (result.PageSplitPosition >= 0 || result.GetBlockCount() < 2) {
        return;
    }
    std::vector<CItem> items;
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock* block = result.GetBlock(i);
        const auto* text = dynamic_cast<const CFoundTextBlock*>(block);
        const bool runningTitle = text != nullptr && text->GetTextType() == runningTitleType;
        items.push_back({block->GetRect().ToRect(), block->GetKind() == FBK_Text, runningTitle});
        items.back().Table = block->GetKind() == FBK_Table;
        if (items.back().Text) {
            CountLines(items.back(), words);
        }
    }
    result.ReorderBlocks(Order(items, rules));
}
