#pragma once

// The line extractor: turns the objects of one text area into horizontal text lines
// (line document-model objects). It finds the rows of text with the line kernel
// extractor, makes one line per kernel, attaches the area's words to the lines, then
// punctuation and diacritics, optionally adds rows of letter pieces, filters and
// finishes the lines, finds drop capitals, splits objects that reach over several
// lines, and reports the lines, the noise (objects of the area that belong to no
// line), the failure intervals (row bands of rejected lines widened to the gaps
// between the remaining lines) and the drop caps.
//
// Within an analysis pass an extraction of the same area, objects, excluded
// intervals and switches as an earlier one gives a copy of that one's outputs
// (LineExtractionCache.h).
//
// An extractor lives for one area and one call of Extract or ExtractSingleLine.
// Marks (crossing: the object spans the gap between two kernels; taken: it belongs
// to a line or a drop cap) are kept in a table of the extractor.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineKernelExtractor.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Core/Regions/RegionN.h"

class CIndexedRLEImage;

// A band of rows [start, end).
struct CLineInterval {
    std::int16_t start = 0;
    std::int16_t end = 0;
};

using CLineArray = OxObj::CPointerArray<CLineDocumentModelObject>;
using CDropCapArray = OxObj::CPointerArray<CDropCapDocumentModelObject>;

// The switches of one extraction.
struct CLineExtractionOptions {
    // Take the words and the image of the inverted (light-on-dark) layer.
    bool inverted = false;
    bool findDropCaps = false;
    // Wider diacritic zones; also the kernel extractor's detail flag.
    bool diacriticVariant = false;
    // Handed to line finishing and to the word quality of lines.
    bool finishingFlag = false;
    // Admit unclassified objects as words and add rows of letter pieces.
    bool letterPieces = false;
    // Group letter pieces vertically; the single-piece rule of rows is off.
    bool pieceFlag = false;
};

class CLineExtractor {
public:
    // Internal errors "LineExtractor.cpp" 957 for an empty area, 958 for excluded
    // intervals not sorted by start.
    CLineExtractor(const Rgn::CRegion& area, CExtractedImageObjects& objects,
                   const OxObj::CArray<CLineInterval>& excluded, const CLineExtractionOptions& options);

    // The lines sorted by lower bound (the array is emptied first), the drop caps,
    // the failure intervals sorted by start, the noise and the objects the extractor
    // made (owned by the list).
    void Extract(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CLineInterval>& failures,
                 OxObj::CArray<CImageObject*>& noise, CImageObjectList& newObjects);
    // The one line of an area that holds one, or null; internal error
    // "LineExtractor.cpp" 1137 when more than one line is left.
    CLineDocumentModelObject* ExtractSingleLine(CDropCapArray& dropCaps, OxObj::CArray<CImageObject*>& noise);
    // Sets the quality of every line that is not a letter-piece line.
    void RateLines(CLineArray& lines) const;
    // Widens each failure interval to the gap between the rectangles of the remaining
    // lines around it (lines sorted by their text bands); open for the tests.
    static void MoveFailureBorders(const CLineArray& lines, OxObj::CArray<CLineInterval>& failures);

    int Resolution() const { return resolution; }

private:
    Rgn::CRegion area;
    CExtractedImageObjects& objects;
    const OxObj::CArray<CLineInterval>& excluded;
    CLineExtractionOptions options;
    int resolution;
    int smoothingRadius;
    const CIndexedRLEImage* image = nullptr;
    OxObj::CArray<CImageObject*> areaObjects;
    CObjectsMap<CImageObject> objectsMap;
    std::vector<CLineKernel> kernels;
    std::vector<int> strokeProfile;
    int strokeProfileTop = 0;
    std::unordered_map<const CImageObject*, std::uint32_t> marks;

    // Marks.
    bool IsCrossing(const CImageObject* object) const;
    bool IsTaken(const CImageObject* object) const;
    void SetMark(const CImageObject* object, std::uint32_t mark, bool value);
    void SetTaken(const CImageObject* object, bool value);
    void ReleaseWords(const CLineDocumentModelObject* line);

    CLineRatingOptions RatingOptions(bool firstPass) const;
    void FindObjectsInBand(int top, int bottom, OxObj::CArray<CImageObject*>& found) const;

    // The extraction itself, without the pass's kept extractions.
    void ExtractAnew(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CLineInterval>& failures,
                     OxObj::CArray<CImageObject*>& noise, CImageObjectList& newObjects);

