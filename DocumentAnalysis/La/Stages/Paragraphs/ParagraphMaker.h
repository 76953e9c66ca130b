#pragma once

// Cuts the lines of one cluster into paragraphs under the cluster's alignment
// record. A fixed sequence of detectors runs (single header, main paragraphs,
// two-line paragraphs, indented runs, single-line paragraphs, a single-line header);
// each takes only lines that no earlier detector took, and the lines left over
// become unmodelled paragraphs, so every line ends in exactly one paragraph. While
// testing a line's edges a detector may cut specks (words at most 2 points in both
// directions) off its start or end: the line is replaced by a copy without them and
// the specks go to the cut-off objects. Supplied text words are never cut off.
//
// Use: construct over the cluster's arrays, Run once. Checks are internal errors
// ("ParagraphBuilder").

#include <memory>
#include <vector>

#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Stages/Paragraphs/AlignmentStops.h"

using CParagraphList = OxObj::CPointerArray<CParagraphDocumentModelObject>;
using COwnedLineList = OxObj::CPointerArray<CLineDocumentModelObject>;

// The drop cap lies beside the line: its top above the line's lower text bound and
// the line's upper text bound above its bottom.
bool IsBesideDropCap(const CLineDocumentModelObject& line, const CDropCapDocumentModelObject& dropCap);

class CParagraphMaker {
public:
    // lineOptions finish the line copies; finishFlag is handed to every paragraph's
    // Finish. Internal error 1214 for an invalid record, 1217 for no lines.
    CParagraphMaker(int resolution, const CAlignmentHypothesis& record,
                    const OxObj::CArray<CDropCapDocumentModelObject*>& dropCaps, const CLineRatingOptions& lineOptions,
                    bool finishFlag, COwnedLineList& lines, OxObj::CArray<CImageObject*>& cutOff,
                    CParagraphList& paragraphs);

    void Run();

private:
    // A copy of a line without some of its words.
    struct CLineEdit {
        std::unique_ptr<CLineDocumentModelObject> copy;
        std::vector<CImageObject*> removed;
    };
    // A word that an edge test would cut off, or null.
    struct CEdgeAnswer {
        bool fits = false;
        CImageObject* candidate = nullptr;
    };

    int resolution;
    const CAlignmentHypothesis& record;
    const OxObj::CArray<CDropCapDocumentModelObject*>& dropCaps;
    CLineRatingOptions lineOptions;
    bool finishFlag;
    COwnedLineList& lines;
    OxObj::CArray<CImageObject*>& cutOff;
    CParagraphList& paragraphs;
    std::vector<bool> besideDropCap;
    std::vector<bool> used;

    int Tolerance(int textHeight) const { return AlignmentTolerance(textHeight, resolution); }
    bool IsFree(int index) const { return index >= 0 && index < lines.Size() && !used[index]; }

    // Edge tests; the edit is filled when words had to be cut off for the answer.
    CEdgeAnswer FirstWordAtLeft(const CLineDocumentModelObject& line, int tolerance,
                                const CAlignmentHypothesis& against) const;
    CEdgeAnswer LastWordAtRight(const CLineDocumentModelObject& line, int tolerance,
                                const CAlignmentHypothesis& against) const;
    bool EdgeFits(int index, bool leftEdge, const CAlignmentHypothesis& against, CLineEdit& edit) const;
    bool BothEdgesFit(int index, CLineEdit& edit) const;
    bool Continues(int index, CLineEdit& edit) const;
    bool StartsParagraph(int index, const CAlignmentHypothesis& against) const;
    bool EndsJustified(int index, const CAlignmentHypothesis& against, CLineEdit& edit) const;
    void ApplyEdit(int index, CLineEdit& edit);
    void RemoveWord(CLineDocumentModelObject& copy, CImageObject* word) const;

    CParagraphDocumentModelObject* CreateParagraph(int first, int end, int alignment, int category);

    // The detectors in the order Run calls them.
    void SingleHeader();
    void MainParagraphs();
    void TwoLinesParagraphs();
    void IndentedParagraphs();
    void IndentedRun(int first, int end);
    void SingleLineParagraphs();
    void SingleLineHeaderParagraph();
    void UnmodelParagraphs();
    void UnshareDropCaps();
    // Where the paragraphs carrying dropCap hold one run of lines from a line beside it
    // on, and no other paragraph's line among them, they become one paragraph (the one
    // holding the first line) carrying it; false, changing nothing, otherwise.
    bool JoinBesideDropCap(CDropCapDocumentModelObject* dropCap);

    bool IsOutsideLines() const;
    // x of the first wide hole among the words near the start of the first line; -1 when none.
    int IndentedHeaderStart(int tolerance) const;
};
