#pragma once

// Text lines and objects inside a table: good words and lines, the objects of a
// rectangle, and the word references of a line.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

bool IsGoodWord(const CImageObject& word);
bool IsGoodSingleWordLine(const CImageObject& line);
bool IsPlausibleTableLine(const CImageObject& line, int h);
void CloneObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect, CImageObjectList& out);
void CloneObjectsOffSplitLines(const CImageObjectList& list, const CRectangularArea& rect, const CSplitPointArray& horz,
                               const CSplitPointArray& vert, CImageObjectList& out);

// The word references of a text line: the smallest valid upper and the largest valid
// lower reference of its words, counted only strictly inside the line's extent
// across its direction; -1 when there is none.
int GetHighestWordReference(const CImageObject& line);
int GetLowestWordReference(const CImageObject& line);
int GetReferenceHeight(const CImageObject& line);
// A word's upper and lower reference across its line; -1 when it has none.
int GetUpperReference(const CImageObject& word);
int GetLowerReference(const CImageObject& word);
// The letter likeness of a word; 0 for an object that is not a word.
CQuality GetClassQuality(const CImageObject& object);
