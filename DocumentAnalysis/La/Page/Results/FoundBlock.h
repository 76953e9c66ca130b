// The blocks that one page analysis finds: text, table, picture and barcode,
// each with its exact region and a 16-bit rectangle.
#pragma once

#include <cstdint>

#include "Page/Results/BarcodeText.h"
#include "Host/Blocks.h"
#include "OxObj/Object.h"
#include "UnSup/Quality.h"
#include "Core/Regions/RegionN.h"

// A rectangle of four signed 16-bit values (right and bottom excluded).
struct CRect16 {
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Right = 0;
    std::int16_t Bottom = 0;

    static CRect16 FromRect(const OxObj::CRect& rect);
    OxObj::CRect ToRect() const { return OxObj::CRect(Left, Top, Right, Bottom); }
    bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
};

enum TFoundBlockKind { FBK_Text = 0, FBK_Table = 1, FBK_Picture = 2, FBK_Barcode = 3 };

class CFoundBlock : public OxObj::IObject {
public:
    // From a region: the rectangle is its bounding rectangle. An empty region
    // is an internal error.
    CFoundBlock(const Rgn::CRegion& region, TFoundBlockKind kind);
    // From a rectangle: the region is the rectangle's. An empty one is an
    // internal error.
    CFoundBlock(const CRect16& rect, TFoundBlockKind kind);
    ~CFoundBlock() override = default;

    TFoundBlockKind GetKind() const { return kind; }
    const Rgn::CRegion& GetRegion() const { return region; }
    const CRect16& GetRect() const { return rect; }
    bool HasNonEmptyRegion() const { return !region.IsEmpty(); }

private:
    TFoundBlockKind kind;
    Rgn::CRegion region;
    CRect16 rect;
};

class CFoundTextBlock : public CFoundBlock {
public:
    // Text types: 0 body, 1 header, 2 footer, 3 left and 4 right caption,
    // 5 running title, 6 table-of-contents band, 7 text inside a picture,
    // 8 a block of the legal-preprinted page.
    CFoundTextBlock(const Rgn::CRegion& region, int textType, bool inverted, bool vertical);

    int GetTextType() const { return textType; }
    bool IsInverted() const { return inverted; }
    bool IsVertical() const { return vertical; }
    void SetVertical(bool value) { vertical = value; }
    const CQuality& GetQuality() const { return quality; }
    void SetQuality(const CQuality& value) { quality = value; }
    // Only for text type 6 (internal error otherwise, "FoundTextBlock").
    void SetHorizontalRange(std::int16_t titleRight, std::int16_t numberLeft);
    std::int16_t GetTitleRightEdge() const { return titleRightEdge; }
    std::int16_t GetNumberLeftEdge() const { return numberLeftEdge; }

private:
    int textType;
    bool inverted;
    bool vertical;
    CQuality quality;
    std::int16_t titleRightEdge = -1;
    std::int16_t numberLeftEdge = -1;
};

class CFoundPictureBlock : public CFoundBlock {
public:
    explicit CFoundPictureBlock(const Rgn::CRegion& region) : CFoundBlock(region, FBK_Picture) {}

    ILARasterPicture* GetRasterPicture() const { return rasterPicture.Get(); }
    void SetRasterPicture(ILARasterPicture* picture) { rasterPicture = picture; }

private:
    OxObj::CPtr<ILARasterPicture> rasterPicture;
};

class CFoundBarcodeBlock : public CFoundBlock {
public:
    explicit CFoundBarcodeBlock(const CRect16& rect) : CFoundBlock(rect, FBK_Barcode) {}

    // The recognised value; null when nothing was read.
    Barcodes::CBarcodeText* GetBarcodeText() const { return barcodeText.Get(); }
    void SetBarcodeText(Barcodes::CBarcodeText* text) { barcodeText = text; }

private:
    OxObj::CPtr<Barcodes::CBarcodeText> barcodeText;
};
