#pragma once

// How much text lines and paragraphs look like text rather than picture parts that
// the line builder strung together: the letter qualities of their words, how well
// the words sit in the line's band, how free each word is of overlapping rivals,
// and the line's shape. All measures are qualities (0 .. 1024); products are taken
// as a x b / 1024, truncating. H is the caller's typical text height in pixels.
//
// A good letter is a word with class quality at least 512 and mask quality below 512.

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "UnSup/Quality.h"

// How many of the words fill a band of the given height (reach a quarter of it):
// rising from a quarter of the words to half of them. Set text is letters with a few
// dots and commas among them; a photograph's grain or a fine screen that the line
// builder strung into a "line" is specks, of which only a few clusters reach its band.
// The maximum without words.
CQuality BandFilling(const OxObj::CArray<CImageObject*>& words, int band);

// Whether a word is a solid mark: a simple object about as high as wide, not
// a speck, whose ink fills most of its rectangle (a chart's dot or square, a
// bullet). Such a mark is no letter, whatever its class quality.
bool IsSolidMark(const CImageObject& word);

// True for a word that is no solid mark, of class quality >= 512 and mask quality < 512.
bool IsGoodLetter(const CImageObject& word);

// How free a word is of the words of its line that overlap it horizontally by more
// than the allowance and vertically at all: each overlap takes its share of a quarter
// of the word's area, and one good-letter rival halves the result, two make it 0.
CQuality WordIsolationQuality(const CImageObject& word, const OxObj::CArray<CImageObject*>& words, int allowance);

// The quality that a text line image object is text, for a typical text height H.
// Internal error ("Quality") for a negative H.
CQuality LineTextQuality(const CLineImageObject& line, int typicalHeight);
// Whether the fit of a line's only good letter to the line's band counts as text
// evidence (it always fits the band drawn around it).
enum class LoneLetterFit { Counts, Ignored };
// The same, where a line of one good letter is rated by its shape and letter class
// alone when loneLetterFit is Ignored.
CQuality LineTextQuality(const CLineImageObject& line, int typicalHeight, LoneLetterFit loneLetterFit);
// The quality that a finished document-model line is text.
CQuality DocumentLineTextQuality(const CLineDocumentModelObject& line);
// The area-weighted mean of its lines' text qualities; 0 without lines.
CQuality ParagraphTextQuality(const CParagraphDocumentModelObject& paragraph);
// How much a paragraph's text height is that of text set among type H high: Max
// from H/4 to 4H, falling to Min at 16H (type sixteen times the page's is a
// picture's shape read as letters) and at -H/4.
CQuality TextHeightLikeness(int textHeight, int typicalHeight);

// Whether a line found inside a picture is text printed there (a label, a caption
// over the picture): supplied text always is; otherwise its letters must be good
// and sit well in the line, it must have a strong black word, and no big object may
// swallow it (or touch it, when it has a strong black word).
bool IsTextLineInPicture(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& bigObjects);
