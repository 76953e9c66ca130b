#include "Page/La7Blocks/MarginCleaner.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Core/Types/PageEdgeBands.h"
#include "Legacy/La7/ImagePar.h"
#include "Page/Images/ImageSrc.h"

namespace LA7 {

namespace {

constexpr std::uint32_t PictureBit = 0x1;
// An object the classifier found picture-like, whatever its other bits.
constexpr std::uint32_t PictureLikeBit = 0x800;
// A mark beside a letterhead's name lies in this part of the page's height at its
// head (or its foot).
constexpr int headOrFootParts = 5;
constexpr std::uint32_t OutlineBit = 0x2;
constexpr std::uint32_t PlainSeparatorMask = 0xc;
constexpr std::uint32_t KeptBit = 0x20000;
constexpr std::uint32_t SuppliedTextBit = 0x40000000;
constexpr std::uint32_t TextMask = 0x1200;
constexpr std::uint32_t TextOrBlockMask = 0x41200;
constexpr std::uint32_t LineOrWordMask = 0x2400;
constexpr std::uint32_t InvertedBit = 0x800000;

const COldImageObject& Old(const CImageObject* o) { return *static_cast<const COldImageObject*>(o); }
std::uint32_t ClassOf(const CImageObject* o) { return static_cast<std::uint32_t>(Old(o).ClassBits()); }
bool IsBlock(const COldImageObject& o) { return o.ClassBits().HasAll(TextBlockBit); }

int LineHeightOf(const COldImageObject& o) {
    const CImageParagraph* block = dynamic_cast<const CImageParagraph*>(&o);
    return block != nullptr ? block->LineHeight() : o.Height();
}
int SpacingOf(const COldImageObject& o) {
    const CImageParagraph* block = dynamic_cast<const CImageParagraph*>(&o);
    return block != nullptr ? block->LineSpacing() : 0;
}

bool Meets(const CRectangularArea& r, const CMarginRect& m) {
    return r.left < m.right && m.left < r.right && r.top < m.bottom && m.top < r.bottom;
}
bool Within(const CRectangularArea& r, const CMarginRect& m) {
    return r.left >= m.left && r.right <= m.right && r.top >= m.top && r.bottom <= m.bottom;
}
std::int64_t OverlapArea(const CRectangularArea& r, const CMarginRect& m) {
    const std::int64_t w = std::min<int>(r.right, m.right) - std::max<int>(r.left, m.left);
    const std::int64_t h = std::min<int>(r.bottom, m.bottom) - std::max<int>(r.top, m.top);
    return w > 0 && h > 0 ? w * h : 0;
}
void Normalise(CMarginRect& r) {
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
}
int PartCount(const COldImageObject& o) { return std::max(1, o.Parts().NumberOfChildren()); }

// The summed overlap of the object's parts with the rectangle.
std::int64_t PartsCover(const COldImageObject& o, const CRectangularArea& r) {
    std::int64_t cover = 0;
    for (const CImageObject* p = o.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
        cover += CRectangularArea::IntersectionOf(p->Rect(), r).Area();
    }
    return cover;
}

// A part of the guard, not inside x, that overlaps it and is dense.
bool HasDensePartMeeting(const COldImageObject& guard, const CRectangularArea& x, bool inverted) {
    if (inverted) {
        return false;
    }
    for (const CImageObject* p = guard.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
        if (x.ContainsWithTolerance(p->Rect(), 0, 1)) {
            continue;
        }
        if (!(p->right > x.left + 1 && p->left < x.right - 1 && p->top < x.bottom && x.top < p->bottom)) {
            continue;
        }
        const std::int64_t area = p->Rect().Area();
        if (3 * area >= 16 * static_cast<std::int64_t>(Old(p).Statistics().blackPixels)) {
            continue;
        }
        const std::int64_t inter = CRectangularArea::IntersectionOf(p->Rect(), x).Area();
        if (10 * inter > std::min<std::int64_t>(area, x.Area())) {
            return true;
        }
    }
    return false;
}

// The lines of a text block: its parts, or the block itself without parts.
template <class TVisit>
void ForEachLine(const COldImageObject& o, TVisit visit) {
    if (o.Parts().IsEmpty()) {
        visit(o.Rect());
    }
    for (const CImageObject* p = o.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
        visit(p->Rect());
    }
}

// The line shares its row with a line of another text object beside it: top and
// bottom within half a line height, no horizontal overlap.
bool HasLineInRow(const CImageObjectList& objects, const CImageObject* self, const CRectangularArea& line, int lh) {
    const int tolerance = std::max(1, lh / 2);
    for (const CImageObject* other = objects.First(); other != nullptr; other = CImageObjectList::Next(other)) {
        if (other == self || !Old(other).ClassBits().HasAny(TextOrBlockMask) || other->bottom <= line.top ||
            line.bottom <= other->top) {
            continue;
        }
        bool found = false;
        ForEachLine(Old(other), [&](const CRectangularArea& q) {
            found = found ||
                    (std::abs(q.top - line.top) <= tolerance && std::abs(q.bottom - line.bottom) <= tolerance &&
                     (q.right <= line.left || line.right <= q.left));
        });
        if (found) {
            return true;
        }
    }
    return false;
}

// The rows of letters and words lying wholly between the rows from and to: objects
// of a text class, neither pictures nor text blocks nor specks smaller than the
// margin both ways, gathered into rows by their vertical overlap (half the smaller
// height at least). A row is a line when two objects or more make it, it is as tall
// as the margin at least, and their widths add up to six times its height at least:
// the words of a dateline, not a few marks on a row.
std::vector<CRectangularArea> LinesOfLetters(const CImageObjectList& objects, int from, int to, int margin) {
    struct CRow {
        CRectangularArea rect;
        int count = 0;
        std::int64_t inked = 0;
    };
    std::vector<CRow> rows;
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& o = Old(p);
        if (o.top < from || o.bottom > to || o.ClassBits().HasAny(PictureBit) || IsBlock(o) ||
            !o.ClassBits().HasAny(TextMask | LineOrWordMask) || (o.Width() < margin && o.Height() < margin)) {
            continue;
        }
        const auto joins = [&o](const CRow& row) {
            const int overlap = std::min<int>(o.bottom, row.rect.bottom) - std::max<int>(o.top, row.rect.top);
            return 2 * overlap >= std::min<int>(o.Height(), row.rect.Height());
        };
        const auto row = std::find_if(rows.begin(), rows.end(), joins);
        if (row == rows.end()) {
            rows.push_back(CRow{o.Rect(), 1, o.Width()});
            continue;
        }
        row->rect.Union(row->rect, o.Rect());
        row->count++;
        row->inked += o.Width();
    }
    std::vector<CRectangularArea> lines;
    for (const CRow& row : rows) {
        const int h = row.rect.Height();
        if (row.count >= 2 && h >= margin && row.inked >= 6 * static_cast<std::int64_t>(h)) {
            lines.push_back(row.rect);
        }
    }
    return lines;
}

// The text blocks lying wholly between the rows from and to: a head or a byline
// the line builder has made a block of already. Their lines are taller than the
// margin and dense in strokes, as the text's lines are (shade and specks built
// into a block are not).
std::vector<CRectangularArea> BlocksOfLines(const CImageObjectList& objects, int from, int to, int margin) {
    std::vector<CRectangularArea> blocks;
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& o = Old(p);
        if (o.top < from || o.bottom > to || !IsBlock(o) || o.ClassBits().HasAny(PictureBit)) {
            continue;
        }
        if (LineHeightOf(o) > margin &&
            4 * o.Statistics().horizontalRuns >= 3 * static_cast<std::int64_t>(o.Height())) {
            blocks.push_back(o.Rect());
        }
    }
    return blocks;
}

