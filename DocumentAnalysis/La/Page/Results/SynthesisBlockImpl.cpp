/*
 * Gives a text block node and a table cell node one common face: a host block, a region and block
 * preprocessing parameters. The constructor settles the kind once, and hostCell records it: when
 * it is null, hostBlock is the text block itself, otherwise hostBlock is the table that holds the
 * cell. The accessors branch on that pointer. The inverted attribute mirrors the parameters'
 * inversion setting, read at construction and written together with it in SetInverted.
 */
#include "Page/Results/SynthesisBlockImpl.h"

#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Inversion settings of the block preprocessing parameters.
const int plainImage = 0;
const int invertedImage = 1;

ILABlock* AsBlock(OxObj::IObject* object) {
    ILABlock* block = dynamic_cast<ILABlock*>(object);
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
    }
    return block;
}

} // namespace

CSynthesisBlock::CSynthesisBlock(CLATextBlockBase* node) : node(node) {
    CLATextBlock* textBlock = dynamic_cast<CLATextBlock*>(node);
    CLATextTableCell* cell = dynamic_cast<CLATextTableCell*>(node);
    if (textBlock != nullptr && cell != nullptr) {
        OX_INTERNAL_ERROR_AT("SynthesisBlockImpl", 20);
    }
    if (textBlock == nullptr && cell == nullptr) {
        OX_INTERNAL_ERROR_AT("SynthesisBlockImpl", 25);
    }
    if (textBlock != nullptr) {
        if (textBlock->GetHostBlock() == nullptr) {
            OX_INTERNAL_ERROR_AT("LAText", 430);
        }
        // Only nodes made from host objects are accepted: the host block must be present and the
        // found block absent. The cell branch applies the same rule.
        if (textBlock->GetFoundBlock() != nullptr) {
            OX_INTERNAL_ERROR_AT("LAText", 431);
        }
        hostBlock = AsBlock(textBlock->GetHostBlock());
        region = hostBlock->GetRegion();
    } else {
        if (cell->GetHostCell() == nullptr) {
            OX_INTERNAL_ERROR_AT("LAText", 583);
        }
        if (cell->GetFoundCell() != nullptr) {
            OX_INTERNAL_ERROR_AT("LAText", 584);
        }
        hostCell = cell->GetHostCell();
        // The table is reached through the tree, so a cell must already be attached to its table
        // node when it is wrapped.
        const CLATextTable* table = dynamic_cast<const CLATextTable*>(cell->Parent());
        if (table == nullptr || table->GetHostTable() == nullptr) {
            OX_INTERNAL_ERROR_AT("Errors", 128);
        }
        hostBlock = AsBlock(table->GetHostTable());
        // A host cell carries no region of its own: the cell's rectangle in the table's grid.
        CCallerMemoryScope callerMemory;
        region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        region->SetRect(table->GetCellRect(cell->GetGridRect()));
    }
    // This has to follow the branches above, because the parameters are looked up through hostCell
    // and hostBlock.
    if (GetBlockPreprocessingParams()->GetInversion() == invertedImage) {
        attributes |= SynthesisBlockInvertedAttribute;
    }
}

ILATableBlock* CSynthesisBlock::GetTableBlock() {
    return hostCell.IsNull() ? nullptr : dynamic_cast<ILATableBlock*>(hostBlock.Get());
}

ILATextBlock* CSynthesisBlock::GetTextBlock() {
    return hostCell.IsNull() ? dynamic_cast<ILATextBlock*>(hostBlock.Get()) : nullptr;
}

// A cell's parameters come from the cell, not from its table, so inverting one cell goes through
// that cell's own accessor.
IBlockPreprocessingParams* CSynthesisBlock::GetBlockPreprocessingParams() {
    if (!hostCell.IsNull()) {
        return hostCell->GetBlockParams();
    }
    return GetTextBlock()->GetBlockParams();
}

void CSynthesisBlock::SetInverted(bool inverted) {
    GetBlockPreprocessingParams()->SetInversion(inverted ? invertedImage : plainImage);
    ModifyAttributes(SynthesisBlockInvertedAttribute, inverted ? SynthesisBlockInvertedAttribute : 0);
}
