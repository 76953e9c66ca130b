#pragma once

// The text layer of a born-digital page as words: every text run is cut at spaces
// into fragments with their rectangle, direction, baseline, ascender, size and text;
// fragments that continue each other become words (CXTextWordBuilder); words laid
// over other words, and dot leaders, are marked suspicious.
//
// A run whose attributes are of the unusable kind (4) makes the page's own objects
// unusable: the analysis restarts without them (restart kind 2).

#include <vector>

#include "Host/Layout.h"
#include "Page/Images/XObjectsSet.h"
#include "Stages/ObjectLayer/XTextWordBuilder.h"

// The fragments of one run (rectangle already clipped to the page, non-empty).
// Internal error "XTextWordExtractor" 232 for a direction above 4.
void AppendRunFragments(IPageTextRun& run, const CRectangularArea& clippedRect, std::vector<CXTextFragment>& out);

// The words of the text blocks (IPageTextBlock items) into the set's text words;
// runs that give no words into its unknown objects.
void ExtractSuppliedWords(IObjectCollection* blocks, const CRectangularArea& pageRect, CXObjectsSet& set);

// Marks the words that overlap other words and the dot leaders.
void MarkSuspiciousWords(std::vector<std::unique_ptr<CXTextObject>>& words);
