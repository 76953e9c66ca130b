#pragma once

// Helpers on the host's recognised text (lines, words, variants, characters):
// whether words reach outside a rectangle, removing them or those inside one,
// and copying a text.

#include "Host/Text.h"
#include "OxObj/Geometry.h"

// Whether some word's best variant has a character with a non-empty rectangle
// reaching left, right, above or below rect. A word without variants is an
// internal error ("RecognizerText" 396).
bool IsRecognizedTextOutside(IRecognizerText* text, const OxObj::CRect& rect);
// Removes those words, then the lines left without words.
void RemoveRecognizedTextOutside(IRecognizerText* text, const OxObj::CRect& rect);
// Removes the words whose best variant's characters (those with a non-empty
// rectangle) lie mostly inside rect (half their area at least), then the lines
// left without words.
void RemoveRecognizedTextWithin(IRecognizerText* text, const OxObj::CRect& rect);
// Appends a copy of the line (words, variants, characters) to the text.
void AppendRecognizedLine(IRecognizerText* target, IRecognizedLine* line);
// A new "RecognizerText" with the same lines, words, variants and characters
// (made under the caller's memory manager).
OxObj::CPtr<IRecognizerText> CopyRecognizedText(IRecognizerText* text);
