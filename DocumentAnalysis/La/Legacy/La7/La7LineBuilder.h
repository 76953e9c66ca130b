#pragma once

// The line builder of the legacy pipeline: grows text lines from words and fragments
// (old image objects). Starting from each word it takes in the neighbouring fragments
// that are similar in stroke and size, aligned with it and within reach, and it
// attaches small marks (dots, commas, dashes and, in legacy-only mode, small letter
// pieces) to the words beside them. Rules between two objects keep them apart; a
// dotted leader joins them. With Thai among the recognition languages it also
// attaches the marks above and below the words.
//
// The same module holds the mark filter, which takes marks and noise out of an
// object list and turns large non-text objects into pictures.
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context (LA7::CGlobalContextScope). The code is in LineBuilder.cpp, the source name
// its internal errors report.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CLineBuilderParameters {
    // Horizontal reach of a line (half an inch).
    int lineReach;
    // Gap allowed between similar pieces, in smaller heights.
    OxObj::rational joinRatio;
    // Vertical alignment required of two pieces...
    OxObj::rational alignmentRatio;
    // ...and of a piece beside a dominating line.
    OxObj::rational lineAlignmentRatio;
    // Share of the smaller height by which a mark must overlap its word.
    OxObj::rational markOverlapRatio;
    bool attachMarks;
    // Smallest height of two pieces of which one is a line that match in size.
    int minimumLinePieceHeight;
    // Reach of a mark in word-gap ratios of the word's height.
    OxObj::rational markReachFactor;
    // Smallest width of a seed in heights.
    OxObj::rational seedRatio;
    // Gap within which two words always join (scaled by their similarity).
    int wordGapLimit;
    // Gap allowed between pieces that do not match in size, in smaller heights.
    OxObj::rational wordGapRatio;
    // Pieces on one row that each stand over a column of their own, parted by white
    // wider than their height and at least as wide as the gutter between those columns,
    // stay apart (off by default).
    bool keepColumnsApart;

    // The defaults at the context's resolution: reach 1/2 inch, join 5/2, alignment
    // 6/10 and 4/10, mark overlap 1/2, marks attached, line-piece height 1/6 inch, mark
    // reach 4 in legacy-only mode else 2, seed ratio 0, word gap 1/12 inch and 13/20,
    // columns not looked at.
    CLineBuilderParameters();
};

// A twelfth of an inch at the context's resolution.
int TwelfthOfInch();

// The CJK switch (a language of the set "@ChinesePRC @Japanese @Korean") and the
// Thai switch from the recognition languages of the current session; both false
// outside a session or without languages.
void ReadSessionLanguages(bool& cjk, bool& thai);

class CLineBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Works on the objects (sorted by top, then left) in place. The separators are the
    // root block's (vertical rules and dotted leaders are read from them), the rules
    // those the caller gives (bit 0x20 rules keep pieces apart); neither is changed.
    // The CJK and Thai switches are read from the recognition languages of the
    // current session. Nothing given is owned; all must outlive the builder.
    CLineBuilder(CImageObjectList& objects, const CImageObjectList& separators, const CImageObjectList& rules,
                 const CLineBuilderParameters& params);

    // The generic growing loop; with Thai also the Thai marks and a second loop.
    void Build() override;
    // A word at least seed ratio times as wide as high.
    bool IsSeed(const CImageObject* element) const override;
    // Takes a fragment or a mark into the growing object.
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

    bool IsCJK() const { return cjk; }
    bool IsThai() const { return thai; }
    void SetLanguages(bool isCJK, bool isThai) {
        cjk = isCJK;
        thai = isThai;
    }

    // The weighted median height of the words, lines and fragments that are not
    // blocked, pictures, set aside or marked 0x8000 (weight: width, doubled for words
    // and lines); -1 when none qualifies.
    static int EstimateWordHeight(const CImageObjectList& objects);

    // The tests of a pair (Q the growing object, O the other), public for the stages
    // that reuse them.
    bool WithinReach(const COldImageObject& q, const COldImageObject& o) const;
    bool VerticallyAligned(const COldImageObject& q, const COldImageObject& o) const;
    bool AttachMark(const COldImageObject& q, const COldImageObject& o) const;
    bool NoRuleBetween(const COldImageObject& q, const COldImageObject& o) const;
    bool NoVerticalRuleBetween(const COldImageObject& q, const COldImageObject& o) const;
    bool JoinedByLeader(const COldImageObject& q, const COldImageObject& o) const;
    bool SizeCompatible(const COldImageObject& q, const COldImageObject& o) const;

