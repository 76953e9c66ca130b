/*
 * Splits a page block step by step into a tree of smaller blocks, cutting along white gaps, ruled
 * lines, changes of line height and the sides of empty ruled boxes. The constructor clones the
 * objects and separators that touch the region into a root block; Run then repeats passes over the
 * leaves until a pass cuts nothing. For each leaf, Examine fills the shared profiles, shrinks the
 * block to its text, rescales the thresholds and looks for a cut. Profiles and effective
 * thresholds describe just the block examined last, so the search methods depend on Examine having
 * run for that same block. A leaf marked final or empty is not cut again while the mark stands.
 */
#include "Page/La7Blocks/RXYCCutter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/BlockSkew.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/MergedLineSplitter.h"
#include "Legacy/La7/WhiteChannelFinder.h"
#include "OxObj/Exception.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Page/Images/ImageSrc.h"

namespace LA7 {

namespace {

using OxObj::rational;

constexpr const char* SourceName = "RXYCConnect";

// The image-source lists the cutter reads.
constexpr int SeparatorList = 1;
constexpr int WhiteSeparatorList = 2;
constexpr int TextList = 3;

constexpr std::uint32_t TextMask = 0x1200;
// TextMask with one more bit, so whatever passes TextMask passes this too.
constexpr std::uint32_t TextOrBlockMask = 0x41200;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t HorizontalRuleBit = 0x4;
constexpr std::uint32_t VerticalRuleBit = 0x8;
// Contains VerticalRuleBit and WhiteChannelBit beside a third bit, so IsVerticalSeparator accepts
// a white channel as well as a drawn rule.
constexpr std::uint32_t VerticalSeparatorMask = 0x20000028;
constexpr std::uint32_t ExcludedBit = 0x8000000;
constexpr std::uint32_t WhiteChannelBit = 0x20;
constexpr std::uint32_t SmallMarkBit = 0x8000;
constexpr std::uint32_t WhiteSeparatorMask = 0x30;
// HorizontalRuleBit and VerticalRuleBit together: the drawn rules of either direction.
constexpr std::uint32_t RootSeparatorMask = 0xc;
constexpr std::uint32_t RootSeparatorMask2 = 0x30000000;
// Extra bins on either side of the profiles' range.
constexpr int ProfileMargin = 64;

// An unchecked downcast: an object in these lists that is not a COldImageObject would be read
// wrongly without any error.
const COldImageObject& Old(const CImageObject* o) { return *static_cast<const COldImageObject*>(o); }
// One common bit is enough here, while HasAll asks for the whole mask; for a mask of a single bit
// the two agree.
bool Has(const CImageObject* o, std::uint32_t mask) { return Old(o).ClassBits().HasAny(mask); }
bool HasAll(const CImageObject* o, std::uint32_t mask) { return Old(o).ClassBits().HasAll(mask); }

bool IsVerticalRule(const CImageObject* o) { return Has(o, VerticalRuleBit) && !HasAll(o, ExcludedBit); }
bool IsVerticalSeparator(const CImageObject* o) { return Has(o, VerticalSeparatorMask) && !HasAll(o, ExcludedBit); }

// An object with parts touches the region when one of its parts does.
bool Touches(const COldImageObject& o, const Rgn::CRegion& region) {
    // For an object with parts its own rectangle is not tested, so an object whose bounds overlap
    // the region merely between its parts is left out.
    if (o.Parts().IsEmpty()) {
        return o.Intersects(region);
    }
    for (const CImageObject* p = o.Parts().First(); p != nullptr; p = CImageObjectList::Next(p)) {
        if (p->Intersects(region)) {
            return true;
        }
    }
    return false;
}

// An index beyond the histogram is added to its end bin, so an object sticking out of the expected
// range cannot write outside the bins.
void AddAt(CHisto& h, int i, int v) { h.Bin(std::clamp(i, h.First(), h.Last())) += v; }

// value > ratio x other, exactly.
bool Exceeds(std::int64_t value, const rational& ratio, std::int64_t other) {
    // Cross-multiplied in 64 bits to avoid rounding, which relies on a positive denominator. With
    // ratio 3/2 and other 20, a value of 31 passes (62 > 60) and 30 does not, since equality is no
    // excess.
    return value * ratio.denominator > other * ratio.numerator;
}

// Starts from the block's own rectangle and grows it by objects that stick out, so the result
// never falls short of either. BuildProfiles needs that range to clear each bin it is going to add
// to.
CRectangularArea UnionOfObjects(const CRXYCBlock& block) {
    CRectangularArea u = block.Rect();
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        u.Union(u, o->Rect());
    }
    return u;
}

// Clones of the further objects meeting the block, and of the list's white separators
// into the block's separators.
void AddWhiteSeparators(CRXYCBlock& block, CImageObjectList& channels, const CImageObjectList& further) {
    for (const CImageObject* o = further.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (o->Intersects(block.Rect())) {
            channels.AddLast(o->Clone(false));
        }
    }
    // The further objects were added to the channels first, so both kinds pass through the same
    // class filter. The channels list keeps its objects and the block receives clones; when the
    // list is the caller's cut list, it therefore ends up with the further objects too.
    CloneObjectsOfClass(channels, block.separators, WhiteSeparatorMask);
    block.WidenWordGapForDashedRules();
}

} // namespace

// Base thresholds scaled by the resolution. The session flag raises three vertical ones: the least
// gap from 1/20 to 1/7, the wide gap from 1/4 to 1/1 and the narrow block from 1/2 to 3/2, so
// columns are then parted less readily.
CRXYCCutParams CRXYCCutParams::Standard() {
    const bool flag = TestSessionParamsFlag();
    CRXYCCutParams p;
    p.horizontal.minimumGap = ScaleByResolution(1, 20);
    p.horizontal.wideGap = ScaleByResolution(1, 4);
    p.horizontal.endMargin = ScaleByResolution(1, 5);
    p.horizontal.narrowBlock = ScaleByResolution(1, 2);
    p.horizontal.narrowBlockFactor = rational(4);
    p.vertical.minimumGap = flag ? ScaleByResolution(1, 7) : ScaleByResolution(1, 20);
    p.vertical.wideGap = flag ? ScaleByResolution(1, 1) : ScaleByResolution(1, 4);
    p.vertical.endMargin = ScaleByResolution(1, 2);
    p.vertical.narrowBlock = flag ? ScaleByResolution(3, 2) : ScaleByResolution(1, 2);
    p.vertical.narrowBlockFactor = rational(4);
    p.minimumWidth = ScaleByResolution(1, 2);
    p.minimumHeight = ScaleByResolution(1, 5);
    p.lineHeightChangeRatio = rational(3, 2);
    p.splitFraction = rational(8, 10);
    p.reserved = 10;
    p.skewFlag = true;
    p.componentFlag = true;
    return p;
}

