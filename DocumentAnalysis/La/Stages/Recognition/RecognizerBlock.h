#pragma once

// A recognition block: one text area (a text block of the page or a table
// cell) in the form the host's recogniser reads. It owns the prepared images
// and objects of its area and builds from them the block image, region, text
// lines (recognition lines extractor and line splitter), drop capitals and
// separators; after the host's run it corrects the recognised text in place
// (line heights, page coordinates, empty characters).
//
// Order of calls: construct, Prepare(session), [MarkTextFlowEnd], the host's
// recognition run reads the block, Finish.

#include <memory>

#include "Host/Recognition.h"
#include "Stages/RecognitionLines/IArrayImpl.h"
#include "Stages/RecognitionLines/LineSplitter.h"
#include "Stages/Recognition/RecognizerImage.h"
#include "Page/Results/RecognizerSessionParamsGuard.h"
#include "Page/Images/HostRegions.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"

// The block holders the text recogniser drives.
class CRecognizerBlock;
class CRecognizerBlockBase : public virtual OxObj::IObject {
public:
    virtual bool IsTextBlock() const = 0;
    // The text flow ends after this holder.
    virtual void MarkTextFlowEnd() = 0;
    virtual void Prepare(IRecognizerSession* session) = 0;
    // Takes the recogniser's result into the text tree.
    virtual void Finish() = 0;
    virtual void CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) = 0;
};

// A separator of a block: kind 0 table grid line, 1 solid, 2 dotted.
class CSeparatorImpl : public CBinaryAttributesImpl<ISeparatorDescription> {
public:
    CSeparatorImpl(Image::IRegion* region, int thickness, int kind);
    int GetKind() const override { return kind; }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetThickness() const override { return thickness; }

private:
    OxObj::CPtr<Image::IRegion> region;
    int thickness;
    int kind;
};

// A drop capital: attribute 0x1 a supplied word, 0x2 its object carries flag 0x1.
class CDropCapImpl : public CBinaryAttributesImpl<IDropCapDescription> {
public:
    // Internal errors ("RecognizerBlock.h"): a region missing (100) or empty
    // (101), an inner region outside the outer one (102), a negative line (103).
    CDropCapImpl(Image::IRegion* outer, Image::IRegion* inner, int lineIndex);
    Image::IRegion* GetOuterRegion() override { return outer.Get(); }
    Image::IRegion* GetInnerRegion() override { return inner.Get(); }
    int GetLineIndex() const override { return lineIndex; }

private:
    OxObj::CPtr<Image::IRegion> outer;
    OxObj::CPtr<Image::IRegion> inner;
    int lineIndex;
};

class CRecognizerBlock : public CRecognizerBlockBase, public CBinaryAttributesImpl<IRecognizerBlock> {
public:
    // turned: the creator turned the block a quarter turn (attribute 0x4, and
    // 0x1 on the recognised text).
    CRecognizerBlock(ILABlock* givenBlock, IBlockPreprocessingParams* blockParams,
                     const OxObj::CPtr<CImagesAndObjectsStore>& store, IRecognizerParams* params, IRecognizerText* text,
                     const OxObj::CArray<int>& rowBoundaries, bool turned);
    ~CRecognizerBlock() override;

