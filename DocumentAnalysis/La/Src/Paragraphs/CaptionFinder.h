#pragma once

// The helpers of the caption search that the picture, table and barcode objects
// use: the rating of a list of caption paragraphs and the filter that keeps the
// entries of a list that occur more than once.

#include "Models/Objects/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "UnSup/Quality.h"

// How well an ordered list of paragraphs reads as one caption: similar line steps
// and no gap much wider than the largest line step. The maximum for fewer than two
// paragraphs; internal errors "CaptionFinder.cpp" 407, 409 when the list is not
// sorted by top and by bottom.
CQuality RateParagraphSet(const OxObj::CArray<CParagraphDocumentModelObject*>& paragraphs);

// Sorts the array and keeps one copy of every value that occurs more than once.
void KeepRepeatedEntries(OxObj::CArray<void*>& entries);