    // Phases of Extract.
    void ExtractKernels(const OxObj::CArray<CImageObject*>& goodText);
    void CollectGoodText(OxObj::CArray<CImageObject*>& goodText, int minimalQuality, bool withMarks) const;
    void ApplyExcludedIntervals();
    void MarkCrossingObjects();
    CLineDocumentModelObject* CreateLine(int upper, int lower, bool textFlag) const;
    void AddObjectToLine(CLineDocumentModelObject* line, CImageObject* object);
    void BandCandidates(const CLineDocumentModelObject* line, OxObj::CArray<CImageObject*>& candidates) const;
    void AttachWords(CLineDocumentModelObject* line, bool firstPass);
    bool FitsLine(const CImageObject* object, const CLineDocumentModelObject* line) const;
    bool PassesPunctuationTest(const CImageObject* object, const CLineDocumentModelObject* line) const;
    bool PassesDiacriticTest(const CImageObject* object, const CLineDocumentModelObject* line) const;
    bool IsNothingBetween(const CImageObject* object, const CLineDocumentModelObject* line) const;
    // One sweep of a test over the lines; true when it attached anything.
    bool Sweep(CLineArray& lines, bool diacritics);
    void RunPunctuationSweeps(CLineArray& lines);
    void FilterLines(CLineArray& lines, OxObj::CArray<CLineInterval>& failures);
    // Fits the band of a line whose words do not reach it to the words, when the rows
    // the band has beyond them hold the ink of a text standing apart on the same level.
    void FitBandWidenedBeside(CLineDocumentModelObject* line) const;
    void RemoveLine(CLineArray& lines, int index, OxObj::CArray<CLineInterval>* failures);
    void FillNoise(OxObj::CArray<CImageObject*>& noise) const;
    void AddLetterPieceRows(CLineArray& lines);

    // Drop caps, split objects, failed lines and rating.
    void FindDropCaps(const CLineArray& lines, const OxObj::CArray<CImageObject*>& noise, CDropCapArray& dropCaps);
    CQuality RateDropCap(const OxObj::CArray<CImageObject*>& candidate, const CLineArray& lines) const;
    // Whether the rectangle lies in the top or the bottom fifth of the page.
    bool InHeadOrFoot(const CRectangularArea& rect) const;
    void ResolveOverlappingDropCaps(CDropCapArray& dropCaps);
    void DeleteDropCap(CDropCapArray& dropCaps, int index);
    void RemoveContradictedDropCaps(const CLineArray& lines, CDropCapArray& dropCaps,
                                    OxObj::CArray<CImageObject*>& noise);
    void SplitObjectsOverLines(CLineArray& lines, const OxObj::CArray<CImageObject*>& noise,
                               CImageObjectList& newObjects);
    bool SplitObject(CImageObject* object, CLineArray& lines, CImageObjectList& newObjects);
    void CutDottedSeparators(CLineArray& lines, CImageObjectList& newObjects);
    void RejectFailedLines(CLineArray& lines, const OxObj::CArray<CImageObject*>& noise,
                           OxObj::CArray<CLineInterval>& failures);
    bool IsSpoiled(CLineDocumentModelObject* line, const OxObj::CArray<CImageObject*>& noise,
                   const std::vector<const CImageObject*>& invertedZones,
                   const OxObj::CArray<CLineInterval>& failures) const;
    void MergeFailureIntervals(const CLineArray& lines, OxObj::CArray<CLineInterval>& failures) const;
    CQuality StrokePeakQuality(const CLineDocumentModelObject& line) const;
};

// No line's lower text bound exceeds the next line's.
bool AreLinesSortedByLowerBound(const CLineArray& lines);
// No interval's start exceeds the next interval's start.
bool IsIntervalListSorted(const OxObj::CArray<CLineInterval>& intervals);
// The first index whose line has a larger lower bound than the given line's.
int FindLinePosition(const CLineDocumentModelObject& line, const CLineArray& lines);
// Of two neighbouring lines that do not lie strictly one above the other, the one of
// smaller height is deleted; its words are appended to released (when given).
void RemoveOverlappingLines(CLineArray& lines, OxObj::CArray<CImageObject*>* released = nullptr);
// The rectangle between two rectangles that do not touch: along each axis the span
// between them where they lie apart and their common span where they overlap; where
// they meet edge-on, the last position of one and the first of the other. Never empty
// for two such rectangles, as they lie apart along at least one axis.
CRectangularArea GapRectangleBetween(const CRectangularArea& a, const CRectangularArea& b);