// The lines of letters and the text blocks between the rows from and to.
std::vector<CRectangularArea> TextBetween(const CImageObjectList& objects, int from, int to, int margin) {
    std::vector<CRectangularArea> text = LinesOfLetters(objects, from, to, margin);
    const std::vector<CRectangularArea> blocks = BlocksOfLines(objects, from, to, margin);
    text.insert(text.end(), blocks.begin(), blocks.end());
    return text;
}

} // namespace

CMarginCleanerParameters::CMarginCleanerParameters()
    : margin(ScaleByResolution(4, 72)), pictureSide(ScaleByResolution(1, 1)) {}

CMarginCleaner::CMarginCleaner(const CMarginCleanerParameters& parameters, CImageObjectList& rejectedList,
                               const CImageSrc& imageSource)
    : params(parameters), rejected(rejectedList), source(imageSource), width(imageSource.ReducedWidth()),
      height(imageSource.ReducedHeight()) {}

bool CMarginCleaner::HasLinesAlignedWithText(const CImageObjectList& objects, const COldImageObject& o) {
    if (!IsBlock(o) || o.Parts().NumberOfChildren() < 3) {
        return false;
    }
    const int lh = LineHeightOf(o);
    int lines = 0;
    int aligned = 0;
    ForEachLine(o, [&](const CRectangularArea& line) {
        lines++;
        aligned += HasLineInRow(objects, &o, line, lh) ? 1 : 0;
    });
    return aligned >= 3 && 4 * aligned >= 3 * lines;
}