// Raises the base thresholds to fit a block with character height c and line gap g. With c = 20
// and g = 12 the least horizontal gap becomes at least 15, the horizontal end margin 42, the least
// vertical gap 8, the least width 80 and the least height 46. The base values stay untouched, so a
// block with large letters leaves no trace in the thresholds of the next one.
void CRXYCCutParams::RecomputeEffective(int c, int g) {
    horizontal.minimumGapEffective = std::max(horizontal.minimumGap, g * 5 / 4);
    horizontal.endMarginEffective = std::max(horizontal.endMargin, g + c * 3 / 2);
    vertical.minimumGapEffective = std::max({vertical.minimumGap, g * 4 / 6, c / 15});
    vertical.endMarginEffective = vertical.endMargin;
    vertical.narrowBlockEffective = std::max(vertical.narrowBlock, 3 * c + 2 * g);
    // Reads the vertical value computed on the line before, so the two must stay in this order.
    horizontal.narrowBlockEffective = std::max(horizontal.narrowBlock, vertical.narrowBlockEffective);
    minimumWidthEffective = std::max(minimumWidth, 4 * c);
    minimumHeightEffective = std::max(minimumHeight, g / 2 + 2 * c);
}

namespace {

// One range serves the x and the y profiles alike, hence the smaller of left and top, and never
// above zero before the margin is taken off.
int ProfileFirst(const CRectangularArea& rect) {
    return std::min({static_cast<int>(rect.left), static_cast<int>(rect.top), 0}) - ProfileMargin;
}
int ProfileLast(const CRectangularArea& rect, const CImageSourceObjects* source) {
    int last = std::max<int>(rect.right, rect.bottom);
    // The profiles are built in the constructor's initialiser list, before its body tests the
    // source for null, so the null case has to be handled here too.
    if (source != nullptr) {
        last = std::max({last, source->ImageSource().ReducedWidth(), source->ImageSource().ReducedHeight()});
    }
    return last + ProfileMargin;
}

} // namespace

// The root gets clones, so later cutting, splitting and deskewing leave the source's lists as they
// were. The parameters' effective fields are rewritten for each block examined.
CRXYCCutter::CRXYCCutter(CImageSourceObjects* sourceObjects, CImageObjectList& cut, const CRXYCCutParams& parameters,
                         const CRectangularArea& area, const Rgn::CRegion& region)
    : source(sourceObjects), cutObjects(cut), params(parameters), rect(area),
      yText(ProfileFirst(area), ProfileLast(area, sourceObjects)),
      xText(ProfileFirst(area), ProfileLast(area, sourceObjects)),
      xFull(ProfileFirst(area), ProfileLast(area, sourceObjects)) {
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 258);
        return;
    }
    root = new CRXYCBlock(rect);
    const CImageObjectList& separators = source->List(SeparatorList);
    for (const CImageObject* o = separators.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if ((Has(o, RootSeparatorMask) || Has(o, RootSeparatorMask2)) && Touches(Old(o), region)) {
            root->separators.AddLast(o->Clone(false));
        }
    }
    SortObjectsByTopLeft(root->separators);
    const CImageObjectList& text = source->List(TextList);
    for (const CImageObject* o = text.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Touches(Old(o), region)) {
            root->objects.AddLast(o->Clone(false));
            // Remembered while the objects are being copied, so that Run knows whether the root
            // must first be divided into normal and inverted text.
            invertedObjects = invertedObjects || HasAll(o, InvertedBit);
        }
    }
    SortObjectsByTopLeft(root->objects);
    // The cut tests measure gaps and margins in character heights, line gaps and word gaps, so the
    // estimates must be in place before Run starts.
    root->EstimateCharHeight(0);
    root->EstimateLineGap(0);
    root->EstimateWordGap(0);
    if (params.componentFlag) {
        // The caller's list is emptied first and then holds the channels of this root together
        // with the source's white separators that meet it. Without the component flag the list is
        // left as it came.
        cutObjects.DeleteAll();
        CWhiteChannelFinder(*root, WhiteChannelsOfRoot).FindWhiteChannels(cutObjects);
        AddWhiteSeparators(*root, cutObjects, source->List(WhiteSeparatorList));
    }
}

CRXYCCutter::~CRXYCCutter() { delete root; }

CRXYCBlock* CRXYCCutter::GetTree() const {
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 223);
    }
    return root;
}

// Hands the tree over to the caller, who must delete it. With the root cleared, the destructor
// deletes nothing and a later Run returns at once.
CRXYCBlock* CRXYCCutter::DetachTree() {
    CRXYCBlock* tree = GetTree();
    root = nullptr;
    return tree;
}

CRXYCBlock* CRXYCCutter::FirstLeaf(CRXYCBlock* node) {
    while (node->HasChildren()) {
        node = node->First();
    }
    return node;
}

// Takes a leaf and climbs until some ancestor has a next sibling, then goes down to that sibling's
// first leaf. For a root with children A (holding A1 and A2) and B the order is A1, A2, B, then
// null. The climb stops at the node without a parent, not at the node where the walk began.
CRXYCBlock* CRXYCCutter::NextLeaf(CRXYCBlock* node) {
    if (node->HasChildren()) {
        OX_INTERNAL_ERROR_AT(SourceName, 357);
        return nullptr;
    }
    while (node->Next() == nullptr) {
        node = node->Parent();
        if (node == nullptr) {
            return nullptr;
        }
    }
    return FirstLeaf(node->Next());
}

// Inverted text is parted first because white gaps are looked for within one kind of text. Line
// splitting and deskewing change the objects of the leaves, hence the second round of passes,
// which can cut a leaf as far as its final and empty marks allow.
void CRXYCCutter::Run() {
    if (root == nullptr) {
        return;
    }
    if (invertedObjects) {
        SplitInverted();
    }
    // Ends by itself: a pass returns true only if it split some block, and a block that could not
    // be split is marked final.
    while (CuttingPass()) {
    }
    SplitLines();
    if (params.skewFlag) {
        SkewPass();
    }
    while (CuttingPass()) {
    }
    // If the root was never divided, the channels found for it in the constructor still describe
    // it and are kept.
    if (params.componentFlag && root->HasChildren()) {
        RecomputeLeafChannels();
    }
}

