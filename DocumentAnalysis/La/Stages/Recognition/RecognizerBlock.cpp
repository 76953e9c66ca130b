/*
 * Turns a block's prepared store into the descriptions a recogniser session reads (text lines,
 * drop capitals, separators, texture regions) and brings the recognised text back to page
 * coordinates. Prepare builds the descriptions and then installs the guard that holds the
 * session's parameters; Finish, called after recognition, copies line data into the text, maps it
 * to the page, prunes it and releases the guard. Extracted objects are measured in reduced units,
 * so their coordinates are multiplied by the store's reduction factor and cut to the block's
 * region on the way.
 */
#include "Stages/Recognition/RecognizerBlock.h"

#include <algorithm>

#include "Stages/Recognition/HostParamsCopy.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LAProgressMonitor.h"

namespace {

const char* const sourceName = "RecognizerBlock";

const OxObj::CUnicodeString lineCountWarning = u"The recogniser returned another number of lines than it was given.";
// The message code of the warning above.
constexpr int lineCountWarningCode = 0;

// With f 2, a rectangle 10, 5, 20, 15 becomes 20, 10, 40, 30. An empty rectangle comes back
// unscaled.
OxObj::CRect Scaled(const OxObj::CRect& rect, int f) {
    if (rect.IsEmpty()) {
        return rect;
    }
    return OxObj::CRect(rect.left * f, rect.top * f, rect.right * f, rect.bottom * f);
}

OxObj::CRect Clipped(const OxObj::CRect& rect, const OxObj::CRect& bounds) {
    OxObj::CRect result;
    result.Intersect(rect, bounds);
    return result;
}

} // namespace

CSeparatorImpl::CSeparatorImpl(Image::IRegion* region, int thickness, int kind)
    : region(region), thickness(std::max(1, thickness)), kind(kind) {}

CDropCapImpl::CDropCapImpl(Image::IRegion* outerRegion, Image::IRegion* innerRegion, int line)
    : outer(outerRegion), inner(innerRegion), lineIndex(line) {
    // The tests build on one another: emptiness is asked only of two regions that exist, and
    // containment only of two that are not empty.
    if (outerRegion == nullptr || innerRegion == nullptr) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock.h", 100);
    } else if (outerRegion->IsEmpty() || innerRegion->IsEmpty()) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock.h", 101);
    } else if (!outerRegion->Contains(innerRegion)) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock.h", 102);
    }
    if (line < 0) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock.h", 103);
    }
}

CRecognizerBlock::CRecognizerBlock(ILABlock* given, IBlockPreprocessingParams* preprocessing,
                                   const OxObj::CPtr<CImagesAndObjectsStore>& givenStore,
                                   IRecognizerParams* recognition, IRecognizerText* recognized,
                                   const OxObj::CArray<int>& boundaries, bool turned)
    : givenBlock(given), params(recognition), text(recognized), store(givenStore),
      verticalSeparators(new CIArrayImpl<ISeparatorDescription>),
      horizontalSeparators(new CIArrayImpl<ISeparatorDescription>),
      textureRegions(new CIArrayImpl<ITextureRegionDescription>), textLines(new CIArrayImpl<ITextLineDescription>),
      dropCaps(new CIArrayImpl<IDropCapDescription>), blockParams(preprocessing) {
    // The boundaries are copied because BuildTextLines later overwrites them with image
    // coordinates.
    for (int y : boundaries) {
        rowBoundaries.Add(y);
    }
    if (turned) {
        attributes |= 0x4;
        if (!text.IsNull()) {
            text->ModifyAttributes(0, 0x1);
        }
    }
}

// The guard was made with params, so it is released here, before the destruction of the members
// begins.
CRecognizerBlock::~CRecognizerBlock() { guard.reset(); }

int CRecognizerBlock::GetReductionFactor() const { return store->GetReductionFactor(); }

// Needs the line descriptions that Prepare builds; while there are none it does nothing.
void CRecognizerBlock::MarkTextFlowEnd() {
    if (textLines->GetCount() > 0) {
        textLines->At(textLines->GetCount() - 1)->ModifyAttributes(0, 0x1);
    }
}

