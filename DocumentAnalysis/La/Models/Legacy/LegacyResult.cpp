/*
 * Translates the finished legacy tree into the terms of the page model, multiplying reduced pixels
 * by k. CreateLegacyResult walks the tree through ConvertChildren, which opens groups and hands
 * other objects to a maker chosen by kind; a maker returns a null pointer when the object should
 * yield no block. Text and pictures are cut to the region and must have extracted objects beneath
 * them, while tables are built from their own structure. LegacyObjectsRegion and
 * LegacyTextMeasures read the same tree independently, and none of these passes changes it.
 */
#include "Models/Legacy/LegacyResult.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "UnSup/Histogram.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TableModelStructure.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"

namespace LA7 {

namespace {

// On a text object this bit makes MakeTextBlock look for white objects instead of the ordinary
// ones, and it is passed on to the found block.
constexpr std::uint32_t MarkedBit = 0x800000;
// A black rule (0x100000) or a dotted one (0x40), horizontal (0x4) or vertical (0x8); text running
// through a rule makes it transparent (0x8000000).
constexpr std::uint32_t BlackRuleBit = 0x100000;
constexpr std::uint32_t DottedRuleBit = 0x40;
constexpr std::uint32_t RuleDirectionBits = 0x4 | 0x8;
constexpr std::uint32_t TransparentRuleBit = 0x8000000;

Rgn::CRegion ScaledRegion(const CDocumentObject& node, int k) {
    Rgn::CRegion region = DocumentObjectRegion(node);
    if (k != 1 && !region.IsEmpty()) {
        region.Scale(k, 1, k, 1);
    }
    return region;
}

// The region re-made from its own rectangles.
Rgn::CRegion Normalised(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    return Rgn::CRegion(rects);
}

// Edges are multiplied, not widths, so rectangles that share an edge still share it: with k = 3,
// 10..20 and 20..25 become 30..60 and 60..75.
OxObj::CRect Multiplied(const OxObj::CRect& r, int k) {
    return OxObj::CRect(r.left * k, r.top * k, r.right * k, r.bottom * k);
}

using TPairs = std::vector<std::pair<int, int>>;

// The weights are pixel widths, so long lines outweigh short ones: values 10, 12 and 30 with
// weights 50, 200 and 20 give 12. Callers check first that the list is not empty.
int WeightedMedian(TPairs& pairs) {
    OxObj::CArray<CHistogramEntry> values;
    for (const auto& [value, weight] : pairs) {
        values.Add(CHistogramEntry{value, weight});
    }
    return CHistogram::GetMedian(values);
}

// Two thirds of the line height, rounded down: 20 gives 13. Line heights of 0 and 1 give 0, which
// the collectors do not record as a letter height.
int LetterValue(const CDocumentObject& x) { return 2 * x.LineHeight() / 3; }

// Declared ahead because the two collectors call each other: a block may hold a group, and a group
// may hold blocks.
void CollectMeasures(const CDocumentObject& node, TPairs& letters, TPairs& gaps);

void CollectBlock(const CDocumentObject& block, TPairs& letters, TPairs& gaps) {
    const CDocumentObject* previous = nullptr;
    for (const CDocumentObject* x = block.First(); x != nullptr; x = x->Next()) {
        if (x->Kind() != DOK_TextFragment) {
            // Forgetting the previous fragment keeps a gap from being measured across a picture,
            // group or other object that stands between two lines.
            previous = nullptr;
            if (x->Kind() == DOK_Group) {
                CollectMeasures(*x, letters, gaps);
            } else if (x->Kind() == DOK_TextBlock) {
                CollectBlock(*x, letters, gaps);
            } else if (x->Kind() > DOK_Other || x->Kind() < DOK_Group) {
                OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 436);
            }
            continue;
        }
        const int v = LetterValue(*x);
        if (v > 0) {
            letters.emplace_back(v, x->Width());
        }
        if (previous != nullptr) {
            const int vp = LetterValue(*previous);
            // Each line's letters are taken as a band of height v centred in its rectangle, and
            // the gap runs from the upper band's bottom to the lower band's top. Lines at 100..120
            // and 130..150 with v = 12 give 134 - 116 = 18. Bands that overlap count as 0.
            const int gap = std::max(0, (x->top + x->bottom - v) / 2 - (previous->top + previous->bottom + vp) / 2);
            // The shared width of the two lines, so fragments standing side by side get weight 0.
            const int weight = std::max(0, std::min(x->right, previous->right) - std::max(x->left, previous->left));
            gaps.emplace_back(gap, weight);
        }
        previous = x;
    }
}

void CollectMeasures(const CDocumentObject& node, TPairs& letters, TPairs& gaps) {
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        switch (child->Kind()) {
        case DOK_Group:
            CollectMeasures(*child, letters, gaps);
            break;
        case DOK_TextBlock:
            CollectBlock(*child, letters, gaps);
            break;
        // A fragment outside a text block adds its letter height but no gap, since its neighbours
        // need not be lines of the same text.
        case DOK_TextFragment:
            if (LetterValue(*child) > 0) {
                letters.emplace_back(LetterValue(*child), child->Width());
            }
            break;
        case DOK_Picture:
        case DOK_Table:
        case DOK_Other:
            break;
        default:
            OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 436);
            break;
        }
    }
}

