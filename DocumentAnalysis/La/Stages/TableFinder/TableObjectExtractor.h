#pragma once

// Finds the tables of one page region and hands them out as table document-model
// objects: the hypotheses finder proposes rectangles, the table analyzer finds the
// structure of each, every structure becomes a rated candidate, the candidates are
// grown along ruling lines and by rows and columns, filtered, and every survivor
// becomes one table object. In a text column the extractor also finds the tables'
// captions and the text beside them.
//
// One extractor serves one region: construct it, call Extract once or
// ExtractInRegion once or more, destroy it. The page objects are borrowed; the
// table objects go to the caller.

#include <memory>

#include "Page/Interpretation/TableDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Paragraphs/CaptionFinder.h"
#include "Stages/Paragraphs/ParagraphMaker.h"
#include "Core/Regions/RegionN.h"
#include "Stages/TableFinder/TableHypothesis.h"
#include "Stages/Tables/TableStructure.h"

// One rated table candidate: an analysed structure, where its hypothesis came from,
// its qualities and its caption paragraphs (not owned).
class CTableObjectCandidate {
public:
    CTableObjectCandidate(CTableStructure* structure, int source) : structure(structure), source(source) {}

    const CRectangularArea& Rect() const { return *structure; }
    // (c x q) >> 10.
    CQuality CombinedQuality() const { return CQuality::Product(contextQuality, quality); }
    // The content rectangle of the structure, computed once.
    const CRectangularArea& ContentRect();

    CTableStructurePtr structure;
    int source;
    CQuality quality;
    CQuality contextQuality;
    CQuality profileQuality;
    CParagraphPointers headerCaptions;
    CParagraphPointers footerCaptions;
    CParagraphPointers leftCaptions;
    CParagraphPointers rightCaptions;
};

using CTableObjectCandidateArray = OxObj::CPointerArray<CTableObjectCandidate>;
using CTableObjectArray = OxObj::CArray<CTableDocumentModelObject*>;
using CRectangularAreaArray = OxObj::CArray<CRectangularArea>;

// One possible new table edge found by growing a candidate by a band.
struct BandExtension {
    std::int32_t position = -1;
    std::int32_t separatorKinds = 0;
    std::int32_t splitThickness = -1;
    std::int32_t score = 0;
    bool rejected = false;
};
using CBandExtensionArray = OxObj::CArray<BandExtension>;

// The settings of the caption finder that a text-column caller passes on.
struct CTableCaptionFlags {
    bool a = false;
    bool b = false;
    bool c = false;
    bool d = false;
};

class CTableObjectExtractor {
public:
    static constexpr int MinCandidateQuality = 512;
    static constexpr int MinCombinedQuality = 512;

    // The table flags are the analysis call's table parameters (null: every kind of
    // table); the reference regions are read by one quality measure only.
    CTableObjectExtractor(const Rgn::CRegion& region, CImagesAndObjectsStore& store,
                          const OxObj::CArray<Rgn::CRegion>& referenceRegions, bool textHypothesesAllowed,
                          bool columnMode, bool analyzerMode, OxObj::IObject* tableFlags = nullptr);
    CTableObjectExtractor(const CTableObjectExtractor&) = delete;
    CTableObjectExtractor& operator=(const CTableObjectExtractor&) = delete;
    virtual ~CTableObjectExtractor();

    // Appends the tables of the region to the array (the caller owns them).
    void Extract(CTableObjectArray& tables);
    // The tables of a text column with their captions among the column's paragraphs,
    // and the lines, paragraphs and objects found beside the tables. The outputs are
    // emptied first (their entries deleted). The search for the tables depends on
    // the region and the page objects alone: a later call (the same region read
    // with other paragraphs) starts from the candidates the first one found, and
    // only their captions and the text beside them are found anew. The tables
    // of two calls share their structures, which nothing changes after the search.
    void ExtractInRegion(const CParagraphPointers& paragraphs, const CTableCaptionFlags& flags,
                         CTableObjectArray& tables, CLineArray& sideLines, CParagraphList& sideParagraphs,
                         CImageObjectList& sideObjects);

    // The generator mask of the call for the caller flag (1: the finder itself).
    int GetAnalysisMask(bool callerFlag) const;
    int MadeCount() const { return madeCount; }
    const CTableObjectCandidateArray& Candidates() const { return candidates; }

