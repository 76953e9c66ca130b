/*
 * Works out how the pictures of a page are to be enhanced. The constructor picks the page image
 * and a page region free of the blank edges left by deskewing; the Add calls then collect text
 * areas and pictures, preparing a store for host parameters on the spot. EnhanceBlocks settles one
 * pair of levels, joins the picture areas into a union and walks the items in the order they were
 * added. Levels come from the layout if it has usable ones, otherwise from measurement, and go
 * back to the layout, so the blocks and the layout must be added before ComputePageLevels or
 * EnhanceBlocks.
 */
#include "Stages/ImageEnhancement/ImageEnhancementManager.h"

#include <cmath>

#include "Core/Session/LAHeapManager.h"
#include "Host/ImageServices.h"
#include "Page/Images/HostRegions.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/ImageEnhancement/AnalyzingEnhancer.h"

namespace {

// Flags of the enhancement parameters.
constexpr DWORD pageLevelsFlag = 0x1;
// This flag or the next one makes EnhanceBlocks run the detection for host parameters: this one
// has the colour kind stored, the next one the pass-through value.
constexpr DWORD detectColorFlag = 0x2;
constexpr DWORD passThroughFlag = 0x4;
// For host parameters this flag is a result, not a request: EnhanceBlocks derives it from the
// levels and does not test it.
constexpr DWORD stretchFlag = 0x10;
// A found picture gets every step: levels, colour, pass-through, texture, stretch.
constexpr DWORD allSteps = 0x1F;
// Cell flag of a table cell that is not text.
constexpr DWORD nonTextCell = 0x1;

OxObj::CPtr<Image::IRegion> NewRegion() { return OxObj::CreateObject<Image::IRegion>(u"Image.Region"); }

// Builds a separate region from the source's rectangles, so later changes to one do not reach the
// other. A null source gives an empty region, not a null pointer.
OxObj::CPtr<Image::IRegion> RegionOfRects(const Image::IRegion* source) {
    OxObj::CPtr<Image::IRegion> region = NewRegion();
    if (source != nullptr) {
        OxObj::CArray<OxObj::CRect> rects;
        source->GetRects(rects);
        region->SetRects(rects);
    }
    return region;
}

// A level of -1 means not set. Black must lie strictly below white: with a limit of 255 the pairs
// 20 and 235 or 0 and 255 pass, while 128 and 128 fails.
bool AreLevelsValid(int white, int black, int highestWhite) {
    return white != -1 && black != -1 && black < white && black >= 0 && white <= highestWhite;
}

int RoundedShift(double tangent, int index) { return static_cast<int>(std::lround(tangent * index)); }

} // namespace

CImageEnhancementManager::CImageEnhancementManager(Image::IImageDocument* imageDocument,
                                                   CImagePreprocessingData* preparation)
    : mode(preparation), document(imageDocument) {
    if (imageDocument == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageEnhancementManager", 28);
        return;
    }
    if (preparation == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageEnhancementManager", 30);
        return;
    }
    pageImage = imageDocument->GetColorImage() != nullptr ? imageDocument->GetColorImage() : imageDocument->GetImage();
    // Only a grey image is replaced by its normalized form; other kinds are used as they are.
    if (pageImage->GetColorKind() == Image::CK_Gray) {
        OxObj::CPtr<Image::IImageTransformationServices> transformations =
                OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
        OxObj::CPtr<Image::IRegion> whole = NewRegion();
        whole->SetRect(OxObj::CRect(0, 0, pageImage->GetInfo()->GetWidth(), pageImage->GetInfo()->GetHeight()));
        OxObj::CPtr<Image::IImage> prepared;
        transformations->Normalize(prepared, pageImage.Get(), whole.Get());
        pageImage = prepared;
    }
    // The size is read after the possible swap of the image, and BuildPageRegion relies on it.
    width = pageImage->GetInfo()->GetWidth();
    height = pageImage->GetInfo()->GetHeight();
    BuildPageRegion();
    pictureUnion = NewRegion();
}