// A black or dotted rule of the page, not one text runs through, nor an inverted zone.
bool IsRule(const CDocumentObject& node) {
    const std::uint32_t bits = node.ClassBits();
    return node.Kind() == DOK_Other && (bits & (BlackRuleBit | DottedRuleBit)) != 0 &&
           (bits & RuleDirectionBits) != 0 && (bits & (TransparentRuleBit | MarkedBit)) == 0;
}

} // namespace

Rgn::CRegion DocumentObjectRegion(const CDocumentObject& node) {
    // The object's own rectangles win over its bounding rectangle, so an irregular picture does
    // not claim the space around it.
    if (node.RegionRects().GetSize() > 0) {
        return Rgn::CRegion(static_cast<const OxObj::CArray<OxObj::CRect>&>(node.RegionRects()));
    }
    return Rgn::CRegion(node.Rect().ToRect());
}

// Reports whether an extracted object meets the inside of the region. useThirdList selects
// Objects() and useFirstList selects WhiteObjects(); with both false the answer is false.
bool IsBackedByObjects(CExtractedImageObjects& objects, const Rgn::CRegion& region, bool useThirdList,
                       bool useFirstList) {
    // A margin of one point, about 4 pixels at 300 dpi, is taken off every side, so that an object
    // merely touching the edge does not count. A region less than two points high or wide vanishes
    // and is backed by nothing.
    const int s = PointsToPixels(1, objects.ExtractionResolution());
    Rgn::CRegion shrunk(region);
    if (s != 0) {
        shrunk.Inflate(-s, -s);
    }
    const auto meets = [&](const CImageObjectList& list) {
        for (const CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
            if (object->Intersects(shrunk)) {
                return true;
            }
        }
        return false;
    };
    return (useThirdList && meets(objects.Objects())) || (useFirstList && meets(objects.WhiteObjects()));
}

OxObj::CPtr<CFoundBlock> MakeTextBlock(int k, const CDocumentObject& node, const Rgn::CRegion& region,
                                       CImagesAndObjectsStore& store) {
    // A rule holds no text. A level rule's box, a few pixels high, is backed by no object once
    // shrunk; a sloping rule's box is as high as its drift and takes in the words along it, which
    // are text blocks of their own.
    if (IsRule(node)) {
        return {};
    }
    Rgn::CRegion r = ScaledRegion(node, k);
    // The region is in page pixels, so the cut has to follow the scaling.
    Intersect(r, Rgn::CRegion(r), region);
    if (r.IsEmpty()) {
        return {};
    }
    const bool marked = (node.ClassBits() & MarkedBit) == MarkedBit;
    if (!IsBackedByObjects(*store.ExtractedObjects, r, !marked, marked)) {
        return {};
    }
    const int type = (node.Flags() & TextTakenOutOfPictureFlag) != 0 ? 7 : 0;
    return OxObj::CPtr<CFoundBlock>(new CFoundTextBlock(Normalised(r), type, marked, false));
}

OxObj::CPtr<CFoundBlock> MakePictureBlock(int k, const CDocumentObject& node, const Rgn::CRegion& region,
                                          CImagesAndObjectsStore& store) {
    Rgn::CRegion r = ScaledRegion(node, k);
    // Measured before the cut overwrites r, as the full area is the yardstick for what remains.
    const long long whole = r.Area();
    Intersect(r, Rgn::CRegion(r), region);
    // A picture is dropped when less than a quarter of it lies in the region: of 1000 pixels, 250
    // are enough (4 * 250 is not below 1000) and 249 are not. The 64-bit factor keeps the product
    // from overflowing.
    if (r.IsEmpty() || 4LL * r.Area() < whole) {
        return {};
    }
    // Either list will do for a picture, whereas a text block is checked against just one of them.
    if (!IsBackedByObjects(*store.ExtractedObjects, r, true, true)) {
        return {};
    }
    return OxObj::CPtr<CFoundBlock>(new CFoundPictureBlock(Normalised(r)));
}