// Moves the root's objects into two children, normal first, and gives each its own bounds and
// estimates. When one kind is missing its child is still made; having no text in its profiles, it
// is marked empty by Tighten.
void CRXYCCutter::SplitInverted() {
    auto* normal = new CRXYCBlock(root);
    auto* inverted = new CRXYCBlock(root);
    inverted->invertedFlag = true;
    CImageObject* next = nullptr;
    for (CImageObject* o = root->objects.First(); o != nullptr; o = next) {
        // The successor is read before the object is detached and hung into another list, after
        // which its own link would lead into that list.
        next = CImageObjectList::Next(o);
        o->Detach();
        (HasAll(o, InvertedBit) ? inverted : normal)->objects.AddLast(o);
    }
    root->AddLast(normal);
    root->AddLast(inverted);
    for (CRXYCBlock* child : {normal, inverted}) {
        child->rotation = root->rotation;
        CRectangularArea bounds;
        for (const CImageObject* o = child->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            bounds.Union(bounds, o->Rect());
        }
        child->SetRect(bounds);
        child->rightLimit = bounds.right;
        for (const CImageObject* s = root->separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
            // A separator that meets both children is cloned into both. The root keeps its
            // originals, which HorizontalRuleCut and SeparatorEndsAt go on reading whatever block
            // they examine.
            if (s->Intersects(child->Rect())) {
                child->separators.AddLast(s->Clone(false));
            }
        }
        child->EstimateCharHeight(0);
        child->EstimateLineGap(0);
        child->EstimateWordGap(0);
    }
}

// Tries to part text objects that are too tall for one line, probably several lines run together.
// Without a reduced image there is nothing to measure and the step is left out.
void CRXYCCutter::SplitLines() {
    const OxObj::CPtr<CRLEImageBody>& image = source->ImageSource().ReducedImage();
    if (image == nullptr) {
        return;
    }
    CMergedLineSplitter splitter(*image, true);
    for (CRXYCBlock* leaf = FirstLeaf(root); leaf != nullptr; leaf = NextLeaf(leaf)) {
        // With no character height the limit below would shrink to half a line gap and nearly any
        // object would count as too tall.
        if (leaf->charHeight == 0) {
            continue;
        }
        // Compared with twice the object's height: with a character height of 20 and a line gap of
        // 10 the limit is 65, so objects from 33 pixels up are tried, a little over one and a half
        // letters.
        const int least = leaf->lineGap / 2 + 3 * leaf->charHeight;
        bool split = false;
        CImageObject* next = nullptr;
        for (CImageObject* o = leaf->objects.First(); o != nullptr; o = next) {
            next = CImageObjectList::Next(o);
            if (o->Height() * 2 >= least) {
                // The call stands before the "or" so that it is made for each tall object; the
                // other way round, the first success would stop the rest from being tried.
                split = splitter.TrySplit(o, leaf->separators) || split;
            }
        }
        if (split) {
            // Pieces may now lie out of order, and MarginColumn looks for partners among list
            // neighbours, stopping by their tops, so the order by position has to be restored.
            SortObjectsByTopLeft(leaf->objects);
        }
    }
}

void CRXYCCutter::SkewPass() {
    CBlockSkewPass pass;
    for (CRXYCBlock* leaf = FirstLeaf(root); leaf != nullptr; leaf = NextLeaf(leaf)) {
        pass.Run(*leaf);
    }
}

// A leaf's white separators may come from a larger block it was cut from. They are dropped from
// each leaf and looked for anew inside its present bounds.
void CRXYCCutter::RecomputeLeafChannels() {
    for (CRXYCBlock* leaf = FirstLeaf(root); leaf != nullptr; leaf = NextLeaf(leaf)) {
        CImageObject* next = nullptr;
        for (CImageObject* s = leaf->separators.First(); s != nullptr; s = next) {
            next = CImageObjectList::Next(s);
            if (Has(s, WhiteSeparatorMask)) {
                delete s;
            }
        }
        // A leaf of at most four character heights (80 pixels for letters of 20) or a regular
        // column is left without white separators, though its old ones are already gone.
        if (leaf->Height() > 4 * leaf->charHeight && !leaf->IsRegularColumn()) {
            CImageObjectList channels;
            CWhiteChannelFinder(*leaf, WhiteChannelsOfLeaf).FindWhiteChannels(channels);
            AddWhiteSeparators(*leaf, channels, source->List(WhiteSeparatorList));
        }
    }
}

// Examines each leaf once and tells whether any was cut. An undivided root is tried first; if it
// splits, its new children are still examined in this same pass.
bool CRXYCCutter::CuttingPass() {
    bool cut = false;
    if (!root->HasChildren()) {
        cut = Examine(*root);
    }
    if (!root->HasChildren()) {
        return cut;
    }
    CRXYCBlock* leaf = FirstLeaf(root);
    while (leaf != nullptr) {
        if (Examine(*leaf)) {
            cut = true;
            // Steps to the last of the new children, so that NextLeaf goes on behind them; they
            // wait for the next pass. It is also necessary because NextLeaf accepts leaves only.
            leaf = leaf->Last();
        }
        leaf = NextLeaf(leaf);
    }
    return cut;
}

// The order is fixed: Tighten reads the profiles built for this block, and the cut search needs
// the tightened rectangle and the thresholds for its letters. Even a final block is profiled and
// tightened again before it is turned away.
bool CRXYCCutter::Examine(CRXYCBlock& block) {
    BuildProfiles(block);
    Tighten(block);
    if (block.finalFlag || block.emptyFlag) {
        return false;
    }
    params.RecomputeEffective(block.charHeight, block.lineGap);
    return TryCut(block);
}

// Each object is entered as a step up at its near edge and a step down at its far edge, and the
// running sum turns the steps into ink per bin. An object 20 high from x = 10 to 14 adds 20 at bin
// 10 and takes 20 off at bin 14, so bins 10 to 13 read 20. This costs two additions per object,
// however wide it is.
void CRXYCCutter::BuildProfiles(const CRXYCBlock& block) {
    const CRectangularArea u = UnionOfObjects(block);
    for (CHisto* h : {&xText, &xFull}) {
        // Clears just this block's range and one bin on either side; bins further out may still
        // hold values of blocks examined earlier and must not be read.
        h->Fill(u.left - 1, u.right + 1, 0);
    }
    yText.Fill(u.top - 1, u.bottom + 1, 0);
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        // The full profile counts objects of any class, the text profiles text alone. Evaluate
        // uses the difference to notice pictures or marks standing in a gap that is white for
        // text.
        AddAt(xFull, o->left, o->Height());
        AddAt(xFull, o->right, -o->Height());
        if (Has(o, TextMask)) {
            AddAt(xText, o->left, o->Height());
            AddAt(xText, o->right, -o->Height());
            AddAt(yText, o->top, o->Width());
            AddAt(yText, o->bottom, -o->Width());
        }
    }
    xFull.Accumulate(u.left, u.right);
    xText.Accumulate(u.left, u.right);
    yText.Accumulate(u.top, u.bottom);
}

