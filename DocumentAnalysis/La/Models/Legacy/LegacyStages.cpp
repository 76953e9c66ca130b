/*
 * Takes a page from its list of image objects to a document tree of text, picture and table
 * pieces, in pixels of the reduced page image. BuildXYTree cuts the page into a tree of blocks.
 * RunBuilderStage builds lines and paragraphs in the leaf blocks, gathers the objects in the
 * root's list and finds tables and pictures there. BuildDocumentTree turns the root's objects and
 * separators into the document tree, which the later functions split, correct and clip. The stages
 * share the generator's trees and its loose objects, and read the resolution and singDetFlag from
 * the current global context. An object sits in one list at a time, so adding it to another takes
 * it out of the first.
 */
#include "Models/Legacy/LegacyStages.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/BlockSkew.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/SingDet.h"
#include "Legacy/La7/UnderlineRemover.h"
#include "Legacy/La7/WordMerger.h"
#include "Legacy/La7Cuts/DropCapFinder.h"
#include "Legacy/La7Cuts/La7ParagraphBuilder.h"
#include "Legacy/La7Pictures/FramedObjectExtractor.h"
#include "Models/Legacy/AfterAllMerger.h"
#include "Models/Legacy/BlockRegionFormer.h"
#include "Models/Legacy/BuilderPostBuild.h"
#include "Models/Legacy/BuilderTables.h"
#include "Models/Legacy/ColumnBuilder.h"
#include "Models/Legacy/DocumentCorrectorByXObjects.h"
#include "Models/Legacy/LinkMerger.h"
#include "Models/Legacy/NeighbourFinder.h"
#include "Models/Legacy/SeparatedByDotsMerger.h"
#include "OxObj/Exception.h"
#include "Page/Images/PictureEdges.h"
#include "Page/La7Blocks/MarginCleaner.h"
#include "Page/La7Blocks/RXYCCutter.h"
#include "Page/La7PagePictures/PicBuild.h"
#include "Page/La7PagePictures/ShadowExp.h"

namespace LA7 {

namespace {

// TextMask holds two bits and is met by either of them, so it is tested with HasAny or Meets.
// TextBlockMask is a single bit, for which HasAny and HasAll agree. The literal 0x41200 used
// further down is the union of the two.
constexpr std::uint32_t TextMask = 0x1200;
constexpr std::uint32_t TextBlockMask = 0x40000;
constexpr std::uint32_t SeparatorMask = 0x3000003c;

// Read from the current global context at each call, so the limits below follow the context in
// force when a stage runs.
int Dpi() { return CGlobalContext::Current().resolution; }

// One shared bit is enough here, while Contains needs the whole mask: for bits 0x1000 and mask
// 0x1200, Meets is true and Contains is false.
bool Meets(std::uint32_t bits, std::uint32_t mask) { return (bits & mask) != 0; }
bool Contains(std::uint32_t bits, std::uint32_t mask) { return (bits & mask) == mask; }

// The tree's blocks, depth first.
template <class F>
void ForEachBlock(CRXYCBlock& block, F&& f) {
    // A block is handled before its children. CollectObjects depends on this: the root's rotation
    // is applied and reset before the children's objects arrive in its list.
    f(block);
    // The next child is read after the recursion, so f may move a block's objects about but must
    // not delete or detach the block itself.
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        ForEachBlock(*child, f);
    }
}

// Boxes: square-ish objects framed by a horizontal and a vertical rule of the block.
void TakeOutBoxes(CRXYCBlock& tree, CImageObjectList& target) {
    const int dpi = Dpi();
    ForEachBlock(tree, [&](CRXYCBlock& block) {
        CImageObject* object = block.objects.First();
        while (object != nullptr) {
            // Taken before the tests, because AddLast moves the object into the target list and
            // its Next would then lead there.
            CImageObject* next = object->Next();
            auto* o = dynamic_cast<COldImageObject*>(object);
            if (o == nullptr || !o->ClassBits().HasAny(0x80 | 0x1) || o->ClassBits().HasAny(0x2400)) {
                object = next;
                continue;
            }
            const int w = o->Width();
            const int h = o->Height();
            const int mn = std::min(w, h);
            const int mx = std::max(w, h);
            const int c2 = o->Statistics().horizontalRuns;
            const int c3 = o->Statistics().verticalRuns;
            // The object may be at most three times as long as wide and needs about 0.9 to 1.5
            // runs per row and per column. With w = 60 and h = 40, horizontalRuns must lie in
            // 36..60 and verticalRuns in 54..90. At a resolution of 300 the longer side is at
            // least 15 and the shorter at most 240.
            const bool candidate = 3 * mn >= mx && 20 * mx >= dpi && 4 * dpi >= 5 * mn && 2 * c2 <= 3 * h &&
                                   10 * c2 >= 9 * h && 2 * c3 <= 3 * w && 10 * c3 >= 9 * w;
            if (candidate) {
                bool horizontal = false;
                bool vertical = false;
                // The walk ends at the first separator that starts more than a pixel below the
                // object, so the separators must be in order of their tops.
                for (const CImageObject* s = block.separators.First(); s != nullptr && s->top <= o->bottom + 1;
                     s = s->Next()) {
                    const auto* rule = dynamic_cast<const COldImageObject*>(s);
                    if (rule == nullptr || !rule->ClassBits().HasAny(0xc)) {
                        continue;
                    }
                    // A framing rule is at least one and a half times as long as the object and
                    // touches it within one pixel. It is refused if it still meets the object at
                    // tolerances of -2 one way and -dpi / 15 the other (-20 at a resolution of
                    // 300).
                    if (rule->MaxSide() * 2 >= o->MaxSide() * 3 && rule->IntersectsWithTolerance(o->Rect(), 1, 1) &&
                        !rule->IntersectsWithTolerance(o->Rect(), -2, -dpi / 15) &&
                        !rule->IntersectsWithTolerance(o->Rect(), -dpi / 15, -2)) {
                        horizontal = horizontal || rule->ClassBits().HasAll(0x4);
                        vertical = vertical || rule->ClassBits().HasAll(0x8);
                    }
                    // The two directions may come from different rules, so the flags gather over
                    // the walk. The object is rotated with its block's rotation before it leaves,
                    // since the target list does not record which block it came from.
                    if (horizontal && vertical) {
                        RotateObjectBack(*o, block);
                        target.AddLast(o);
                        break;
                    }
                }
            }
            object = next;
        }
    });
}

// True as soon as one text object is higher than two letters and a gap: with charHeight 30 and
// lineGap 10, higher than 70.
bool HasTallText(const CRXYCBlock& b) {
    for (const CImageObject* object = b.objects.First(); object != nullptr; object = object->Next()) {
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        if (o != nullptr && o->ClassBits().HasAny(TextMask) && o->Height() > b.lineGap + 2 * b.charHeight) {
            return true;
        }
    }
    return false;
}

// Tall text alone gives true. Otherwise the 0x20 rules must together run down nearly the whole of
// a block that is at least 10 letters high and more than 40 wide.
bool HasTallDashedRules(const CRXYCBlock& b) {
    if (HasTallText(b)) {
        return true;
    }
    const int h = b.charHeight;
    const int g = b.lineGap;
    if (b.Height() < 10 * h || 40 * h >= b.Width()) {
        return false;
    }
    int y = b.top;
    int s = 0;
    for (const CImageObject* object = b.separators.First(); object != nullptr; object = object->Next()) {
        const auto* rule = dynamic_cast<const COldImageObject*>(object);
        if (rule == nullptr || !rule->ClassBits().HasAny(0x20) || rule->Height() <= 8 * (h + g) ||
            !b.IntersectsHorizontally(rule->Rect(), -4 * h)) {
            continue;
        }
        // y is the middle of the last counted rule, so a rule beside it is not counted twice
        // unless it is longer than three quarters of the block. In a block from 0 to 1000, rules
        // at 10..400, 20..410 and 420..900 add 390, nothing and 480.
        if (rule->top > y || 4 * rule->Height() > 3 * b.Height()) {
            s += rule->Height();
            y = (rule->top + rule->bottom) / 2;
        }
    }
    // What the rules leave uncovered must be less than four line pitches. With a height of 1000, h
    // = 20 and g = 15 the sum must pass 860, so a sum of 870 is enough.
    return b.Height() - 4 * (h + g) < s;
}

bool AnyObjectMeets(const CRXYCBlock& b, std::uint32_t mask) {
    for (const CImageObject* object = b.objects.First(); object != nullptr; object = object->Next()) {
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        if (o != nullptr && o->ClassBits().HasAny(mask)) {
            return true;
        }
    }
    return false;
}

// A single separator with a bit of 0x20000028 rules the block out. With charHeight 0 the height
// test passes for a block of positive height, so only the other tests decide then.
bool IsTallPlainBlock(const CRXYCBlock& b) {
    for (const CImageObject* object = b.separators.First(); object != nullptr; object = object->Next()) {
        const auto* rule = dynamic_cast<const COldImageObject*>(object);
        if (rule != nullptr && rule->ClassBits().HasAny(0x20000028)) {
            return false;
        }
    }
    return 16 * b.charHeight < b.Height() && !AnyObjectMeets(b, 0x1) && !HasTallText(b);
}

// The height must be below 1.2 letters, 24 for a charHeight of 20. With charHeight 0 no block of
// positive height passes.
bool IsSingleLineBlock(const CRXYCBlock& b) { return 5 * b.Height() < 6 * b.charHeight && !AnyObjectMeets(b, 0x80001); }

bool IsShortWideBlock(const CRXYCBlock& b) {
    return b.Height() < b.lineGap + 3 * b.charHeight && b.Width() < 60 * b.charHeight && !AnyObjectMeets(b, 0x80001);
}

// Sets the word gap limit twice over, in pixels and as a ratio to the letter height. Taking
// twelfth as 25, a wordGap of 20 and a charHeight of 40 give limit 25 and measured ratio 25/40.
// That is under 13/20, so the ratio becomes 13/20 and the limit 40 * 13 / 20 = 26.
void AdjustLineParameters(const CRXYCBlock& b, CLineBuilderParameters& record) {
    const int twelfth = ScaleByResolution(1, 12);
    const OxObj::rational base(13, 20);
    int limit = std::max(twelfth, b.wordGap);
    OxObj::rational ratio = base;
    // Guards the division: a block without a measured letter height keeps the base ratio, and its
    // limit is the larger of twelfth and wordGap.
    if (b.charHeight > 0) {
        const OxObj::rational measured(limit, b.charHeight);
        ratio = measured > base ? measured : base;
    }
    limit = std::max(limit, static_cast<int>(OxObj::rational::FloorDivide(
                                    static_cast<std::int64_t>(b.charHeight) * ratio.numerator, ratio.denominator)));
    // The products are formed in 64 bits, so multiplying the numerator and denominator cannot
    // overflow an int on the way.
    const auto scaled = [](const OxObj::rational& r, int n, int d) {
        return OxObj::rational(static_cast<std::int64_t>(r.numerator) * n,
                               static_cast<std::int64_t>(r.denominator) * d);
    };
    // The first matching shape wins, so the order matters: a block of a single line can also pass
    // IsShortWideBlock and would then get 11/10 instead of the far wider limit of three letter
    // heights.
    if (HasTallDashedRules(b)) {
        limit = std::max(twelfth, limit * 7 / 8);
        const OxObj::rational reduced = scaled(ratio, 7, 8);
        ratio = reduced > base ? reduced : base;
    } else if (IsTallPlainBlock(b)) {
        limit = limit * 11 / 8;
        ratio = scaled(ratio, 3, 2);
    } else if (IsSingleLineBlock(b)) {
        limit = std::max(limit, 3 * b.charHeight);
        ratio = OxObj::rational(3, 1);
    } else if (IsShortWideBlock(b)) {
        limit = limit * 11 / 10;
        ratio = scaled(ratio, 11, 10);
    }
    // Comes on top of the shape chosen above. A limit of 26 in a tall plain block becomes 26 * 11
    // / 8 = 35 and then 35 * 3 / 2 = 52, each step rounding down.
    if (b.IsRegularColumn() || b.invertedFlag) {
        limit = limit * 3 / 2;
        ratio = scaled(ratio, 3, 2);
    }
    record.wordGapLimit = limit;
    record.wordGapRatio = ratio;
}

void BuildBlockLines(CRXYCBlock& b, const CLineBuilderParameters& defaults) {
    const int dpi = Dpi();
    CImageObject* object = b.objects.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        // Specks are deleted before lines are built, so they cannot take part in a line; at a
        // resolution of 300 these are objects of at most 3 pixels on the longer side.
        if (100 * object->MaxSide() <= dpi) {
            delete object;
        }
        object = next;
    }
    // A copy for this block alone: the defaults are shared by the leaves, and one block's limits
    // must not reach the next.
    CLineBuilderParameters record = defaults;
    AdjustLineParameters(b, record);
    CImageObjectList rules;
    // The line builder gets copies of the 0x20 separators as its rules, while the block's
    // separators stay in their own list.
    CloneObjectsOfClass(b.separators, rules, 0x20);
    CLineBuilder builder(b.objects, b.separators, rules, record);
    builder.Build();
    SortObjectsByTopLeft(b.objects);
}