OxObj::CPtr<CFoundBlock> MakeTableBlock(const CDocumentObject& node, const Rgn::CRegion& region, int k,
                                        CImagesAndObjectsStore& store) {
    // The table structure is compared with the region and converted as it stands, without scaling,
    // unlike the text and picture shapes.
    static_cast<void>(k);
    auto* structure = dynamic_cast<CTableModelStructure*>(node.Table());
    if (structure == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return {};
    }
    if (!region.IntersectsRect(structure->GetRect().ToRect())) {
        return {};
    }
    const std::unique_ptr<CTableDocumentModelObject> table(
            CTableDocumentModelObject::Create(structure, CQuality::Level(512)));
    table->Finish();
    CDocumentAnalysisResultCreator creator(*store.ExtractedObjects);
    creator.AddModelObject(table.get(), region);
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    // One table must come out as exactly one block; no block or several is an internal error and
    // the table is left out.
    if (result.IsNull() || result->GetBlockCount() != 1) {
        OX_INTERNAL_ERROR_AT("LA7StyleBlocksGenerator", 1263);
        return {};
    }
    return OxObj::CPtr<CFoundBlock>(result->GetBlock(0));
}

void ConvertChildren(const CDocumentObject& node, const Rgn::CRegion& region, int k, CImagesAndObjectsStore& store,
                     CDocumentAnalysisResult& result) {
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        OxObj::CPtr<CFoundBlock> block;
        switch (child->Kind()) {
        // A group yields no block of its own; its children are added in its place, so the blocks
        // follow the order of the tree. Children of other kinds are not visited, so objects inside
        // a picture or text block produce no separate blocks.
        case DOK_Group:
            ConvertChildren(*child, region, k, store, result);
            continue;
        case DOK_Picture:
            block = MakePictureBlock(k, *child, region, store);
            break;
        case DOK_Table:
            block = MakeTableBlock(*child, region, k, store);
            break;
        // DOK_Other objects come here too: MakeTextBlock rejects the rules among them, and the
        // rest become text if objects back them.
        default:
            block = MakeTextBlock(k, *child, region, store);
            break;
        }
        if (!block.IsNull()) {
            result.AddBlock(block.Get());
        }
    }
}

OxObj::CPtr<CDocumentAnalysisResult> CreateLegacyResult(const CDocumentObject& root, const Rgn::CRegion& region, int k,
                                                        CImagesAndObjectsStore& store) {
    // Checked once for the whole walk, because the makers dereference the extracted objects
    // without a test.
    if (store.ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 245);
        return {};
    }
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
    ConvertChildren(root, region, k, store, *result);
    return result;
}

Rgn::CRegion LegacyObjectsRegion(int k, const CDocumentObject& root, const CRectangularArea& bounds) {
    Rgn::CRegion covered;
    const OxObj::CRect limit = bounds.ToRect();
    // Only the root's children are looked at, so a group without rectangles of its own counts with
    // its whole bounding rectangle, including the space between its members.
    for (const CDocumentObject* n = root.First(); n != nullptr; n = n->Next()) {
        if (n->Kind() == DOK_Other) {
            continue;
        }
        if (n->RegionRects().GetSize() == 0) {
            Unite(covered, Rgn::CRegion(covered), Rgn::CRegion(Multiplied(n->Rect().ToRect(), k)));
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        for (int i = 0; i < n->RegionRects().GetSize(); i++) {
            const OxObj::CRect r = Multiplied(n->RegionRects()[i], k);
            // The limit is in page pixels, so clipping follows the multiplication: with k = 3,
            // 10..50 becomes 30..150, and a limit of 120 leaves 30..120. A rectangle wholly
            // outside ends up with crossed or equal edges and is skipped below.
            const OxObj::CRect clipped(std::max(r.left, limit.left), std::max(r.top, limit.top),
                                       std::min(r.right, limit.right), std::min(r.bottom, limit.bottom));
            if (clipped.left < clipped.right && clipped.top < clipped.bottom) {
                rects.Add(clipped);
            }
        }
        Unite(covered, Rgn::CRegion(covered), Rgn::CRegion(rects));
    }
    return covered;
}

CTextMeasures LegacyTextMeasures(const CDocumentObject& root, int k) {
    TPairs letters;
    TPairs gaps;
    CollectMeasures(root, letters, gaps);
    CTextMeasures measures;
    if (!letters.empty()) {
        // The median is taken in reduced pixels and scaled afterwards, so the result is a multiple
        // of k: 13 with k = 3 gives 39. Without any samples the root's own line height serves, and
        // failing that the default of CTextMeasures stays. The line gap follows the same steps.
        measures.letterHeight = k * WeightedMedian(letters);
    } else if (root.LineHeight() > 0) {
        measures.letterHeight = k * root.LineHeight();
    }
    if (!gaps.empty()) {
        measures.lineGap = k * WeightedMedian(gaps);
    } else if (root.LineSpacing() > 0) {
        measures.lineGap = k * root.LineSpacing();
    }
    return measures;
}

} // namespace LA7