// Starts from the full page rectangle and subtracts strips along all four edges. Without skew the
// full rectangle stays.
void CImageEnhancementManager::BuildPageRegion() {
    pageRegion = NewRegion();
    pageRegion->SetRect(OxObj::CRect(0, 0, width, height));
    const OxObj::rational skew = document->GetSkew();
    if (skew.numerator == 0) {
        return;
    }
    // A deskewed page has blank wedges along its edges: strips that widen
    // by the tangent of the angle per row and per column.
    const double degrees = static_cast<double>(skew.numerator) / static_cast<double>(skew.denominator);
    const double tangent = std::tan(degrees * M_PI / 180.0);
    // The shifts use only the size of the slope, so they are never negative and grow with the
    // index. The sign matters just below, where it decides which end is wide.
    const double slope = std::fabs(tangent);
    std::vector<int> rowShift(height);
    std::vector<int> columnShift(width);
    for (int i = 0; i < height; i++) {
        rowShift[i] = RoundedShift(slope, i);
    }
    for (int j = 0; j < width; j++) {
        columnShift[j] = RoundedShift(slope, j);
    }
    // For a positive tangent the left strip is widest at the bottom and the right one at the top,
    // the top strip widest at the left and the bottom one at the right. A negative tangent mirrors
    // this.
    if (tangent < 0) {
        std::reverse(rowShift.begin(), rowShift.end());
    } else {
        std::reverse(columnShift.begin(), columnShift.end());
    }
    OxObj::CArray<OxObj::CRect> blanks;
    // Neighbouring rows of equal shift become one rectangle on the left, and its half-turn image
    // on the right. With height 40 and slope 0.03, rows 0 to 16 round to 0 and rows 17 to 39 to 1.
    // Skipping the first 17 rows moves leftTop to 17 and rightBottom to 23, so the left strip
    // covers rows 17 to 39 and the right one rows 0 to 22, each one pixel wide.
    int leftTop = 0;
    int rightBottom = height;
    for (int i = 0; i < height; i++) {
        const int shift = rowShift[i];
        if (shift == 0) {
            leftTop++;
            rightBottom--;
            continue;
        }
        // Testing for the last row first closes the final run and keeps the read of the next
        // element inside the vector.
        if (i == height - 1 || rowShift[i + 1] != shift) {
            blanks.Add(OxObj::CRect(0, leftTop, shift, i + 1));
            blanks.Add(OxObj::CRect(width - shift, height - i - 1, width, rightBottom));
            leftTop = i + 1;
            rightBottom = height - i - 1;
        }
    }
    // The same run building for columns: strips hang from the top edge and are repeated, turned by
    // half, at the bottom.
    int topLeft = 0;
    int bottomRight = width;
    for (int j = 0; j < width; j++) {
        const int shift = columnShift[j];
        if (shift == 0) {
            topLeft++;
            bottomRight--;
            continue;
        }
        if (j == width - 1 || columnShift[j + 1] != shift) {
            blanks.Add(OxObj::CRect(topLeft, 0, j + 1, shift));
            blanks.Add(OxObj::CRect(width - j - 1, height - shift, bottomRight, height));
            topLeft = j + 1;
            bottomRight = width - j - 1;
        }
    }
    OxObj::CPtr<Image::IRegion> margins = NewRegion();
    margins->SetRects(blanks);
    pageRegion->Subtract(margins.Get());
}

void CImageEnhancementManager::AddFoundBlocks(const CDocumentAnalysisResult& result) {
    for (int i = 0; i < result.GetBlockCount(); i++) {
        CFoundBlock* block = result.GetBlock(i);
        if (block->GetKind() == FBK_Text || block->GetKind() == FBK_Table) {
            levelRegions.Add(CreateHostRegion(block->GetRegion()));
        }
    }
}

// The item holds a plain pointer to the block, so the result must stay alive until EnhanceBlocks
// has run.
void CImageEnhancementManager::AddFoundPictures(const CDocumentAnalysisResult& result, CImagesAndObjectsStore* store) {
    for (int i = 0; i < result.GetBlockCount(); i++) {
        CFoundBlock* block = result.GetBlock(i);
        if (block->GetKind() == FBK_Picture) {
            CItem item;
            item.Picture = static_cast<CFoundPictureBlock*>(block);
            item.Store = store;
            items.push_back(item);
        }
    }
}

void CImageEnhancementManager::AddParamsItem(IEnhancementParams* params) {
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageEnhancementManager", 314);
        return;
    }
    if (params->GetRegion() == nullptr || params->GetRegion()->IsEmpty()) {
        return;
    }
    CItem item;
    item.Params = params;
    // The store is prepared now, for the region as it stands, whereas EnhanceBlocks reads the
    // region again. Changing it in between would leave the two out of step.
    item.Store = StoreFor(params);
    items.push_back(item);
}

OxObj::CPtr<CImagesAndObjectsStore> CImageEnhancementManager::StoreFor(IEnhancementParams* params) {
    const Rgn::CRegion area = RegionOfHost(params->GetRegion());
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), area.GetBoundingRect()));
    // The colour detector weighs the coloured areas against the letters and rules.
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = false;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = false;
    preparer.NeedWhiteSeparators = false;
    preparer.NeedGradientSeparators = false;
    preparer.SetPreprocessingData(mode);
    preparer.Prepare(area, static_cast<IBlockPreprocessingParams*>(nullptr), store);
    return store;
}