bool CMarginCleaner::IsMarkBesideText(const CImageObjectList& objects, const COldImageObject& o) const {
    const int side = params.pictureSide / 2;
    const int clear = params.pictureSide / 4;
    if (!o.ClassBits().HasAny(PictureBit | PictureLikeBit) || o.ClassBits().HasAny(LineOrWordMask) ||
        o.Width() < side || o.Height() < side || o.left < clear || o.top < clear || o.right > width - clear ||
        o.bottom > height - clear || IsFrameLike(o) || InMargin(o)) {
        return false;
    }
    // A letterhead's or a form's head (or its foot): a picture beside text lower on the
    // page (a chart, a portrait beside a quote) is the page's own and goes through the
    // page's other rules.
    if (o.bottom > height / headOrFootParts && o.top < height - height / headOrFootParts) {
        return false;
    }
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& text = Old(p);
        if (p == &o || text.ClassBits().HasAny(PictureBit) || !(IsBlock(text) || IsLineLike(ClassOf(p)))) {
            continue;
        }
        // Its rows within the mark's, its side a mark's width off at most.
        const bool inRows = text.top >= o.top && text.bottom <= o.bottom;
        const int gap = text.left >= o.right ? text.left - o.right : o.left - text.right;
        if (inRows && gap >= 0 && gap <= o.Width()) {
            return true;
        }
    }
    return false;
}

void CMarginCleaner::Run(CRXYCBlock& root) {
    const CRectangularArea page(0, 0, width, height);
    Run(root, page, page);
}

void CMarginCleaner::Run(CRXYCBlock& root, const CRectangularArea& analysed, const CRectangularArea& pageArea) {
    typicalWidth = params.margin * 3;
    // A band of the page cut off over or under its text holds a few of the page's
    // blocks only: their own extent is not the page's text width, and a head or a
    // number block at its side is no margin mark. The band's sides stand for the
    // page's there, and the content's rows reach across the band.
    const int m = params.margin;
    bandSides = analysed.top > pageArea.top + m || analysed.bottom < pageArea.bottom - m;
    headAtPageEdge = analysed.top <= pageArea.top + m;
    footAtPageEdge = analysed.bottom >= pageArea.bottom - m;
    bandLeft = analysed.left;
    bandRight = analysed.right;
    alignedBlocks.clear();
    for (const CImageObject* o = root.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (HasLinesAlignedWithText(root.objects, Old(o))) {
            alignedBlocks.insert(o);
        }
    }
    marks.clear();
    for (const CImageObject* o = root.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (IsMarkBesideText(root.objects, Old(o))) {
            marks.insert(o);
        }
    }
    CRectangularArea area;
    for (const CImageObject* o = root.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        area.Union(area, o->Rect());
    }
    FindTextArea(root.objects, area);
    FindFrame(root);
    FindContentArea(root.objects, area);
    FindContentArea(root.objects, area);
    TakeInLinesAtCuts(root.objects, analysed, pageArea);
    BuildGuards(root.objects, area);
    RemoveNoise(root.objects, area);
    RemoveOutsideSeparators(root.separators);
}