// Lines are built in leaves only. Objects lying in the list of a block that has children are left
// as they are until CollectObjects.
void BuildLines(CRXYCBlock& block, const CLineBuilderParameters& record) {
    if (block.First() == nullptr) {
        BuildBlockLines(block, record);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        BuildLines(*child, record);
    }
}

// Every block's objects, rotated back into the page's frame where the block was
// levelled, go to the root's list. The blocks' rotations are then spent: the
// objects are level no more, and nothing may rotate them back a second time.
void CollectObjects(CRXYCBlock& tree) {
    ForEachBlock(tree, [&](CRXYCBlock& block) {
        if (block.rotation.numerator != 0) {
            for (CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
                if (auto* old = dynamic_cast<COldImageObject*>(o)) {
                    RotateObjectBack(*old, block);
                }
            }
            block.rotation = OxObj::rational();
        }
        // The root is skipped because its list is the target. The others' objects are already in
        // the page's frame when they are added, and the root has been visited before them, so its
        // rotation does not touch them.
        if (&block != &tree) {
            tree.objects.AddListLast(block.objects);
        }
    });
}

// Runs between line and paragraph building, so that small marks stay out of the paragraphs. The
// marks go to smallObjects, which RunBuilderStage later gives back where they lie outside text;
// the 0x8000 objects without text bits go to dropped, which is handed to PostBuild.
void SortOutSmallObjects(CRXYCBlock& tree, CImageObjectList& smallObjects, CImageObjectList& dropped) {
    const bool legacyOnly = TestSessionParamsFlag();
    const int sw = ScaleByResolution(1, 10);
    const int sh = legacyOnly ? ScaleByResolution(1, 22) : ScaleByResolution(1, 18);
    const int k = legacyOnly ? 4 : 3;
    ForEachBlock(tree, [&](CRXYCBlock& block) {
        const int ch = block.charHeight;
        CImageObject* object = block.objects.First();
        while (object != nullptr) {
            CImageObject* next = object->Next();
            auto* o = dynamic_cast<COldImageObject*>(object);
            if (o == nullptr || o->ClassBits().HasAll(0x40000000) || o->ClassBits().HasAny(SeparatorMask)) {
                object = next;
                continue;
            }
            const int w = o->Width();
            const int h = o->Height();
            if (o->ClassBits().HasAny(0x8000) && !o->ClassBits().HasAny(0x41200)) {
                RotateObjectBack(*o, block);
                dropped.AddLast(o);
            } else if ((w < ch / 3 && h < ch / 2) || (w < 3 * ch / 2 && h < ch / 4) || (w < sw && h < sh)) {
                RotateObjectBack(*o, block);
                smallObjects.AddLast(o);
            } else if (o->ClassBits().HasAny(TextMask) && o->Statistics().verticalRuns > k * w) {
                o->ClassBitsForUpdate() = CImageObjectClassBits(o->ClassBits() & ~0x47600u);
            }
            object = next;
        }
    });
}

