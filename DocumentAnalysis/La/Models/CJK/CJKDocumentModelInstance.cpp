/*
 * Merges child readings that lie in two coordinate systems. What the horizontal children give is
 * taken as it is, while blocks and regions of the vertical children are first mapped back to the
 * page with one common reference rectangle. Text height, line span and quality need no mapping,
 * because lengths and areas survive a quarter turn. The reference rectangle is asked for only when
 * there are vertical children, since it depends on a prepared store that may be null.
 */
#include "Models/CJK/CJKDocumentModelInstance.h"

#include "Stages/Orientation/CJKTools.h"
#include "UnSup/Histogram.h"

namespace {

// The value -1 stands for not measured. From -1, 30, 34 and 40 the median is taken of the last
// three, giving 34. The median function is not called on an empty array.
int MedianOfMeasured(OxObj::CArray<int>& values) {
    OxObj::CArray<int> measured;
    for (const int value : values) {
        if (value != -1) {
            measured.Add(value);
        }
    }
    return measured.IsEmpty() ? -1 : GetMedianValue(measured);
}

// Builds the union in a separate region, so a caller can assign the result to one of its own
// operands while accumulating.
Rgn::CRegion United(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    Rgn::Unite(result, a, b);
    return result;
}

} // namespace

// Blocks other than barcodes go straight to the quarter-turn tool. A barcode block is built anew,
// and its text, if it has one, is rebuilt character by character. The raw pointer gives access to
// the barcode methods, while the smart pointer created right after it owns the block.
OxObj::CPtr<CFoundBlock> TurnFoundBlockBackToPage(const OxObj::CRect& turnedPage, const CFoundBlock& block) {
    if (block.GetKind() != FBK_Barcode) {
        return TurnFoundBlockBack(turnedPage, block);
    }
    const auto& barcode = static_cast<const CFoundBarcodeBlock&>(block);
    auto* turned = new CFoundBarcodeBlock(CRect16::FromRect(TurnRectBack(turnedPage, block.GetRect().ToRect())));
    OxObj::CPtr<CFoundBlock> result(turned);
    if (const Barcodes::CBarcodeText* text = barcode.GetBarcodeText()) {
        OxObj::CPtr<Barcodes::CBarcodeText> back(
                new Barcodes::CBarcodeText(TurnRectBack(turnedPage, text->GetPageRect())));
        for (int i = 0; i < text->GetCharCount(); i++) {
            // The record is a copy, so its other fields carry over; the four edges are
            // overwritten, as they would otherwise still refer to the turned page.
            Barcodes::CBarcodeCharRecord record = text->GetChar(i);
            const OxObj::CRect rect = TurnRectBack(turnedPage, text->GetPageRect(i));
            record.Left = rect.left;
            record.Top = rect.top;
            record.Right = rect.right;
            record.Bottom = rect.bottom;
            back->AppendChar(record);
        }
        // These three values are copied as they are, with no turning. A value of 0 is skipped, so
        // its setter is not called on the new text.
        for (int which = 1; which <= 3; which++) {
            const int value = text->GetValue(which);
            if (value == 0) {
                continue;
            }
            if (which == 1) {
                back->SetValue1(value);
            } else if (which == 2) {
                back->SetValue2(value);
            } else {
                back->SetValue3(value);
            }
        }
        turned->SetBarcodeText(back.Get());
    }
    return result;
}

// Null instances are reported and left out, which lets the other methods use the stored children
// without checking them. A null prepared store is accepted here and matters only once a vertical
// child has to be turned back.
CCJKDocumentModelInstance::CCJKDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                     const OxObj::CArray<CDocumentModelInstancePtr>& horizontalIn,
                                                     const OxObj::CArray<CDocumentModelInstancePtr>& verticalIn,
                                                     CImagesAndObjectsStore* pageStoreIn,
                                                     CImagesAndObjectsStore* preparedStoreIn)
    : CDocumentModelInstance(region, store), pageStore(pageStoreIn), preparedStore(preparedStoreIn) {
    if (!pageStoreIn) {
        OX_INTERNAL_ERROR_AT("CJKDocumentModelInstance", 47);
    }
    for (const CDocumentModelInstancePtr& instance : horizontalIn) {
        if (instance.IsNull()) {
            OX_INTERNAL_ERROR_AT("CJKDocumentModelInstance", 51);
            continue;
        }
        horizontal.Add(instance);
    }
    for (const CDocumentModelInstancePtr& instance : verticalIn) {
        if (instance.IsNull()) {
            OX_INTERNAL_ERROR_AT("CJKDocumentModelInstance", 55);
            continue;
        }
        vertical.Add(instance);
    }
}

