#pragma once

// The recognition lines extractor: the horizontal text lines of one text block,
// found from the page's extracted objects for the host's recogniser.
//
// Method: the rows of the block get two projection profiles of the ink of the
// objects that the block's text type counts as text (P: runs per row, S: black
// pixels per row). P is cut into line hypotheses at its valleys and at the
// given row boundaries; a fixed sequence of merge and delete rules then joins
// hypotheses that are one line (touching bodies, a filled gap, a line of
// accents, magnetic-ink characters cut in two) and drops those that are no
// text or too small; last, every line gets its body, its outer band, its drop
// capitals and its bounding rectangle.
//
// Order of calls: construct, Run once, read the lines and the drop caps.
// Coordinates: the region handed in is in image pixels; everything inside the
// extractor, lines included, is in extraction coordinates (image / f, f the
// reduction factor). Every failure is an internal error of "RecLinesExtractor".

#include <cstdint>

#include "Host/Params.h"
#include "Stages/RecognitionLines/ParamBasedOnTextType.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImage.h"

#include <vector>

// One line hypothesis: its body [top, bottom), the band it may occupy, the
// peak of the profile and the objects that lie on it (sorted by left edge).
struct CRecLineHypothesis {
    int bottom = 0;
    int top = 0;
    int outerTop = 0;
    int outerBottom = 0;
    int peakHeight = 0;
    int peakRow = 0;
    OxObj::CArray<CImageObject*> objects;
    OxObj::CArray<CImageObject*> secondObjects;
    // Inserted between two row boundaries.
    bool forced = false;
    // Its body may not be re-fitted.
    bool fixed = false;
    // The bounding rectangle of its letters; empty until the last step.
    OxObj::CRect rect;

    int Height() const { return bottom - top; }
};

// A drop capital beside the first lines of the block.
struct CRecDropCap {
    // The capital with the letters beside it cut away.
    OxObj::CRect outer;
    // The object's own rectangle clipped to outer for an inverted-zone object, else outer.
    OxObj::CRect inner;
    int lineIndex = 0;
    // The capital is a word the page supplied itself.
    bool suppliedWord = false;
    // Its object carries flag bit 0x1.
    bool flagged = false;
};

class CRecLinesExtractor {
public:
    // store: the block's images and objects (objects and their indexed component
    // image are read, the components' marks written); extra: a further object list
    // or null; region: the block in image pixels; rowBoundaries: ascending page y
    // positions in image pixels, taken over (the caller's array is left empty).
    // Internal errors: null parameters (221), boundaries not strictly ascending
    // (224), an impossible extraction resolution (318), a region wholly outside the
    // objects' page (347).
    CRecLinesExtractor(const CImagesAndObjectsStore& store, CImageObjectList* extra, IRecognizerParams* params,
                       const Rgn::CRegion& region, OxObj::CArray<int>& rowBoundaries);
    ~CRecLinesExtractor();
    CRecLinesExtractor(const CRecLinesExtractor&) = delete;
    CRecLinesExtractor& operator=(const CRecLinesExtractor&) = delete;

    // Finds the lines; nothing is done for an empty region.
    void Run();

    int GetLineCount() const { return lines.Size(); }
    const CRecLineHypothesis& GetLine(int index) const { return *lines[index]; }
    const OxObj::CArray<CRecDropCap>& GetDropCaps() const { return dropCaps; }
    const OxObj::CRect& GetRect() const { return rect; }
    const CImagesAndObjectsStore& GetStore() const { return store; }
    IRecognizerParams* GetParams() const { return params; }
    const CTextTypeParams& GetTextTypeParams() const { return typeParams; }
    int GetExtractionResolution() const { return res; }

private:
    const CImagesAndObjectsStore& store;
    CExtractedImageObjects* objectSet = nullptr;
    IRecognizerParams* params = nullptr;
    int imageResolution = 0;
    int res = 0;
    bool fixedSet = false;
    CImageObjectList* extraObjects = nullptr;
    Rgn::CRegion region;
    OxObj::CRect rect;
    OxObj::CArray<int> rowBoundaries;
    OxObj::CArray<CImageObject*> blockObjects;
    OxObj::CArray<CImageObject*> whiteObjects;
    OxObj::CArray<int> runProfile;
    OxObj::CArray<int> inkProfile;
    OxObj::CArray<CRecLineHypothesis*> lines;
    OxObj::CArray<CRecDropCap> dropCaps;
    CTextTypeParams typeParams;