int CMarginCleaner::SideLeft(const CRectangularArea& area) const {
    return bandSides ? std::min<int>(area.left, bandLeft) : area.left;
}

int CMarginCleaner::SideRight(const CRectangularArea& area) const {
    return bandSides ? std::max<int>(area.right, bandRight) : area.right;
}

CMarginRect CMarginCleaner::ContentFor(const COldImageObject& o) const {
    // A word or a line of letters: a line-like object or a text block, at least twice
    // the margin high and three times as wide as high, a quarter inch or more in from
    // the page's sides. Specks, grain and the shade along an edge are not.
    const int clear = params.pictureSide / 4;
    const bool word = !o.ClassBits().HasAny(PictureBit) && (IsBlock(o) || IsLineLike(ClassOf(&o))) &&
                      o.Height() >= 2 * params.margin && o.Width() >= 3 * o.Height() && o.left >= clear &&
                      o.right <= width - clear;
    return bandSides && word ? CMarginRect{bandLeft, content.top, bandRight, content.bottom} : content;
}

bool CMarginCleaner::MeetsContent(const COldImageObject& o) const { return Meets(o.Rect(), ContentFor(o)); }

bool CMarginCleaner::Inside(const CRectangularArea& r) const {
    const int y = (r.top + r.bottom) / 2;
    const int m = params.margin;
    return source.SkewOffsetByRow(y) + m < r.left && r.right < width - m - source.SkewOffsetByRowReversed(y);
}

bool CMarginCleaner::InMargin(const COldImageObject& o) const {
    if (Inside(o.Rect())) {
        return false;
    }
    int inMargin = 0;
    for (const CImageObject* p = o.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
        inMargin += Inside(p->Rect()) ? 0 : 1;
    }
    return inMargin >= o.Parts().NumberOfChildren() / 2;
}

bool CMarginCleaner::IsFrameLike(const COldImageObject& o) {
    if (!o.ClassBits().HasAny(PictureBit)) {
        return false;
    }
    const std::int64_t h = o.Height();
    const std::int64_t w = o.Width();
    const std::int64_t rr = o.Statistics().horizontalRuns;
    const std::int64_t cr = o.Statistics().verticalRuns;
    const std::int64_t px = o.Statistics().blackPixels;
    return (((3 * rr < 4 * h && 3 * cr < 4 * w) || 3 * (rr + cr) < 4 * (h + w)) && 8 * px < h * w) ||
           (rr < 2 * h && 2 * w < h);
}

bool CMarginCleaner::IsLineLike(std::uint32_t c) {
    const auto all = [c](std::uint32_t mask) { return (c & mask) == mask; };
    return all(0x400) || all(0x2000) || all(0x4000) || all(0x400000) || (all(SuppliedTextBit) && all(TextMask));
}

