#pragma once

// The line kernel extractor: finds the row extents (kernels) of the text lines of one
// area. It works from the row profiles of the black runs that belong to the area's
// text components and from the baselines and ascenders of supplied text words, and
// reconciles the two. From the profiles it builds a hypothesis of lines, merges lines
// that belong together and removes tails (ascender or descender parts of a
// neighbouring line that form a peak of their own), lines that are too small and
// lines without words.
//
// Construct it over the area (profiles and supplied-text kernels are built at once),
// then ask once for all kernels or for the single kernel of a one-line area.

#include <memory>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Regions/RegionN.h"

class CImageObject;
class CIndexedRLEImage;
class CLinesDetectionHypothesis;
struct CLineListNode;
struct CInterlineListNode;

struct CLineKernel {
    // Page row of the first row.
    int top = 0;
    // Page row after the last row.
    int bottom = 0;
    // The kernel has exactly the extent of a kernel taken from supplied text.
    bool isText = false;
};

class CLineKernelExtractor {
public:
    // Objects are the area's image objects (not owned); the image is the indexed
    // run-length image of the page layer the objects come from. Internal errors
    // "LineKernelExtractor" 154 and 308 for an empty area, 162 for an area outside the
    // image, 344 and 375 for supplied words of another direction or with their lines
    // in the wrong order.
    CLineKernelExtractor(const Rgn::CRegion& area, const CIndexedRLEImage& image,
                         const OxObj::CArray<CImageObject*>& objects, int resolution, int smoothingRadius, bool detail);
    ~CLineKernelExtractor();

    // Empties the output and fills it with the area's kernels in page rows, sorted by bottom.
    void ExtractKernels(OxObj::CArray<CLineKernel>& kernels);
    // The kernel of an area that holds one line, or null.
    std::unique_ptr<CLineKernel> FindSingleKernel();

    // Runs per row, unsmoothed, counted from the area top.
    const std::vector<int>& RawStrokeProfile() const { return rawStrokes; }
    int AreaTop() const { return areaTop; }
    const std::vector<int>& BlackProfile() const { return black; }
    const std::vector<int>& StrokeProfile() const { return strokes; }
    const OxObj::CArray<CLineKernel>& TextKernels() const { return textKernels; }

private:
    const OxObj::CArray<CImageObject*>& objects;
    int resolution;
    int smoothingRadius;
    bool detail;
    int areaTop = 0;
    OxObj::CArray<CLineKernel> textKernels;
    std::vector<int> black;
    std::vector<int> rawStrokes;
    std::vector<int> strokes;

    void BuildTextKernels(const Rgn::CRegion& area);
    void BuildProfiles(const Rgn::CRegion& area, const CIndexedRLEImage& image);

    // The line of a profile segment [start, end) with its peak.
    CLineListNode LineFromPeak(int start, int end, int peak, int peakRow) const;
    void BuildFirstHypothesis(CLinesDetectionHypothesis& hypothesis) const;
    void MergeLines(CLinesDetectionHypothesis& hypothesis) const;
    int SeparationQuality(const CInterlineListNode* interline) const;
    bool IsTailOf(const CLineListNode* tail, const CLineListNode* neighbour, const CInterlineListNode* interline) const;
    bool IsSureTailOf(const CLineListNode* tail, const CLineListNode* neighbour,
                      const CInterlineListNode* interline) const;
    void RemoveTails(CLinesDetectionHypothesis& hypothesis) const;
    void RemoveSmallLines(CLinesDetectionHypothesis& hypothesis) const;
    void RemoveLinesWithoutWords(CLinesDetectionHypothesis& hypothesis) const;
    void CombineWithTextKernels(OxObj::CArray<CLineKernel>& kernels);
};