    bool IsType(int type) const { return IsTextOfType(*params, type); }
    int P(int row) const { return runProfile[row - rect.top]; }
    int S(int row) const { return inkProfile[row - rect.top]; }
    int Sum(const OxObj::CArray<int>& profile, int from, int to) const;
    int Min(const OxObj::CArray<int>& profile, int from, int to) const;
    int Max(const OxObj::CArray<int>& profile, int from, int to) const;
    int ProfileMass(const CRecLineHypothesis& line) const { return Sum(runProfile, line.top, line.bottom); }

    void PrepareRegion();
    void CollectObjects();
    void MarkComponents();
    void BuildProfiles();
    // Supplied words add their width over the band from ascender to baseline.
    void AddSuppliedWords();
    // Letters too small or too dense to profile run by run.
    bool IsTinyText() const;
    // The profiles from the marked runs of the indexed image inside the region.
    void AddRuns(const CIndexedRLEImage& image, const OxObj::CArray<std::int32_t>& marks,
                 const OxObj::CArray<int>& heights);
    // The profiles from the marked ink closed across rows and gaps, so that tiny
    // letters count as one body per line.
    void AddClosedImage(const CIndexedRLEImage& image, const OxObj::CArray<std::int32_t>& marks);
    void SmoothProfile();
    void BuildHypotheses();
    void AddHypothesis(int from, int to, int peakRow);
    int FindBottom(int from, int to, int peakRow) const;
    int FindTop(int from, int to, int peakRow) const;
    int CentreRow(int from, int to) const;
    void AssignObjects();

    // The merge and delete rules.
    bool MergeWithNext(int index, bool fixed);
    void Merge(CRecLineHypothesis& upper, const CRecLineHypothesis& lower, bool fixed);
    void Delete(int index);
    bool MergeTouching();
    bool MergeClose();
    bool MergeConnected();
    bool MergeHalves();
    bool MergeScriptDiacritics();
    void DeleteNonText();
    void DeleteSmall();
    bool InsertForcedLines();
    void DeleteBadDashes();
    void MergeIntoOneLine();
    bool GapFilled(const CRecLineHypothesis& a, const CRecLineHypothesis& b, int mode) const;
    bool CloseShape(const CRecLineHypothesis& a, const CRecLineHypothesis& b, bool& fixed) const;
    bool DiacriticAbove(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const;
    bool DiacriticBelow(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const;
    bool Cmc7Split(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const;
    bool Connected(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const;
    bool HalfOf(const CRecLineHypothesis& a, const CRecLineHypothesis& b, const CRecLineHypothesis* neighbour) const;
    bool IsNonText(int index) const;

    // The fitting steps.
    void ComputeOuterBounds();
    void AdjustBoundsByObjects();
    void FindDropCaps();
    void ComputeLineRectangles();
};

namespace RecLines {

// Run-length rows as plain run lists (no terminator).
using TRows = std::vector<std::vector<RLELine::CRun>>;
// The runs sorted, overlapping and touching runs joined.
std::vector<RLELine::CRun> NormalizedRow(std::vector<RLELine::CRun> runs);
// Every row but the first and last three becomes itself united with what the
// three rows above and the three rows below both hold: gaps across rows of
// up to five rows are bridged where ink lies on both sides.
TRows CloseRowsAcross(const TRows& rows);
// A run-length image of the rows.
OxObj::CPtr<CRLEImageData> PackRows(const TRows& rows, int width);

} // namespace RecLines