bool CMarginCleaner::IsNoise(const COldImageObject& o, const CRectangularArea& area) const {
    const int m = params.margin;
    const int w = o.Width();
    const int h = o.Height();
    if (o.ClassBits().HasAny(KeptBit) || o.ClassBits().HasAll(SuppliedTextBit) || marks.contains(&o)) {
        return false;
    }
    if (o.ClassBits().HasAny(PictureBit)) {
        // A photograph at the foot or the head of a column stands at a corner of
        // the text and is often the lowest object of the page, which the corner
        // rules below read as a blot: a picture an inch or more each way, clear of
        // the page's edges and no frame, is content. Specks, shade and punch holes
        // are smaller or lie on the edge. One that bleeds off a side is content as
        // well: it meets the edge along its own side only, or reaches across the
        // page, where the shade along an edge is a band.
        const CRectangularArea page(0, 0, width, height);
        if (w >= params.pictureSide && h >= params.pictureSide && !IsFrameLike(o) &&
            (!InMargin(o) || !IsEdgeBand(o.Rect(), page, params.pictureSide / 4))) {
            return false;
        }

        const bool top = o.top < area.top + m;
        const bool leftSide = o.left < area.left + m;
        const bool rightSide = area.right - m < o.right;
        if (top && (leftSide || rightSide)) {
            return true;
        }
        const bool low = area.bottom - m >= o.bottom;
        const bool side = leftSide || rightSide;
        const bool kept = (low || !side) && (!side || 5 * w / 2 >= h) && ((!top && low) || 2 * w >= h) &&
                          ((!top && low) || !IsFrameLike(o)) && !InMargin(o);
        return !kept;
    }
    if (IsBlock(o)) {
        const int lh = LineHeightOf(o);
        if (m >= lh || 4 * o.Statistics().horizontalRuns < 3 * h) {
            return true;
        }
        // A narrow stack whose lines stand row by row beside other text (the entries
        // and the page numbers of a contents page, a column of figures) is part of the
        // text however narrow or near the edge it is; speckles and shade do not line
        // up with the text's rows.
        if (alignedBlocks.contains(&o)) {
            return false;
        }
        if (w < 3 * lh) {
            return true;
        }
        const bool withinArea = o.left - lh >= SideLeft(area) && o.right + lh <= SideRight(area);
        if (!withinArea || !MeetsContent(o)) {
            if (w < 6 * lh || w < typicalWidth / 3) {
                return true;
            }
            if (w < 12 * lh) {
                std::int64_t partsArea = 0;
                std::int64_t partsWidth = 0;
                for (const CImageObject* p = o.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
                    partsArea += p->Rect().Area();
                    partsWidth += p->Width();
                }
                if (partsArea < 6 * static_cast<std::int64_t>(lh) * partsWidth) {
                    return true;
                }
            }
        }
        if (w >= std::max(6 * lh, typicalWidth / 2)) {
            return false;
        }
        return InMargin(o);
    }
    if (o.ClassBits().HasAny(TextMask) && !o.ClassBits().HasAny(LineOrWordMask)) {
        return true;
    }
    const bool lineLike = IsLineLike(ClassOf(&o));
    if (lineLike && (m >= h || o.Statistics().horizontalRuns < static_cast<std::int64_t>(m) * h)) {
        return true;
    }
    if (!lineLike || (o.left - h >= SideLeft(area) && o.right + h <= SideRight(area) && MeetsContent(o))) {
        return false;
    }
    return w < 6 * h;
}

void CMarginCleaner::FindTextArea(const CImageObjectList& objects, const CRectangularArea& area) {
    CMarginRect text{width, height, 0, 0};
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& o = Old(p);
        if (IsNoise(o, area) || InMargin(o)) {
            continue;
        }
        bool substantial = false;
        if (IsBlock(o)) {
            const int lh = LineHeightOf(o);
            substantial = 15 * lh < o.Width() || 4 * (lh + SpacingOf(o)) < o.Height();
        } else {
            substantial = o.ClassBits().HasAll(KeptBit) ||
                          (o.ClassBits().HasAny(LineOrWordMask) && 15 * o.Height() < o.Width());
        }
        if (substantial) {
            text.left = std::min<int>(text.left, o.left);
            text.top = std::min<int>(text.top, o.top);
            text.right = std::max<int>(text.right, o.right);
            text.bottom = std::max<int>(text.bottom, o.bottom);
        }
    }
    Normalise(text);
    frame = text;
}

