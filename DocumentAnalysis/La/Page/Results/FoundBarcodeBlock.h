// Writing a recognised barcode into the host's barcode block.
#pragma once

#include "Page/Results/BarcodeText.h"
#include "Host/Blocks.h"

// Replaces the block's text by the barcode's characters (one paragraph; a
// character of confidence 50 or less marked uncertain), hands it the
// recogniser's non-zero values, the barcode's rectangle as its region and
// the state 2. Without a barcode text the block only loses its text. Runs
// under the caller's memory manager. A null block, or one that is not a
// barcode block, is an internal error; the block is then left untouched.
void WriteBarcodeTextToBlock(const Barcodes::CBarcodeText* text, ILABlock* block);
