/*
 * Builds the nodes of the document tree from old image objects and keeps their rectangles and line
 * measures up to date while the tree grows and splits. The class bits of a source object decide
 * its kind, and the kind decides which measures or table structure are taken over. Groups then
 * gather children through AddChild, which widens the rectangle and blends line measures by area.
 * SplitDisconnected works on the region rectangles instead, and its result depends on their order,
 * because each one is compared only with its predecessor.
 */
#include "Legacy/La7/DocumentObject.h"

#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LA7TableImageObject.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

// Either of the two bits is enough, since the mask is tested with HasAny.
constexpr std::uint32_t TextObjectMask = 0x1200;
constexpr std::uint32_t PictureBit = 0x1;

// Total areas of the text blocks (p) and of the text blocks and fragments (q) below
// a node, entering groups only.
void SumTextAreas(const CDocumentObject& node, std::int64_t& p, std::int64_t& q) {
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        const std::int64_t area = static_cast<std::int64_t>(child->Width()) * child->Height();
        if (child->Kind() == DOK_TextBlock) {
            p += area;
            q += area;
        } else if (child->Kind() == DOK_TextFragment) {
            q += area;
        } else if (child->Kind() == DOK_Group) {
            SumTextAreas(*child, p, q);
        }
    }
}

// True when the lower rectangle continues the upper one: they touch or overlap in
// rows and overlap in columns.
bool Continues(const OxObj::CRect& upper, const OxObj::CRect& lower) {
    // Rows may merely touch, but columns must really overlap: with upper.bottom = 100 and
    // lower.top = 100 the rows pass, while columns 0 to 50 and 50 to 90 fail.
    return upper.bottom >= lower.top && lower.left < upper.right && upper.left < lower.right;
}

CRectangularArea BoundsOf(const CRectStack& rects) { return CRectangularArea::FromRect(rects.BoundingRect()); }

} // namespace

// The order of the tests sets the precedence when several bits are present: an object with both a
// text object bit and TableBit becomes a text fragment, not a table.
int CDocumentObject::KindOfClassBits(std::uint32_t bits) {
    const CImageObjectClassBits classBits(bits);
    if (classBits.HasAny(TextObjectMask)) {
        return DOK_TextFragment;
    }
    if (classBits.HasAll(TextBlockBit)) {
        return DOK_TextBlock;
    }
    if (classBits.HasAll(TableBit)) {
        return DOK_Table;
    }
    if (classBits.HasAll(PictureBit)) {
        return DOK_Picture;
    }
    return DOK_Other;
}

CDocumentObject::CDocumentObject(const COldImageObject& source)
    : CRectangularArea(source.Rect()), classBits(source.ClassBits()), kind(KindOfClassBits(source.ClassBits())),
      lineHeight(source.Height()) {
    // A source with the text block bit that is no CImageParagraph keeps its full height as line
    // height and a spacing of 0.
    if (source.ClassBits().HasAll(TextBlockBit)) {
        const CImageParagraph* block = dynamic_cast<const CImageParagraph*>(&source);
        if (block != nullptr) {
            lineHeight = block->LineHeight();
            lineSpacing = block->LineSpacing();
        }
    }
    if (source.ClassBits().HasAll(TableBit)) {
        const CTableImageObject* tableObject = dynamic_cast<const CTableImageObject*>(&source);
        if (tableObject == nullptr) {
            OX_INTERNAL_ERROR_AT("DocumentObject", 45);
            return;
        }
        table = tableObject->GetTable();
    }
}

CDocumentObject::CDocumentObject(int kind) : kind(kind) {}

CDocumentObject::CDocumentObject(const CDocumentObject& other)
    : OxObj::CTree<CDocumentObject>(), CRectangularArea(other.Rect()), CGraphNode(), classBits(other.classBits),
      kind(other.kind), lineHeight(other.lineHeight), lineSpacing(other.lineSpacing) {
    if (kind == DOK_Table) {
        table = other.table;
    }
}

void CDocumentObject::AddChild(CDocumentObject* child) {
    AddLast(child);
    if (IsEmpty()) {
        SetRect(child->Rect());
    } else if (!child->IsEmpty()) {
        CRectangularArea::Union(Rect(), child->Rect());
    }
    // Relies on the order of TDocumentObjectKind: the values up to DOK_TextFragment are the group
    // and the two text kinds, so pictures, tables and other objects never touch the line measures.
    if (kind != DOK_Group || child->kind > DOK_TextFragment) {
        return;
    }
    std::int64_t p = 0;
    std::int64_t q = 0;
    SumTextAreas(*this, p, q);
    const std::int64_t a = static_cast<std::int64_t>(child->Width()) * child->Height();
    // A child without a line spacing, such as a fragment made from a single object, must not pull
    // the group's spacing towards 0. The + 1 in both divisors avoids a division by zero when all
    // areas are 0.
    if (child->lineSpacing > 0) {
        lineSpacing = static_cast<int>((a * child->lineSpacing + lineSpacing * p) / (a + p + 1));
    }
    lineHeight = static_cast<int>((a * child->lineHeight + lineHeight * q) / (a + q + 1));
}

void CDocumentObject::SplitDisconnected() {
    // The split-off part goes among the siblings: an object outside a tree stays whole.
    for (;;) {
        if (regionRects.GetSize() < 2 || OwnerList() == nullptr) {
            return;
        }
        // i becomes the length of the leading chain. For overlapping columns with rows 0 to 10, 10
        // to 20 and 40 to 50 it stops at 2, so two rectangles go to the upper object and the third
        // stays here.
        int i = 1;
        while (i < regionRects.GetSize() && Continues(regionRects[i - 1], regionRects[i])) {
            i++;
        }
        if (i >= regionRects.GetSize()) {
            return;
        }
        CDocumentObject* upper = new CDocumentObject(kind);
        upper->classBits = classBits;
        upper->lineHeight = lineHeight;
        upper->lineSpacing = lineSpacing;
        for (int k = 0; k < i; k++) {
            upper->regionRects.Add(regionRects[k]);
        }
        regionRects.DeleteAt(0, i);
        upper->SetRect(BoundsOf(upper->regionRects));
        SetRect(BoundsOf(regionRects));
        // Children are divided by their top edge alone: one that starts exactly at restTop stays,
        // and one that starts above it moves even if it reaches further down.
        const int restTop = regionRects[0].top;
        CDocumentObject* child = First();
        while (child != nullptr) {
            // The successor is read before Detach takes the child out of this list.
            CDocumentObject* next = child->Next();
            if (child->top < restTop) {
                child->Detach();
                // AddLast instead of AddChild, so that the rectangle set from the regions and the
                // copied line measures stay as they are.
                upper->AddLast(child);
            }
            child = next;
        }
        // The upper part is already one chain, so only the remainder is examined again. Each pass
        // removes at least one rectangle from it, which ends the loop.
        OwnerList()->InsertBefore(this, upper);
    }
}

} // namespace LA7