// Shrinks the block to the first and last bins with text, so objects of other classes at the rim
// do not hold the bounds open. With ink in bins 10 to 13 the sides become 10 and 14, the right one
// being exclusive. A block without text finds no bin, its top lands on its bottom, and it is
// marked empty with its rectangle unchanged.
void CRXYCCutter::Tighten(CRXYCBlock& block) const {
    const auto firstNonZero = [](const CHisto& h, int a, int b) {
        for (int i = a; i < b; i++) {
            if (h.Value(i) != 0) {
                return i;
            }
        }
        return b;
    };
    const auto lastNonZero = [](const CHisto& h, int a, int b) {
        for (int i = b - 1; i >= a; i--) {
            if (h.Value(i) != 0) {
                return i;
            }
        }
        return a - 1;
    };
    const int top = firstNonZero(yText, block.top, block.bottom);
    const int bottom = std::min(lastNonZero(yText, block.top, block.bottom) + 1, static_cast<int>(block.bottom));
    const int left = firstNonZero(xText, block.left, block.right);
    const int right = std::min(lastNonZero(xText, block.left, block.right) + 1, static_cast<int>(block.right));
    if (top >= block.bottom || left >= block.right || right < left || bottom < top || right < 0 || bottom < 0) {
        block.emptyFlag = true;
        return;
    }
    // Saved before it is overwritten below, since the flagged case still needs the earlier limit.
    const int oldLimit = block.rightLimit;
    block.SetRect(CRectangularArea(left, top, right, bottom));
    block.rightLimit = right;
    if (TestSessionParamsFlag()) {
        // Allows one character height beyond the text, but not past the earlier limit. With right
        // = 100 and letters of 20, an old limit of 110 gives 110, one of 150 gives 120 and one of
        // 90 gives 100.
        block.rightLimit = std::min(right + block.charHeight, std::max(oldLimit, right));
    }
}

// A horizontal cut needs height alone, while a vertical one needs both width and height, as very
// low blocks are not worth dividing into columns. NoCut stands for splitting off a box and is
// never too small.
bool CRXYCCutter::TooSmall(const CRXYCBlock& block, int direction) const {
    switch (direction) {
    case CutAlongHorizontalLine:
        return block.Height() < params.minimumHeightEffective;
    case CutAlongVerticalLine:
        return block.Width() < params.minimumWidthEffective || block.Height() < params.minimumHeightEffective;
    case NoCut:
        return false;
    default:
        OX_INTERNAL_ERROR_AT(SourceName, 436);
        return true;
    }
}

// A box is looked for only if no gap or rule gives a cut and the context's flag does not forbid
// it. Whatever fails after that (nothing found, block too small, split refused) ends in the final
// mark, which keeps the passes from trying the same block forever.
bool CRXYCCutter::TryCut(CRXYCBlock& block) {
    bool found = FindGapCut(block);
    CRectangularArea splitOff;
    bool splitOffFound = false;
    if (!found && !CGlobalContext::Current().singDetFlag) {
        splitOffFound = FindSplitOffRect(block, splitOff);
        if (splitOffFound) {
            block.cutDirection = NoCut;
        }
    }
    found = found || splitOffFound;
    if (found && !TooSmall(block, block.cutDirection)) {
        const bool split = splitOffFound ? block.SplitOffRect(splitOff, params.splitFraction)
                                         : block.SplitAtCut(params.splitFraction);
        if (split) {
            return true;
        }
    }
    block.finalFlag = true;
    return false;
}

// White gaps come first and, if both directions have one, PreferHorizontal decides. Rules and
// changes of line height are tried only when neither direction has a gap, in this order, and the
// first that succeeds fills the winner. The result is stored in the block, where SplitAtCut finds
// it.
bool CRXYCCutter::FindGapCut(CRXYCBlock& block) {
    const CCut v = ScanProfile(xText, block.left, block.right, params.vertical, CutAlongVerticalLine, block);
    const CCut h = ScanProfile(yText, block.top, block.bottom, params.horizontal, CutAlongHorizontalLine, block);
    CCut winner;
    if (v.direction != NoCut && h.direction != NoCut) {
        winner = PreferHorizontal(block, h, v) ? h : v;
    } else if (v.direction != NoCut) {
        winner = v;
    } else if (h.direction != NoCut) {
        winner = h;
    } else if (!VerticalRuleCut(block, winner) && !HorizontalRuleCut(block, winner) && !LineHeightCut(block, winner)) {
        return false;
    }
    CCut under;
    // A vertical winner may still give way to a horizontal cut under a head line that runs across
    // the gutter; otherwise that line would be torn in two.
    if (winner.direction == CutAlongVerticalLine && CutUnderLineAcross(block, winner, under)) {
        winner = under;
    }
    block.cutPosition = winner.position;
    block.cutWidth = winner.width;
    block.cutDirection = winner.direction;
    return true;
}

// Walks through the zero runs that have ink on both sides and keeps the widest one that Evaluate
// accepts; of equal widths the first stays. Ink up to bin 9 and again from bin 20 gives start 10,
// end 20, width 10 and position 15.
CRXYCCutter::CCut CRXYCCutter::ScanProfile(const CHisto& profile, int from, int to, const CRXYCCutDirectionParams& s,
                                           int direction, const CRXYCBlock& block) const {
    CCut best;
    bool haveBest = false;
    int i = from;
    while (i < to && profile.Value(i) == 0) {
        i++;
    }
    while (i < to) {
        while (i < to && profile.Value(i) != 0) {
            i++;
        }
        if (i >= to) {
            break;
        }
        const int start = i;
        while (i < to && profile.Value(i) == 0) {
            i++;
        }
        // A gap reaching the block's end has no width and is never a cut.
        if (i >= to) {
            break;
        }
        CCut c;
        c.start = start;
        c.end = i;
        c.width = i - start;
        c.position = start + c.width / 2;
        c.direction = direction;
        if (Evaluate(c, from, to, s, block) && (!haveBest || c.width > best.width)) {
            best = c;
            haveBest = true;
        }
    }
    if (!haveBest || !Evaluate(best, from, to, s, block)) {
        return CCut();
    }
    return best;
}