void CRecognizerBlock::Prepare(IRecognizerSession* session) {
    image = new CRecognizerImage(*store);
    const int f = GetReductionFactor();
    // Only 0x1 and 0x2 are cleared. The 0x4 that the constructor sets for a turned block stays.
    attributes &= ~DWORD(0x3);
    if (!blockParams.IsNull()) {
        preprocessingValue = static_cast<int>(blockParams->GetInversion() == 1 ? blockParams->GetSecondRepaintValue()
                                                                               : blockParams->GetFirstRepaintValue());
    }
    BuildTextLines();
    BuildSeparators(f);
    region = CreateHostRegion(store->Region);
    BuildTextureRegions();
    // The old guard has to end before the new one starts. Assignment alone would construct the new
    // guard first and destroy the old one after it.
    guard.reset();
    guard = std::make_unique<CRecognizerSessionParamsGuard>(session, params.Get());
}

void CRecognizerBlock::BuildTextLines() {
    // Row boundaries come in page coordinates; the lines extractor works in
    // those of the store's image.
    for (int& y : rowBoundaries) {
        // The mapping takes a whole point, so the left edge of the page rectangle supplies the x.
        // The result replaces the boundary in place; running this step twice would map the values
        // twice.
        OxObj::CPoint point(store->PageRect.left, y);
        store->PointFromPage(point);
        y = point.y;
    }
    CRecLinesExtractor extractor(*store, extraObjects, params.Get(), store->Region, rowBoundaries);
    extractor.Run();
    const int f = GetReductionFactor();
    // The descriptions come first, because BuildDropCaps looks up its lines in the lineStarts
    // filled here.
    MakeLineDescriptions(extractor, f);
    BuildDropCaps(extractor, f);
}

// Takes the pieces of the splitter in extraction units, scales them to image pixels, clips them to
// the block and joins neighbouring pieces of a line at a common cut. Only then are empty pieces
// dropped and the attributes set.
void CRecognizerBlock::MakeLineDescriptions(const CRecLinesExtractor& extractor, int f) {
    if (textLines->GetCount() != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 744);
    }
    if (!lineStarts.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 745);
    }
    CLineSplitter splitter(extractor, store->Region);
    splitter.Split(kind == 1);
    textLines = splitter.GetResult();
    const OxObj::CRect bounds = store->Region.GetBoundingRect();
    const int imageWidth = store->GetImageDocument()->GetWidth();
    int previousCut = -1;
    for (int i = 0; i < textLines->GetCount(); i++) {
        auto* description = static_cast<CTextLineImpl*>(textLines->At(i));
        // A left limit of 0 marks the first piece of a line, so lineStarts turns a line number
        // into a piece index. Two lines, the first in two pieces, give starts 0 and 2.
        if (description->LeftLimit == 0) {
            lineStarts.Add(i);
        }
        OxObj::CRect outer(f * description->LeftLimit, f * description->OuterTop, f * description->RightLimit,
                           f * description->OuterBottom);
        OxObj::CRect body(f * description->LeftLimit, f * description->Top, f * description->RightLimit,
                          f * description->Bottom);
        // NoRightLimit is a marker and not a coordinate, so the image width takes its place before
        // clipping.
        if (description->RightLimit == CTextLineImpl::NoRightLimit) {
            outer.right = body.right = imageWidth;
        }
        outer = Clipped(outer, bounds);
        body = Clipped(body, bounds);
        description->OuterTop = outer.top;
        description->OuterBottom = outer.bottom;
        description->Top = body.top;
        description->Bottom = body.bottom;
        // The piece starts exactly where the one before it was cut, which leaves neither gap nor
        // overlap between them. A non-zero left limit without a preceding cut is an internal
        // error.
        if (description->LeftLimit != 0) {
            if (previousCut == -1) {
                OX_INTERNAL_ERROR_AT(sourceName, 794);
            }
            description->LeftLimit = previousCut;
        }
        if (description->RightLimit != CTextLineImpl::NoRightLimit) {
            // Both right edges come from the same limit, so for rectangles that survive clipping
            // the mean is that limit cut to the block. With f 2, a limit of 150 and a block ending
            // at 280, the cut is 280, and the next piece starts there.
            description->RightLimit = (outer.right + body.right) / 2;
            previousCut = description->RightLimit;
        } else {
            previousCut = -1;
        }
        description->Rect = Scaled(description->Rect, f);
    }
    // Empty pieces may go only after the loop, since their cuts are still needed by the pieces
    // that follow them.
    RemoveEmptyDescriptions(*textLines, lineStarts);
    const DWORD paramsAttributes = params->GetAttributes();
    for (int i = 0; i < textLines->GetCount(); i++) {
        ITextLineDescription* description = textLines->At(i);
        const bool cut = description->GetRightLimit() != CTextLineImpl::NoRightLimit;
        const bool last = i + 1 == textLines->GetCount();
        // Parameter bit 0x40 marks every description. Without it the mark goes to pieces cut on
        // the right and, under 0x200, to the last description.
        if ((paramsAttributes & 0x40) != 0 || cut || (last && (paramsAttributes & 0x200) != 0)) {
            description->ModifyAttributes(0, 0x1);
        }
    }
}

