#pragma once

// Finds the tables of contents of one text area: blocks of at least four lines that a
// lane of white space (a splitter) cuts into a title side and a page-number side. For
// each lane the lines of both sides are extracted again, the reading is rated, the
// lines pair up across the lane into entries (often joined by a dotted leader), and a
// header and a footer are split off the lines that are in no entry. The table object
// rates itself when it is built.
//
// An extractor serves one call of ExtractBest (the single best table of the area) or
// ExtractAll (every table of a column). The new lines and image objects of every table
// built go to the caller, also of tables dropped later. Checks are internal errors
// ("TableOfContentsObjectExtractor").

#include <memory>
#include <vector>

#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/TableOfContentsSplitterSearch.h"
#include "Core/Regions/RegionN.h"

using CTableOfContentsArray = OxObj::CPointerArray<CTableOfContentsDocumentModelObject>;

// One lane's reading of a set of lines; it owns the lines it extracted again.
struct CTableOfContentsHypothesis {
    CRectangularArea rect;
    CLineArray leftLines;
    CLineArray rightLines;
    CLineArray throughLines;
    // The objects the line extractors made for it.
    CImageObjectList objects;
    CQuality quality;
};

using CTableOfContentsHypotheses = std::vector<std::unique_ptr<CTableOfContentsHypothesis>>;

class CTableOfContentsObjectExtractor {
public:
    // lines: the area's text lines sorted by lower text bound (not owned; internal error
    // 847 otherwise). The flags go to every line extraction as its diacritic variant,
    // finishing, letter-pieces and piece flags; f3 also to the table's Build.
    CTableOfContentsObjectExtractor(const Rgn::CRegion& area, CExtractedImageObjects& objects,
                                    const OxObj::CArray<CLineDocumentModelObject*>& lines,
                                    const OxObj::CArray<CLineInterval>& failureIntervals, bool f1, bool f2, bool f3,
                                    bool f4);

    // The best table of the whole area (owned by the caller), or null. None when a line
    // extraction of the area failed somewhere or a separator crosses a line. The
    // outputs are emptied first.
    CTableOfContentsDocumentModelObject* ExtractBest(CLineArray& linesOut, CImageObjectList& objectsOut);
    // Every table over the runs of lines that no separator crosses, appended to tables.
    // The outputs are emptied first.
    void ExtractAll(CTableOfContentsArray& tables, CLineArray& linesOut, CImageObjectList& objectsOut);

    // A vertical black separator, or three strong vertical white ones, within the line.
    bool IsLineCrossedBySeparators(const CLineDocumentModelObject& line) const;

    // The reading of the lines [first, end) over the lane, or null.
    std::unique_ptr<CTableOfContentsHypothesis> BuildHypothesis(int first, int end, const CLane& lane) const;
    CQuality RateHypothesis(const CTableOfContentsHypothesis& hypothesis) const;
    // The table of one hypothesis, or null; its lines and objects then go to the outputs.
    CTableOfContentsDocumentModelObject* BuildTableOfContents(CTableOfContentsHypothesis& hypothesis,
                                                              CLineArray& linesOut, CImageObjectList& objectsOut) const;

private:
    const Rgn::CRegion& area;
    CExtractedImageObjects& objects;
    const OxObj::CArray<CLineDocumentModelObject*>& lines;
    const OxObj::CArray<CLineInterval>& failureIntervals;
    bool f1;
    bool f2;
    bool f3;
    bool f4;
    CTableOfContentsSplitterSearch search;

    CLineExtractionOptions LineOptions() const;
    CTableOfContentsHypotheses BuildHypotheses(const CSplitterList& splitters) const;
    void BuildTablesOfContents(CTableOfContentsHypotheses& hypotheses, CTableOfContentsArray& tables,
                               CLineArray& linesOut, CImageObjectList& objectsOut) const;
    // Entries from the last left line up; false when a line pairs ambiguously.
    bool PairEntries(const CTableOfContentsHypothesis& hypothesis, OxObj::CArray<CTableOfContentsEntry>& entries,
                     OxObj::CArray<CLineDocumentModelObject*>& freeLines) const;
    void FindHeaderAndFooter(const OxObj::CArray<CTableOfContentsEntry>& entries,
                             OxObj::CArray<CLineDocumentModelObject*>& freeLines,
                             OxObj::CArray<CLineDocumentModelObject*>& header,
                             OxObj::CArray<CLineDocumentModelObject*>& footer) const;
    void CorrectHeadersAndFooters(CTableOfContentsArray& tables) const;
};

// The leader of an entry: the first horizontal dotted separator that overlaps both
// lines vertically and runs from the middle of the left line to the middle of the
// right one; null when there is none.
CImageObject* FindLeaderBetween(const CLineDocumentModelObject& right, const CImageObjectList& dotted,
                                const CLineDocumentModelObject& left);
// A horizontal separator of the list over the lane that lies on the line, its bottom
// within an eighth of the text height of the line's lower text bound.
bool IsLeaderOnLine(const CImageObjectList& dotted, const CLineDocumentModelObject& line, const CLane& lane);
// Within the line horizontally and meeting its text band widened by an eighth of it.
bool LiesOnLine(const CImageObject& separator, const CLineDocumentModelObject& line);
// The union of the entries' lines and leaders.
CRectangularArea UniteEntryRects(const OxObj::CArray<CTableOfContentsEntry>& entries);