void CMarginCleaner::FindFrame(const CRXYCBlock& root) {
    std::vector<std::int64_t> a(width + 2, 0), s(width + 2, 0), b(height + 2, 0), t(height + 2, 0);
    const auto add = [](std::vector<std::int64_t>& profile, int from, int to, std::int64_t v) {
        const int last = static_cast<int>(profile.size()) - 1;
        profile[std::clamp(from, 0, last)] += v;
        profile[std::clamp(to, 0, last)] -= v;
    };
    const auto addObject = [&](const CImageObject* o, std::vector<std::int64_t>& x, std::vector<std::int64_t>& y) {
        add(x, o->left, o->right, o->Height());
        add(y, o->top, o->bottom, o->Width());
    };
    for (const CImageObject* r = rejected.First(); r != nullptr; r = CImageObjectList::Next(r)) {
        if (!Old(r).ClassBits().HasAny(OutlineBit)) {
            continue;
        }
        if (Old(r).Parts().IsEmpty()) {
            addObject(r, a, b);
        }
        for (const CImageObject* p = Old(r).Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
            addObject(p, a, b);
        }
    }
    for (const CImageObject* sep = root.separators.First(); sep != nullptr; sep = CImageObjectList::Next(sep)) {
        if (Old(sep).ClassBits().HasAny(PlainSeparatorMask)) {
            addObject(sep, s, t);
        }
    }
    for (std::vector<std::int64_t>* p : {&a, &s, &b, &t}) {
        for (std::size_t i = 1; i < p->size(); i++) {
            (*p)[i] += (*p)[i - 1];
        }
    }
    const std::int64_t bv = static_cast<std::int64_t>(height) * 3 / 4;
    const std::int64_t bh = static_cast<std::int64_t>(width) * 3 / 4;
    const auto border = [](const std::vector<std::int64_t>& rule, const std::vector<std::int64_t>& outline, int i,
                           std::int64_t bound) { return rule[i] > bound && outline[i] * 3 > bound * 2; };
    int left = 0;
    for (int x = 0; x < frame.left && x <= width; x++) {
        if (border(s, a, x, bv)) {
            left = x;
            break;
        }
    }
    int top = 0;
    for (int y = 0; y < frame.top && y <= height; y++) {
        if (border(t, b, y, bh)) {
            top = y;
            break;
        }
    }
    int right = width;
    for (int x = width; x > frame.right && x >= 0; x--) {
        if (border(s, a, x, bv)) {
            right = x;
            break;
        }
    }
    int bottom = height;
    for (int y = height; y > frame.bottom && y >= 0; y--) {
        if (border(t, b, y, bh)) {
            bottom = y;
            break;
        }
    }
    frame = CMarginRect{left, top, right, bottom};
    Normalise(frame);
}

void CMarginCleaner::FindContentArea(const CImageObjectList& objects, const CRectangularArea& area) {
    CMarginRect found{width, height, 0, 0};
    std::int64_t sum = 0;
    std::int64_t e = 0;
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& o = Old(p);
        const int w = o.Width();
        const bool block = IsBlock(o);
        // The part of the object the content takes in: the whole height of a text
        // block, else the middle row; pictures and objects in the margin without
        // their outer quarters.
        const int centre = (o.top + o.bottom) / 2;
        const bool narrowed = o.ClassBits().HasAny(PictureBit) || InMargin(o);
        const CRectangularArea reach(narrowed ? o.left + w / 4 : o.left, block ? o.top : centre,
                                     narrowed ? o.right - w / 4 : o.right, block ? o.bottom : centre);
        // A speck smaller than the margin both ways is not content, whatever its class:
        // the grain of a binding shadow would otherwise stretch the content over the
        // shadow and shelter its noise.
        const bool speck = w < params.margin && o.Height() < params.margin;
        if (speck ||
            !(reach.left >= content.left && reach.right <= content.right && reach.top >= content.top &&
              reach.bottom <= content.bottom) ||
            IsNoise(o, area)) {
            continue;
        }
        found.left = std::min<int>(found.left, reach.left);
        found.right = std::max<int>(found.right, reach.right);
        found.top = std::min<int>(found.top, reach.top);
        found.bottom = std::max<int>(found.bottom, reach.bottom);
        if (!narrowed && block) {
            e += o.Height();
            sum += static_cast<std::int64_t>(o.Height()) * w;
        }
    }
    Normalise(found);
    content = found;
    const std::int64_t cw = content.right - content.left;
    const std::int64_t ch = content.bottom - content.top;
    if (e >= 1 && sum * 3 > cw * ch && sum * 3 > e * cw) {
        typicalWidth = std::max<int>(typicalWidth, static_cast<int>(sum / e));
    }
}

