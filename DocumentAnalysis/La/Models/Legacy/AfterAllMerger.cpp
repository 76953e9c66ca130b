#include "Models/Legacy/AfterAllMerger.h"

#include <algorithm>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Core/Types/SmallTypeApart.h"
#include "Models/Legacy/NeighbourFinder.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

// Lines more than this much taller than the lines next to them (two to one) are a title's.
const int titleLineRatioNumerator = 2;
const int titleLineRatioDenominator = 1;

// A line of its own over a column's text stays apart across white of at least
// this many of the text's line whites; it is narrower than the text by a tenth.
const int headLineWhiteFactor = 3;
const int headLineWidthTenths = 9;
// Its type is about the text's (in 1/4 of the text's line height; a bold face
// measures taller): a heading in larger type goes with the text as before.
const int headLineMostHeightQuarters = 5;
// A byline at the head of its column's text (the first of its group) is at most half the text's
// width and may measure up to this share (in 1/4) of the text's line height: an italic or sans
// name with capitals and descenders measures taller than the median line of a column of text.
// It stands over the text across white of its own height up to this many of its heights: a
// heading farther off (over a list of contents) goes with what follows it, as before.
const int bylineMostHeightQuarters = 6;
const int bylineMostWhiteHeights = 2;


constexpr std::uint32_t InvertedBit = 0x800000;

bool IsText(const CDocumentObject& o) { return o.Kind() == DOK_TextBlock || o.Kind() == DOK_TextFragment; }

bool IsPicture(const CDocumentObject& o) { return o.Kind() == DOK_Picture || (o.ClassBits() & 0x1) != 0; }

constexpr std::uint32_t HorizontalRuleBit = 0x4;

// Whether the separator is a horizontal rule between the text and the object after
// it: under the text, the two sharing half the width of each at least (a quote mark
// or a word over a long rule is no text the rule closes), with the next object
// starting under the rule's middle. The rule over a pull quote set into a column,
// or under a paragraph of a ruled box: what follows it is not the text's next line.
bool IsRuleBetween(const CDocumentObject& text, const CDocumentObject& rule) {
    const CDocumentObject* next = rule.Next();
    if ((rule.ClassBits() & HorizontalRuleBit) == 0 || next == nullptr) {
        return false;
    }
    const int middle2 = rule.top + rule.bottom;
    const int across = std::min(text.right, rule.right) - std::max(text.left, rule.left);
    return middle2 >= 2 * text.bottom - text.LineHeight() && 2 * next->top >= middle2 &&
           2 * across >= std::max(text.Width(), rule.Width());
}

// Whether head is one line in about the text's type over text, narrower than it,
// across white of its own height and of three of the text's line whites: a
// byline under a title, the title of a box over its text. The column's paragraphs
// follow each other at its line white; read with the text, the line is its first.
// A head taller than the text's lines is set in larger type (a box's title without
// descenders measures little more than the text's lines) and stands as close over
// its text as half its height. A short line heading its group (a byline at the head
// of a column) may measure a little taller still; it stands apart by its own height.
bool IsHeadLineOver(const CDocumentObject& head, const CDocumentObject& text) {
    const int white = text.top - head.bottom;
    const int lineWhite = text.LineSpacing() - text.LineHeight();
    const int leastWhite = head.LineHeight() > text.LineHeight() ? head.LineHeight() / 2 : head.LineHeight();
    const bool bylineAtHead = head.Prev() == nullptr && 2 * head.Width() <= text.Width() &&
                              white >= head.LineHeight() && white <= bylineMostWhiteHeights * head.LineHeight();
    const int mostQuarters = bylineAtHead ? bylineMostHeightQuarters : headLineMostHeightQuarters;
    if (head.LineSpacing() != 0 || head.LineHeight() <= 0 || lineWhite <= 0 ||
        4 * head.LineHeight() > mostQuarters * text.LineHeight() || white < leastWhite ||
        white < headLineWhiteFactor * lineWhite) {
        return false;
    }
    return 10 * head.Width() <= headLineWidthTenths * text.Width() && head.left < text.right && text.left < head.right;
}

// Whether line is one line in clearly smaller type than the text over or under it,
// apart from it across white: a caption or a byline. The column's paragraphs follow
// each other at its line white; merged, the line reads as the text's first or last.
bool IsSmallLineApart(const CDocumentObject& line, const CDocumentObject& text) {
    const int white = std::max(text.top - line.bottom, line.top - text.bottom);
    const int lineWhite = text.LineSpacing() - text.LineHeight();
    if (line.Kind() != DOK_TextFragment || text.Kind() != DOK_TextBlock || line.LineSpacing() != 0 ||
        line.LineHeight() <= 0 || lineWhite <= 0) {
        return false;
    }
    return IsSmallTypeAcrossWhite(line.LineHeight(), text.LineHeight(), white, lineWhite) && line.left < text.right &&
           text.left < line.right;
}