// A null layout only clears the kept one; areas and pictures gathered earlier remain. Tables are
// taken cell by cell so that cells that are not text stay out of the measurement.
void CImageEnhancementManager::AddLayoutBlocks(IPageLayout* pageLayout) {
    layout = pageLayout;
    if (pageLayout == nullptr) {
        return;
    }
    ILABlockList* blocks = pageLayout->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        if (!AsTextBlock(block).IsNull()) {
            levelRegions.Add(RegionOfRects(block->GetRegion()));
        } else if (OxObj::CPtr<ILATableBlock> table = AsTableBlock(block); !table.IsNull()) {
            ITableCellList* cells = table->GetCells();
            for (int c = 0; c < cells->GetCount(); c++) {
                ITableCell* cell = cells->GetItem(c);
                if ((cell->GetAttributes() & nonTextCell) != 0) {
                    continue;
                }
                OxObj::CPtr<Image::IRegion> area = NewRegion();
                area->SetRect(GetHostTableCellRect(table.Get(), cell->GetGridRect()));
                levelRegions.Add(area);
            }
        } else if (OxObj::CPtr<ILAPictureBlock> picture = AsPictureBlock(block); !picture.IsNull()) {
            // Layout pictures are not items to enhance. They serve as a source of levels and as
            // part of the picture union.
            hostPictures.push_back(picture);
        }
    }
}

// Needs a layout; PageLevels checks that first. The layout's own pair wins over those of its
// pictures.
bool CImageEnhancementManager::LevelsFromLayout(int& white, int& black) const {
    int storedBlack = -1;
    int storedWhite = -1;
    if (layout->GetPageLevels(storedBlack, storedWhite) && AreLevelsValid(storedWhite, storedBlack, 255)) {
        white = storedWhite;
        black = storedBlack;
        return true;
    }
    // Pictures that took the page's levels before all carry the same ones.
    bool found = false;
    for (const OxObj::CPtr<ILAPictureBlock>& picture : hostPictures) {
        IEnhancementParams* params = picture->GetEnhancementParams();
        if (!picture->IsEnhancementWanted() || (params->GetAttributes() & pageLevelsFlag) == 0 ||
            !AreLevelsValid(params->GetWhiteLevel(), params->GetBlackLevel(), 255)) {
            continue;
        }
        if (!found) {
            white = params->GetWhiteLevel();
            black = params->GetBlackLevel();
            found = true;
        } else if (white != params->GetWhiteLevel() || black != params->GetBlackLevel()) {
            // One differing pair rejects them all: 20 and 240 in one picture against 20 and 235 in
            // the next means the levels get measured. The outputs then already hold the first
            // pair, so they mean nothing when the answer is false.
            return false;
        }
    }
    return found;
}

// Measures only when the layout offers no agreed pair. Note the order: white comes first here,
// black first in the layout's calls.
void CImageEnhancementManager::PageLevels(int& white, int& black) {
    if (layout.IsNull() || !LevelsFromLayout(white, black)) {
        CAnalyzingEnhancer(pageImage.Get(), pageRegion.Get()).ComputeLevels(levelRegions, white, black);
    }
    // Storing the pair lets a later call find it in the layout instead of measuring again,
    // provided it is valid.
    if (!layout.IsNull()) {
        CCallerMemoryScope callerMemory;
        layout->SetPageLevels(black, white);
    }
}

void CImageEnhancementManager::ComputePageLevels() {
    if (layout.IsNull()) {
        OX_INTERNAL_ERROR_AT("ImageEnhancementManager", 396);
        return;
    }
    int white = -1;
    int black = -1;
    PageLevels(white, black);
}

OxObj::CPtr<Image::IRegion> CImageEnhancementManager::RegionOf(const CItem& item) const {
    if (!item.Params.IsNull()) {
        return RegionOfRects(item.Params->GetRegion());
    }
    return CreateHostRegion(item.Picture->GetRegion());
}

// The outputs are preset to 0 and colour, and the detector works on a copy, so the caller's region
// object is not handed to it.
void CImageEnhancementManager::Detect(CAnalyzingEnhancer& enhancer, const CItem& item, Image::IRegion* region,
                                      bool strict, int& value, int& kind) {
    value = 0;
    kind = Image::CK_Color;
    OxObj::CPtr<Image::IRegion> area = RegionOfRects(region);
    enhancer.DetectColorKind(area.Get(), strict, mode, item.Store.Get(), value, kind);
}

