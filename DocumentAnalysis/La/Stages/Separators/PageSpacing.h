#pragma once

// The page's spacing measures for the white separators: the typical horizontal gap
// between neighbouring objects of one line (word spacing) and the typical vertical gap
// between objects that lie one above the other (line spacing), both taken from the
// gaps inside a range of the typical object height S.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"

// The median gap from each object to the nearest following object of its line (the
// two overlapping vertically by at least half the lower one's height), over the gaps
// from S / 4 to 4 S; -1 when fewer than three such gaps exist or S < 1.
int EstimateWordSpacing(const OxObj::CArray<CImageObject*>& objects, int s);

// The median gap from each object to the nearest object below it that overlaps it
// horizontally, over the gaps from S / 4 to 8 S; -1 when fewer than three such gaps
// exist or S < 1.
int EstimateLineSpacing(const OxObj::CArray<CImageObject*>& objects, int s);
