#pragma once

// The synthesis block: one recognised area of the text tree presented to the host's
// text synthesiser, a text block the caller gave or a cell of a table the caller
// gave. The frame makes one for every such node with recognised text, decides or
// confirms the block's inversion through it and hands the list to the synthesiser.

#include "Host/BinaryAttributes.h"
#include "Host/Blocks.h"
#include "Host/Sessions.h"
#include "OxObj/Object.h"
#include "Page/Results/LAText.h"

// Attribute bit 0x1: the block's image is inverted.
constexpr DWORD SynthesisBlockInvertedAttribute = 0x1;

class CSynthesisBlock : public CBinaryAttributesImpl<ISynthesisBlock> {
public:
    // The node is a text block linked to a host text block or a cell linked to a host
    // cell (internal errors "SynthesisBlockImpl" 20 and 25; "LAText" 430, 431, 583,
    // 584 for missing or doubled links). The tree outlives the block.
    explicit CSynthesisBlock(CLATextBlockBase* node);

    IRecognizerText* GetText() override { return node->GetRecognizedText(); }
    Image::IRegion* GetRegion() override { return region.Get(); }
    ITableCell* GetCell() override { return hostCell.Get(); }
    ILATableBlock* GetTableBlock() override;
    ILATextBlock* GetTextBlock() override;
    void SetProcessed() override { node->SetSynthesized(true); }
    bool IsProcessed() const override { return node->IsSynthesized(); }

    // The host cell's block preprocessing parameters, or the host text block's.
    IBlockPreprocessingParams* GetBlockPreprocessingParams();
    // The inversion setting becomes 1 or 0 and attribute 0x1 follows it.
    void SetInverted(bool inverted);

private:
    OxObj::CPtr<ILABlock> hostBlock;
    OxObj::CPtr<ITableCell> hostCell;
    CLATextBlockBase* node;
    OxObj::CPtr<Image::IRegion> region;
};