void CMarginCleaner::TakeInLinesAtCuts(const CImageObjectList& objects, const CRectangularArea& analysed,
                                       const CRectangularArea& pageArea) {
    // An edge of the page's area, trimmed of dark borders or not, is a margin; a cut
    // lies further in than the margin's width.
    const int m = params.margin;
    std::vector<CRectangularArea> lines;
    if (analysed.top > pageArea.top + m) {
        lines = TextBetween(objects, analysed.top, content.top, m);
    }
    if (analysed.bottom < pageArea.bottom - m) {
        const std::vector<CRectangularArea> below = TextBetween(objects, content.bottom, analysed.bottom, m);
        lines.insert(lines.end(), below.begin(), below.end());
    }
    for (const CRectangularArea& line : lines) {
        if (!Inside(line)) {
            continue;
        }
        content.left = std::min<int>(content.left, line.left);
        content.top = std::min<int>(content.top, line.top);
        content.right = std::max<int>(content.right, line.right);
        content.bottom = std::max<int>(content.bottom, line.bottom);
    }
}

void CMarginCleaner::BuildGuards(const CImageObjectList& objects, const CRectangularArea& area) {
    const int m = params.margin;
    for (const CImageObject* r = rejected.First(); r != nullptr; r = CImageObjectList::Next(r)) {
        const COldImageObject& guard = Old(r);
        if (guard.ClassBits().HasAny(OutlineBit)) {
            guards.AddLast(guard.Clone(false));
            continue;
        }
        if (std::min(guard.Width(), guard.Height()) < m || guard.Statistics().blackPixels <= 0) {
            continue;
        }
        int count = 0;
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (o->Intersects(guard.Rect()) && IsNoise(Old(o), area)) {
                count += PartCount(Old(o));
            }
        }
        for (const CImageObject* o = rejected.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (o != r && o->Intersects(guard.Rect())) {
                count += PartCount(Old(o));
            }
        }
        if (count > params.countLimit) {
            guards.AddLast(guard.Clone(false));
        }
    }
}

bool CMarginCleaner::IsRunningTitleLine(const COldImageObject& o) const {
    const int m = params.margin;
    const int h = o.Height();
    if (o.ClassBits().HasAny(PictureBit) || !(IsBlock(o) || IsLineLike(ClassOf(&o))) || h < m || h > 4 * m ||
        content.left >= content.right || content.top >= content.bottom || !Inside(o.Rect()) || o.top < m ||
        o.bottom > height - m) {
        return false;
    }
    // Within the text's sides, over or under it and close by: a line of its own at the page's head or
    // foot, not a mark in a side margin or by the sheet's edge. Over or under a cut of the page (a band
    // under a running title) the lines at the cut are measured as the band's own.
    const bool withinSides = o.left >= content.left - h && o.right <= content.right + h;
    const bool over = headAtPageEdge && 2 * o.bottom <= 2 * content.top + h && content.top - o.bottom <= 8 * h;
    const bool under = footAtPageEdge && 2 * o.top >= 2 * content.bottom - h && o.top - content.bottom <= 8 * h;
    // Strokes of letters, not a blot: well short of solid ink over its box.
    const bool strokes = 4 * o.Statistics().blackPixels < 3 * o.Rect().Area();
    return withinSides && (over || under) && strokes;
}