// A title over a box's or a column's text is set at least this share (in 1/5) of the text's type: a bold
// face a size or two larger measures a fifth more than the text's line height (a block's median line) and
// keeps a wider line pitch, where the lines of one column's text measure within a tenth of each other.
const int titleLeastTypeFifths = 6;
// It holds a few lines.
const int titleMostLines = 3;

// Whether head, a few lines in type clearly larger than the text block under it, stands close over it (white
// under its own height) as a title stands over its box's or column's text. A head of several lines keeps a
// line pitch as much wider than the text's: a paragraph a drop cap opens measures tall but keeps the text's
// pitch. A heading farther off (over a list of contents) goes with what follows it, as before.
bool IsTitleOverText(const CDocumentObject& head, const CDocumentObject& text) {
    const int lineHeight = text.LineHeight();
    const int pitch = text.LineSpacing();
    if (text.Kind() != DOK_TextBlock || lineHeight <= 0 || pitch <= lineHeight || text.Height() < 2 * pitch ||
        head.LineHeight() <= 0 || 5 * head.LineHeight() < titleLeastTypeFifths * lineHeight ||
        2 * head.bottom > 2 * text.top + head.LineHeight() || text.top - head.bottom >= head.LineHeight() ||
        head.top >= text.top || head.left >= text.right || text.left >= head.right) {
        return false;
    }
    if (head.LineSpacing() == 0) {
        return head.Height() < 2 * head.LineHeight();
    }
    return head.LineSpacing() > 0 && 5 * head.LineSpacing() >= titleLeastTypeFifths * pitch &&
           head.Height() < titleMostLines * head.LineSpacing() + head.LineHeight();
}

// A pull quote set into a column (or a subhead ending the text over it) is set in type at least this
// share (in 1/3) of the text's line height over it: a quote a size and a half larger measures half again the
// text, a bold face of the text's size a sixth more. Of several lines, it keeps a line pitch as much wider.
const int quoteLeastTypeThirds = 4;
// It holds a few lines.
const int quoteMostLines = 4;

// Whether quote, a few lines in type clearly larger than the text block over it, stands under that text
// across white of at least the text's line white: a pull quote after the paragraph it interrupts, between
// rules or not. Read with the text, its lines are the last of the paragraph over it; the text under it,
// in the column's type, goes on as a block of its own (a title over text stays apart from it).
bool IsQuoteUnderText(const CDocumentObject& text, const CDocumentObject& quote) {
    const int lineHeight = text.LineHeight();
    const int pitch = text.LineSpacing();
    const int own = quote.LineHeight();
    if (text.Kind() != DOK_TextBlock || lineHeight <= 0 || pitch <= lineHeight || own <= 0 ||
        3 * own < quoteLeastTypeThirds * lineHeight || quote.top - text.bottom < pitch - lineHeight ||
        quote.left >= text.right || text.left >= quote.right) {
        return false;
    }
    if (quote.LineSpacing() == 0) {
        return quote.Height() < 2 * own;
    }
    return 3 * quote.LineSpacing() >= quoteLeastTypeThirds * pitch &&
           quote.Height() < quoteMostLines * quote.LineSpacing() + own;
}

// Whether picture stands right over line as over its caption: the line lies within the picture's width
// (give or take its height) and the picture's foot is nearer the line than white, the white under it.
bool IsRightOverCaption(const CRectangularArea& picture, const CDocumentObject& line, int white) {
    const int height = line.LineHeight();
    const int over = line.top - picture.bottom;
    return over > -height / 2 && over < white && over <= 2 * height && picture.left - height <= line.left &&
           line.right <= picture.right + height;
}

bool Meets(const CDocumentObject& f, const CRectangularArea& r, int t) {
    if (!f.IntersectsWithTolerance(r, -t, -t)) {
        return false;
    }
    if (!f.First()) {
        return true;
    }
    for (const CDocumentObject* child = f.First(); child != nullptr; child = child->Next()) {
        if (Meets(*child, r, t)) {
            return true;
        }
    }
    return false;
}

bool Within(const CRectangularArea& f, const CRectangularArea& x, int t) {
    return f.left - t < x.right && x.left < f.right + t && f.top - t < x.bottom && x.top < f.bottom + t;
}