void CImageEnhancementManager::EnhanceBlocks() {
    if (items.empty()) {
        return;
    }
    CAnalyzingEnhancer enhancer(pageImage.Get(), pageRegion.Get());
    // Levels of 0 and 255 span the full range and stay in force when no item asks for the page's
    // levels, which saves the measurement.
    int black = 0;
    int white = 255;
    bool needLevels = false;
    for (const CItem& item : items) {
        if (item.Picture != nullptr || (item.Params->GetAttributes() & pageLevelsFlag) != 0) {
            needLevels = true;
        }
    }
    if (needLevels) {
        PageLevels(white, black);
    }
    // The union must be complete before the main loop, because each item is compared with all the
    // pictures, including those that come later.
    for (const OxObj::CPtr<ILAPictureBlock>& picture : hostPictures) {
        pictureUnion->Add(picture->GetEnhancementParams()->GetRegion());
    }
    std::vector<OxObj::CPtr<Image::IRegion>> regions;
    for (const CItem& item : items) {
        regions.push_back(RegionOf(item));
        if (item.Picture != nullptr) {
            pictureUnion->Add(regions.back().Get());
        }
    }
    for (size_t i = 0; i < items.size(); i++) {
        const CItem& item = items[i];
        Image::IRegion* region = regions[i].Get();
        // An item that touches a layout picture or a found picture is judged strictly. Regions of
        // host parameters do not join the union themselves, so one lying apart from those pictures
        // is judged loosely.
        const bool strict = region->GetRelation(pictureUnion.Get()) != Image::RR_Disjoint;
        int value = 0;
        int kind = Image::CK_Color;
        if (!item.Params.IsNull()) {
            IEnhancementParams* params = item.Params.Get();
            const DWORD flags = params->GetAttributes();
            // White and black carry over from item to item, so order counts. If the page has 20
            // and 235 and an item brings its own 40 and 200, a later item with the page levels
            // flag receives 40 and 200.
            if ((flags & pageLevelsFlag) != 0) {
                params->SetWhiteLevel(white);
                params->SetBlackLevel(black);
            } else if (AreLevelsValid(params->GetWhiteLevel(), params->GetBlackLevel(), 255)) {
                // The picture's own levels hold for it and for the pictures after it.
                white = params->GetWhiteLevel();
                black = params->GetBlackLevel();
            }
            // The test uses the levels now in force, even for an item that has neither the flag
            // nor valid levels of its own. Only 0 and 255 leave nothing to stretch.
            if (black > 0 || white < 255) {
                params->ModifyAttributes(0, stretchFlag);
            } else {
                params->ModifyAttributes(stretchFlag, 0);
            }
            // One detection serves both flags, and the tests use the flags as read before any
            // change.
            if ((flags & (detectColorFlag | passThroughFlag)) != 0) {
                Detect(enhancer, item, region, strict, value, kind);
                if ((flags & detectColorFlag) != 0) {
                    params->SetColorMode(kind);
                    params->ModifyAttributes(0, detectColorFlag);
                }
                if ((flags & passThroughFlag) != 0) {
                    params->SetPassThroughValue(value);
                    params->ModifyAttributes(0, passThroughFlag);
                }
            }
            continue;
        }
        OxObj::CPtr<ILARasterPicture> raster;
        OxObj::CPtr<IEnhancementParams> params;
        {
            CCallerMemoryScope callerMemory;
            raster = OxObj::CreateObject<ILARasterPicture>(u"LARasterPicture");
            // The parameters are another interface of the same raster object, so attaching the
            // raster to the block at the end delivers them too. If the cast fails the whole run
            // stops, and the remaining items are left untouched.
            params = OxObj::CastObject<IEnhancementParams>(raster.Get());
            if (params.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object.h", 252);
                return;
            }
            params->ModifyAttributes(0, allSteps);
            params->SetWhiteLevel(white);
            params->SetBlackLevel(black);
            // The raster gets just the bounding rectangle; the exact shape goes into the
            // parameters as a region of their own.
            raster->GetRectObject()->SetRect(region->GetBoundingRect());
            OxObj::CPtr<Image::IRegion> own = RegionOfRects(region);
            params->SetRegion(own.Get());
        }
        Detect(enhancer, item, region, strict, value, kind);
        params->SetColorMode(kind);
        params->SetPassThroughValue(value);
        params->ModifyAttributes(0, detectColorFlag | passThroughFlag);
        item.Picture->SetRasterPicture(raster.Get());
    }
}
