#pragma once

// Conversions of the page's extracted objects (full scale) into old image objects of
// the legacy image source (reduced scale), and the test that marks a supplied word
// of one punctuation character.
//
// The three list conversions take a source list, the target list of old objects, a
// clip region (null for none) and the scale n/d. Each walks the source in order and
// leaves it unchanged; a source object whose rectangle the clip region does not meet
// is skipped. Every new object is appended to the target, scaled, and deleted again
// (leaving the target) when its conversion's drop rule holds after the scaling.
// Source objects of another kind are an internal error ("ImageSourceConversions").

#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"

class CXTextImageObject;

namespace LA7 {

// Inverted zones (kind 1): no class bits; black pixels + the region's area, row runs
// + the height, column runs + the width, longest run at least the width, flag 0x10
// (statistics from the outline). Dropped when the rectangle is empty or a count is 0.
void ConvertInvertedZones(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                          const OxObj::rational& scale);
// Black separators (kind 6): class bit 20, and bit 3 when vertical, else bit 2; the
// separator's statistics. Dropped when the rectangle is empty or a count is 0.
void ConvertBlackSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                            const OxObj::rational& scale);
// Gradient separators (kind 8): class bit 29 when vertical, else bit 28; no
// statistics. Dropped only when the rectangle is empty.
void ConvertGradientSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                               const OxObj::rational& scale);

// True when the supplied word has exactly one record whose text is one character of
// the punctuation set (quotes, apostrophe, comma, hyphens and dashes, full stop, low
// line, middle dot, one dot leader, primes, overline, hyphen bullet).
bool IsSinglePunctuation(const CXTextImageObject& word);

} // namespace LA7
