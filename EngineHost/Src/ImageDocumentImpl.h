// Image documents in memory and the document-creation mode.
#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <span>
#include <vector>

#include "Host/ImageDocument.h"
#include "HostImage.h"

namespace EngineHost {

// Regions with repaint values (ICreateDocumentMode::GetRepaintList,
// IImageModification::GetRepaintList).
class CRepaintList : public Image::IRepaintList {
public:
    void Clear() override { items.clear(); }
    int GetCount() const override { return static_cast<int>(items.size()); }
    void Add(const Image::IRegion* region, DWORD value, int which) override;
    void GetItem(int index, OxObj::CPtr<Image::IRegion>& region, DWORD& value, int& which) const override;

    // Paints every item with a value into the image (value - 1 is the COLORREF).
    void PaintInto(CImageBuffer& image, int offsetX, int offsetY) const;
    // True when some item has a value (PaintInto may paint).
    bool PaintsAnything() const {
        return std::any_of(items.begin(), items.end(), [](const CItem& item) { return item.value != 0; });
    }

private:
    struct CItem {
        OxObj::CPtr<Image::IRegion> region;
        DWORD value;
        int which;
    };
    std::vector<CItem> items;
};

class CCreateDocumentMode : public CBinaryAttributesImpl<Image::ICreateDocumentMode> {
public:
    OxObj::rational GetRotation() const override { return rotation; }
    void SetRotation(int numerator, int denominator) override;
    Image::CColorValue GetFill() const override { return fill; }
    void SetScale(int numerator, int denominator) override;
    void GetScale(int& numerator, int& denominator) const override;
    void SetResolution(int dpi) override { resolution = dpi; }
    int GetResolution() const override { return resolution; }
    void Reset() override;
    void SetFill(Image::CColorValue value) override { fill = value; }
    Image::IRepaintList* GetRepaintList() override { return repaint.Get(); }

    // The rotation code of the angle; an angle that is not a quarter turn is
    // an internal error.
    int RotationCode() const;
    const CRepaintList& Repaint() const { return *repaint; }

private:
    OxObj::rational rotation;
    Image::CColorValue fill = Image::WhiteColorValue;
    int scaleNumerator = 1;
    int scaleDenominator = 1;
    int resolution = 0;
    OxObj::CPtr<CRepaintList> repaint{new CRepaintList};
};

class CImageDocument : public Image::IImageDocument {
public:
    // A page document over the image (no copy).
    explicit CImageDocument(Image::IImage* image, const OxObj::CUnicodeString& name = {});

    IImageDocument* GetSourceDocument() const override { return source.Get(); }
    OxObj::CUnicodeString GetName() const override { return name; }
    int GetWidth() const override;
    int GetHeight() const override;
    Image::IImage* GetColorImage() override;
    void SetResolution(int horizontal, int vertical) override;
    Image::IImage* GetImage() override;
    int GetColorKind() const override;
    OxObj::CPtr<IImageDocument> Copy() const override;
    bool HasCleanBackground() const override { return cleanBackground; }
    OxObj::rational GetSkew() const override { return skew; }
    void GetTransformations(OxObj::CArray<Image::CImageTransformation>& steps) const override;
    bool KeepsImageMode() const override { return GetColorKind() != Image::CK_BlackWhite; }
    bool IsInverted() const override { return inverted; }
    int GetRotationCode() const override { return rotationCode; }
    void SetSkew(OxObj::rational degrees) override { skew = degrees; }
    void GetReferenceObject(OxObj::CPtr<OxObj::IObject>& out, int kind) override;
    void SetImage(Image::IImage* image) override;
    OxObj::CPtr<IImageDocument> CreateModifiedDocument(const Image::IRegion* region, Image::ICreateDocumentMode* mode,
                                                       DWORD flags, const OxObj::CUnicodeString& name) override;
    void SetCleanBackground(bool clean) override { cleanBackground = clean; }
    bool RegionToSource(int steps, int reserved, Image::IRegion* region) const override;
    bool RectToSource(int steps, int reserved, OxObj::CRect& rect) const override;
    bool PointToSource(int steps, int reserved, OxObj::CPoint& point) const override;
    bool RegionFromSource(int steps, int reserved, Image::IRegion* region) const override;
    bool RectFromSource(int steps, int reserved, OxObj::CRect& rect) const override;
    bool PointFromSource(int steps, int reserved, OxObj::CPoint& point) const override;
    void GetBorderRegion(OxObj::CPtr<Image::IRegion>& out, int margin) const override;

private:
    // One level of the mapping: this document's coordinates to its source's
    // (toSource) or back. Value is a CRect or a CPoint.
    template <typename Value>
    Value MapOnce(const Value& value, bool toSource) const;
    // The values mapped through `steps` levels of the chain of sources,
    // towards the source or back; false (values unchanged) when the chain is
    // shorter. reserved must be 1.
    template <typename Value>
    bool MapThroughChain(int steps, int reserved, bool toSource, std::span<Value> values) const;
    // The same for each rectangle of the region (null is an internal error).
    bool MapRegionThroughChain(int steps, int reserved, bool toSource, Image::IRegion* region) const;
    // The chain of documents from this one up `steps` levels; false when
    // the chain is shorter. reserved must be 1.
    bool Chain(int steps, int reserved, std::vector<const CImageDocument*>& chain) const;
    // Drops the black-and-white image (the image or its resolution changed).
    void ForgetBlackWhite();

    OxObj::CPtr<Image::IImage> image;
    OxObj::CPtr<Image::IImage> blackWhite; // made from a grey or colour image when asked
    uint64_t blackWhiteChanges = 0;        // the image's write count when it was made
    // Guards the making of the black-and-white image: the blocks of one page
    // may be read on several threads at once, each asking for it. The image
    // once made of a host image, and that image's write count then.
    std::mutex blackWhiteLock;
    std::atomic<Image::IImage*> blackWhiteMade{nullptr};
    std::atomic<uint64_t> blackWhiteMadeChanges{0};
    // The grey level below which a pixel is ink in the black-and-white form:
    // a grey copy of a region keeps the cut its black-and-white copy would
    // have had, so the layout sees the same ink either way.
    int inkCut = 128;
    OxObj::CUnicodeString name;
    OxObj::CPtr<IImageDocument> source;
    OxObj::CRect crop; // the part of the source kept, in source coordinates
    int rotationCode = Image::RC_None;
    bool inverted = false;
    bool cleanBackground = false;
    OxObj::rational skew;
    std::vector<Image::CImageTransformation> transformations;
};

// A page document over a buffer.
OxObj::CPtr<Image::IImageDocument> CreatePageDocument(CImageBuffer buffer, const OxObj::CUnicodeString& name = {});

} // namespace EngineHost
