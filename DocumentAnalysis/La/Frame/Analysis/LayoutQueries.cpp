/*
 * Sorts and measures the host's layout blocks for the analysis operations. Block kinds are told
 * apart by casts that give null for another kind, so the filters and the coverage test can walk
 * mixed arrays. Results are appended to the caller's arrays, which are not cleared first. The
 * copies and filtered arrays share the blocks with the host; collecting picture objects also
 * rewrites the regions of those objects.
 */
#include "Frame/Analysis/LayoutQueries.h"

#include "Frame/Analysis/AnalysisLanguages.h"
#include "OxObj/Exception.h"
#include "Page/Images/HostRegions.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Text inside a picture: recognised only on request, it covers nothing.
constexpr int PictureTextType = 7;

// A picture block fails each test here and gives a null text cast, so it covers nothing.
bool CanCoverRegion(ILABlock* block) {
    if (IsBarcodeBlock(block) || IsCheckmarkBlock(block) || IsGroupCheckmarkBlock(block) || IsTableBlock(block)) {
        return true;
    }
    OxObj::CPtr<ILATextBlock> text = AsTextBlock(block);
    return !text.IsNull() && text->GetTextType() != PictureTextType;
}

} // namespace

void OrderSplitPages(int orientation, const OxObj::CRect& page, int position, IRecognizerParams* textParams, int kind,
                     bool verticalText, OxObj::CArray<OxObj::CRect>& output) {
    // The two reversals cancel out: orientation 2 with a right-to-left language puts the upper or
    // left part first again.
    bool natural = orientation != 2 && orientation != 3;
    if (HasRightToLeftLanguage(textParams) || (verticalText && HasCJKLanguage(textParams))) {
        natural = !natural;
    }
    OxObj::CRect first;
    OxObj::CRect second;
    switch (kind) {
    case SK_Horizontal:
        // The position is a page coordinate, not an offset: a page from 100 to 900 split at 400
        // gives 100 to 400 and 400 to 900.
        first = OxObj::CRect(page.left, page.top, page.right, position);
        second = OxObj::CRect(page.left, position, page.right, page.bottom);
        break;
    case SK_Vertical:
        first = OxObj::CRect(page.left, page.top, position, page.bottom);
        second = OxObj::CRect(position, page.top, page.right, page.bottom);
        break;
    case SK_None:
        output.Add(page);
        return;
    default:
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1608);
        return;
    }
    output.Add(natural ? first : second);
    output.Add(natural ? second : first);
}

bool IsRegionCoveredByBlock(const Rgn::CRegion& region, const CLABlockArray& blocks) {
    const std::int64_t area = region.Area();
    for (int i = 0; i < blocks.Size(); i++) {
        ILABlock* block = blocks[i].Get();
        if (!CanCoverRegion(block)) {
            continue;
        }
        const std::int64_t covered = RegionOfHost(block->GetRegion()).IntersectionArea(region);
        // Each block is measured alone, so two blocks holding half the region each do not cover
        // it. For an area of 1000, 900 passes (9000 >= 9000) and 899 does not. An empty region
        // passes at the first block that can cover.
        if (covered * 10 >= area * 9) {
            return true;
        }
    }
    return false;
}

// The list must not be null, unlike in CopyBlockList.
OxObj::CPtr<Image::IRegion> BuildUnionRegion(ILABlockList* blocks) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    for (int i = 0; i < blocks->GetCount(); i++) {
        region->Add(blocks->GetItem(i)->GetRegion());
    }
    return region;
}

void CollectAnalysisBlocks(CLABlockArray& output, const CLABlockArray& blocks) {
    for (int i = 0; i < blocks.Size(); i++) {
        if (!AsForAnalysisBlock(blocks[i].Get()).IsNull()) {
            output.Add(blocks[i]);
        }
    }
}

void CollectPictureBlocks(CLABlockArray& output, const CLABlockArray& blocks) {
    for (int i = 0; i < blocks.Size(); i++) {
        if (!AsPictureBlock(blocks[i].Get()).IsNull()) {
            output.Add(blocks[i]);
        }
    }
}

void CollectPictureObjects(Image::IImageDocument* document, const CLABlockArray& pictures,
                           OxObj::CArray<OxObj::CPtr<IPictureObject>>& output) {
    CCallerMemoryScope callerMemory;
    const int pageReference = 1;
    OxObj::CPtr<OxObj::IObject> page;
    document->GetReferenceObject(page, pageReference);
    for (int i = 0; i < pictures.Size(); i++) {
        OxObj::CPtr<ILAPictureBlock> block = AsPictureBlock(pictures[i].Get());
        IPictureObject* picture = block.IsNull() ? nullptr : block->GetPicture();
        // The null picture test comes first because it also stands for a null block, which the
        // region call would dereference.
        if (picture == nullptr || !block->GetRegion()->TestObject(page.Get())) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        block->GetRegion()->GetRects(rects);
        // A picture without a region of its own is still collected, unchanged.
        if (picture->GetRegion() != nullptr) {
            picture->GetRegion()->SetRects(rects);
        }
        output.Add(OxObj::CPtr<IPictureObject>(picture));
    }
}

namespace {

// Counted pointers keep the copied blocks alive when the host's list later drops them.
template <class TList>
CLABlockArray CopyBlocks(TList* blocks) {
    CLABlockArray copy;
    const int count = blocks != nullptr ? blocks->GetCount() : 0;
    for (int i = 0; i < count; i++) {
        copy.Add(OxObj::CPtr<ILABlock>(blocks->GetItem(i)));
    }
    return copy;
}

} // namespace

CLABlockArray CopyBlockArray(ILABlockArray* blocks) { return CopyBlocks(blocks); }

CLABlockArray CopyBlockList(ILABlockList* blocks) { return CopyBlocks(blocks); }
