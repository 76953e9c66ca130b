#pragma once

// Decides the orientation code of a page, or a table cell, of Chinese, Japanese or
// Korean text. Sample by sample, and for every code still possible, the host's
// recogniser reads the sample as if the page were turned by that code; the
// recognised characters that belong to the alphabet of a CJK language are counted
// (those the recogniser marks as sure, and, with the setting
// Final_UseNegativeInfoWhenDetectOrientation, those it marks as doubtful), and codes
// whose counts are clearly beaten are removed, until one code is left or the
// samples are used up.
//
// Order of calls: construct, remove the excluded codes, add samples, ask once.

#include <vector>

#include "Export/RectangularArea.h"
#include "Host/ImageDocument.h"
#include "Host/Params.h"
#include "Host/Text.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagePreprocessingData.h"

struct CCJKCharacterCounts {
    int total = 0;
    int positive = 0;
    int negative = 0;

    void Add(const CCJKCharacterCounts& other);
    // Counts not negative, positive + negative <= total, all 0 with a total of 0.
    bool IsConsistent() const;
};

struct CCJKCodeCounts {
    CCJKCharacterCounts alphabet;
    CCJKCharacterCounts other;

    void Add(const CCJKCodeCounts& other);
};

struct COrientationCJKSample {
    CRectangularArea rect;
    bool vertical = false;
    bool inverted = false;
    CCJKCodeCounts results[4];
    bool read[4] = {false, false, false, false};

    int Length() const { return vertical ? rect.Height() : rect.Width(); }
    int Thickness() const { return vertical ? rect.Width() : rect.Height(); }
    bool WasRead() const { return read[0] || read[1] || read[2] || read[3]; }
};

// a - b > 7 and 3b < 2a.
bool ClearlyExceeds(int a, int b);
// The rules by which one set of counts is better than another.
bool IsBetterCounts(const CCJKCharacterCounts& l, const CCJKCharacterCounts& r);
// Whether l stays ahead of r whatever the r unread characters bring. Internal error
// "OrientationCJKRecognizer" 536 for inconsistent counts.
bool DominatesCounts(const CCJKCharacterCounts& l, const CCJKCharacterCounts& r, int remaining);
// Whether the codes may be compared on the counts of other characters. Internal
// errors "OrientationCJKRecognizer" 362 for equal codes, 373 for a code outside 0-3.
bool AreCodesComparable(int a, int b);
// Whether the counts x are to be preferred to y when choosing the best code.
bool PrefersCodeCounts(const CCJKCodeCounts& x, const CCJKCodeCounts& y);
// The characters of a recognised text counted into the counts.
void CountCJKCharacters(IRecognizerText* text, CCJKCodeCounts& counts);

class COrientationCJKRecognizer {
public:
    // mode: the recognition mode of the orientation expert (0, 2 or 3).
    COrientationCJKRecognizer(IRecognizerParams* params, Image::IImageDocument* image, CImagePreprocessingData* data,
                              int mode);
    COrientationCJKRecognizer(const COrientationCJKRecognizer&) = delete;
    COrientationCJKRecognizer& operator=(const COrientationCJKRecognizer&) = delete;

    void RemoveCandidate(int code) { candidates[code] = false; }
    bool IsCandidate(int code) const { return candidates[code]; }
    // A sample of a non-empty rectangle of the image.
    void AddSample(const CRectangularArea& rect, bool inverted, bool vertical);
    // The code; false when undecided (the code is then not written).
    bool DetectOrientation(int& code);

    // The samples not read under any code, in characters: each at least 1.
    int GetRemainingCharacterCount() const;
    // Removes the codes whose counts are beaten, with r characters still unread.
    void EliminateCandidates(int remaining);
    // The candidate of the preferred counts; ties keep the lower code.
    int GetBestCandidate() const;
    // The counts read so far under each code (for the decision rules).
    CCJKCodeCounts& CodeCounts(int code) { return codeCounts[code]; }

    static bool Beats(const CCJKCodeCounts& x, const CCJKCodeCounts& y, int remaining);
    static bool BeatsOnOtherCounts(const CCJKCodeCounts& x, const CCJKCodeCounts& y, int remaining);

    // The most samples read.
    static constexpr int MaxSamples = 32;

private:
    OxObj::CPtr<IRecognizerParams> horizontalParams;
    OxObj::CPtr<IRecognizerParams> verticalParams;
    std::vector<COrientationCJKSample> samples;
    OxObj::CPtr<Image::IImageDocument> image;
    OxObj::CPtr<CImagePreprocessingData> data;
    bool candidates[4] = {true, true, true, true};
    CCJKCodeCounts codeCounts[4];

    int CandidateCount() const;
    int GetFirstCandidate() const;
    void SortSamples();
    void ReadSample(COrientationCJKSample& sample);
};