// The mean height of a text object: its parts' area over their width for a text block.
void MeasureObject(const COldImageObject& o, int& width, int& meanHeight) {
    // Without the text block bit the object's own box is the measure; only text blocks are
    // measured by their parts.
    if (!o.ClassBits().HasAll(TextBlockMask)) {
        width = o.Width();
        meanHeight = o.Height();
        return;
    }
    long long w = 0;
    long long area = 0;
    for (const CImageObject* part = o.Parts().First(); part != nullptr; part = part->Next()) {
        w += part->Width();
        area += part->Area();
    }
    width = static_cast<int>(w);
    const long long divisor = std::max(1LL, w);
    // Rounded to the nearest pixel. Parts of 200 by 20 and 100 by 25 give w = 300 and area = 6500,
    // hence 22. A text block without parts gives 0 for both measures, as the divisor is kept at 1.
    meanHeight = static_cast<int>((2 * area + divisor) / (2 * divisor));
}


// The largest line height of the text (paragraphs by their line height, wide objects
// by their height) when more than three lines were counted, else 32767.
int MaxLineHeight(const CImageObjectList& list) {
    int maximum = 0;
    int lines = 0;
    for (const CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        if (o == nullptr || !o->ClassBits().HasAny(0x41200)) {
            continue;
        }
        if (o->ClassBits().HasAll(TextBlockMask)) {
            const auto* paragraph = dynamic_cast<const CImageParagraph*>(o);
            const int lineHeight = paragraph != nullptr ? paragraph->LineHeight() : o->Height();
            maximum = std::max(maximum, lineHeight);
            // The line count is an estimate that rounds down: a paragraph 100 high with a line
            // height of 24 counts as 100 / 25 = 4, and one no higher than its single line counts
            // as 0.
            lines += o->Height() / (lineHeight + 1);
        } else {
            lines++;
            // An object not clearly wider than high still counts as a line but does not raise the
            // maximum, so a tall misfit cannot stretch it.
            if (2 * o->Height() < o->Width()) {
                maximum = std::max(maximum, static_cast<int>(o->Height()));
            }
        }
    }
    // With too few lines the result is a height no page object reaches, which switches off the
    // test on min(w, h) in ReclassifyAsPictures.
    return lines > 3 ? maximum : 32767;
}

// Apart from the bits in 0x42800040 the old class is wiped, text bits included, so a further bit
// has to be set after this call and not before it.
void MakePicture(COldImageObject& o) {
    o.ClassBitsForUpdate() = CImageObjectClassBits((o.ClassBits() & 0x42800040u) | 0x1u);
}

} // namespace

void ReclassifyAsPictures(CRXYCBlock& root, int a, int b) {
    // The limit for text is at least a third of the resolution, and larger where the page's own
    // lines are higher, so that big print is not taken for a picture.
    const int d = std::max(Dpi() / 3, MaxLineHeight(root.objects));
    for (CImageObject* object = root.objects.First(); object != nullptr; object = object->Next()) {
        auto* o = dynamic_cast<COldImageObject*>(object);
        if (o == nullptr || o->ClassBits().HasAll(0x400000)) {
            continue;
        }
        const int w = o->Width();
        const int h = o->Height();
        const std::uint32_t c = o->ClassBits();
        if (!Contains(c, 0x40000) && !Contains(c, 0x20000) && !Contains(c, 0x800000) && !Meets(c, 0x1200 | 0x2)) {
            // Objects without text bits become pictures when large both ways, or when upright and
            // higher than 2 * b. With a = b = 10, both 41 by 41 and 15 by 21 qualify.
            if ((w > 4 * a && h > 4 * b) || (h > 2 * b && w < h)) {
                MakePicture(*o);
                continue;
            }
        }
        // Text needs stronger grounds: higher than 4 * b, and either upright or beyond 2 * d on
        // both sides. With b = 10 and d = 100, an object of 900 by 250 becomes a picture and one
        // of 900 by 150 stays text.
        if (Meets(c, 0x1200) && !Meets(c, 0x2400) && !Contains(c, 0x800000) && h > 4 * b &&
            (w < h || std::min(w, h) > 2 * d)) {
            MakePicture(*o);
        }
    }
}

namespace {

void RemoveSmallInvertedText(CRXYCBlock& root, CImageObjectList& target) {
    const int dpi = Dpi();
    const bool legacyOnly = TestSessionParamsFlag();
    const int k = legacyOnly ? 10 : 3;
    const int q = legacyOnly ? 500 : 100;
    CImageObject* object = root.objects.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        // Narrow or small in area is enough. At a resolution of 300 the limits are a width under
        // 100 or an area under 2700, and with the session flag set 30 and 540.
        if (o != nullptr && o->ClassBits().HasAny(0x41200) && o->ClassBits().HasAll(0x800000) &&
            (o->Width() < dpi / k || o->Width() * o->Height() < 3 * dpi * dpi / q)) {
            target.AddLast(object);
        }
        object = next;
    }
}

// The objects the text stage took out go back to the root unless they lie inside text.
void ReturnTakenObjects(CImageObjectList& list, CImageObjectList& rootObjects) {
    SortObjectsByTopLeft(list);
    CImageObject* p = list.First();
    while (p != nullptr) {
        CImageObject* next = p->Next();
        bool inside = false;
        for (const CImageObject* t = rootObjects.First(); t != nullptr; t = t->Next()) {
            const auto* text = dynamic_cast<const COldImageObject*>(t);
            if (text == nullptr || !text->ClassBits().HasAny(0x41200)) {
                continue;
            }
            // Both lists run from top to bottom, so the first text starting below p ends the
            // search. The caller must therefore pass rootObjects sorted by top.
            if (p->top < t->top) {
                break;
            }
            if (t->ContainsWithTolerance(p->Rect(), 2, 2)) {
                inside = true;
                break;
            }
        }
        // An object found inside text stays in the list it came in and does not return to the
        // root.
        if (!inside) {
            rootObjects.AddLast(p);
        }
        p = next;
    }
    SortObjectsByTopLeft(rootObjects);
}


OxObj::rational Times(const OxObj::rational& r, const OxObj::rational& f) {
    return OxObj::rational(static_cast<std::int64_t>(r.numerator) * f.numerator,
                           static_cast<std::int64_t>(r.denominator) * f.denominator);
}

OxObj::rational Larger(const OxObj::rational& a, const OxObj::rational& b) { return a > b ? a : b; }