// Maps old indices to new ones before anything is removed, then renumbers the starts with that
// map. If pieces 1 and 2 of five are empty, the map is 0, -1, -1, 1, 2, and starts 0, 1, 4 become
// 0, 1, 2.
void CRecognizerBlock::RemoveEmptyDescriptions(CIArrayImpl<ITextLineDescription>& lines, OxObj::CArray<int>& starts) {
    OxObj::CArray<int> newIndex;
    int kept = 0;
    for (int i = 0; i < lines.GetCount(); i++) {
        const bool empty = lines.At(i)->GetTop() >= lines.At(i)->GetBottom();
        newIndex.Add(empty ? -1 : kept);
        kept += empty ? 0 : 1;
    }
    // Removal runs from the end, so the indices in the map stay valid for the pieces still to be
    // tested.
    for (int i = lines.GetCount() - 1; i >= 0; i--) {
        if (newIndex[i] == -1) {
            lines.RemoveAt(i);
        }
    }
    // A start whose line went moves to the next line that stayed.
    for (int& start : starts) {
        int index = start;
        // Two starts can end on the same piece. A start with no kept piece after it becomes -1,
        // which BuildDropCaps takes as no line.
        while (index >= 0 && index < newIndex.Size() && newIndex[index] == -1) {
            index++;
        }
        start = index >= 0 && index < newIndex.Size() ? newIndex[index] : -1;
    }
}

void CRecognizerBlock::BuildDropCaps(const CRecLinesExtractor& extractor, int f) {
    if (dropCaps->GetCount() != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 835);
    }
    for (const CRecDropCap& record : extractor.GetDropCaps()) {
        Rgn::CRegion outer(Scaled(record.outer, f));
        // A capital can reach beyond the block; only the part inside the region is described, and
        // one wholly outside is skipped.
        outer.Combine(store->Region, Rgn::IntersectRuns);
        if (outer.IsEmpty()) {
            continue;
        }
        Rgn::CRegion inner(Scaled(record.inner, f));
        // The inner region is cut to the outer one as already clipped, so the containment that
        // CDropCapImpl checks holds.
        inner.Combine(outer, Rgn::IntersectRuns);
        // The line-start list is read with a bounds check: a start that fell
        // with its line leaves the capital without a line.
        const int start =
                record.lineIndex >= 0 && record.lineIndex < lineStarts.Size() ? lineStarts[record.lineIndex] : -1;
        if (inner.IsEmpty() || start < 0) {
            continue;
        }
        OxObj::CPtr<CDropCapImpl> cap(
                new CDropCapImpl(CreateHostRegion(outer).Get(), CreateHostRegion(inner).Get(), start));
        cap->ModifyAttributes(0x3, (record.suppliedWord ? 0x1 : 0) | (record.flagged ? 0x2 : 0));
        dropCaps->Add(cap.Get());
    }
}