void Widen(CDocumentObject& target, const CRectangularArea& by) {
    CRectangularArea rect = target.Rect();
    rect.Union(rect, by);
    target.SetRect(rect);
}

} // namespace

CAfterAllMerger::CAfterAllMerger(CDocumentObject* root, const CImageObjectList& pictures)
    : root(root), pictures(pictures) {
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT("AfterAllMerger", 18);
    }
}

void CAfterAllMerger::SetPictureExtent(CPictureExtent pictureExtent) {
    extent = std::move(pictureExtent);
    wholePictures.clear();
}

void CAfterAllMerger::Run() {
    if (root == nullptr) {
        return;
    }
    MergeAll();
    RemoveCovered();
}

void CAfterAllMerger::MergeAll() {
    for (CDocumentObject* t = root->First(); t != nullptr; t = t->Next()) {
        for (CDocumentObject* e = t->First(); e != nullptr; e = e->Next()) {
            for (CDocumentObject* g = e->First(); g != nullptr; g = g->Next()) {
                if (g->Kind() == DOK_Group) {
                    MergeSiblings(*g);
                }
            }
        }
    }
}

void CAfterAllMerger::MergeSiblings(CDocumentObject& group) {
    bool changed = true;
    while (changed) {
        changed = false;
        CDocumentObject* x = group.First();
        while (x != nullptr && x->Next() != nullptr) {
            CDocumentObject* y = x->Next();
            if (!IsText(*x)) {
                x = y;
                continue;
            }
            if (IsText(*y) && ((x->ClassBits() ^ y->ClassBits()) & InvertedBit) == 0 &&
                CanMerge(*x, *y, !CrossesOther(group, x->Rect(), y->Rect())) &&
                !(x->Kind() == DOK_TextFragment && y->Kind() == DOK_TextBlock && NearPicture(group, *x) &&
                  !NearPicture(group, *y)) &&
                !(x->Kind() == DOK_TextBlock && y->Kind() == DOK_TextFragment && NearPicture(group, *y) &&
                  !NearPicture(group, *x)) &&
                !PictureBetween(*x, *y)) {
                x = Merge(x, y);
                changed = true;
                continue;
            }
            if (IsSeparatorObject(*y)) {
                // A rule under the text parts it from what follows: the rule stays, and the
                // text after it is not merged across it.
                if (IsRuleBetween(*x, *y)) {
                    x = y;
                    continue;
                }
                delete y;
                changed = true;
                continue;
            }
            x = y;
        }
    }
}

bool CAfterAllMerger::CanMerge(const CDocumentObject& a, const CDocumentObject& b, bool alone) const {
    const int gap = std::max(b.top - a.bottom, a.top - b.bottom);
    const int wmax = std::max(a.Width(), b.Width());
    const int wmin = std::min(a.Width(), b.Width());
    if (CGlobalContext::Current().singDetFlag && gap < wmax / 20) {
        return true;
    }
    // A title and the much smaller text under it (its byline) stay apart however close they are.
    const int tallLine = std::max(a.LineHeight(), b.LineHeight());
    const int smallLine = std::min(a.LineHeight(), b.LineHeight());
    if (smallLine > 0 && tallLine * titleLineRatioDenominator > smallLine * titleLineRatioNumerator) {
        return false;
    }
    if (IsHeadLineOver(a, b) || IsHeadLineOver(b, a) || IsSmallLineApart(a, b) || IsSmallLineApart(b, a) ||
        IsTitleOverText(a, b) || IsTitleOverText(b, a) || IsQuoteUnderText(a, b) || IsCaptionOverText(a, b) ||
        IsCaptionOverText(b, a)) {
        return false;
    }
    const int unionWidth = std::max(a.right, b.right) - std::min(a.left, b.left);
    if (alone && (gap < unionWidth / 25 || gap < (a.Width() + b.Width()) / 40)) {
        return true;
    }
    if (gap < wmax / 35) {
        return true;
    }
    int s = 0;
    if (a.LineSpacing() != 0 && b.LineSpacing() != 0) {
        s = std::min(a.LineSpacing(), b.LineSpacing());
    } else {
        s = a.LineSpacing() != 0 ? a.LineSpacing() : b.LineSpacing();
    }
    const int l = std::min(a.LineHeight(), b.LineHeight());
    const int d = gap + (a.LineHeight() + b.LineHeight()) / 2;
    if (alone && 10 * wmin > wmax) {
        return d < std::max(5 * s / 2, 5 * l / 2);
    }
    return d < std::max(3 * s / 2, 3 * l / 2);
}

