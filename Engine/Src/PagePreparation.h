// The preparation of a scanned page before its layout analysis: the page
// image is straightened when its lines run askew by more than the analysis
// corrects on its own.
//
// The skew is found by Leptonica on the black-and-white form of the page
// (a sweep and a binary search of the angle whose projection profile is the
// sharpest). A page lying a quarter turn has vertical lines: its skew is
// found on the page turned a quarter turn, and the same angle straightens
// the page itself (a small turn and a quarter turn commute), so that the
// orientation of the analysis later turns a page that is straight. The page
// image becomes the straightened one, of the same size and resolution, with
// white brought in at the corners; the page's own objects (a scan's one
// picture) go with the old image.
#pragma once

#include <cstdint>

#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"

struct Pix;

namespace Engine {

// The skew found on a page image, in degrees: turning the image by degrees
// (counter-clockwise positive) makes its lines level.
struct CPageSkew {
    bool found = false; // false: too little text, or no angle stood out
    double degrees = 0;
};

// The skew of the document's page image; not found for a black-and-white
// document (the rendered pages are grey or colour) or a page without lines
// of text.
CPageSkew FindPageSkew(Image::IImageDocument* document);

// How far the page's text lines bend, in pixels: the median, over the lines
// that run across at least half the page, of how far a line's middle stands
// off the straight line between its ends; 0 for a black-and-white document
// or a page with too few such lines.
double FindLineBend(Image::IImageDocument* document);
// Whether lines bent by that many pixels on a page of the resolution are
// straightened before the page's analysis.
bool IsBentPage(double bendPixels, int resolution);
// A row of width grey pixels in black and white as Leptonica's words hold it:
// bit 31 - i % 32 of word i / 32 set where pixel i is darker than threshold
// (1 to 255), the bits past the row's end clear.
void DarkPixelWords(const unsigned char* grey, int width, int threshold, std::uint32_t* words);

// Whether the page shows anything to read: words of its own, or a pixel of
// its grey or colour image darker than the ink threshold (in any colour
// channel). Stops at the first such row, so a page with ink costs little; a
// blank page is read once, far quicker than its layout analysis.
bool PageHasInk(IAnalysisPage* page);

// Whether the page's image plainly shows text upright, a cheap test on the
// shapes of its letters (text with ascenders and descenders: the Latin,
// Greek and Cyrillic scripts): far more letters rise above the line than
// hang below it, and its lines run across. Of the three bands across the
// page's ink, the one holding the most lines is read first, the whole page
// only where that band does not say so. False when the image does not say
// so clearly (few lines, a page lying turned, pictures), and for a page with
// text of its own or without a grey or colour image: then the analysis's
// full orientation check decides.
bool IsUprightText(IAnalysisPage* page);
// The letter-shape test's measures of a black-and-white form: how sure it is
// that the text stands upright rather than upside down (up), and that its
// lines run across rather than down (left), as Leptonica's orientation test
// gives them for the whole form. They are read on the part of the form that
// holds its ink, with white round it: the margins hold no letter. False
// where the test fails.
struct COrientationConfidence {
    float up = 0;
    float left = 0;
};
bool OrientationConfidenceOf(Pix* binary, COrientationConfidence& found);
// Whether those measures find the form's text plainly upright: up above the
// least confidence the cheap test asks and well above left.
bool FormReadsUpright(Pix* binary);
// Straightens the page's image when its skew is at least the smallest angle
// the analysis leaves to this preparation; returns the angle the page was
// turned by (0: unchanged). A page with text of its own (born digital) is
// never changed.
double StraightenPage(IAnalysisPage* page);
// Whether the paper of a grey page is lit unevenly: in its darker tenth of a
// grid of tiles far darker than in its brighter tenth (false for a colour or
// black-and-white page). A photograph printed within the page's margins is
// dark too, but no uneven light: its tiles are left out of the measure.
bool IsUnevenlyLit(Image::IImageDocument* document);
// Replaces the image of an unevenly lit grey page (IsUnevenlyLit) by one
// with the light evened out (the paper white, the ink dark across the whole
// page); true when it did. A page with text of its own, or with areas the
// user marked, is never changed.
bool EvenOutShading(IAnalysisPage* page);
// Replaces the page's image by the analyzer's image with its text lines
// straightened (and, on a grey page, its shading evened out) when the lines
// bend (IsBentPage); true when it did. A page with text of its own, or with
// areas the user marked (redactions, stamps), is never changed.
bool StraightenBentLines(IAnalysisPage* page, IDocumentAnalyzer* analyzer);
// What PrepareScan did to a page and found on it.
struct CScanPreparation {
    double StraightenedDegrees = 0; // as StraightenPage answers
    bool StreaksErased = false;     // scanner streaks painted out (ScannerStreaks.h)
    bool Deshaded = false;          // as EvenOutShading answers
    bool LinesStraightened = false; // as StraightenBentLines answers
    bool Upright = false;           // as IsUprightText answers, when asked
};
// Scanner streaks erased, then StraightenPage, then EvenOutShading, then StraightenBentLines, then (when
// testUpright) the upright test on the page as they left it, on one
// black-and-white form of the page image for all of them (made again only
// when the image changed).
CScanPreparation PrepareScan(IAnalysisPage* page, IDocumentAnalyzer* analyzer, bool testUpright);
// The document's grey or colour image turned as StraightenPage turned it by
// degrees, the same pixels, as a new page document (for a page whose image
// is made again).
OxObj::CPtr<Image::IImageDocument> StraightenedDocument(Image::IImageDocument* document, double degrees);

} // namespace Engine