// Prefers the size of the extracted objects, with its origin moved to 0, and falls back to the
// page rectangle of the store when there are no objects or their rectangle is empty. For an image
// of 2400 by 3400 whose objects were extracted at half size, the result is 1200 by 1700; the full
// size would shift the blocks that are turned back.
OxObj::CRect CCJKDocumentModelInstance::TurnedPageRect() const {
    if (preparedStore.IsNull()) {
        OX_INTERNAL_ERROR_AT("CJKDocumentModelInstance", 60);
        return OxObj::CRect();
    }
    // Found blocks and objects regions lie in the coordinates of the extracted
    // objects, which may be reduced from the page image.
    if (!preparedStore->ExtractedObjects.IsNull()) {
        const CRectangularArea& rect = preparedStore->ExtractedObjects->PageRect();
        if (!rect.IsEmpty()) {
            return OxObj::CRect(0, 0, rect.Width(), rect.Height());
        }
    }
    return preparedStore->PageRect;
}

// Vertical children were read on the turned page, where their lines run horizontally, so their
// heights can stand beside those of the horizontal children.
int CCJKDocumentModelInstance::GetTextHeight() const {
    OxObj::CArray<int> values;
    for (const auto* list : {&horizontal, &vertical}) {
        for (const CDocumentModelInstancePtr& instance : *list) {
            values.Add(instance->GetTextHeight());
        }
    }
    return MedianOfMeasured(values);
}

int CCJKDocumentModelInstance::GetLineSpan() const {
    // The children's line spans, as the text height takes their text heights: a child
    // that did not measure one (-1) is left out rather than pulling the median down.
    OxObj::CArray<int> values;
    for (const auto* list : {&horizontal, &vertical}) {
        for (const CDocumentModelInstancePtr& instance : *list) {
            values.Add(instance->GetLineSpan());
        }
    }
    return MedianOfMeasured(values);
}

// Weighs each child by the area of its objects region, so with areas of 3000 and 1000 the first
// counts for three quarters. A child without area is left out, and if none is left the quality is
// the minimum.
CQuality CCJKDocumentModelInstance::CalculateQuality() {
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CDocumentModelInstancePtr& instance : horizontal) {
        const int area = instance->ObjectsRegion().Area();
        if (area > 0) {
            AddWeightedQuality(pairs, instance->GetQuality(), area);
        }
    }
    for (const CDocumentModelInstancePtr& instance : vertical) {
        const int area = instance->ObjectsRegion().Area();
        if (area > 0) {
            // The quality of a vertical child is combined with a fixed 128 before it is weighed,
            // which is not done for horizontal ones. Its area is used unturned, since a quarter
            // turn does not change it.
            AddWeightedQuality(pairs, CQuality::CombineIndependent(instance->GetQuality(), CQuality(128)), area);
        }
    }
    return pairs.IsEmpty() ? CQuality(CQuality::Minimum) : CQuality::WeightedMean(pairs);
}

// Adds the blocks of the horizontal children first, then those of the vertical ones, each in the
// order of the children.
OxObj::CPtr<CDocumentAnalysisResult> CCJKDocumentModelInstance::CreateAnalysisResult() {
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult());
    for (const CDocumentModelInstancePtr& instance : horizontal) {
        CDocumentAnalysisResult::CopyBlocksTo(*instance->GetResult(), *result);
    }
    // Without vertical children the rectangle stays empty and is not used; asking for it anyway
    // would raise an internal error when no turned page was prepared.
    const OxObj::CRect turnedPage = vertical.IsEmpty() ? OxObj::CRect() : TurnedPageRect();
    for (const CDocumentModelInstancePtr& instance : vertical) {
        OxObj::CPtr<CDocumentAnalysisResult> child = instance->GetResult();
        for (int i = 0; i < child->GetBlockCount(); i++) {
            // Each block is turned on its own, and one that comes back null adds nothing to the
            // result.
            OxObj::CPtr<CFoundBlock> block = TurnFoundBlockBackToPage(turnedPage, *child->GetBlock(i));
            if (!block.IsNull()) {
                result->AddBlock(block.Get());
            }
        }
    }
    return result;
}

// Vertical regions are turned back before they are united; otherwise the sum would mix coordinates
// of two pages. Without children the region is empty.
Rgn::CRegion CCJKDocumentModelInstance::GetObjectsRegion() {
    Rgn::CRegion region;
    for (const CDocumentModelInstancePtr& instance : horizontal) {
        region = United(region, instance->ObjectsRegion());
    }
    const OxObj::CRect turnedPage = vertical.IsEmpty() ? OxObj::CRect() : TurnedPageRect();
    for (const CDocumentModelInstancePtr& instance : vertical) {
        Rgn::CRegion back;
        TurnRegionBack(turnedPage, instance->ObjectsRegion(), back);
        region = United(region, back);
    }
    return region;
}