    // CRecognizerBlockBase.
    bool IsTextBlock() const override { return true; }
    void MarkTextFlowEnd() override;
    void Prepare(IRecognizerSession* session) override;
    void Finish() override;
    void CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) override { blocks.Add(this); }

    // IRecognizerBlock.
    IRecognizerImage* GetImage() override { return image.Get(); }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetPreprocessingValue() const override { return preprocessingValue; }
    DWORD GetSessionParamsHandle() const override { return guard ? guard->Handle() : 0; }
    IArray<ITextLineDescription>* GetTextLines() override { return textLines.Get(); }
    IArray<IDropCapDescription>* GetDropCaps() override { return dropCaps.Get(); }
    IArray<ISeparatorDescription>* GetHorizontalSeparators() override { return horizontalSeparators.Get(); }
    IArray<ISeparatorDescription>* GetVerticalSeparators() override { return verticalSeparators.Get(); }
    IArray<ITextureRegionDescription>* GetTextureRegions() override { return textureRegions.Get(); }
    IRecognizerText* GetRecognizedText() override { return text.Get(); }
    int GetKind() const override { return kind; }
    bool RegionToPage(Image::IRegion* r) const override { return store->RegionToPage(r); }
    bool RectToPage(OxObj::CRect& r) const override { return store->RectToPage(r); }
    bool PointToPage(OxObj::CPoint& p) const override { return store->PointToPage(p); }
    bool RegionFromPage(Image::IRegion* r) const override { return store->RegionFromPage(r); }
    bool RectFromPage(OxObj::CRect& r) const override { return store->RectFromPage(r); }
    bool PointFromPage(OxObj::CPoint& p) const override { return store->PointFromPage(p); }

    void SetKind(int value) { kind = value; }
    // The page's preprocessing data (not counted): its texture regions that
    // meet the block reach the recogniser. Without it the block has none.
    void SetPreprocessingData(CImagePreprocessingData* data) { preprocessingData = data; }
    void SetExtraObjects(CImageObjectList* objects) { extraObjects = objects; }
    ILABlock* GetGivenBlock() const { return givenBlock.Get(); }
    const CImagesAndObjectsStore& GetStore() const { return *store; }
    IBlockPreprocessingParams* GetBlockParams() const { return blockParams.Get(); }
    void AddVerticalSeparator(Image::IRegion* region, int thickness, int kind);
    void AddHorizontalSeparator(Image::IRegion* region, int thickness, int kind);
    // Removes the words without a character of non-empty rectangle, then the
    // lines without words; a character without code is an internal error (517).
    static void PruneRecognizedText(IRecognizerText* text);

    // The line heights and split marks of the descriptions onto the recognised
    // lines, line by line over the smaller of the two counts; a count mismatch
    // is reported as a warning.
    static void TransferLineData(IRecognizerText* text, CIArrayImpl<ITextLineDescription>& lines);
    // Removes the descriptions with an empty body (top >= bottom) and renumbers
    // the line-start list to the descriptions that remain: a start whose line
    // was removed moves to the next remaining line (-1 past the last).
    static void RemoveEmptyDescriptions(CIArrayImpl<ITextLineDescription>& lines, OxObj::CArray<int>& lineStarts);
    const OxObj::CArray<int>& GetLineStarts() const { return lineStarts; }

private:
    OxObj::CPtr<ILABlock> givenBlock;
    int kind = 1;
    std::unique_ptr<CRecognizerSessionParamsGuard> guard;
    OxObj::CPtr<IRecognizerParams> params;
    OxObj::CPtr<IRecognizerText> text;
    OxObj::CPtr<CRecognizerImage> image;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    OxObj::CPtr<Image::IRegion> region;
    CImageObjectList* extraObjects = nullptr;
    OxObj::CPtr<CIArrayImpl<ISeparatorDescription>> verticalSeparators;
    OxObj::CPtr<CIArrayImpl<ISeparatorDescription>> horizontalSeparators;
    OxObj::CPtr<CIArrayImpl<ITextureRegionDescription>> textureRegions;
    OxObj::CPtr<CIArrayImpl<ITextLineDescription>> textLines;
    OxObj::CPtr<CIArrayImpl<IDropCapDescription>> dropCaps;
    int preprocessingValue = 0;
    OxObj::CArray<int> rowBoundaries;
    OxObj::CPtr<IBlockPreprocessingParams> blockParams;
    OxObj::CArray<int> lineStarts;
    CImagePreprocessingData* preprocessingData = nullptr;

    int GetReductionFactor() const;
    void BuildTextureRegions();
    void BuildTextLines();
    void MakeLineDescriptions(const CRecLinesExtractor& extractor, int f);
    void BuildDropCaps(const CRecLinesExtractor& extractor, int f);
    void BuildSeparators(int f);
    void MapTextToPage();
};