// Works like AdjustLineParameters, but for the reach of the paragraph builder, and adds a second
// reach and a ceiling on the line pitch. The page-wide values already in p serve as lower bounds.
void AdjustParagraphParameters(const CRXYCBlock& b, CParagraphBuilderParams& p) {
    const int h = b.charHeight;
    const int g = b.lineGap;
    int floor = std::max(b.wordGap, p.bigParagraphMargin);
    OxObj::rational factor = p.baseRatio;
    if (h != 0) {
        const OxObj::rational measured(floor, h);
        // The measured ratio is capped at 3, the pixel floor is not: a wordGap of 200 with h = 40
        // gives 5, capped to 3, while floor stays 200 because 3 * 40 is less.
        const OxObj::rational capped = measured > OxObj::rational(3) ? OxObj::rational(3) : measured;
        factor = Larger(p.baseRatio, capped);
    }
    floor = std::max(floor, static_cast<int>(OxObj::rational::FloorDivide(
                                    static_cast<std::int64_t>(h) * factor.numerator, factor.denominator)));
    if (HasTallDashedRules(b)) {
        floor = std::max(p.bigParagraphMargin, floor * 7 / 8);
        factor = Larger(p.baseRatio, Times(factor, OxObj::rational(7, 8)));
    } else if (IsTallPlainBlock(b)) {
        floor = floor * 11 / 8;
        factor = Times(factor, OxObj::rational(11, 8));
    } else if (IsShortWideBlock(b)) {
        floor = floor * 9 / 8;
        factor = Times(factor, OxObj::rational(9, 8));
        // NarrowColumnGap gives 0 when it finds no usable gap, and the maximum then leaves floor
        // as it was.
        floor = std::max(floor, NarrowColumnGap(b));
    }
    if (b.IsRegularColumn()) {
        floor = floor * 3 / 2;
        factor = Times(factor, OxObj::rational(3, 2));
    }
    p.reachFloor = floor;
    p.reachFactor = factor;
    // The second reach grows in the proportion of the first: with baseLength 30,
    // bigParagraphMargin 15 and a floor of 45 it becomes 90. The divisor is held at 1 or more
    // against a zero margin.
    p.secondReachFloor = p.baseLength * floor / std::max(p.bigParagraphMargin, 1);
    // The same proportion for the ratios, secondBaseRatio * factor / baseRatio. A zero baseRatio
    // cannot be inverted, so the second ratio then stays at its base.
    p.secondReachFactor = p.baseRatio.numerator != 0
                                  ? Times(Times(p.secondBaseRatio, factor),
                                          OxObj::rational(p.baseRatio.denominator, p.baseRatio.numerator))
                                  : p.secondBaseRatio;
    if (b.invertedFlag) {
        p.pitchCeiling = OxObj::rational(2, 1);
    } else if (h > 0 && g > 0) {
        // One and a half line pitches measured in letter heights: h = 20 and g = 10 give 90/40. It
        // can only lower the ceiling, so widely spaced lines do not loosen the limit.
        const OxObj::rational measured(3 * (g + h), 2 * h);
        if (measured < p.pitchCeiling) {
            p.pitchCeiling = measured;
        }
    }
}

} // namespace

// Builds the paragraphs of one block in place. The underline remover runs first, while the list
// holds only the block's own objects; afterwards the list is sorted again, as the later walks
// expect.
void BuildParagraphs(CRXYCBlock& b) {
    CUnderlineRemover(b.objects).Run(b.separators, INT_MAX);
    CParagraphBuilderParams params = CParagraphBuilderParams::LeafBlockParameters();
    AdjustParagraphParameters(b, params);
    // The paragraph builder sees copies of the 0x4 separators among the objects. They are moved
    // out again after Run, so that they do not stay in the list as content of the block.
    CloneObjectsOfClass(b.separators, b.objects, 0x4);
    CImageObjectList held;
    // Objects of class 0x40 are kept from the paragraph builder. Neither they nor the rule copies
    // that join them in held go back to the block's objects.
    MoveObjectsOfClass(b.objects, held, 0x40);
    CParagraphBuilder builder;
    builder.Init(b.objects, b.separators, params);
    builder.Run();
    MoveObjectsOfClass(b.objects, held, 0x4);
    SortObjectsByTopLeft(b.objects);
}

namespace {

// Each edge is halved on its own, so two odd edges give one less than the exact middle: 3 and 5
// give 3.
int Middle(const CImageObject& o) { return o.top / 2 + o.bottom / 2; }

// Whether the rule's parts sit on the paragraph's lines, one line each, at a steady
// distance from their middles.
bool PartsAlign(const CImageObjectList& a, const CImageObjectList& b, int tolerance) {
    const CImageObject* cursor = b.First();
    int k = 0;
    long long sum = 0;
    int lo = 32767;
    int hi = 0;
    for (const CImageObject* x = a.First(); x != nullptr && cursor != nullptr; x = x->Next()) {
        k++;
        int d = std::abs(Middle(*cursor) - Middle(*x));
        // Moves on while the next line's middle is as near or nearer. The distance is taken over
        // only from a part whose sideways gap to x is less than its own height, though the cursor
        // advances past the others as well.
        for (const CImageObject* n = cursor->Next(); n != nullptr && std::abs(Middle(*n) - Middle(*x)) <= d;
             n = n->Next()) {
            if (std::max(x->left - n->right, n->left - x->right) < n->Height()) {
                d = std::abs(Middle(*n) - Middle(*x));
            }
            cursor = n;
        }
        // A line is used for one rule part only, so two parts cannot both match the same line.
        cursor = cursor->Next();
        sum += d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // If the paragraph's lines run out first, k stays below the number of rule parts and the
    // answer is no. An empty rule fails here too, before the division by k.
    if (k == 0 || k != a.NumberOfChildren()) {
        return false;
    }
    // Middles of 10 and 40 against lines at 12 and 43 give distances 2 and 3, an average of 2 and
    // deviations of 1 and 0, which pass a tolerance of 6. A constant offset is accepted; only its
    // spread counts.
    const long long average = sum / k;
    return hi - average < tolerance && average - lo < tolerance;
}

} // namespace

// Both lists must be sorted by top, because cursor moves down the rules together with the
// paragraphs and does not go back.
void MergeDottedRulesIntoParagraphs(CRXYCBlock& root, CImageObjectList& rules) {
    const int t = ScaleByResolution(1, 25);
    const int alignment = ScaleByResolution(1, 50);
    CImageObject* cursor = rules.First();
    for (CImageObject* object = root.objects.First(); object != nullptr && cursor != nullptr; object = object->Next()) {
        auto* p = dynamic_cast<COldImageObject*>(object);
        if (p == nullptr || !p->ClassBits().HasAny(TextBlockMask)) {
            continue;
        }
        CImageObject* r = cursor;
        while (r != nullptr && r->top <= p->bottom) {
            CImageObject* next = r->Next();
            auto* rule = dynamic_cast<COldImageObject*>(r);
            if (rule == nullptr || !rule->ClassBits().HasAny(0x20000028) || !rule->ClassBits().HasAny(0x40)) {
                r = next;
                continue;
            }
            // A rule that ends above this paragraph cannot touch a later one either, since those
            // start no higher, so the cursor passes it for good.
            if (rule->bottom <= p->top) {
                cursor = next;
                r = next;
                continue;
            }
            // The rule has to meet the paragraph's width within t and start left of its middle.
            // With t = 12, a rule at 100..103 fits a paragraph at 110..600, as 110 < 115 and 100 <
            // 355.
            const bool beside =
                    rule->left - t < p->right && p->left < rule->right + t && rule->left < (p->left + p->right) / 2;
            const int parts = rule->Parts().NumberOfChildren();
            // The counts are compared before PartsAlign, which needs a separate line for each of
            // the rule's parts.
            if (beside && parts > 0 && p->Parts().NumberOfChildren() >= parts &&
                PartsAlign(rule->Parts(), p->Parts(), alignment)) {
                p->Parts().AddListLast(rule->Parts());
                SortObjectsByTopLeft(p->Parts());
                // The rectangle and the statistics are taken from the rule before it is deleted,
                // so that the paragraph covers and counts the parts it has just received.
                p->SetRect(CRectangularArea::UnionOf(p->Rect(), rule->Rect()));
                CComponentStatistics statistics = p->Statistics();
                statistics.Merge(rule->Statistics());
                p->SetStatistics(statistics);
                // The cursor must step off the rule before the delete, or the next paragraph would
                // start from a freed object.
                if (cursor == r) {
                    cursor = next;
                }
                delete rule;
                CWordMerger(p->Parts()).Build();
                SortObjectsByTopLeft(p->Parts());
            }
            r = next;
        }
    }
}

// Finds the smallest sideways gap between an object of class 0x6400 and its neighbours on the same
// rows, and returns it with a fifth added.
int NarrowColumnGap(const CRXYCBlock& b) {
    int n = 0;
    long long s = 0;
    int m = INT_MAX;
    for (const CImageObject* x = b.objects.First(); x != nullptr; x = x->Next()) {
        const auto* o = dynamic_cast<const COldImageObject*>(x);
        if (o == nullptr || !o->ClassBits().HasAny(0x6400) || o->Width() >= 16 * o->Height()) {
            continue;
        }
        n++;
        s += o->Height();
        // The limit is twice the mean height of the objects so far, so it shifts as the walk goes
        // on; the final test repeats it with the mean over all counted objects.
        const long long limit = 2 * s / n;
        const int half = o->Height() / 2;
        for (const CImageObject* y = x->Next(); y != nullptr; y = y->Next()) {
            // The neighbour has to cross the middle row of o. Overlapping boxes make d negative,
            // and such a result has no effect in the caller's maximum.
            if (y->bottom > o->top + half && y->top < o->bottom - half) {
                const int d = std::max(y->left - o->right, o->left - y->right);
                if (d < limit) {
                    m = std::min(m, d);
                }
            }
        }
    }
    // At least five objects are needed, which also keeps n from being zero in the division. Five
    // objects 20 high with a smallest gap of 25 pass, as 25 < 40, and give 30.
    return n > 4 && m < 2 * s / n ? m * 12 / 10 : 0;
}

// The context's region is in page pixels, while the block and document trees use the reduced
// image; for a scale factor of 2, an edge at 1000 becomes 500.
CRectangularArea LegacyAnalysisRect(CLA7BlocksModelGenerator& generator) {
    const int k = generator.ScaleFactor();
    return ScaleRect16(generator.Context().GetRegionRect(), OxObj::rational(1, k));
}

// Looks for a vertical cut into exactly two parts, each wider than 16 letters (over 320 for a
// charHeight of 20), at this node or at any depth below it.
bool IsTwoColumnSplit(const CRXYCBlock& node) {
    if (node.cutDirection == CutAlongVerticalLine && node.NumberOfChildren() == 2) {
        bool wide = true;
        for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
            wide = wide && child->Width() > 16 * node.charHeight;
        }
        if (wide) {
            return true;
        }
    }
    for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
        if (IsTwoColumnSplit(*child)) {
            return true;
        }
    }
    return false;
}