bool CAfterAllMerger::IsCaptionOverText(const CDocumentObject& caption, const CDocumentObject& text) const {
    // One line under a picture over a column's text, in the text's type or smaller, with white under it
    // of its own height and of three of the text's line whites: read with the text, the caption would be
    // the first line of the text under the picture.
    const int white = text.top - caption.bottom;
    const int lineWhite = text.LineSpacing() - text.LineHeight();
    if (caption.Kind() != DOK_TextFragment || text.Kind() != DOK_TextBlock || caption.LineSpacing() != 0 ||
        caption.LineHeight() <= 0 || lineWhite <= 0 || 4 * caption.LineHeight() > 5 * text.LineHeight() ||
        white < caption.LineHeight() || white < headLineWhiteFactor * lineWhite || caption.left >= text.right ||
        text.left >= caption.right) {
        return false;
    }
    for (const CImageObject* object = pictures.First(); object != nullptr && object->top <= caption.top;
         object = object->Next()) {
        const auto* old = dynamic_cast<const COldImageObject*>(object);
        if (old != nullptr && old->ClassBits().HasAny(0x1) && IsRightOverCaption(old->Rect(), caption, white)) {
            return true;
        }
    }
    const CDocumentObject* group = caption.Parent();
    const CDocumentObject* parent = group != nullptr ? group->Parent() : nullptr;
    if (parent == nullptr) {
        return false;
    }
    for (const CDocumentObject* f = parent->First(); f != nullptr; f = f->Next()) {
        if (IsPicture(*f) && IsPictureOverCaption(f->Rect(), caption, white)) {
            return true;
        }
        for (const CDocumentObject* child = f->First(); child != nullptr; child = child->Next()) {
            if (IsPicture(*child) && IsPictureOverCaption(child->Rect(), caption, white)) {
                return true;
            }
        }
    }
    return false;
}

bool CAfterAllMerger::IsPictureOverCaption(const CRectangularArea& picture, const CDocumentObject& line,
                                           int white) const {
    if (IsRightOverCaption(picture, line, white)) {
        return true;
    }
    if (!extent) {
        return false;
    }
    auto known = std::find_if(wholePictures.begin(), wholePictures.end(),
                              [&picture](const auto& entry) { return entry.first == picture; });
    if (known == wholePictures.end()) {
        wholePictures.emplace_back(picture, extent(picture));
        known = wholePictures.end() - 1;
    }
    return IsRightOverCaption(known->second, line, white);
}

bool CAfterAllMerger::CrossesOther(const CDocumentObject& group, const CRectangularArea& ra,
                                   const CRectangularArea& rb) const {
    const CDocumentObject* parent = group.Parent();
    if (parent == nullptr) {
        return false;
    }
    const int t = ScaleByResolution(1, 10);
    const CRectangularArea u = CRectangularArea::UnionOf(ra, rb);
    for (const CDocumentObject* f = parent->First(); f != nullptr; f = f->Next()) {
        if (Meets(*f, u, t) && !Meets(*f, ra, t) && !Meets(*f, rb, t)) {
            return true;
        }
    }
    return false;
}

bool CAfterAllMerger::NearPicture(const CDocumentObject& group, const CDocumentObject& x) const {
    const CDocumentObject* parent = group.Parent();
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("AfterAllMerger", 277);
        return false;
    }
    const int t = ScaleByResolution(1, 50);
    for (const CDocumentObject* f = parent->First(); f != nullptr; f = f->Next()) {
        if (!Within(f->Rect(), x.Rect(), t)) {
            continue;
        }
        if (IsPicture(*f)) {
            return true;
        }
        for (const CDocumentObject* child = f->First(); child != nullptr; child = child->Next()) {
            if (IsPicture(*child) && Within(child->Rect(), x.Rect(), t)) {
                return true;
            }
        }
    }
    return false;
}

bool CAfterAllMerger::PictureBetween(const CDocumentObject& a, const CDocumentObject& b) const {
    int y0 = std::min(a.bottom, b.bottom);
    int y1 = std::max(a.top, b.top);
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    const CRectangularArea band(std::min(a.left, b.left), y0, std::max(a.right, b.right), y1);
    const int m = (a.LineHeight() + b.LineHeight()) / 2;
    for (const CImageObject* object = pictures.First(); object != nullptr && object->top <= band.bottom;
         object = object->Next()) {
        const auto* old = dynamic_cast<const COldImageObject*>(object);
        if (old != nullptr && old->ClassBits().HasAny(0x1) && old->MinSide() > m &&
            band.ContainsWithTolerance(old->Rect(), m, m)) {
            return true;
        }
    }
    return false;
}

