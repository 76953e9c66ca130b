/*
 * Merges text lines into a block and keeps integer means of line height and line spacing without
 * rereading the lines. Lines arrive singly or by taking over another block; each time the
 * rectangle, inherited class bits and statistics are widened and the object joins the parts. The
 * means are weighted by lineCount for heights and by one less for spacings, since n lines have n -
 * 1 gaps. A change to the count therefore has to come after the means that use it.
 */
#include "Legacy/La7/ImagePar.h"

#include <cstdlib>
#include <utility>

#include "Core/Objects/OldObjectLists.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr const char* SourceName = "ImagePar";

COldImageObject* RequiredOld(CImageObject* object, int line) {
    // The cast of a null pointer yields null, so a missing line raises the same internal error as
    // one of the wrong type.
    COldImageObject* old = dynamic_cast<COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, line);
    }
    return old;
}

} // namespace

CImageParagraph::CImageParagraph() { ClassBitsForUpdate() = CImageObjectClassBits(TextBlockBit); }

CImageParagraph::CImageParagraph(CImageObject* line1, CImageObject* line2, int spacing) : CImageParagraph() {
    COldImageObject* first = RequiredOld(line1, 105);
    COldImageObject* second = RequiredOld(line2, 105);
    const int height1 = first->Height();
    const int height2 = second->Height();
    AbsorbLine(first);
    AbsorbLine(second);
    // Replaces the height and count that absorbing the first line has set; heights 20 and 23 give
    // 21.
    lineHeight = (height1 + height2) / 2;
    lineSpacing = spacing;
    lineCount = 2;
}

CImageParagraph::CImageParagraph(CImageObject* lineA, CImageObject* lineB) : CImageParagraph() {
    COldImageObject* a = RequiredOld(lineA, 17);
    COldImageObject* b = RequiredOld(lineB, 17);
    // Lines with equal tops keep the order in which they were given.
    if (b->top < a->top) {
        std::swap(a, b);
    }
    for (COldImageObject* line : {a, b}) {
        line->Detach();
        Widen(*line);
        Parts().AddLast(line);
    }
    lineHeight = (a->Height() + b->Height()) / 2;
    // top + bottom is twice the centre, hence the halving: rows 10 to 30 and 40 to 62 give |40 -
    // 102| / 2 = 31. The absolute value is needed because a tall line may start higher and still
    // have the lower centre.
    lineSpacing = std::abs((a->top + a->bottom) - (b->top + b->bottom)) / 2;
    lineCount = 2;
}

void CImageParagraph::Widen(const COldImageObject& object) {
    if (IsEmpty()) {
        SetRect(object.Rect());
    } else {
        CRectangularArea::Union(Rect(), object.Rect());
    }
    // TextBlockBit is not in the mask, so the block has it from its own constructor and not from
    // what it absorbs.
    ClassBitsForUpdate().Assign(static_cast<std::uint32_t>(object.ClassBits()) & InheritedClassMask);
    CComponentStatistics sum = Statistics();
    sum.Merge(object.Statistics());
    SetStatistics(sum);
}

void CImageParagraph::MoveBefore(const CImageObject& object) {
    OxObj::CListBase* list = object.OwnerList();
    // An object with the same top does not move a block that is already in a list.
    if (list == nullptr || (object.top >= top && IsInList())) {
        return;
    }
    Detach();
    list->InsertBefore(const_cast<CImageObject*>(&object), this);
}

void CImageParagraph::AbsorbLine(CImageObject* line) {
    if (line == nullptr || line == this) {
        OX_INTERNAL_ERROR_AT(SourceName, 119);
        return;
    }
    COldImageObject* old = RequiredOld(line, 119);
    if (old->ClassBits().HasAll(TextBlockBit)) {
        OX_INTERNAL_ERROR_AT(SourceName, 120);
        return;
    }
    // Must come before the Detach, because the block finds its new place through the list the line
    // is still in.
    MoveBefore(*old);
    old->Detach();
    Widen(*old);
    Parts().AddLast(old);
    // Later lines leave the means and the count alone here; the callers bring them up to date.
    if (lineCount == 0) {
        lineHeight = old->Height();
        lineCount = 1;
    }
}