bool HasNoVerticalCut(const CRXYCBlock& node) {
    if (node.cutDirection == CutAlongVerticalLine) {
        return false;
    }
    for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
        if (!HasNoVerticalCut(*child)) {
            return false;
        }
    }
    return true;
}

bool AllLeavesPassSingDet(const CRXYCBlock& node) {
    if (node.First() == nullptr) {
        CSingleColumnDetector detector(&node);
        return detector.Detect();
    }
    for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
        if (!AllLeavesPassSingDet(*child)) {
            return false;
        }
    }
    return true;
}

// The cuts may overrule the first detection. A split into two wide columns clears the flag, while
// another vertical cut leaves it as it was. Without vertical cuts the flag can only be raised. If
// detection is switched off, the given flag stands.
void RedecideSingDet(const CRXYCBlock& tree) {
    CGlobalContext& context = CGlobalContext::Current();
    if (!context.singDetDetection) {
        return;
    }
    if (IsTwoColumnSplit(tree)) {
        context.singDetFlag = false;
        return;
    }
    if (!HasNoVerticalCut(tree)) {
        return;
    }
    if (tree.First() == nullptr) {
        if (!context.singDetFlag) {
            CSingleColumnDetector detector(&tree);
            context.singDetFlag = detector.Detect();
        }
        return;
    }
    if (AllLeavesPassSingDet(tree)) {
        context.singDetFlag = true;
    }
}

void BuildXYTree(CLA7BlocksModelGenerator& generator) {
    CImageSourceObjects& objects = generator.ImageSourceObjects();
    const CRectangularArea rect = LegacyAnalysisRect(generator);
    const int k = generator.ScaleFactor();
    Rgn::CRegion region(generator.Context().Region);
    if (k != 1) {
        region.Scale(1, k, 1, k);
        // Scaling rounds, so the region is clipped back to the analysis rectangle. The source is
        // passed as a copy because region is also the destination.
        Intersect(region, Rgn::CRegion(region), Rgn::CRegion(rect.ToRect()));
    }
    CRXYCCutter cutter(&objects, generator.CutObjects(), CRXYCCutParams::Standard(), rect, region);
    // Text inside frames waits outside the cuts, so that the frames cut alone.
    CImageObjectList framed;
    if (cutter.GetTree() != nullptr) {
        CFramedObjectExtractorParams framedParams;
        framedParams.otherObjectLimit = 1;
        CFramedObjectExtractor(framed, framedParams).Run(cutter.GetTree()->objects);
    }
    CGlobalContext& context = CGlobalContext::Current();
    // Has to come before cutter.Run, because the result decides the gap that a vertical cut
    // requires.
    if (context.singDetDetection && cutter.GetTree() != nullptr) {
        CSingleColumnDetector detector(cutter.GetTree());
        context.singDetFlag = detector.Detect();
    }
    if (context.singDetFlag) {
        // A flag that was detected asks for the smaller gap, ScaleByResolution(2, 3), and one set
        // beforehand for ScaleByResolution(2, 1), so a page declared to be like this is harder to
        // cut into columns.
        cutter.Parameters().vertical.minimumGap =
                context.singDetDetection ? ScaleByResolution(2, 3) : ScaleByResolution(2, 1);
        cutter.Parameters().vertical.wideGap = ScaleByResolution(5, 1);
    }
    cutter.Run();
    generator.SetXYTree(cutter.DetachTree());
    RedecideSingDet(generator.XYTree());
    // The framed text returns to the root's list and not to the block around it, so it takes no
    // part in the building of lines in the leaves below.
    generator.XYTree().objects.AddListLast(framed);
}

// Three of the mode bits switch something off when set, while 0x200 switches something on. For m =
// 0x24, moveUnsupported and tables are false, firstTableOption is true and secondTableOption
// false. An edge flag is true where the region r reaches or passes the page e on that side.
CBuilderSwitches MakeBuilderSwitches(std::uint32_t m, const CRectangularArea& r, const CRectangularArea& e) {
    CBuilderSwitches switches;
    switches.moveUnsupported = (m & 0x20) == 0;
    switches.tables = (m & 0x4) == 0;
    switches.firstTableOption = (m & 0x10) == 0;
    switches.secondTableOption = (m & 0x200) != 0;
    switches.leftEdge = r.left <= e.left;
    switches.topEdge = r.top <= e.top;
    switches.rightEdge = e.right <= r.right;
    switches.bottomEdge = e.bottom <= r.bottom;
    return switches;
}

namespace {

// The framed text of every block, depth first, into the list, back in the page's frame.
void ExtractFramedObjects(CRXYCBlock& tree, CImageObjectList& framed) {
    const CFramedObjectExtractorParams params;
    ForEachBlock(tree, [&](CRXYCBlock& block) {
        // A list for each block, since the objects found must be rotated back by the rotation of
        // the block they came from. The loop ends because AddLast takes the first object out of
        // found.
        CImageObjectList found;
        CFramedObjectExtractor(found, params).Run(block.objects);
        while (CImageObject* object = found.First()) {
            if (auto* old = dynamic_cast<COldImageObject*>(object)) {
                RotateObjectBack(*old, block);
            }
            framed.AddLast(object);
        }
    });
}

// A large dense object mostly covered by the page's inverted zones.
bool IsCoveredByRegionPieces(const COldImageObject& o, const CImageObjectList& zones) {
    const long long area = static_cast<long long>(o.Width()) * o.Height();
    const long long black = o.Statistics().blackPixels;
    if (o.MaxSide() < Dpi() || 2 * black < area) {
        return false;
    }
    long long s = 0;
    // The zones must be sorted by top for this early end. The shared areas are simply added up, so
    // zones that overlap each other count twice there.
    for (const CImageObject* p = zones.First(); p != nullptr && p->top < o.bottom; p = p->Next()) {
        if (p != &o && p->bottom > o.top) {
            s += o.Rect().GetIntersectionArea(p->Rect(), 0, 0);
        }
    }
    // For an area of 100000 with 60000 black pixels, the first pair needs s above 60000, while the
    // last test is already met above 52500.
    return (5 * s > 3 * area && 4 * s > 3 * black) || 8 * s > 7 * black;
}

// Keeps the same bits as MakePicture but sets 0x2 in place of 0x1, and ReclassifyAsPictures leaves
// objects with that bit alone.
void MakeUnsupported(COldImageObject& o) {
    o.ClassBitsForUpdate() = CImageObjectClassBits((o.ClassBits() & 0x42800040u) | 0x2u);
}

// Page-edge shadows and the rules in the page's edge bands leave the tree.
void MoveUnsupportedObjects(CLA7BlocksModelGenerator& generator) {
    // Only the root's lists are searched, so the objects must have been collected there first, in
    // the page's frame in which the filter works.
    CRXYCBlock& root = generator.XYTree();
    const CImageSrc& source = generator.ImageSourceObjects().ImageSource();
    const CRectangularArea page(0, 0, source.ReducedWidth(), source.ReducedHeight());
    const CShadowFilterParams params;
    const CShadowFilter filter(page, root.separators, source, params);
    const CImageObjectList& zones = generator.ImageSourceObjects().List(9);
    CImageObject* object = root.objects.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        auto* o = dynamic_cast<COldImageObject*>(object);
        // An object with bit 0x40000000 stays even if it looks like a shadow, and so does one that
        // the page's zones cover, as its darkness is explained by them.
        if (o != nullptr && !o->ClassBits().HasAny(0x40000000) && filter.IsShadow(*o) &&
            !IsCoveredByRegionPieces(*o, zones)) {
            MakeUnsupported(*o);
            generator.LooseObjects().AddLast(o);
        }
        object = next;
    }
    object = root.separators.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        auto* s = dynamic_cast<COldImageObject*>(object);
        if (s != nullptr && s->ClassBits().HasAny(0xc) && filter.IsInEdgeBand(*s, 0, 0)) {
            MakeUnsupported(*s);
            generator.LooseObjects().AddLast(s);
        }
        object = next;
    }
}

} // namespace

