#pragma once

// What one page-model search works on: the part of the page to interpret, the block
// tree shared by the generators of one search tree, the kinds of page models allowed,
// the switches for nested searches, the analysis request and the images-and-objects
// store. Generators keep their own copies; the request and the store are not owned
// and must outlive every generator holding a copy.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "Host/Region.h"
#include "Host/ImageDocument.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Regions/RegionN.h"

class CRXYCPage;
class IRecognizerParams;

// What the page models ask of the analysis request. The frame's request implements it.
class IDocumentModelRequest : public OxObj::CFastObject {
public:
    // A recognition language of the request is Chinese, Japanese or Korean.
    virtual bool HasCJKLanguage() const = 0;
    // Bit 0x80000 of the first processing-parameter object's flag word.
    virtual bool IsProcessingFlag80000Set() const = 0;
    // The request asks for the legacy block analysis only.
    virtual bool UsesLegacyBlocksOnly() const = 0;
    // The flag word of the first processing-parameter object (0 without parameters).
    virtual std::uint32_t GetFirstParamsFlags() const = 0;
    // The recognition parameters of the request's text blocks; null without them.
    virtual IRecognizerParams* GetRecognizerParams() const { return nullptr; }
    // The page's stored preprocessing data; may be null.
    virtual CImagePreprocessingData* GetPreprocessingData() const = 0;
    // The request's store; null until one is set.
    virtual CImagesAndObjectsStore* GetStore() const = 0;
    virtual void SetStore(CImagesAndObjectsStore* store) = 0;
    // The store of the page turned a quarter (vertical text reads horizontally),
    // prepared from the request's store on first use and handed out again after;
    // internal error when the request has no store.
    virtual CImagesAndObjectsStore* GetPreparedObjects() = 0;
    // A new request over another image document and area with this request's
    // processing parameters and preprocessing data and no page-object source.
    virtual OxObj::CPtr<IDocumentModelRequest> CreateNestedRequest(Image::IImageDocument* document,
                                                                   Image::IRegion* area) const = 0;
};

// Bits of the allowed-model mask.
enum DocumentModelKind : std::uint32_t {
    MultiplePages = 0x1,
    SkewedPage = 0x2,
    Shadow = 0x4,
    LegalPreprinted = 0x8,
    RunningTitles = 0x10,
    CJK = 0x20,
    CompoundPage = 0x40,
    InvertedPage = 0x80,
    SingleColumn = 0x100,
    MultyColumn = 0x200,
    TableOfContents = 0x400,
    PriceList = 0x800,
    OnePicture = 0x1000,
    BusinessLetter = 0x2000,
    LA7Blocks = 0x40000000,
};

constexpr std::uint32_t DefaultDocumentModelMask = 0x40003fff;

class CDocumentModelContext {
public:
    Rgn::CRegion Region;
    CRectangularArea RegionRect;
    bool RegionRectComputed = false;
    CRXYCPage* Page = nullptr;
    std::uint32_t AllowedModels = DefaultDocumentModelMask;
    std::uint32_t ModeFlags = 0;
    IDocumentModelRequest* Request = nullptr;
    CImagesAndObjectsStore* Store = nullptr;

    // The bounding rectangle of the region, computed on first use and kept (an empty
    // region gives the empty rectangle); a region assigned directly is not seen until
    // SetRegion or clearing RegionRectComputed. Copies keep the cached rectangle.
    const CRectangularArea& GetRegionRect();
    // Replaces the region; the cached rectangle is cleared.
    void SetRegion(const Rgn::CRegion& region);
    // The store's extracted objects; internal error when there are none.
    CExtractedImageObjects& GetObjects() const;
    bool HasMode(std::uint32_t flag) const { return (ModeFlags & flag) != 0; }
    bool IsCJK() const { return Request && Request->HasCJKLanguage(); }
};
