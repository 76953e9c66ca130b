#pragma once

// Decides the orientation code of a page, or of a table cell, by reading sample
// areas with the host's recogniser as if they were turned by each candidate code
// and comparing how well the text comes out. Codes: 0 upright, 1 turned 90
// degrees, 2 turned -90 degrees, 3 upside down. Samples of codes 0 and 3 are read
// on the horizontal image, those of codes 1 and 2 on the vertical image (by
// default the horizontal one; a quarter-turned copy of the page when set).
//
// Order of calls: construct, set the vertical image, add samples, then either
// RecognizeQuick or Recognize once; destroy. An undecided answer (false) is the
// normal outcome of too little evidence: every caller has its default.

#include <vector>

#include "Export/RectangularArea.h"
#include "Host/ImageDocument.h"
#include "Host/Params.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Results/LAText.h"

// One sample: an area of its image read under one code, and what the reading gave.
struct COrientationSample {
    CRectangularArea rect;
    int code = 0;
    // Non-zero for light text on a dark ground.
    int inverted = 0;

    bool reliable = false;
    int lines = 0;
    int words = 0;
    int markedWords = 0;
    int longMarkedWords = 0;
    int firstKindWords = 0;
    int secondKindWords = 0;
    int otherKindWords = 0;
    int longFirstKindWords = 0;
    int characters = 0;
    int score = 0;
    bool done = false;

    // Takes the reading: the line count and the statistics of the recognised text.
    void TakeReading(int lineCount, const CTextStatistics& statistics);
    // Lines, characters and words all read.
    bool HasText() const { return lines != 0 && characters != 0 && words != 0; }
};

// The score of a reading: with s the sum of the three word-score sums and c the
// characters, 15 x s / (2 x c) rounded halves away from zero; s when c is 0.
int OrientationScoreOf(const CTextStatistics& statistics);

// The recognition parameters for a recognition mode: none for none; mode 0 is an
// internal error ("OrientationRecognizer" 358); otherwise a duplicate with
// attribute 0x80 set (mode 2) or cleared (mode 3), attribute 0x10000 cleared and
// a mixed text type (9) made plain (0).
OxObj::CPtr<IRecognizerParams> MakeRecognitionParams(IRecognizerParams* params, int mode);

class COrientationRecognizer {
public:
    // The parameters are used as they are for mode 0, else a duplicate adjusted to
    // the mode. Both images start as the given image and data.
    COrientationRecognizer(IRecognizerParams* params, int mode, Image::IImageDocument* image,
                           CImagePreprocessingData* data);
    virtual ~COrientationRecognizer() = default;
    COrientationRecognizer(const COrientationRecognizer&) = delete;
    COrientationRecognizer& operator=(const COrientationRecognizer&) = delete;

    // The image of codes 1 and 2; turned: it is the page turned a quarter (1) or the
    // page itself (0).
    void SetVerticalImage(Image::IImageDocument* image, int turned, CImagePreprocessingData* data);
    // Copies the sample to its code's list unless that list holds 16 already.
    // Internal errors "OrientationRecognizer" 169 for an empty rectangle, 196 for a
    // code outside 0-3.
    void AddSample(const COrientationSample& sample);
    int SampleCount(int code) const { return static_cast<int>(samples[code].size()); }

    // The quick pass over the first three samples of every code.
    bool RecognizeQuick(int& code);
    // The quick pass, then further stages of samples until one decides.
    bool Recognize(int& code);

    // Sufficient text: more than CharactersPerLine per line for several lines, more
    // than that for several words, else at least the single-word counts.
    bool IsSufficient(const COrientationSample& sample) const;
    // Whether x is a better reading than y (see the class comment in the source).
    bool IsBetter(const COrientationSample& x, const COrientationSample& y) const;

    // Tuning values; the table regions lower the first two and the majority score.
    int CharactersPerLine = 8;
    int CharactersOfSingleWord = 5;
    int CharactersOfSingleSecondKindWord = 4;
    int SupportedBestScore = 10;
    int MajorityScore = -16;
    int ComparisonMargin = 10;
    int DecisionScore = -833;
    int MinimumResults = 3;
    int QuickSamples = 3;

    // The most samples a code takes.
    static constexpr int MaxSamplesPerCode = 16;

private:
    struct CSampleRef {
        int code;
        int index;
    };

    OxObj::CPtr<IRecognizerParams> params;
    std::vector<COrientationSample> samples[4];
    std::vector<CSampleRef> results;
    int mark = -1;
    OxObj::CPtr<Image::IImageDocument> horizontalImage;
    OxObj::CPtr<CImagePreprocessingData> horizontalData;
    OxObj::CPtr<Image::IImageDocument> verticalImage;
    OxObj::CPtr<CImagePreprocessingData> verticalData;
    int verticalTurned = 0;

    COrientationSample& At(const CSampleRef& ref) { return samples[ref.code][ref.index]; }
    // Reads the samples, one recognition pass per image.
    void Read(const std::vector<CSampleRef>& toRead);
    void ReadOnImage(Image::IImageDocument* image, const std::vector<CSampleRef>& toRead, bool vertical);
    // The rotation code under which a sample of the code is read on its image.
    int RotationCodeOf(int code) const;
    bool IsConvincing(int code) const;
    // The samples at position index of every code that has one, in the order 0, 3, 1, 2.
    std::vector<CSampleRef> StageAt(int index) const;
    bool EvaluateStage(const std::vector<CSampleRef>& stage);
    int ResultsOfCode(int code) const;
    // -1 when there is none.
    int MajorityCode() const;
    // The best result of a code; internal error 966 when there is none.
    const COrientationSample& BestResultOf(int code);
    bool IsSupportedBest(bool longMarkedWordRequired);
    bool QuickPass(int& code);
};