void CRecognizerBlock::BuildSeparators(int f) {
    const OxObj::CRect bounds = store->Region.GetBoundingRect();
    // A solid separator of a type-4 page in a kind-3 block that sticks out of
    // the block by less than 18 points in all is part of the block's text.
    const int sticksOutLimit = 36 * store->GetImageView().GetResolution() / 72 / 2;
    auto add = [&](CImageObjectList& list, bool solid) {
        for (CImageObject* separator = list.First(); separator != nullptr; separator = separator->Next()) {
            const OxObj::CRect scaled = Scaled(separator->ToRect(), f);
            // This quick test uses the bounding rectangle only. The shape itself can still miss
            // the region, which is why it is tested again after the intersection.
            if (!store->Region.IntersectsRect(scaled)) {
                continue;
            }
            // The overhangs above and below are added: with a limit of 75, 40 above and 30 below
            // make 70 and the separator is left out. One that does not stick out at all counts 0
            // and is left out too; overhang to the sides plays no part.
            if (solid && kind == 3 && params->GetTextType() == 4 &&
                std::max(0, bounds.top - scaled.top) + std::max(0, scaled.bottom - bounds.bottom) < sticksOutLimit) {
                continue;
            }
            Rgn::CRegion shape;
            // A solid separator keeps its true outline, scaled only when there is a reduction; a
            // dotted one is described by its full rectangle.
            if (solid) {
                separator->GetRegion(shape);
                if (f != 1) {
                    shape.Scale(f, 1, f, 1);
                }
            } else {
                shape = Rgn::CRegion(scaled);
            }
            shape.Combine(store->Region, Rgn::IntersectRuns);
            if (shape.IsEmpty()) {
                continue;
            }
            // The length stays in extraction units and is at least 1, as it is a divisor below.
            // Scaling multiplies the area by f twice and the length once, so one f remains: with f
            // 2, area 250 and length 100, the thickness is (500 + 50) / 100 = 5.
            const int length = std::max(1, separator->IsVertical() ? separator->Height() : separator->Width());
            const int across = separator->IsVertical() ? separator->Width() : separator->Height();
            // Solid: the area over the length, rounded; dotted: the extent across.
            const int thickness =
                    solid ? std::max(1, (f * separator->GetArea() + length / 2) / length) : std::max(1, f * across);
            OxObj::CPtr<CSeparatorImpl> description(
                    new CSeparatorImpl(CreateHostRegion(shape).Get(), thickness, solid ? 1 : 2));
            (separator->IsVertical() ? verticalSeparators : horizontalSeparators)->Add(description.Get());
        }
    };
    add(store->ExtractedObjects->BlackSeparators(), true);
    add(store->ExtractedObjects->DottedSeparators(), false);
}

void CRecognizerBlock::BuildTextureRegions() {
    if (preprocessingData == nullptr) {
        return;
    }
    for (int i = 0; i < preprocessingData->GetTextureRegionCount(); i++) {
        ITextureRegionDescription* description = preprocessingData->GetTextureRegion(i);
        Image::IRegion* pageRegion = description == nullptr ? nullptr : description->GetRegion();
        // The region is still in page coordinates here, so it is compared with the block's page
        // rectangle before any mapping.
        if (pageRegion == nullptr || !pageRegion->IntersectsRect(store->PageRect)) {
            continue;
        }
        // The caller's description and region stay as they are: the block gets
        // copies in the coordinates of its image.
        OxObj::CPtr<Image::IRegion> mapped;
        {
            CCallerMemoryScope callerMemory;
            mapped = pageRegion->Duplicate();
        }
        // The mapping changes the region in place, so it has to work on the duplicate.
        store->RegionFromPage(mapped.Get());
        OxObj::CPtr<ITextureRegionDescription> copy = DuplicateHostParams(u"TextureRegionDescription", description);
        copy->SetRegion(mapped.Get());
        textureRegions->Add(copy.Get());
    }
}

void CRecognizerBlock::AddVerticalSeparator(Image::IRegion* separatorRegion, int thickness, int separatorKind) {
    OxObj::CPtr<Image::IRegion> derived;
    {
        CCallerMemoryScope callerMemory;
        derived = separatorRegion->Duplicate();
    }
    // Rotations 1 and 2 exchange the two directions, so a separator given as vertical then belongs
    // in the horizontal list. Without block parameters the block counts as not rotated.
    const int rotation = blockParams.IsNull() ? 0 : blockParams->GetRotation();
    OxObj::CPtr<CSeparatorImpl> description(new CSeparatorImpl(derived.Get(), thickness, separatorKind));
    (rotation == 1 || rotation == 2 ? horizontalSeparators : verticalSeparators)->Add(description.Get());
}

void CRecognizerBlock::AddHorizontalSeparator(Image::IRegion* separatorRegion, int thickness, int separatorKind) {
    // The mirror case of AddVerticalSeparator: under rotations 1 and 2 the separator goes to the
    // vertical list.
    const int rotation = blockParams.IsNull() ? 0 : blockParams->GetRotation();
    OxObj::CPtr<CSeparatorImpl> description(new CSeparatorImpl(separatorRegion, thickness, separatorKind));
    (rotation == 1 || rotation == 2 ? verticalSeparators : horizontalSeparators)->Add(description.Get());
}

