#pragma once

// The text-column services that build text: the material of a region over its
// block tree, the incut finder and the column extraction.

#include "Models/SingleColumn/TextColumnServices.h"

// The column extractor over the context's region and store with the settings'
// flags and switches.
CTextColumnExtractor MakeColumnExtractor(const CDocumentModelContext& context,
                                         const CColumnExtractorSettings& settings);

// Fills the ExtractColumns, FindIncuts and ExtractColumn entries.
void ConnectColumnExtractionServices();