void RunBuilderStage(CLA7BlocksModelGenerator& generator) {
    CRXYCBlock& tree = generator.XYTree();
    CDocumentModelContext& context = generator.Context();
    const CBuilderSwitches switches = MakeBuilderSwitches(context.ModeFlags, context.GetRegionRect(),
                                                          context.Store->ExtractedObjects->PageRect());
    // Objects set aside while text is built: the small and the framed ones are offered back to the
    // root before pictures are built, the dropped ones go only to PostBuild.
    CImageObjectList smallObjects;
    CImageObjectList framedObjects;
    CImageObjectList dropped;

    // Text.
    TakeOutBoxes(tree, generator.LooseObjects());
    // Done before lines are built, so that framed text does not join lines with the text around
    // its frame.
    ExtractFramedObjects(tree, framedObjects);
    {
        // One finder spans the whole text stage: it collects before the lines are built and
        // attaches only once the paragraphs exist.
        CDropCapFinder dropCaps(&tree);
        dropCaps.Collect(false);
        const CLineBuilderParameters record;
        BuildLines(tree, record);
        SortOutSmallObjects(tree, smallObjects, dropped);
        ForEachBlock(tree, [](CRXYCBlock& block) {
            if (block.First() == nullptr) {
                BuildParagraphs(block);
            }
        });
        dropCaps.Attach();
    }
    // From here on the root's list holds the objects of the whole tree in the page's frame, and
    // the steps below work on that list.
    CollectObjects(tree);
    SortObjectsByTopLeft(tree.objects);
    if (switches.moveUnsupported) {
        MoveUnsupportedObjects(generator);
    }
    // The second run sees the rebuilt objects, now in the root's list, and so compares them with
    // the root's separators only.
    TakeOutBoxes(tree, generator.LooseObjects());

    BuildTables(generator, switches);

    // Pictures: the non-text objects by size, the objects taken out given back, the
    // picture builder over them.
    CPictureBuilderParams pictureParams;
    // Comes before the small and framed objects return, so that this size test does not turn any
    // of those into pictures.
    ReclassifyAsPictures(tree, pictureParams.minimumSeedWidth, pictureParams.minimumSeedHeight);
    RemoveSmallInvertedText(tree, generator.LooseObjects());
    CUnderlineRemover(tree.objects).Run(tree.separators, INT_MAX);
    ReturnTakenObjects(smallObjects, tree.objects);
    ReturnTakenObjects(framedObjects, tree.objects);
    // A zero means the measure is missing; the builder's default step is then kept, and likewise
    // the default size for a zero lineGap.
    if (tree.charHeight != 0) {
        pictureParams.smallStep = tree.charHeight;
    }
    if (tree.lineGap != 0) {
        pictureParams.smallSize = tree.lineGap;
    }
    CPictureBuilder(generator.ImageSourceObjects(), tree.objects, tree.separators, generator.LooseObjects(),
                    pictureParams)
            .Build();
    CTableSticker(tree.objects).Build();
    SortObjectsByTopLeft(tree.objects);
    PostBuild(tree, generator.LooseObjects(), dropped, switches);

    // MergeDottedRulesIntoParagraphs walks the rules with a cursor that only moves down, so both
    // rule lists are sorted before they are passed to it.
    SortObjectsByTopLeft(tree.separators);
    MergeDottedRulesIntoParagraphs(tree, tree.separators);
    CImageObjectList& firstList = generator.ImageSourceObjects().List(1);
    SortObjectsByTopLeft(firstList);
    MergeDottedRulesIntoParagraphs(tree, firstList);
}

void CleanMargins(CLA7BlocksModelGenerator& generator) {
    const CMarginCleanerParameters parameters;
    CMarginCleaner cleaner(parameters, generator.LooseObjects(), generator.ImageSourceObjects().ImageSource());
    // The page's analysed area: the store's region, else the whole extracted page.
    const CDocumentModelContext& context = generator.Context();
    // An empty store region means that no part was chosen, and the page rectangle takes its place.
    // Both rectangles are brought to the reduced image's scale before the cleaner gets them.
    const OxObj::CRect region = context.Store->Region.GetBoundingRect();
    const CRectangularArea page = region.right > region.left && region.bottom > region.top
                                          ? CRectangularArea(region.left, region.top, region.right, region.bottom)
                                          : context.Store->ExtractedObjects->PageRect();
    cleaner.Run(generator.XYTree(), LegacyAnalysisRect(generator),
                ScaleRect16(page, OxObj::rational(1, generator.ScaleFactor())));
    // A mark beside a letterhead's or a form's name that the classifier left text-like
    // (a drawn shape with letters in or beside it, one object at the reduced resolution)
    // is a picture, and its letters stay in it: they are the mark's, not a paragraph.
    for (CImageObject* object = generator.XYTree().objects.First(); object != nullptr; object = object->Next()) {
        auto* o = dynamic_cast<COldImageObject*>(object);
        if (o != nullptr && cleaner.IsMark(object) && Meets(o->ClassBits(), TextMask) &&
            !Meets(o->ClassBits(), 0x2400)) {
            MakePicture(*o);
            // Set after MakePicture, which wipes the bits outside its mask. The two functions that
            // lift text out of pictures check this bit and pass the object by.
            o->ClassBitsForUpdate() = CImageObjectClassBits(o->ClassBits() | KeepInPictureBit);
        }
    }
}