void CRecognizerBlock::Finish() {
    // Lines and descriptions are paired by index, so this must precede the pruning, which removes
    // lines and shifts those after them.
    TransferLineData(text.Get(), *textLines);
    MapTextToPage();
    PruneRecognizedText(text.Get());
    {
        CCallerMemoryScope callerMemory;
        text->SetMode(kind);
    }
    guard.reset();
}

void CRecognizerBlock::TransferLineData(IRecognizerText* recognized, CIArrayImpl<ITextLineDescription>& lines) {
    const int recognizedLines = recognized->GetLineCount();
    const int described = lines.GetCount();
    if (recognizedLines != described) {
        // A difference in number is only reported. With five recognised lines and four
        // descriptions, the first four take their data and the fifth keeps its own.
        ReportWarning(lineCountWarning, lineCountWarningCode);
    }
    const int count = std::min(recognizedLines, described);
    for (int i = 0; i < count; i++) {
        IRecognizedLine* line = recognized->GetLine(i);
        ITextLineDescription* description = lines.At(i);
        line->SetHeight(description->GetBottom() - description->GetTop());
        // Bit 0x2 of a description becomes bit 0x1 of the line; the line's bit is cleared first,
        // so an old value does not survive.
        const bool piece = (description->GetAttributes() & 0x2) != 0;
        line->ModifyAttributes(0x1, piece ? 0x1 : 0);
    }
}

void CRecognizerBlock::MapTextToPage() {
    const int rotation = blockParams.IsNull() ? 0 : blockParams->GetRotation();
    if (rotation > 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 457);
    }
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            for (int v = 0; v < word->GetVariantCount(); v++) {
                IRecognizedVariant* variant = word->GetVariant(v);
                const int count = variant->GetCharCount();
                // The base line point below reads the first and the last character, so a variant
                // without characters is passed over.
                if (count == 0) {
                    continue;
                }
                // Must be computed before the loop moves the rectangles to the page, because the
                // base line is still in image coordinates. With a first left edge of 100 and a
                // last right edge of 300, the point lies at x 200.
                OxObj::CPoint point((variant->GetChar(0)->Rect.left + variant->GetChar(count - 1)->Rect.right) / 2,
                                    variant->GetBaseLine());
                for (int c = 0; c < count; c++) {
                    store->RectToPage(variant->GetChar(c)->Rect);
                }
                store->PointToPage(point);
                // Under rotations 1 and 2 a horizontal base line of the image runs vertically on
                // the page, so its position there is an x.
                variant->SetBaseLine(rotation == 1 || rotation == 2 ? point.x : point.y);
            }
        }
    }
}

void CRecognizerBlock::PruneRecognizedText(IRecognizerText* recognized) {
    // The host's text offers no removal of single characters or variants: a
    // word goes when none of its variants holds a character with a rectangle,
    // a line when it has no word left.
    for (int l = recognized->GetLineCount() - 1; l >= 0; l--) {
        // Lines and words are visited from the end, so that removals leave the remaining indices
        // valid.
        IRecognizedLine* line = recognized->GetLine(l);
        for (int w = line->GetWordCount() - 1; w >= 0; w--) {
            IRecognizedWord* word = line->GetWord(w);
            bool hasCharacter = false;
            for (int v = 0; v < word->GetVariantCount(); v++) {
                IRecognizedVariant* variant = word->GetVariant(v);
                for (int c = 0; c < variant->GetCharCount(); c++) {
                    const CRecognizedChar* character = variant->GetChar(c);
                    // A character code of 0 ends the pruning at once; what was removed before it
                    // stays removed.
                    if (character->Code == 0) {
                        OX_INTERNAL_ERROR_AT(sourceName, 517);
                        return;
                    }
                    // A rectangle in any variant keeps the word, not just one in variant 0.
                    hasCharacter = hasCharacter || !character->Rect.IsEmpty();
                }
            }
            // A word without variants also ends up here and is removed.
            if (!hasCharacter) {
                line->RemoveWord(w);
            }
        }
        if (line->GetWordCount() == 0) {
            recognized->RemoveLine(l);
        }
    }
}