// Refuses a vertical cut through what looks like the ruled rows of a table: at least two
// horizontal rules cross the position and no more than one runs over the full width of the block.
// With letters of 20, a line gap of 10 and a height of 300, four crossing rules are needed, as 4 x
// 30 reaches 100 and 3 x 30 does not.
bool CRXYCCutter::RuleCrossingRefuses(const CCut& c, const CRXYCBlock& block) const {
    const int ch = block.charHeight;
    // Slack for a rule counted as full width: one character height, but no more than a sixth of
    // the block, so that it stays small in a narrow block.
    const int m = std::min(ch, block.Width() / 6);
    int count = 0;
    int long_ = 0;
    for (const CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (!Has(s, HorizontalRuleBit) || !(s->left < c.position && c.position < s->right)) {
            continue;
        }
        count++;
        if (s->left <= block.left + m && s->right >= block.right - m) {
            long_++;
        }
    }
    return count > 1 && long_ <= 1 && static_cast<std::int64_t>(count) * (ch + block.lineGap) >= block.Height() / 3;
}

// Goes from the plainest evidence to the weakest: a wide gap passes on its width alone, a medium
// one needs distance from the ends, and narrower vertical ones need dense text on both sides or a
// margin column beside them.
bool CRXYCCutter::Evaluate(const CCut& c, int from, int to, const CRXYCCutDirectionParams& s,
                           const CRXYCBlock& block) const {
    const int ch = block.charHeight;
    const int lg = block.lineGap;
    const bool vertical = c.direction == CutAlongVerticalLine;
    // The extent of the block along the cut.
    const int along = vertical ? block.Height() : block.Width();
    // Along a short block a gap says little, since a few words can line up by chance. There the
    // gap must exceed the threshold times the factor: with a factor of 4 and a wide gap of 75,
    // over 300 pixels.
    const rational k = s.narrowBlockEffective >= along ? s.narrowBlockFactor : rational(1);
    if (vertical && c.width > 0 && RuleCrossingRefuses(c, block)) {
        return false;
    }
    if (Exceeds(c.width, k, s.wideGap)) {
        return true;
    }
    const int leftSide = c.start - block.left;
    const int rightSide = block.right - c.end;
    const auto sideSum = [&](bool left) {
        return left ? xText.SumRange(block.left, c.start - 1) : xText.SumRange(c.end, block.right - 1);
    };
    // Sums of the text profile on each side, needed for vertical cuts only. Divided by the side's
    // width they give the mean height of ink per column, a measure of how many lines stand there.
    const std::int64_t leftSum = vertical ? sideSum(true) : 0;
    const std::int64_t rightSum = vertical ? sideSum(false) : 0;
    if (Exceeds(c.width, k, s.minimumGapEffective) && c.position - from >= s.endMarginEffective &&
        to - c.position >= s.endMarginEffective) {
        if (!vertical || c.width > 4 * ch) {
            return true;
        }
        // Both sides must carry more than four character heights of ink per column on average.
        // With letters of 20 and a side 100 wide its sum has to exceed 8000; a few short lines
        // beside a gap do not reach that.
        if (leftSum > static_cast<std::int64_t>(4) * ch * leftSide &&
            rightSum > static_cast<std::int64_t>(4) * ch * rightSide) {
            return true;
        }
    }
    if (!vertical) {
        // In a block of more than 16 character heights the least gap is enough by itself, one
        // character height away from top and bottom; the end margin and the narrow-block factor no
        // longer count.
        if (block.Height() > 16 * ch && c.width >= s.minimumGapEffective && c.position - block.top >= ch &&
            block.bottom - c.position >= ch) {
            return true;
        }
        return false;
    }
    const bool flag = TestSessionParamsFlag();
    // Tight gutters between dense columns. With a least gap of 30, a gap of 10 passes if both
    // sides are wider than four character heights, and one of 18 if they are just three; in either
    // case the ink must average over five character heights.
    if (c.width >= s.minimumGapEffective / 3 && leftSide >= 3 * ch && rightSide >= 3 * ch &&
        (5 * c.width >= 3 * s.minimumGapEffective || (leftSide > 4 * ch && rightSide > 4 * ch)) &&
        leftSum > static_cast<std::int64_t>(5) * leftSide * ch &&
        rightSum > static_cast<std::int64_t>(5) * rightSide * ch) {
        bool passes = true;
        if (flag) {
            int largest = 0;
            for (int x = c.start; x < c.end; x++) {
                // The full profile shows what stands in the gap besides text. In a block 500 high
                // an object or a stack of them reaching 20 pixels in any column of the gap refuses
                // this test.
                largest = std::max(largest, xFull.Value(x));
            }
            passes = largest < block.Height() / 25;
        }
        if (passes) {
            return true;
        }
    }
    // The last chance, for a narrow strip beside the text: the gap may be as small as a third of
    // the least gap or 9/8 of the word gap, whichever is less. MarginColumn then has to confirm
    // the strip from its contents.
    if (c.width >= std::min(s.minimumGapEffective / 3, block.wordGap * 9 / 8) && block.Width() > 16 * ch &&
        block.Height() > 8 * (ch + lg) && MarginColumn(c.position, block)) {
        if (!flag || (leftSide >= 3 * ch && rightSide >= 3 * ch)) {
            return true;
        }
    }
    return false;
}

