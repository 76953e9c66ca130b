// The small steps run over the host's layout blocks around a recognition:
// clearing old results, carrying each node's recognition state into its
// block's status, turning picture cells of tables into raster pictures,
// flagging pictures that no text meets, handing the text of merged blocks to
// the block that replaces them, and taking out of the layout the blocks that
// the host's text synthesizer consumed. Every step works on host objects
// under the caller's memory manager; exceptions of the host pass through and
// leave the blocks handled so far changed.
//
// In a result-writing sequence with a text tree the order is fixed: layout
// writer, layout separators, synthesis, ConvertPictureCells,
// MarkIsolatedPictures, ApplyRecognitionState.
#pragma once

#include <map>

#include "Host/Blocks.h"
#include "Host/Layout.h"
#include "Frame/Analysis/LayoutWriter.h"
#include "Page/Results/LAText.h"

// Line blocks and the layout block each was cut from (several keys may map to
// one block; a key appears once).
using CMergedBlockMap = std::multimap<ILABlock*, OxObj::CPtr<ILABlock>>;

// Status 0 and no text for every text, table (all cells) and barcode block;
// picture blocks and other kinds stay as they are.
void ResetBlocksForRecognition(const CLABlockArray& blocks);
void ResetBlocksForRecognition(ILABlockArray* blocks);
// Each direct child of the root gives its host block the recognition state:
// a text node the state of its text (0, 1 or 2), a table node 2 when no
// recognised cell has state 0, else 1 when a cell has state 1 or state 2 with
// lines, else 0. Internal errors "DocumentAnalyzerManager" 3354 (a node of
// neither kind) and 3384 (a state outside 0..2).
void ApplyRecognitionState(CTextTree& tree);
// Clears attribute 0x1 of every picture block whose region no text or table
// block of the layout overlaps.
void MarkIsolatedPictures(IPageLayout* layout);
// Every picture cell (attribute 0x1) of the written tables gets a raster
// picture of its rectangle as its only content; a table without cells, or
// whose cells are all pictures, gets status 2.
void ConvertPictureCells(const CLABlockArray& written);
// Each block takes over the texts of the blocks mapped to it, then gets
// status 2. Both must be text blocks (internal error otherwise).
void MergeMappedBlockTexts(const CLABlockArray& blocks, const CMergedBlockMap& map);
// Removes from the layout, the written list and the tree the blocks the
// synthesizer consumed: synthesised text nodes made from found blocks and
// found tables all of whose cells were synthesised. A block into whose text
// (or cells' texts) the synthesizer wrote lines holds the page's text and
// stays, with its node. A block missing from the layout is internal error
// "DocumentAnalyzerManager" 3146.
void RemoveSynthesizedBlocks(CTextTree& tree, IPageLayout* layout, CLABlockArray& written);
