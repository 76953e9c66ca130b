#pragma once

// Decides how a page image is turned: orientation code 0 (upright), 1 (turned 90
// degrees), 2 (turned -90 degrees) or 3 (upside down), or at least whether its text
// runs horizontally (codes 0 and 3) or vertically (1 and 2). Three kinds of
// evidence meet here: the host's restrictions on the codes (attributes 0x80,
// 0x100 and 0x200 of the block preprocessing parameters exclude codes 1, 2 and 3),
// the statistics of the text lines found in each direction, and the host's
// recogniser reading sample lines under each candidate code.
//
// Built on the caller's stack for one call. Every caller asks CanUseRecognition
// first; an undecided answer (false) leaves the caller's default (code 0,
// horizontal).

#include <vector>

#include "Host/Params.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"

class COrientationRecognizer;

class COrientationExpert {
public:
    // The axis the layout shows.
    enum TAxis { Axis_Undecided = 0, Axis_Horizontal = 1, Axis_Vertical = 2 };

    // mode: the recognition mode of the orientation recogniser (0 for the host's
    // orientation operation, 2 or 3 for the analyzers). Internal errors
    // "OrientationExpert" 240 when the block parameters exclude codes 1, 2 and 3,
    // "Object" 252 for no store, 245 for a store without extracted objects.
    COrientationExpert(CImagesAndObjectsStore* store, IRecognizerParams* recognitionParams,
                       IBlockPreprocessingParams* blockParams, CImagePreprocessingData* data, int mode);
    ~COrientationExpert();
    COrientationExpert(const COrientationExpert&) = delete;
    COrientationExpert& operator=(const COrientationExpert&) = delete;

    // True unless recognition is required and there are no recognition parameters.
    bool CanUseRecognition(bool recognitionRequired) const;
    // The orientation code; weak is set when the evidence was thin. False: undecided.
    bool DetectOrientation(int& code, bool& weak);
    // Whether the text runs horizontally. False: undecided (horizontal stays true).
    bool IsTextHorizontal(bool& horizontal, bool& weak);

    // The candidate codes in the order they are tried: 0, then 1, 3 and 2 unless excluded.
    std::vector<int> CandidateCodes() const;
    // The axis by the layout alone.
    TAxis DetectAxisByLayout();

    // The elongation parameters of the line statistics (5, 5, 10 and 3); the table
    // code uses 2, 32767, 0 and 2. Negative values are internal errors
    // "OrientationExpert" 331, 342 and 364.
    void SetElongationFactor(int value);
    void SetElongatedCountRatio(int value);
    void SetMinimumElongatedCount(int value) { MinimumElongatedCount = value; }
    void SetAspectRatio(int value);

    // The region services of the table code. PrepareRegionCaches takes the page's
    // components, supplied words and black separators that overlap the table
    // rectangle (a second call is internal error "ObjectsMap" 92).
    void PrepareRegionCaches(const CRectangularArea& table);
    // The text axis of a cell from its own lines (true: horizontal): the union of
    // the cell's components and words, the mean thickness of its lines across and
    // their summed length (-1 and untouched when there are none).
    bool DetectRegionAxis(const CRectangularArea& cell, bool inverted, CRectangularArea& textRect, int& thickness,
                          int& length);
    // The orientation of a cell read by the recogniser under each candidate code.
    // Internal errors "OrientationExpert" 1387 for an empty cell, 1388 for fewer
    // than two candidates.
    bool DetectRegionOrientation(const CRectangularArea& cell, bool inverted, const std::vector<int>& candidates,
                                 int& code);

private:
    int ElongationFactor = 5;
    int ElongatedCountRatio = 5;
    int MinimumElongatedCount = 10;
    int AspectRatio = 3;

    // Lines longer than ElongationFactor times their thickness, and the sums of
    // squared lengths and of areas.
    struct CElongation {
        int count = 0;
        long long squaredLength = 0;
        long long area = 0;
    };
    // The objects of the region caches, by colour.
    struct CRegionCache {
        std::vector<const CConnectedComponent*> components;
        std::vector<CImageObject*> words;
    };

    struct CDirection {
        // Word objects made here, owned.
        CImageObjectList words;
        // Lines, owned; their words are those above and supplied words of the page.
        CImageObjectList lines;
        // The lines by decreasing length along the direction.
        std::vector<CImageObject*> sorted;
        bool built = false;
    };

    OxObj::CPtr<CImagesAndObjectsStore> store;
    OxObj::CPtr<IRecognizerParams> recognitionParams;
    OxObj::CPtr<IBlockPreprocessingParams> blockParams;
    OxObj::CPtr<CImagePreprocessingData> preprocessingData;
    int recognitionMode;
    int resolution;
    DWORD restrictions = 0;

    OxObj::rational wideObjectRatio{7, 2};
    int minimumObjectCount = 5;
    OxObj::rational minimumObjectShare{1, 10};
    OxObj::rational wideAreaRatio{3, 2};
    int areaFactor = 64;
    int countRatio = 10;
    int lengthRatio = 7;
    int minimumLineCount = 10;
    int minimumComponentSize;
    int minimumSampleThickness;
    int minimumSampleLength;
    OxObj::rational sampleElongation{3, 2};

    CDirection horizontalLines;
    CDirection verticalLines;
    // The region of the vertical samples turned a quarter, with its data.
    OxObj::CPtr<CImagesAndObjectsStore> turnedStore;
    OxObj::CPtr<CImagePreprocessingData> turnedData;
    CDirection turnedLines;
    bool turnedStoreTried = false;
    CRegionCache regionCaches[2];
    std::vector<const CImageObject*> regionSeparators;
    Rgn::CRegion separatorRegion;
    bool regionCachesBuilt = false;

    bool Excludes(DWORD attribute) const { return (restrictions & attribute) != 0; }
    bool IsCJKPage() const;
    bool IsWideObjectPage() const;
    TAxis DecideByLineStatistics();
    // Builds the lines of a direction of a store once.
    CDirection& LinesOf(bool horizontal);
    void BuildLines(CImagesAndObjectsStore& source, bool horizontal, CDirection& direction) const;
    void BuildGroupLines(CImagesAndObjectsStore& source, bool horizontal, const CConnectedComponentList& components,
                         const std::vector<CImageObject*>& suppliedWords, CDirection& direction) const;
    CElongation ElongationOf(const std::vector<CImageObject*>& lines, bool horizontal, long long areaLimit) const;
    TAxis DecideByElongation(const CElongation& h, const CElongation& v) const;
    // The sample lines of a direction, at most 16.
    std::vector<CImageObject*> SampleLines(const CDirection& direction, bool horizontal) const;
    // Recognition with horizontal or vertical samples first; false: undecided.
    bool Recognize(bool horizontalFirst, int& code);
    void AddHorizontalSamples(COrientationRecognizer& recognizer);
    void AddVerticalSamples(COrientationRecognizer& recognizer);
    bool PrepareTurnedStore(const std::vector<CImageObject*>& lines);
};

// Moves the code to the front of the candidates (exchanging it with the first) or
// appends it when it is not there.
void MoveCodeToFront(std::vector<int>& codes, int code);

// Whether a simple object is solid: 2 x its black pixels over the larger of its run
// counts reaches the smaller side of its rectangle. Other objects are never solid.
bool IsSolidObject(const CImageObject* object);
