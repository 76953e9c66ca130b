// Pages of known text for the recognition tests and benchmark, and the
// library's side of a recognition block as small as the session needs.
#pragma once

#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "Host/HostInterfaces.h"

namespace EngineHost::Testing {

// A grey page document of width x height pixels at 300 dpi with the lines of
// text drawn in DejaVu Sans at the given pixel size (the first baseline at
// top + size, then one line every 1.5 sizes, from x = left). noise adds a
// fixed pseudo-random grain of up to +-noise grey levels; blur runs that
// many 3 x 3 box blurs.
struct CTextDrawing {
    std::vector<std::string> Lines;
    int Left = 40;
    int Top = 20;
    int Size = 42; // 10 points at 300 dpi
    int Noise = 0;
    int Blur = 0;
    bool White = false;  // white letters (on a black box drawn under them)
    bool Turned = false; // the lines run upwards, turned a quarter to the left from (Left, Top)
    double Skew = 0;     // degrees the lines are turned clockwise about (Left, Top), as a skewed scan
    const char* Font = "DejaVu Sans";
    bool Italic = false;
};
OxObj::CPtr<Image::IImageDocument> DrawTextPage(int width, int height, const std::vector<CTextDrawing>& texts);
// The same with black filled rectangles (rules, dots) drawn under the text.
OxObj::CPtr<Image::IImageDocument> DrawTextPage(int width, int height, const std::vector<CTextDrawing>& texts,
                                                const std::vector<OxObj::CRect>& boxes);

// The separators a recognition block hands the recogniser: regions of the
// block image with their kind (0 grid line, 1 solid rule, 2 dotted).
class CSeparatorList : public IArray<ISeparatorDescription> {
public:
    void Add(const OxObj::CRect& rect, int kind);
    int GetCount() const override { return static_cast<int>(items.size()); }
    ISeparatorDescription* GetItem(int index) override { return items[index].Get(); }

private:
    std::vector<OxObj::CPtr<ISeparatorDescription>> items;
};

// The text lines a recognition block hands the recogniser, as the layout
// library found them: each a band of rows of the block image, across it.
class CTextLineList : public IArray<ITextLineDescription> {
public:
    void Add(int top, int bottom);
    int GetCount() const override { return static_cast<int>(items.size()); }
    ITextLineDescription* GetItem(int index) override { return items[index].Get(); }

private:
    std::vector<OxObj::CPtr<ITextLineDescription>> items;
};

// The drop capitals a recognition block hands the recogniser: the layout
// library's list of a block where it found none.
class CNoDropCaps : public IArray<IDropCapDescription> {
public:
    int GetCount() const override { return 0; }
    IDropCapDescription* GetItem(int) override { return nullptr; }
};

// The drop capitals the layout library found in a block, each by the box of its
// ink (the same box for its inner and outer region).
class CDropCapList : public IArray<IDropCapDescription> {
public:
    void Add(const OxObj::CRect& rect);
    int GetCount() const override { return static_cast<int>(items.size()); }
    IDropCapDescription* GetItem(int index) override { return items[index].Get(); }

private:
    std::vector<OxObj::CPtr<IDropCapDescription>> items;
};

// A recognition block over a document (usually a part the host cut and
// turned from the page): its image streams the document's grey rows (or,
// blackWhite, the runs of its pixels darker than the middle grey), its
// region is the whole document, and the handle is the session's for params.
class CDocumentBlock : public CBinaryAttributesImpl<IRecognizerBlock> {
public:
    CDocumentBlock(Image::IImageDocument* document, DWORD handle, bool blackWhite = false);
    IRecognizerImage* GetImage() override { return image.Get(); }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetPreprocessingValue() const override { return 0; }
    DWORD GetSessionParamsHandle() const override { return handle; }
    IArray<ITextLineDescription>* GetTextLines() override { return textLines.Get(); }
    IArray<IDropCapDescription>* GetDropCaps() override { return dropCaps.Get(); }
    IArray<ISeparatorDescription>* GetHorizontalSeparators() override { return horizontalSeparators.Get(); }
    IArray<ISeparatorDescription>* GetVerticalSeparators() override { return verticalSeparators.Get(); }
    IArray<ITextureRegionDescription>* GetTextureRegions() override { return nullptr; }
    IRecognizerText* GetRecognizedText() override { return text.Get(); }
    int GetKind() const override { return kind; }
    bool RegionToPage(Image::IRegion* r) const override { return document->RegionToSource(1, 1, r); }
    bool RectToPage(OxObj::CRect& r) const override { return document->RectToSource(1, 1, r); }
    bool PointToPage(OxObj::CPoint& p) const override { return document->PointToSource(1, 1, p); }
    bool RegionFromPage(Image::IRegion* r) const override { return document->RegionFromSource(1, 1, r); }
    bool RectFromPage(OxObj::CRect& r) const override { return document->RectFromSource(1, 1, r); }
    bool PointFromPage(OxObj::CPoint& p) const override { return document->PointFromSource(1, 1, p); }

    OxObj::CPtr<Image::IImageDocument> document;
    OxObj::CPtr<IRecognizerImage> image;
    OxObj::CPtr<Image::IRegion> region;
    OxObj::CPtr<IRecognizerText> text;
    OxObj::CPtr<CSeparatorList> horizontalSeparators{new CSeparatorList};
    OxObj::CPtr<CSeparatorList> verticalSeparators{new CSeparatorList};
    OxObj::CPtr<CTextLineList> textLines{new CTextLineList};
    OxObj::CPtr<IArray<IDropCapDescription>> dropCaps;
    DWORD handle;
    int kind = 1; // 1 text, 2 a table's cell
};

// Recognition parameters of the named Lingotab languages.
OxObj::CPtr<IRecognizerParams> ParamsOf(std::initializer_list<const char*> languages);

// A part of the page cut out (rect in page pixels) and turned by the
// rotation in degrees (0, 90, -90, 180), as the layout library asks the host.
OxObj::CPtr<Image::IImageDocument> PartOf(Image::IImageDocument* page, const OxObj::CRect& rect, int degrees);

std::u16string ToU16(const std::string& utf8);
std::u16string TextOf(IRecognizerText* text);

} // namespace EngineHost::Testing