    // Steps, open to the tests -------------------------------------------------------
    void FindTables();
    void CollectHypotheses(CTableHypothesisArray& hypotheses);
    void AnalyzeHypotheses(const CTableHypothesisArray& hypotheses);
    void ExpandAndFilter();
    // Adds a candidate for each part of a candidate between its rows of
    // prose (notes, captions), so that tables stacked with text between
    // them are found each on its own.
    void AddPartsBetweenProseRows(CRectangularAreaArray& tried);
    void AddPartsBetweenProseRows(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                  CTableObjectCandidateArray& out);
    // A rated candidate of the structure, or null when a cell lies outside the region.
    CTableObjectCandidate* MakeCandidate(CTableStructure* structure, int source);
    void RateCandidate(CTableObjectCandidate& candidate);
    void PrepareLines();
    void FindLineWords(const CRectangularArea& band, OxObj::CArray<CImageObject*>& out) const;

    // Expansion along ruling lines.
    void ExpandHorizontally(CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void ExpandVertically(CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void ExpandByWhiteSeparators(CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void ExpandAlongRules(CRectangularAreaArray& tried, CTableObjectCandidateArray& out, bool vertical);
    void ExpandBySeparators(CTableObjectCandidateArray& from, CRectangularAreaArray& tried,
                            CTableObjectCandidateArray& out);
    void ExtendAlongHorizontalRules(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                    CTableObjectCandidateArray& out);
    void ExtendAlongVerticalRules(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                  CTableObjectCandidateArray& out, bool whiteSeparators = false);
    void CollectSeparatorsAcross(const CRectangularArea& rect, const CImageObjectList& list, bool vertical,
                                 OxObj::CArray<CImageObject*>& out) const;
    CRectangularArea WidenToRuleEnds(const CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& rules,
                                     bool left, bool right) const;
    CRectangularArea HeightenToRuleEnds(const CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& rules,
                                        bool top, bool bottom) const;
    CRectangularArea GrowToRuleEnds(const CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& rules,
                                    int nearSide, bool nearAsked, bool farAsked) const;
    void CollectRuleEnds(const OxObj::CArray<CImageObject*>& rules, const CRectangularArea& rect, int side,
                         OxObj::CArray<int>& out) const;
    int FindDenseValue(const OxObj::CArray<int>& values) const;
    void AdjustEdge(CRectangularArea& rect, int side) const;
    int FindSeparatorEdge(const CRectangularArea& band, int side) const;
    static void BuildProjection(const OxObj::CArray<CImageObject*>& objects, const CRectangularArea& band, int minSize,
                                bool alongX, OxObj::CArray<int>& profile);
    CTableObjectCandidate* TryExpandedRect(const CRectangularArea& rect, const CTableObjectCandidate& c,
                                           CRectangularAreaArray& tried, bool horizontal);
    bool IsKnownRect(const CRectangularArea& rect, CRectangularAreaArray& tried, int tolXPoints, int tolYPoints) const;

    // Growth by rows and columns.
    void ExpandByStructure(CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void ExpandCandidateByStructure(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                    CTableObjectCandidateArray& out);
    void ExpandRows(CTableObjectCandidate& c, CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void ExpandColumns(CTableObjectCandidate& c, CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
    void FindRowExtensions(CTableObjectCandidate& c, bool up, CBandExtensionArray& out);
    void FindColumnExtensions(CTableObjectCandidate& c, bool left, CBandExtensionArray& out);
    void FilterRowExtensions(CBandExtensionArray& extensions) const;
    void FilterColumnExtensions(CBandExtensionArray& extensions) const;
    static bool IsPreferredRowExtension(const BandExtension& a, const BandExtension& b);

    // Band boundaries and band evaluation.
    CSplitPointPtr FindRowBorderSplit(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects,
                                      const CRectangularArea& band, int mh) const;
    CSplitPointPtr FindNearestSeparatorSplit(const CRectangularArea& band, bool up, int mh) const;
    CSplitPointPtr SplitFromProfile(const OxObj::CArray<int>& profile, const CTableObjectCandidate& c, bool up,
                                    bool atEdge) const;
    void FindGapPositions(const OxObj::CArray<int>& profile, int h, const CRectangularArea& strip, bool left,
                          OxObj::CArray<int>& out) const;
    static int ChooseGapPosition(int h, int first, int last, bool towardsStart);
    void EvaluateRowBand(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects,
                         const CRectangularArea& band, bool strict, BandExtension& x) const;
    void EvaluateColumnBand(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects,
                            const CRectangularArea& band, BandExtension& x) const;
    void EvaluateBand(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects, bool rowBand,
                      const CRectangularArea& band, bool strict, BandExtension& x) const;

    // Filters.
    void RemoveLowQuality(CTableObjectCandidateArray& candidates) const;
    void RemoveLowCombinedQuality(CTableObjectCandidateArray& candidates) const;
    void RemoveOutsideRegion(CTableObjectCandidateArray& candidates) const;
    void FilterByWidth(CTableObjectCandidateArray& candidates) const;
    void FilterOverlapping(CTableObjectCandidateArray& candidates) const;
    void RemoveVerticallyOverlapping();
    bool IsCleanlyFramed(CTableObjectCandidate& c) const;
    bool IsFreeAtSides(CTableObjectCandidate& c) const;
    bool HasBlockingContent(const CRectangularArea& band) const;
    OxObj::CDynamicBitSet FindOverlapping(const CTableObjectCandidateArray& candidates, const CTableObjectCandidate& c,
                                          const OxObj::CDynamicBitSet& alive) const;
    void SelectAmongOverlapping(CTableObjectCandidateArray& candidates, OxObj::CDynamicBitSet& alive) const;

    // Captions and side text.
    void FindCaptionsAndSideText(const CParagraphPointers& paragraphs, const CTableCaptionFlags& flags,
                                 CLineArray& sideLines, CParagraphList& sideParagraphs, CImageObjectList& sideObjects);
    void RemoveSharedCaptions();
    int GetWeightedReferenceHeight() const;
    static bool IsCrossedByParagraph(const CParagraphDocumentModelObject& p, const CParagraphPointers& paragraphs);

    // Table objects.
    void CreateTableObjects(CTableObjectArray& tables);
    void ReanalyzeSingleLineTables(CTableObjectArray& tables);

    int ReferenceHeight(const CTableObjectCandidate& c) const;
    CExtractedImageObjects& Objects() const;
    CRectangularArea RegionRect() const { return regionRect; }

protected:
    // The table analysis of one rectangle (null when it finds no structure).
    virtual CTableStructurePtr AnalyzeTableRect(const CRectangularArea& rect, int mask, bool fallback);

private:
    const Rgn::CRegion& region;
    CImagesAndObjectsStore& store;
    const OxObj::CArray<Rgn::CRegion>& referenceRegions;
    bool textHypothesesAllowed;
    bool columnMode;
    bool analyzerMode;
    OxObj::IObject* tableFlags;
    bool linesPrepared = false;
    CImageObjectList lines;
    CImageObjectList possibleLines;
    CObjectsMap<CImageObject> linesMap;
    CTableObjectCandidateArray candidates;
    // The candidates as the search left them, before captions were found for
    // them; kept for the next ExtractInRegion once a search has run.
    CTableObjectCandidateArray searched;
    bool searchDone = false;
    int madeCount = 0;
    CRectangularArea regionRect;

    CTableObjectCandidate* AnalyzeRect(const CRectangularArea& rect, int source, bool firstAnalysis);
    void CollectPageObjects(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& out) const;
    CTableDocumentModelObject* CreateTableObject(CTableObjectCandidate& c) const;
    CTableDocumentModelObject* ReanalyzeTableObject(CTableDocumentModelObject& object);
    void TryGrownRect(CTableObjectCandidate& c, CRectangularArea rect, CRectangularAreaArray& tried,
                      CTableObjectCandidateArray& out);
    void TryRowExtensions(CTableObjectCandidate& c, const CBandExtensionArray& extensions, CRectangularAreaArray& tried,
                          CTableObjectCandidateArray& out);
    void TryColumnExtensions(CTableObjectCandidate& c, const CBandExtensionArray& extensions, bool left,
                             CRectangularAreaArray& tried, CTableObjectCandidateArray& out);
};

// Moves every candidate of from to the end of to.
void MoveCandidates(CTableObjectCandidateArray& from, CTableObjectCandidateArray& to);