// Tells whether the narrower side of x holds marks of its own rather than the beginnings or ends
// of the lines beside it. Objects in the strip are divided into those with a partner on the same
// line outside it and the others. A strip of ordinary letters that all have partners is refused,
// since it belongs to those lines.
bool CRXYCCutter::MarginColumn(int x, const CRXYCBlock& block) const {
    const int ch = block.charHeight;
    const int lg = block.lineGap;
    const bool leftNarrower = x - block.left <= block.right - x;
    const int nLeft = leftNarrower ? block.left : x;
    const int nRight = leftNarrower ? x : block.right;
    // With letters of 20 the strip may be 80 wide, or an eighth of the block if that is more.
    if (nRight - nLeft > std::max(4 * ch, block.Width() / 8)) {
        return false;
    }
    const auto inside = [&](const CImageObject* o) {
        const int centre = (o->left + o->right) / 2;
        return centre >= nLeft && centre < nRight;
    };
    // How far the centres of two objects on one line may differ. Letters of 20 and a line gap of 8
    // allow 8 pixels; the limit is never above half a character height, so that a neighbouring
    // line is not mistaken for the same one.
    const int centreReach = std::min(ch / 2, std::max(lg, ch / 4));
    int aligned = 0;
    std::int64_t alignedHeights = 0;
    int other = 0;
    std::int64_t otherHeights = 0;
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (!inside(o)) {
            continue;
        }
        bool partner = false;
        if (Has(o, TextOrBlockMask)) {
            const int h = o->Height();
            const int centre = (o->top + o->bottom) / 2;
            // A partner lies outside the strip, is less than twice as tall and more than half as
            // tall as the object, and has its centre at nearly the same height.
            const auto isPartner = [&](const CImageObject* p) {
                if (!Has(p, TextOrBlockMask) || inside(p)) {
                    return false;
                }
                const bool near = p->top < o->bottom + h && o->top - h < p->bottom;
                const int ph = p->Height();
                const bool similar = ph < 2 * h && h < 2 * ph;
                return near && similar && std::abs((p->top + p->bottom) / 2 - centre) <= centreReach;
            };
            // The neighbours in the list, as far as they may still share the line.
            for (const CImageObject* p = CImageObjectList::Prev(o);
                 p != nullptr && !partner && o->top - p->top <= 3 * h; p = CImageObjectList::Prev(p)) {
                partner = isPartner(p);
            }
            for (const CImageObject* p = CImageObjectList::Next(o);
                 p != nullptr && !partner && p->top - o->top <= 3 * h; p = CImageObjectList::Next(p)) {
                partner = isPartner(p);
            }
        }
        if (partner) {
            aligned++;
            alignedHeights += o->Height();
        } else if (!Has(o, SmallMarkBit) || o->MaxSide() * 6 >= ch) {
            // Small marks under a sixth of a character height are not counted at all, so specks do
            // not pass for a margin column's contents.
            other++;
            otherHeights += o->Height();
        }
    }
    // Three ways to qualify: more than four aligned objects averaging under half a character
    // height, aligned objects averaging over three character heights, or a mixture in which the
    // objects without partners weigh enough. With letters of 20, five aligned marks of 45 pixels
    // in all pass the first, as 90 < 100. An empty strip passes none.
    return (aligned > 4 && alignedHeights * 2 < static_cast<std::int64_t>(aligned) * ch) ||
           static_cast<std::int64_t>(aligned) * ch * 3 < alignedHeights ||
           (aligned > 2 && aligned < 4 * other && otherHeights > 4 * ch);
}

// Here a is the horizontal cut and b the vertical one; the horizontal wins if its width times the
// factor exceeds the vertical's.
bool CRXYCCutter::PreferHorizontal(const CRXYCBlock& block, const CCut& a, const CCut& b) const {
    const int pitch = block.lineGap + block.charHeight;
    rational factor(1);
    if (pitch < b.width) {
        // The gutter is wider than a line with its gap, a strong sign of columns, so the
        // horizontal gap must be more than three times as wide: over 120 against 40.
        factor = rational(1, 3);
    } else if (a.position - block.top <= 4 * pitch || block.bottom - a.position <= 4 * pitch) {
        // Near the head or foot a horizontal gap probably parts a title or a last line, so it wins
        // from two thirds of the gutter's width up: 17 against 24 is enough, 16 is not.
        factor = rational(3, 2);
    } else if (block.Height() > 16 * pitch && 6 * std::max(block.lineGap, block.charHeight) < 7 * b.width &&
               static_cast<std::int64_t>(TotalAreaOfClass(block.objects, TextMask)) * 3 >
                       static_cast<std::int64_t>(block.Area())) {
        // In a tall block well filled with text, a gutter close to a line's size is trusted more,
        // and the horizontal gap must be over twice as wide.
        factor = rational(1, 2);
    }
    return Exceeds(a.width, factor, 0) && static_cast<std::int64_t>(b.width) * factor.denominator <
                                                  static_cast<std::int64_t>(factor.numerator) * a.width;
}

bool CRXYCCutter::CutUnderLineAcross(const CRXYCBlock& block, const CCut& v, CCut& h) const {
    // A line at the block's head that runs on over the gutter at its own word spacing (a
    // caption under pictures or a subtitle, set close above the columns) belongs to neither column: the
    // block is cut under it first, even where no white row parts it from the columns.
    const int ch = block.charHeight;
    if (ch <= 0) {
        return false;
    }
    std::vector<const CImageObject*> text;
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Has(o, TextMask)) {
            text.push_back(o);
        }
    }
    // Works on a sorted copy of pointers, so the block's own list keeps its order.
    std::stable_sort(text.begin(), text.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    if (text.empty()) {
        return false;
    }
    const int wordSpacing = std::max(2 * block.wordGap, ch);
    // A few specks above the line (a picture's edge read as text) may stand over it, and
    // so may the specks of a picture read as text on one side of the gutter only: each
    // such row lets the head reach on under it.
    int headLimit = text.front()->top + 4 * ch;
    for (size_t first = 0; first < text.size() && text[first]->top < headLimit; first++) {
        // Letters with the same top would describe the same row again, so one try for each top is
        // enough.
        if (first > 0 && text[first]->top == text[first - 1]->top) {
            continue;
        }
        // The line: the letters that begin in the upper two thirds of a letter's height
        // from its top; the rest: the text under it.
        const int lineTop = text[first]->top;
        int lineBottom = lineTop;
        int leftInk = INT_MIN;
        int rightInk = INT_MAX;
        int restTop = INT_MAX;
        int restLeftInk = INT_MIN;
        int restRightInk = INT_MAX;
        for (size_t i = first; i < text.size(); i++) {
            const CImageObject* o = text[i];
            const bool onLine = o->top < lineTop + 2 * ch / 3;
            // Something over two character heights that begins on the line is no letter of it;
            // counted in, it would push the line's bottom far down into the text below.
            if (onLine && o->Height() > 2 * ch) {
                continue;
            }
            if (onLine) {
                lineBottom = std::max<int>(lineBottom, o->bottom);
            } else {
                restTop = std::min<int>(restTop, o->top);
            }
            int& left = onLine ? leftInk : restLeftInk;
            int& right = onLine ? rightInk : restRightInk;
            // Keeps the ink closest to the gap on each side, separately for the line and for the
            // text under it, so that the two gutters can be compared.
            if (o->right <= v.start) {
                left = std::max<int>(left, o->right);
            } else if (o->left >= v.end) {
                right = std::min<int>(right, o->left);
            }
        }
        // A row with ink on one side only cannot run across. The search goes on beneath it and its
        // limit moves down four character heights from the row's bottom.
        if (leftInk == INT_MIN || rightInk == INT_MAX) {
            headLimit = std::max(headLimit, lineBottom + 4 * ch);
            continue;
        }
        // Ink on both sides at the line's word spacing, while the columns under it stand
        // apart by more: the line narrows the gutter, it ends no column's line.
        const int lineGapAcross = rightInk - leftInk;
        // Example: the line's letters end at 300 and go on at 312, while the text under it stops
        // at 290 and resumes at 330. With a word spacing of 20 the 12 pixels pass as a space
        // between words, and 40 > 12 shows a real gutter below. The first row with ink on both
        // sides decides, so a failure here ends the search.
        if (restTop == INT_MAX || restLeftInk == INT_MIN || restRightInk == INT_MAX || lineGapAcross > wordSpacing ||
            restRightInk - restLeftInk <= lineGapAcross || block.bottom - lineBottom < 2 * ch) {
            return false;
        }
        // A line in a picture, or beside one, is the picture's own: the picture must end
        // above it. A caption set close under one picture or a row of them runs on over the
        // gutter too, and is cut off under it as well, to stand as a paragraph of its own
        // after the pictures.
        for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (o->top < lineTop && o->bottom > lineTop && o->MaxSide() > ch) {
                return false;
            }
        }
        h.direction = CutAlongHorizontalLine;
        // Letters of the text below may begin above the line's lowest ink. With a line bottom of
        // 120 and the rest starting at 116, the cut runs from 116 to 120, has width 0 and lies at
        // 118.
        h.start = std::min(lineBottom, restTop);
        h.end = std::max(lineBottom, restTop);
        h.width = std::max(0, restTop - lineBottom);
        h.position = (lineBottom + restTop) / 2;
        return true;
    }
    return false;
}

