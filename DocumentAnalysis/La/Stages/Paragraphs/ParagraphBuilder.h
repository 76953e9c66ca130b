#pragma once

// Turns the text lines of one area (a text column, the surroundings of a picture or
// table, the body of a letter) into paragraphs without deciding one reading in
// advance. The lines are split into clusters (at horizontal rules, failure
// intervals, wide gaps, changes of size or of light-on-dark text, and before drop
// caps); the whole text proposes several alignment records, each is combined with
// the records of every cluster into competing paragraphs hypotheses, the paragraph
// maker cuts every cluster into paragraphs under its record, every hypothesis is
// rated and the best one is kept (the first of equal ones).
//
// Use: construct over the caller's arrays (which must live as long as the builder),
// call BuildParagraphs once. Afterwards the caller's lines array holds the line
// objects the paragraphs refer to (the old line objects are deleted), the drop-cap
// array only the drop caps that a paragraph carries, and the noise array also the
// letters of dissolved drop caps and the words cut off lines. Checks are internal
// errors ("ParagraphBuilder").

#include <memory>
#include <vector>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/ParagraphMaker.h"

class CParagraphBuilder {
public:
    // flag1 and flag2 and flag3 are the caller's line-building flags: they finish the
    // line copies after a leading 1 (word quality, wide tolerance, CJK, loose
    // tolerance); flag3 also finishes every paragraph and keeps lines close in a
    // cluster.
    CParagraphBuilder(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CImageObject*>& noise,
                      const OxObj::CArray<CLineInterval>& failureIntervals, CExtractedImageObjects& objects, bool flag1,
                      bool flag2, bool flag3);
    ~CParagraphBuilder();

    // Empties out (deleting its paragraphs) and appends the paragraphs sorted by top.
    // At least one paragraph for at least one line.
    void BuildParagraphs(CParagraphList& out);

    // One cluster under one record; shared by the hypotheses it belongs to.
    struct CClusterHypothesis;
    // One record of the whole text with a cluster hypothesis per cluster.
    struct CParagraphsHypothesis;

private:
    // A range of lines [first, end).
    struct CLineRange {
        int first;
        int end;
    };
    // The lines, cut-off words and paragraphs of one rated hypothesis.
    struct CHypothesisResult;

    CLineArray& lines;
    CDropCapArray& dropCaps;
    OxObj::CArray<CImageObject*>& noise;
    const OxObj::CArray<CLineInterval>& failureIntervals;
    CExtractedImageObjects& objects;
    CLineRatingOptions lineOptions;
    bool finishFlag;
    int resolution;

    int Tolerance(int textHeight) const { return AlignmentTolerance(textHeight, resolution); }

    // Clusters.
    std::vector<CLineRange> SplitIntoClusters(const CLineStatistics& statistics);
    void CutRanges(std::vector<CLineRange>& ranges, std::vector<int> positions) const;
    // The first line of the range whose lower text bound is not above y, and whether
    // y lies above that line's band (in the gap before it).
    int LocateRow(const CLineRange& range, int y, bool& inGapBefore) const;
    void AddSeparatorSplits(const std::vector<CLineRange>& ranges, std::vector<int>& positions) const;
    void AddFailureSplits(const std::vector<CLineRange>& ranges, std::vector<int>& positions) const;
    void AddSpacingSplits(const std::vector<CLineRange>& ranges, const CLineStatistics& statistics,
                          std::vector<int>& positions) const;
    bool IsSpacingSplit(const CLineDocumentModelObject& upper, const CLineDocumentModelObject& lower,
                        const CLineStatistics& statistics) const;
    void DissolveDropCapsAtCuts(const std::vector<CLineRange>& ranges);
    void DissolveDropCap(int index);

    // Hypotheses.
    std::vector<std::shared_ptr<CParagraphsHypothesis>>
    BuildParagraphsHypotheses(const OxObj::CArray<CAlignmentHypothesis>& records,
                              const std::vector<CLineRange>& clusters);
    void MergeWithWholeText(CAlignmentHypothesis& record, const CAlignmentHypothesis& whole,
                            const CLineRange& range) const;
    void ShareEqualClusters(std::vector<std::shared_ptr<CParagraphsHypothesis>>& hypotheses) const;
    void MakeParagraphs(CClusterHypothesis& cluster);
    void AdjustCategories(const CParagraphList& paragraphs, const CAlignmentHypothesis& whole) const;
    CQuality RateParagraphsHypothesis(const CParagraphsHypothesis& hypothesis, CHypothesisResult& result) const;
    void TakeResult(COwnedLineList& keptLines, OxObj::CArray<CImageObject*>& cutOff, CParagraphList& paragraphs,
                    CParagraphList& out);
};