// Rebuilds the text over the whole page instead of block by block: paragraphs are broken up into
// their lines, and lines and paragraphs are built again with very wide limits. Without singDetFlag
// nothing changes.
void RunSingDetPass(CLA7BlocksModelGenerator& generator) {
    if (!CGlobalContext::Current().singDetFlag) {
        return;
    }
    CRXYCBlock& root = generator.XYTree();
    CImageObject* object = root.objects.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        auto* o = dynamic_cast<COldImageObject*>(object);
        if (o != nullptr && o->ClassBits().HasAll(TextBlockMask)) {
            // The parts are put in front of the current object, so this walk does not meet them
            // again. They must be out before the delete, which would otherwise reach the paragraph
            // with its parts still inside.
            while (CImageObject* part = o->Parts().First()) {
                root.objects.AddFirst(part);
            }
            delete o;
        }
        object = next;
    }
    // AddFirst leaves the parts in reverse order at the head of the list, so it is sorted before
    // the drop caps and lines are looked for.
    SortObjectsByTopLeft(root.objects);
    CDropCapFinder dropCaps(&root);
    dropCaps.Collect(true);
    CImageObjectList rules;
    CloneObjectsOfClass(root.separators, rules, 0x20);
    CLineBuilderParameters record;
    // Reach, gap limit and ratio are all raised together, so that none of the three alone stops a
    // line from running across the page.
    record.lineReach = ScaleByResolution(10, 1);
    record.wordGapLimit = ScaleByResolution(10, 1);
    record.wordGapRatio = OxObj::rational(10, 1);
    CLineBuilder(root.objects, root.separators, rules, record).Build();
    SortObjectsByTopLeft(root.objects);
    CUnderlineRemover(root.objects).Run(root.separators, INT_MAX);
    const CParagraphBuilderParams params = CParagraphBuilderParams::WholePageParameters(record.wordGapLimit);
    CloneObjectsOfClass(root.separators, root.objects, 0x4);
    SortObjectsByTopLeft(root.objects);
    CImageObjectList held;
    MoveObjectsOfClass(root.objects, held, 0x40);
    CParagraphBuilder builder;
    builder.Init(root.objects, root.separators, params);
    builder.Run();
    MoveObjectsOfClass(root.objects, held, SeparatorMask);
    dropCaps.Attach();
}

void BuildDocumentTree(CLA7BlocksModelGenerator& generator) {
    CRXYCBlock& tree = generator.XYTree();
    const CNeighbourParameters neighbourParameters;
    CNeighbourFinder finder(neighbourParameters);
    generator.SetDocumentTree(finder.BuildDocumentTree(tree.objects, tree.separators));
    CDocumentObject& root = generator.DocumentTree();
    const CImageSrc& source = generator.ImageSourceObjects().ImageSource();
    // Set before the link merger is made, since pageRect is read from the root.
    root.SetRect(CRectangularArea(0, 0, source.ReducedWidth(), source.ReducedHeight()));
    const CColumnParameters columnParameters{ScaleByResolution(2, 3), ScaleByResolution(1, 15)};
    CColumnBuilder columns(columnParameters, root);
    CAfterAllMerger merger(&root, generator.ImageSourceObjects().List(3));
    // A photograph's light tones leave no ink in the analysed image: its picture here may
    // end well above its foot, and the caption under it would not be told from the text
    // below. The page image shows the picture whole; its rectangles are page pixels.
    const CImagesAndObjectsStore* store = generator.Context().Store;
    const CPictureEdges edges(store != nullptr ? store->Document : nullptr);
    if (edges.CanRead()) {
        const int k = generator.ScaleFactor();
        // The rectangle is scaled up to page pixels, grown there and scaled down again with
        // division rounding towards zero. The lambda refers to the local edges, which is declared
        // before its use and outlives the runs of merger below.
        merger.SetPictureExtent([&edges, k](const CRectangularArea& piece) {
            const OxObj::CRect whole =
                    edges.Grown(OxObj::CRect(piece.left * k, piece.top * k, piece.right * k, piece.bottom * k));
            return CRectangularArea(whole.left / k, whole.top / k, whole.right / k, whole.bottom / k);
        });
    }
    const CLinkMergeParameters mergeParameters;
    const CRectangularArea pageRect = root.Rect();
    CLinkMerger linkMerger(pageRect, mergeParameters);
    const bool legacyOnly = TestSessionParamsFlag();
    // Each pass groups the pieces in columns, merges inside them and flattens the columns again.
    // The links are then recomputed, because merging has changed the pieces that the next pass
    // starts from.
    for (int pass = 0; pass < 2; pass++) {
        columns.BuildColumns();
        for (CDocumentObject* top = root.First(); top != nullptr; top = top->Next()) {
            for (CDocumentObject* g = top->First(); g != nullptr; g = g->Next()) {
                // The next piece is read only after the merge, so g itself has to stay in its
                // place while its neighbours are merged.
                linkMerger.MergeAlongLinks(*g);
                if (legacyOnly) {
                    MergeDotSeparatedColumns(*g);
                }
            }
        }
        merger.Run();
        columns.Flatten();
        finder.RecomputeLinks(root);
    }
    // The last grouping is for the reading order: the tree is ordered while the columns stand, and
    // flattening then leaves a plain list for the later steps.
    columns.BuildColumns();
    merger.Run();
    CReadingOrder order(generator.CutObjects());
    order.OrderTree(root);
    columns.Flatten();
}

void LiftTextFromPictures(CLA7BlocksModelGenerator& generator) {
    CDocumentObject& root = generator.DocumentTree();
    const int minimumWidth = ScaleByResolution(1, 28);
    const int minimumHeight = ScaleByResolution(1, 20);
    for (CDocumentObject* p = root.First(); p != nullptr; p = p->Next()) {
        if (p->Kind() != DOK_Picture || Contains(p->ClassBits(), KeepInPictureBit)) {
            continue;
        }
        CImageObject* object = p->SourceObjects().First();
        while (object != nullptr) {
            CImageObject* next = object->Next();
            auto* o = dynamic_cast<COldImageObject*>(object);
            if (o == nullptr || !(o->ClassBits().HasAll(TextBlockMask) || o->ClassBits().HasAny(TextMask))) {
                object = next;
                continue;
            }
            const int c1 = o->Statistics().blackPixels;
            const int c2 = o->Statistics().horizontalRuns;
            const int c3 = o->Statistics().verticalRuns;
            int width = 0;
            int meanHeight = 0;
            MeasureObject(*o, width, meanHeight);
            // Asks for solid strokes: black pixels at least the sum of both run counts and one and
            // a half times the horizontal runs. With c2 = 400 and c3 = 100 the sum asks for 500,
            // but the second test for 600.
            if (c1 >= c2 + c3 && 2 * c1 >= 3 * c2 && width >= minimumWidth && meanHeight >= minimumHeight) {
                auto* lifted = new CDocumentObject(*o);
                lifted->SourceObjects().AddListLast(o->Parts());
                SortObjectsByTopLeft(lifted->SourceObjects());
                // Placed before the picture, so the outer loop does not come to it. The parts have
                // moved to the new object by now, so deleting o does not take them along.
                p->InsertPrev(lifted);
                delete o;
            }
            object = next;
        }
    }
}

// The tests run from strongest to weakest and the first match decides, so their order is part of
// the rule: bits 0x600 are accepted for 0x400 before 0x200 could refuse them. No known bit means
// no.
bool IsTextCandidate(const CDocumentObject& n, int w, int h) {
    const std::uint32_t c = n.ClassBits();
    if (n.Width() < w || n.Height() < h) {
        return false;
    }
    if (Contains(c, 0x40000000) && !Meets(c, 0x1)) {
        return true;
    }
    if (Meets(c, 0x100000 | 0x80000000 | 0x400000 | 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x10000000 |
                         0x20000000)) {
        return false;
    }
    if (Meets(c, 0x1000000)) {
        return true;
    }
    if (Meets(c, 0x40000)) {
        // A text block is judged by its children with the same minimum sizes: one fitting child is
        // enough, and a block without children is refused.
        for (const CDocumentObject* child = n.First(); child != nullptr; child = child->Next()) {
            if (IsTextCandidate(*child, w, h)) {
                return true;
            }
        }
        return false;
    }
    if (Meets(c, 0x20000 | 0x80000 | 0x400)) {
        return true;
    }
    if (Meets(c, 0x200)) {
        return false;
    }
    if (Meets(c, 0x100 | 0x2000)) {
        return true;
    }
    if (Meets(c, 0x1000)) {
        return false;
    }
    return Meets(c, 0x800);
}

// Copies a node and then its children, level by level. A null node is reported as an internal
// error and gives null.
CDocumentObject* CopyDocumentSubtree(const CDocumentObject* node) {
    if (node == nullptr) {
        OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 905);
        return nullptr;
    }
    auto* copy = new CDocumentObject(*node);
    for (const CDocumentObject* child = node->First(); child != nullptr; child = child->Next()) {
        copy->AddChild(CopyDocumentSubtree(child));
    }
    return copy;
}