private:
    const CImageObjectList& separators;
    const CImageObjectList& rules;
    const CLineBuilderParameters& params;
    OxObj::rational markOverlapRatio;
    bool cjk = false;
    bool thai = false;
    bool legacyOnly;

    void AfterMerge(COldImageObject& q);
    void AttachThaiMarks(int wordHeight);
    bool DotLike(const COldImageObject& q, const COldImageObject& o) const;
    bool CommaLike(const COldImageObject& q, const COldImageObject& o) const;
    bool DashLike(const COldImageObject& q, const COldImageObject& o) const;
    bool SmallLetterPiece(const COldImageObject& q, const COldImageObject& o) const;
    // floor(Q.height x word-gap ratio x mark reach factor / f).
    int MarkReach(const COldImageObject& q, int f) const;
    // Q and O side by side, each over a column of its own (see keepColumnsApart).
    bool OverOwnColumns(const COldImageObject& q, const COldImageObject& o) const;
    // The nearest text block, line, word, picture or table below the span [left, right)
    // of the piece that reaches under it (by more than a quarter of the narrower of the
    // two), leaving out Q, O and unfinished pieces; null when there is none.
    const COldImageObject* NearestBelow(const COldImageObject& piece, int left, int right, const COldImageObject& q,
                                        const COldImageObject& o) const;
    // The foot of the text going on down under the span [left, right) from `first`: text blocks, lines
    // and words that reach under the span as NearestBelow's do, each starting no more than `reach` under
    // the foot reached so far; the search stops once the foot passes `until`. Q, O and unfinished pieces
    // are left out.
    int TextFootUnder(const COldImageObject& first, int left, int right, int reach, int until, const COldImageObject& q,
                      const COldImageObject& o) const;
};

struct CMarkFilterParameters {
    // Noise size; smallest side of an object that becomes a picture.
    int pictureSide;
    // Small text blocks; twice it is the smallest height of a text block that keeps a word.
    int blockHeightLimit;
    // Twice it is the smallest width of a text block that keeps a word.
    int blockWidthFloor;
    // Narrow words and text blocks; twice it is the smallest width of a line that keeps a word.
    int wordWidthLimit;
    // Narrow words in legacy-only mode.
    int legacyWordWidthLimit;
    // Low words and text blocks; smallest height of a line that keeps a word.
    int smallHeight;
    // Low words in legacy-only mode.
    int legacySmallHeight;

    // At the context's resolution: 1/3, 1/8, 1/15, 1/12, 1/20, 1/15 and 1/20 inch.
    CMarkFilterParameters();
};

class CMarkFilter {
public:
    // Moved objects are appended to the target list; the parameters are not owned.
    CMarkFilter(CImageObjectList& target, const CMarkFilterParameters& params);
    virtual ~CMarkFilter() = default;

    // In list order: moves marks, small text blocks, small words that no neighbour
    // keeps and (outside legacy-only mode) noise to the target list; turns the other
    // large objects that are not text into pictures.
    void Filter(CImageObjectList& objects);

protected:
    // The line height and line spacing of a text block (class bit 0x40000); false
    // when the object does not know them, and then it keeps no word beside it.
    virtual bool TextBlockLineMeasures(const COldImageObject& block, int& lineHeight, int& lineSpacing) const;

private:
    CImageObjectList& target;
    const CMarkFilterParameters& params;
    bool legacyOnly;

    bool SmallBlock(const COldImageObject& o) const;
    bool SmallWord(const COldImageObject& o) const;
    bool KeptByNeighbour(const CImageObjectList& objects, const COldImageObject& o) const;
    bool Noise(const COldImageObject& o) const;
};

} // namespace LA7