// Cuts along the first drawn rule that stands inside the block, more than four of its own widths
// from either side, and covers over seven eighths of the height: more than 700 of 800.
bool CRXYCCutter::VerticalRuleCut(const CRXYCBlock& block, CCut& cut) const {
    const int ch = block.charHeight;
    for (const CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (!IsVerticalRule(s) || s->left < block.left || s->right > block.right) {
            continue;
        }
        const int w = s->Width();
        const int overlap = std::min(s->bottom, block.bottom) - std::max(s->top, block.top);
        if (!(s->left - block.left > 4 * w && block.right - s->right > 4 * w) ||
            static_cast<std::int64_t>(overlap) * 8 <= static_cast<std::int64_t>(block.Height()) * 7) {
            continue;
        }
        const int x = (s->left + s->right) / 2;
        // A rule that reaches both ends within a character height is taken as it is. A shorter one
        // must not pass through a text object, since the cut would run on beyond the rule's end
        // and split it.
        bool taken = s->top <= block.top + ch && s->bottom >= block.bottom - ch;
        if (!taken) {
            taken = true;
            for (const CImageObject* o = block.objects.First(); o != nullptr && taken; o = CImageObjectList::Next(o)) {
                taken = !(Has(o, TextMask) && o->left < x && x < o->right);
            }
        }
        if (taken) {
            cut.position = x;
            cut.width = w;
            cut.direction = CutAlongVerticalLine;
            return true;
        }
    }
    return false;
}

// A horizontal rule divides the block only where the layout shows vertical division as well;
// otherwise it may be a mere underline or ornament between paragraphs.
bool CRXYCCutter::HorizontalRuleCut(const CRXYCBlock& block, CCut& cut) const {
    const int ch = block.charHeight;
    bool ruled = false;
    for (const CImageObject* s = root->separators.First(); s != nullptr && !ruled; s = CImageObjectList::Next(s)) {
        // A vertical rule anywhere in the root is enough. Other vertical separators must stand
        // well inside this block and have at least half their height in it.
        if (Has(s, VerticalRuleBit)) {
            ruled = true;
        } else if (IsVerticalSeparator(s) && s->Intersects(block.Rect()) && s->left >= block.left + 8 * ch &&
                   s->right <= block.right - 8 * ch) {
            const int overlap = std::min(s->bottom, block.bottom) - std::max(s->top, block.top);
            ruled = 2 * overlap >= s->Height();
        }
    }
    if (!ruled) {
        return false;
    }
    const int reach = block.Width() / 8;
    for (const CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        // The rule has to come within an eighth of the width of both sides: in a block 800 wide,
        // to within 100 pixels.
        if (!Has(s, HorizontalRuleBit) || s->top < block.top || s->bottom > block.bottom ||
            s->left > block.left + reach || s->right < block.right - reach) {
            continue;
        }
        // More than three character heights of room above and below suffice. Closer to an edge,
        // the rule must be clear of all four sides by a character height and meet a vertical
        // separator within half of one.
        bool taken = s->top - block.top > 3 * ch && block.bottom - s->bottom > 3 * ch;
        if (!taken && s->left > block.left + ch && s->right < block.right - ch && s->top > block.top + ch &&
            s->bottom < block.bottom - ch) {
            for (const CImageObject* v = block.separators.First(); v != nullptr && !taken;
                 v = CImageObjectList::Next(v)) {
                taken = IsVerticalSeparator(v) && v->IntersectsWithTolerance(s->Rect(), ch / 2, ch / 2);
            }
        }
        if (taken) {
            cut.position = (s->top + s->bottom) / 2;
            cut.width = s->Height();
            cut.direction = CutAlongHorizontalLine;
            return true;
        }
    }
    return false;
}

// Looks for the first white row, even a thin one, where the size of the letters changes or a white
// channel ends. FindGapCut comes here after the ordinary gaps and the rules have failed, which is
// why a quarter of the least gap is enough.
bool CRXYCCutter::LineHeightCut(const CRXYCBlock& block, CCut& cut) const {
    const int ch = block.charHeight;
    const int gapEffective = params.horizontal.minimumGapEffective;
    int y = block.top;
    while (y < block.bottom && yText.Value(y) == 0) {
        y++;
    }
    const int from = y + ch / 2;
    const int to = block.bottom - ch / 2;
    const int reach = gapEffective + ch;
    // ceil(sum(f x height) / sum(f)) over the text objects in [a, b], f = max(16 x width / height, 1).
    const auto measure = [&](bool above, int g) -> std::int64_t {
        std::int64_t weighted = 0;
        std::int64_t weights = 0;
        for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (!Has(o, TextMask) || o->Height() <= 0) {
                continue;
            }
            // Only objects lying wholly on one side and close to the gap count, so the sizes
            // compared are those of the neighbouring lines, not of the whole block.
            const bool in = above ? (o->bottom <= g && o->bottom >= g - reach) : (o->top >= g && o->top <= g + reach);
            if (!in) {
                continue;
            }
            const std::int64_t f = std::max<std::int64_t>(16 * o->Width() / o->Height(), 1);
            weighted += f * o->Height();
            weights += f;
        }
        return weights > 0 ? (weighted + weights - 1) / weights : 0;
    };
    int i = from;
    while (i < to) {
        while (i < to && yText.Value(i) != 0) {
            i++;
        }
        const int start = i;
        while (i < to && yText.Value(i) == 0) {
            i++;
        }
        const int w = i - start;
        // A run that reaches the end has no text under it. With a least gap of 30, a gap of 8 goes
        // on to the tests and one of 7 does not.
        if (w == 0 || i >= to || 4 * w < gapEffective) {
            continue;
        }
        const int g = start + w / 2;
        const std::int64_t upper = measure(true, g);
        const std::int64_t lower = measure(false, g);
        // Zero means that no text was found close by on that side, so nothing can be compared.
        // With the ratio 3/2, heights of 31 and 20 count as a change and 30 and 20 do not.
        const bool changes = upper > 0 && lower > 0 &&
                             (Exceeds(upper, params.lineHeightChangeRatio, lower) ||
                              Exceeds(lower, params.lineHeightChangeRatio, upper));
        if (changes || SeparatorEndsAt(block, g)) {
            cut.position = g;
            cut.width = w;
            cut.direction = CutAlongHorizontalLine;
            return true;
        }
    }
    return false;
}