void LiftTextBlocksFromPictures(CLA7BlocksModelGenerator& generator) {
    CDocumentObject& root = generator.DocumentTree();
    const int w = ScaleByResolution(1, 28);
    const int h = ScaleByResolution(1, 20);
    for (CDocumentObject* p = root.First(); p != nullptr; p = p->Next()) {
        if (p->Kind() != DOK_Picture || Contains(p->ClassBits(), KeepInPictureBit)) {
            continue;
        }
        for (CDocumentObject* e = p->First(); e != nullptr; e = e->Next()) {
            if (!IsTextCandidate(*e, w, h)) {
                continue;
            }
            CDocumentObject* copy = CopyDocumentSubtree(e);
            // The original stays in the picture and only its source objects move to the copy.
            // Because e is not taken out, the loop can go on from it.
            copy->SourceObjects().AddListLast(e->SourceObjects());
            SortObjectsByTopLeft(copy->SourceObjects());
            copy->SetFlags(copy->Flags() | TextTakenOutOfPictureFlag);
            p->InsertPrev(copy);
        }
    }
}

void ReturnSmallBlocks(CLA7BlocksModelGenerator& generator) {
    CDocumentObject& root = generator.DocumentTree();
    const int dpi = Dpi();
    const bool legacyOnly = TestSessionParamsFlag();
    CDocumentObject* t = root.First();
    while (t != nullptr) {
        CDocumentObject* next = t->Next();
        bool returned = false;
        // At a resolution of 300, text blocks up to 50 wide and text fragments up to 30 go back.
        // With the session flag set the limit is 18 for objects of any kind without bit 0x4000.
        if (legacyOnly) {
            returned = 16 * t->Width() <= dpi && !Meets(t->ClassBits(), 0x4000);
        } else if (t->Kind() == DOK_TextBlock) {
            returned = 6 * t->Width() <= dpi;
        } else if (t->Kind() == DOK_TextFragment) {
            returned = 10 * t->Width() <= dpi;
        }
        if (returned) {
            // Only the rectangle survives, and for blocks other than text blocks the class bits
            // too; the rest of the node goes with the delete.
            auto* old = new COldImageObject(t->Rect());
            if (Meets(t->ClassBits(), TextBlockMask)) {
                auto* paragraph = new CImageParagraph;
                generator.LooseObjects().AddLast(paragraph);
                paragraph->AbsorbLine(old);
            } else {
                old->ClassBitsForUpdate() = CImageObjectClassBits(t->ClassBits());
                generator.LooseObjects().AddLast(old);
            }
            delete t;
        }
        t = next;
    }
}

void CleanLooseObjects(CLA7BlocksModelGenerator& generator) {
    CImageObjectList& loose = generator.LooseObjects();
    CloneObjectsOfClass(generator.ImageSourceObjects().List(1), loose, 0x8);
    CImageObjectList transparent;
    // These objects leave the loose list for a local one and do not come back, so the size test
    // below does not see them.
    MoveObjectsOfClass(loose, transparent, 0x8000000);
    const int t = ScaleByResolution(1, 4);
    CImageObject* object = loose.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        const std::uint32_t bits = o != nullptr ? static_cast<std::uint32_t>(o->ClassBits()) : 0u;
        if (!Contains(bits, 0x40000000) && !Contains(bits, 0x2000000)) {
            const int m = object->MaxSide();
            // Big means long, or of medium length and not thin. With t = 75, objects of 150 by 5
            // and 80 by 75 stay and one of 100 by 20 goes. An object with bit 0x4 goes whatever
            // its size, unless one of the two bits tested above protects it.
            const bool big = m >= t && (m >= 2 * t || object->MinSide() >= t);
            if (!big || Meets(bits, 0x4)) {
                delete object;
            }
        }
        object = next;
    }
}

void CorrectDocument(CLA7BlocksModelGenerator& generator) {
    CDocumentObject& root = generator.DocumentTree();
    if (CGlobalContext::Current().singDetFlag) {
        // The 0x4 pieces are taken from the top level before the correction. The node that
        // receives them is local, so they do not return to the tree.
        CDocumentObject held(DOK_Other);
        CDocumentObject* t = root.First();
        while (t != nullptr) {
            CDocumentObject* next = t->Next();
            if (Meets(t->ClassBits(), 0x4)) {
                held.AddLast(t);
            }
            t = next;
        }
    }
    CImageObjectList supplied;
    // The supplied objects leave the loose list first: the corrector works from them, and the
    // region former below gets the loose objects without them.
    MoveObjectsOfClass(generator.LooseObjects(), supplied, 0x40000000);
    CDocumentCorrectorByXObjects corrector(supplied);
    corrector.Correct(&root);
    CBlockRegionFormer former(root, generator.LooseObjects(), generator.ImageSourceObjects().List(9));
    former.Run();
}

// Cuts a node and its subtree to the rectangle a. False means that nothing is left of the node; it
// is then up to the caller to delete it.
bool ClipDocumentObject(CDocumentObject& node, const CRectangularArea& a) {
    CRectStack& rects = node.RegionRects();
    if (rects.GetSize() > 0) {
        CRectStack clipped;
        for (int i = 0; i < rects.GetSize(); i++) {
            const CRectangularArea r = CRectangularArea::IntersectionOf(CRectangularArea::FromRect(rects[i]), a);
            if (!r.IsEmpty()) {
                clipped.Add(r.ToRect());
            }
        }
        // rects refers to the node's own stack, so it is emptied and refilled from the clipped
        // copy, which is complete by then.
        rects.SetSize(0);
        CRectangularArea hull;
        for (int i = 0; i < clipped.GetSize(); i++) {
            rects.Add(clipped[i]);
            if (i == 0) {
                hull = CRectangularArea::FromRect(clipped[i]);
            } else {
                hull.left = static_cast<std::int16_t>(std::min<int>(hull.left, clipped[i].left));
                hull.right = static_cast<std::int16_t>(std::max<int>(hull.right, clipped[i].right));
                // The top comes from the first rectangle and the bottom from the last, so the
                // rectangles must run down the page. With left, top, right, bottom of (0, 0, 100,
                // 50) and (20, 50, 140, 90) the hull is (0, 0, 140, 90).
                hull.bottom = static_cast<std::int16_t>(clipped[i].bottom);
            }
        }
        node.SetRect(hull);
    } else {
        node.SetRect(CRectangularArea::IntersectionOf(node.Rect(), a));
    }
    if (node.IsEmpty()) {
        return false;
    }
    CDocumentObject* child = node.First();
    while (child != nullptr) {
        CDocumentObject* next = child->Next();
        if (!ClipDocumentObject(*child, a)) {
            delete child;
        }
        child = next;
    }
    return true;
}

void ClipToAnalysisRect(CLA7BlocksModelGenerator& generator) {
    // The tree is reached by reference, so its existence is checked first. The root's own
    // rectangle is not clipped, only its children and what lies below them.
    if (!generator.HasDocumentTree()) {
        return;
    }
    const CRectangularArea a = LegacyAnalysisRect(generator);
    CDocumentObject& root = generator.DocumentTree();
    CDocumentObject* t = root.First();
    while (t != nullptr) {
        CDocumentObject* next = t->Next();
        if (!ClipDocumentObject(*t, a)) {
            delete t;
        }
        t = next;
    }
}

void RemovePicturesBelow(CDocumentObject& node) {
    CDocumentObject* child = node.First();
    while (child != nullptr) {
        CDocumentObject* next = child->Next();
        // A deleted picture is not searched further, and the starting node itself is not tested,
        // so the root stays whatever its bits are.
        if (Meets(child->ClassBits(), 0x1)) {
            delete child;
        } else {
            RemovePicturesBelow(*child);
        }
        child = next;
    }
}

void RemovePictures(CLA7BlocksModelGenerator& generator) { RemovePicturesBelow(generator.DocumentTree()); }

} // namespace LA7