bool CMarginCleaner::HasPieceLeftOutInItsRow(const CImageObjectList& objects, const COldImageObject& line,
                                             const CRectangularArea& area) const {
    // Letters of the same row close beside it that go as noise make it a piece of something the
    // line builder left unbuilt (small type between rules), not a line of its own.
    const int reach = 8 * line.Height();
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        const COldImageObject& other = Old(p);
        if (&other == &line || other.bottom <= line.top || other.top >= line.bottom ||
            other.right + reach <= line.left || other.left >= line.right + reach) {
            continue;
        }
        if (IsNoise(other, area) && !IsRunningTitleLine(other)) {
            return true;
        }
    }
    return false;
}

void CMarginCleaner::RemoveNoise(CImageObjectList& objects, const CRectangularArea& area) {
    // Measured on the whole list before anything goes, whatever order the pieces of a row come in.
    std::unordered_set<const CImageObject*> runningLines;
    for (const CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        if (IsNoise(Old(p), area) && IsRunningTitleLine(Old(p)) && !HasPieceLeftOutInItsRow(objects, Old(p), area)) {
            runningLines.insert(p);
        }
    }
    CImageObject* next = nullptr;
    for (CImageObject* p = objects.First(); p != nullptr; p = next) {
        next = CImageObjectList::Next(p);
        const COldImageObject& o = Old(p);
        if (!IsNoise(o, area)) {
            continue;
        }
        const std::int64_t oArea = o.Rect().Area();
        if (runningLines.contains(p)) {
            continue;
        }
        if (2 * OverlapArea(o.Rect(), ContentFor(o)) < oArea || IsFrameLike(o)) {
            p->Detach();
            rejected.AddLast(p);
            continue;
        }
        const int vCentre = (o.top + o.bottom) / 2;
        const bool force = !(Within(o.Rect(), frame) || (o.ClassBits().HasAny(TextOrBlockMask) &&
                                                         (vCentre < frame.top || vCentre > frame.bottom)));
        // The object stretched to the frame when it lies wholly outside it.
        CRectangularArea k = o.Rect();
        if (!Meets(o.Rect(), frame)) {
            if (o.bottom <= frame.top) {
                k.bottom = static_cast<std::int16_t>(frame.top);
            } else if (o.top >= frame.bottom) {
                k.top = static_cast<std::int16_t>(frame.bottom);
            }
            if (o.right <= frame.left) {
                k.right = static_cast<std::int16_t>(frame.left);
            } else if (o.left >= frame.right) {
                k.left = static_cast<std::int16_t>(frame.right);
            }
        }
        const bool inverted = o.ClassBits().HasAll(InvertedBit);
        for (const CImageObject* g = guards.First(); g != nullptr; g = CImageObjectList::Next(g)) {
            const COldImageObject& guard = Old(g);
            if (!guard.ContainsWithTolerance(o.Rect(), 1, 1)) {
                continue;
            }
            if (!guard.Parts().IsEmpty() && 8 * PartsCover(guard, o.Rect()) < oArea &&
                8 * PartsCover(guard, k) < k.Area()) {
                continue;
            }
            if (force || HasDensePartMeeting(guard, o.Rect(), inverted) || HasDensePartMeeting(guard, k, inverted)) {
                p->Detach();
                rejected.AddLast(p);
                break;
            }
        }
    }
}

void CMarginCleaner::RemoveOutsideSeparators(CImageObjectList& separators) const {
    const int m = params.margin;
    CImageObject* next = nullptr;
    for (CImageObject* s = separators.First(); s != nullptr; s = next) {
        next = CImageObjectList::Next(s);
        const bool keeps = s->left - m < frame.right && frame.left < s->right + m && s->top < frame.bottom &&
                           frame.top < s->bottom;
        if (!keeps) {
            delete s;
        }
    }
}

} // namespace LA7