// Tells whether a white channel running nearly the full height of the block ends at the gap, with
// similar amounts of text on both sides: two columns under a heading or over a closing line. Hence
// the gap must lie within four character heights of the top or bottom.
bool CRXYCCutter::SeparatorEndsAt(const CRXYCBlock& block, int g) const {
    const int ch = block.charHeight;
    if (block.rotation != 0 || block.Height() < 8 * ch || block.Width() < 16 * ch ||
        !(g - block.top <= 4 * ch || block.bottom - g <= 4 * ch)) {
        return false;
    }
    // Reads the root's channels, not the block's, so the test works on the channels found for the
    // undivided area.
    for (const CImageObject* s = root->separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (!Has(s, WhiteChannelBit)) {
            continue;
        }
        const bool spans = s->left - block.left > 8 * ch && block.right - s->right > 8 * ch &&
                           2 * std::abs(s->top - block.top) <= 3 * ch &&
                           2 * std::abs(block.bottom - s->bottom) <= 3 * ch;
        const bool ends = 2 * std::abs(s->top - g) <= ch || 2 * std::abs(s->bottom - g) <= ch;
        if (!spans || !ends) {
            continue;
        }
        const int top = std::max(s->top, block.top);
        const int bottom = std::min(s->bottom, block.bottom);
        const CRectangularArea leftPart(block.left, top, s->left, bottom);
        const CRectangularArea rightPart(s->right, top, block.right, bottom);
        const auto density = [&](const CRectangularArea& part, std::int64_t& covered) {
            covered = 0;
            for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
                // Objects that cross the channel or stick out of the part count for neither side,
                // which keeps a heading over both columns out of the comparison.
                if (Has(o, TextOrBlockMask) && part.ContainsWithTolerance(o->Rect(), 0, 0)) {
                    covered += o->Rect().Area();
                }
            }
            return static_cast<std::int64_t>(part.Area());
        };
        std::int64_t coveredLeft = 0;
        std::int64_t coveredRight = 0;
        const std::int64_t areaLeft = density(leftPart, coveredLeft);
        const std::int64_t areaRight = density(rightPart, coveredRight);
        if (areaLeft <= 0 || areaRight <= 0) {
            continue;
        }
        // Twice the smaller density exceeds the larger.
        const std::int64_t dl = coveredLeft * areaRight;
        const std::int64_t dr = coveredRight * areaLeft;
        if (2 * std::min(dl, dr) > std::max(dl, dr)) {
            return true;
        }
    }
    return false;
}

// Looks for a box between two horizontal rules of equal extent that holds no text object, so that
// the text beside it can be divided from it. Small or rotated blocks are left alone. The first
// pair that fits is taken.
bool CRXYCCutter::FindSplitOffRect(const CRXYCBlock& block, CRectangularArea& found) const {
    const int ch = block.charHeight;
    if (ch <= 0 || block.Height() < 16 * ch || block.Width() < 32 * ch || block.rotation != 0) {
        return false;
    }
    // Finds a vertical rule near x that joins both horizontal rules within a character height, and
    // returns its centre as the box's side.
    const auto findEdgeRule = [&](int x, int top, int bottom, int& edge) {
        for (const CImageObject* v = block.separators.First(); v != nullptr; v = CImageObjectList::Next(v)) {
            if (!IsVerticalRule(v) || v->left < x - ch || v->right > x + ch) {
                continue;
            }
            if (std::abs(v->top - top) <= ch && std::abs(v->bottom - bottom) <= ch) {
                edge = (v->left + v->right) / 2;
                return true;
            }
        }
        return false;
    };
    for (const CImageObject* r1 = block.separators.First(); r1 != nullptr; r1 = CImageObjectList::Next(r1)) {
        // The rule must be at least 16 character heights long and leave as much of the block's
        // width free, so that there is room for text beside the box.
        if (!Has(r1, HorizontalRuleBit) || r1->Width() < 16 * ch || block.Width() - r1->Width() < 16 * ch ||
            !block.ContainsWithTolerance(r1->Rect(), 0, 0)) {
            continue;
        }
        // The lower rule is looked for after the upper one, so the separators must be sorted by
        // top, as the constructor does for the root's.
        for (const CImageObject* r2 = CImageObjectList::Next(r1); r2 != nullptr; r2 = CImageObjectList::Next(r2)) {
            if (!Has(r2, HorizontalRuleBit) || std::abs(r2->left - r1->left) > ch ||
                std::abs(r2->right - r1->right) > ch || r2->top - r1->top < 4 * ch) {
                continue;
            }
            int left = block.left;
            int right = block.right;
            // A side that coincides with the block's edge needs no rule; a side inside the block
            // does, or the area would merely lie between two lines and not be closed.
            if (r1->left > block.left && !findEdgeRule(r1->left, r1->top, r2->bottom, left)) {
                continue;
            }
            if (r1->right < block.right && !findEdgeRule(r1->right, r1->top, r2->bottom, right)) {
                continue;
            }
            const CRectangularArea candidate(left, r1->top, right, r2->bottom);
            bool holdsObject = false;
            for (const CImageObject* o = block.objects.First(); o != nullptr && !holdsObject;
                 o = CImageObjectList::Next(o)) {
                // An object counts when it lies wholly inside; one that crosses the border does
                // not prevent the split.
                holdsObject = candidate.ContainsWithTolerance(o->Rect(), 0, 0);
            }
            if (!holdsObject) {
                found = candidate;
                return true;
            }
        }
    }
    return false;
}

} // namespace LA7