void CImageParagraph::AbsorbLineWithSpacing(CImageObject* line, int spacing) {
    AbsorbLine(line);
    const int c = lineCount;
    // Half the divisor is added to round to nearest. With c = 3, mean height 20 and a line of 24
    // this is (60 + 24 + 2) / 4 = 21; a mean spacing of 30 and a new one of 36 give (36 + 60 + 1)
    // / 3 = 32.
    lineHeight = (lineHeight * c + line->Height() + (c + 1) / 2) / (c + 1);
    if (c > 0) {
        lineSpacing = (spacing + (c - 1) * lineSpacing + c / 2) / c;
    } else {
        lineSpacing = (lineSpacing + spacing + 1) / 2;
    }
    lineCount = c + 1;
}

void CImageParagraph::AppendLineBelow(CImageObject* line) {
    COldImageObject* old = RequiredOld(line, 79);
    const COldImageObject* last = static_cast<const COldImageObject*>(Parts().Last());
    if (last == nullptr) {
        lineHeight = old->Height();
        // A line that shares a line with the last part, or whose centre is not lower, is still
        // appended below but changes neither means nor count.
        lineCount = 1;
    } else if (!OldImageObjectsOnOneLine(*old, *last)) {
        const int e = ((old->top + old->bottom) - (last->top + last->bottom)) / 2;
        if (e > 0) {
            UpdateWeightedAverage(lineHeight, lineCount, old->Height(), 1);
            // lineCount lines have lineCount - 1 gaps so far, so the second line's distance meets
            // an old weight of 0.
            UpdateWeightedAverage(lineSpacing, lineCount - 1, e, 1);
            lineCount++;
        }
    }
    old->Detach();
    Widen(*old);
    Parts().AddLast(old);
}

void CImageParagraph::AbsorbBlock(CImageObject* other) {
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 161);
        return;
    }
    if (other == this) {
        return;
    }
    CImageParagraph* block = dynamic_cast<CImageParagraph*>(other);
    if (block == nullptr || !block->ClassBits().HasAll(TextBlockBit)) {
        OX_INTERNAL_ERROR_AT(SourceName, 167);
        return;
    }
    MoveBefore(*block);
    Widen(*block);
    // The lines change owner before the emptied block is deleted at the end.
    Parts().AddListLast(block->Parts());
    const int b = lineCount;
    const int k = block->lineCount;
    if (b <= 0) {
        lineHeight = block->lineHeight;
        lineSpacing = block->lineSpacing;
    } else {
        if (b + k != 0) {
            // Example: 2 lines of height 20 joined by 3 of height 25 give (75 + 40 + 2) / 5 = 23.
            lineHeight = (k * block->lineHeight + b * lineHeight + (b + k) / 2) / (b + k);
        } else {
            lineHeight = (lineHeight + block->lineHeight + 1) / 2;
        }
        // Counts the gaps inside both blocks; the one between them is left out. With b = 2, k = 3
        // and spacings 30 and 36 the result is (72 + 30 + 1) / 3 = 34. Two single lines have no
        // gaps, so the plain mean of the stored spacings is used.
        const int e = b + k - 2;
        if (e != 0) {
            lineSpacing = (block->lineSpacing * (k - 1) + (b - 1) * lineSpacing + e / 2) / e;
        } else {
            lineSpacing = (lineSpacing + block->lineSpacing + 1) / 2;
        }
    }
    lineCount = b + k;
    delete block;
}

CImageObject* CImageParagraph::Clone(bool transpose) const {
    if (!ClassBits().HasAll(TextBlockBit)) {
        COldImageObject* plain = new COldImageObject();
        CopyOldDataTo(*plain, transpose);
        return plain;
    }
    CImageParagraph* copy = new CImageParagraph();
    CopyOldDataTo(*copy, transpose);
    // The line measures are copied unchanged even when the copy is transposed.
    copy->lineHeight = lineHeight;
    copy->lineSpacing = lineSpacing;
    copy->lineCount = lineCount;
    return copy;
}

} // namespace LA7
