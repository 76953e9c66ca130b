#pragma once

// How much a rectangle of the page looks like a picture rather than text. A picture
// is covered by many "lines" that the line builder made of picture parts, whose text
// quality is poor; it holds little area of good text, few rows and columns of good
// text and no run of regular text lines. The calculator rates a rectangle's size, its
// text lines (through their column and row profiles) and its word objects.
//
// All lengths are pixels; qualities are 0 .. 1024 and products a x b / 1024, truncating.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

// The area of the text lines inside a rectangle: of all of them and of those that
// rate as good text (the lines that make a rectangle's text area).
struct CTextLineCover {
    long long goodArea = 0;
    long long allArea = 0;
};

class CPictureQualityCalculator {
public:
    // textHeight: the typical text height H, or -1 when the caller has none; cjk: the
    // region holds Chinese, Japanese or Korean text.
    CPictureQualityCalculator(const CExtractedImageObjects& objects, int textHeight, bool cjk);

    // The rectangles rated are a picture's tone that the texture search erased: the
    // rows and columns left without lines are no sign of white paper.
    void SetToneErased(bool erased) { toneErased = erased; }

    // Rising from 3H/2 to 3H (from H to 2H with CJK text) on the width and on the
    // height; the maximum without a text height.
    CQuality RateSize(const CRectangularArea& rect) const;
    // The picture quality of a rectangle from the text lines (kind 5) that meet it.
    CQuality Calculate(const CRectangularArea& rect, const OxObj::CArray<CImageObject*>& lines) const;
    // The area of the lines inside the rectangle, and of those that Calculate counts
    // as good text.
    CTextLineCover TextLineCover(const CRectangularArea& rect, const OxObj::CArray<CImageObject*>& lines) const;
    // A quality from the word objects of a rectangle: few sure letters and a low mean
    // class quality make a picture.
    CQuality RateObjects(const CRectangularArea& rect, const OxObj::CArray<CImageObject*>& objects) const;

    // The area-weighted mean height of the lines that count (all but one-word lines
    // whose word is no good letter), rounded half away from zero and capped at 32 pt;
    // -1 when none counts.
    int LineMeanHeight(const OxObj::CArray<CImageObject*>& lines) const;
    // The same over the word objects that are good letters.
    int LetterMeanHeight(const OxObj::CArray<CImageObject*>& objects) const;

private:
    const CExtractedImageObjects& objects;
    int textHeight;
    bool cjk;
    bool toneErased = false;

    // The area-weighted mean height of the objects that count, rounded half away
    // from zero (heights are positive) and capped; -1 when none counts.
    int MeanHeight(const OxObj::CArray<CImageObject*>& candidates, bool (*counts)(const CImageObject&)) const;
    // The height the lines are rated at: the typical height; without one, the lines'
    // own mean height, and 0 (no line is text) when that is unknown too.
    int RatingHeight(int lineMeanHeight) const;
};

// A range in points at a resolution: {low x dpi / 72, high x dpi / 72}, truncating.
// Internal error ("Quality" 548) for a negative resolution.
CQualityRange<int> PointsRangeToPixels(const CQualityRange<int>& points, int dpi);

// The tallest text, in points, that the rating of pictures takes as a text height:
// what reads taller is a picture's piece strung into a line, whatever the resolution.
constexpr int largestTextHeightPoints = 32;