CDocumentObject* CAfterAllMerger::Merge(CDocumentObject* x, CDocumentObject* y) {
    const int kx = x->Kind();
    const int ky = y->Kind();
    if (kx == DOK_TextFragment && ky == DOK_TextFragment) {
        return NewTextBlock(x, y);
    }
    if (kx == DOK_TextBlock && ky == DOK_TextFragment) {
        AddFragment(x, y);
        return x;
    }
    if (kx == DOK_TextFragment && ky == DOK_TextBlock) {
        AddFragment(y, x);
        return y;
    }
    if (kx == DOK_TextBlock && ky == DOK_TextBlock) {
        MergeTextBlocks(x, y);
        return x;
    }
    OX_INTERNAL_ERROR_AT("AfterAllMerger", 193);
    return x;
}

CDocumentObject* CAfterAllMerger::NewTextBlock(CDocumentObject* a, CDocumentObject* b) {
    auto* block = new CDocumentObject(DOK_TextBlock);
    block->SetClassBits(((a->ClassBits() | b->ClassBits()) & 0x42800040) | 0x40000);
    block->SetRect(CRectangularArea::UnionOf(a->Rect(), b->Rect()));
    a->InsertPrev(block);
    block->AddLast(a);
    block->AddLast(b);
    SortTreeChildrenByTopLeft(*block);
    block->SetLineMeasures((a->Height() + b->Height()) / 2, 0);
    return block;
}

void CAfterAllMerger::AddFragment(CDocumentObject* p, CDocumentObject* l) {
    if (l->top < p->top) {
        l->InsertPrev(p);
    }
    const long long gap = std::max(0, std::max(l->top - p->bottom, p->top - l->bottom));
    const long long wl = (l->Height() + gap) * l->Width();
    const long long wp = p->Area();
    const long long total = std::max(1LL, wl + wp);
    const int height = static_cast<int>((l->Height() * wl + p->LineHeight() * wp) / total);
    const int spacing = static_cast<int>((gap * wl + p->LineSpacing() * wp) / total);
    p->SetLineMeasures(height, spacing);
    p->AddLast(l);
    Widen(*p, l->Rect());
    SortTreeChildrenByTopLeft(*p);
}

void CAfterAllMerger::MergeTextBlocks(CDocumentObject* a, CDocumentObject* b) {
    const long long areaA = a->Area();
    const long long areaB = b->Area();
    const long long total = std::max(1LL, areaA + areaB);
    a->SetLineMeasures(static_cast<int>((a->LineHeight() * areaA + b->LineHeight() * areaB) / total),
                       static_cast<int>((a->LineSpacing() * areaA + b->LineSpacing() * areaB) / total));
    while (CDocumentObject* child = b->First()) {
        a->AddLast(child);
    }
    Widen(*a, b->Rect());
    a->SetClassBits(a->ClassBits() | b->ClassBits());
    delete b;
}

void CAfterAllMerger::RemoveCovered() {
    for (CDocumentObject* t = root->First(); t != nullptr; t = t->Next()) {
        for (CDocumentObject* e = t->First(); e != nullptr; e = e->Next()) {
            CDocumentObject* f = e->First();
            while (f != nullptr) {
                CDocumentObject* next = f->Next();
                if (f->Kind() <= DOK_TextFragment && IsCovered(*f, *e)) {
                    delete f;
                } else if (f->Kind() == DOK_Group) {
                    CDocumentObject* f2 = f->First();
                    while (f2 != nullptr) {
                        CDocumentObject* next2 = f2->Next();
                        if (IsText(*f2) && IsCovered(*f2, *e)) {
                            delete f2;
                        }
                        f2 = next2;
                    }
                }
                f = next;
            }
        }
    }
}

bool CAfterAllMerger::IsCovered(const CDocumentObject& x, const CDocumentObject& container) const {
    const int t = ScaleByResolution(1, 50);
    for (const CDocumentObject* f = container.First(); f != nullptr && f->top <= x.bottom + t; f = f->Next()) {
        if (IsPicture(*f) || f == &x || !f->ContainsWithTolerance(x.Rect(), 2 * t, t)) {
            continue;
        }
        if (!f->First() || IsCovered(x, *f)) {
            return true;
        }
    }
    return false;
}

} // namespace LA7
