#pragma once

// The page model of a page with running titles: headers and footers (chapter titles,
// page numbers) are found in the bands at the top and at the bottom of the region
// and set aside, a nested layout search without this model reads the body between
// them, and each instance joins one reading of the body with the titles.
//
// The titles are found once, on the first request: the coverage's blocks are grouped
// into horizontal bands, the first and the last bands give title candidates, and each
// candidate must hold one to three text lines of plausible height and spacing; a
// short line is recognised and rated as a page number.

#include <memory>
#include <vector>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "OxObj/Array.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/RunningTitleDocumentModelObject.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Stages/Lines/LineExtractor.h"

class CRunningTitlesPageInstance : public CRunningTitlesDocumentModelInstance {
public:
    // Takes over the title objects, lines and image objects (the sources are emptied).
    // Internal error ("RunningTitlesDocumentModel" 40) for a null body.
    CRunningTitlesPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store, CDocumentModelInstance* body,
                               OxObj::CPointerArray<CRunningTitleDocumentModelObject>& top,
                               OxObj::CPointerArray<CRunningTitleDocumentModelObject>& bottom, CLineArray& lines,
                               CImageObjectList& objects, CQuality titleQuality);
    ~CRunningTitlesPageInstance() override;

    CDocumentModelInstance* GetInner() const override { return body.Get(); }
    const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetTopTitles() const override { return top; }
    const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetBottomTitles() const override { return bottom; }

    // Left to right; titles that overlap horizontally top to bottom. Internal error
    // ("RunningTitlesDocumentModel" 70) when an object is lost on the way.
    static void OrderTitleObjects(const OxObj::CArray<CRunningTitleDocumentModelObject*>& titles,
                                  OxObj::CArray<CRunningTitleDocumentModelObject*>& ordered);

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    CDocumentModelInstancePtr body;
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> top;
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> bottom;
    CLineArray lines;
    CImageObjectList objects;
    CQuality titleQuality;
};

class CRunningTitlesDocumentModelGenerator : public CDocumentModelGenerator {
public:
    // One header or footer candidate.
    class CRunningTitle : public OxObj::CFastObject {
    public:
        CRectangularArea Rect;
        // Flag 0x1 of the block the title was built from.
        bool BlockFlag = false;
        CLineArray Lines;
        CImageObjectList Objects;
        CQuality Quality;
        CQuality PageNumberQuality;
        // Whether the title's one line begins or ends in a word read as a page
        // number: -1 until it is read, then 0 or 1.
        int NumberAtLineEdge = -1;
    };
    using CTitlePtr = OxObj::CPtr<CRunningTitle>;
    using CTitleList = std::vector<CTitlePtr>;

    // A band of blocks across the region.
    struct CBand {
        int top = 0;
        int bottom = 0;
        OxObj::CArray<CRXYCBlock*> blocks;
        // Pieces of a photograph: hardly any of the band's objects rate as text.
        bool picture = false;
    };

    // One body between a choice of titles, read by its own nested search.
    struct CHypothesis {
        Rgn::CRegion bodyRegion;
        std::unique_ptr<CLayoutDocumentModelGenerator> nested;
        CTitleList top;
        CTitleList bottom;
        CQuality quality;
    };

    CRunningTitlesDocumentModelGenerator();
    ~CRunningTitlesDocumentModelGenerator() override;

    // The title weight min(1/8 + h / r, 1/4) as a reduced fraction; internal error
    // ("RunningTitlesDocumentModel" 120) unless both heights are at least 1.
    static void GetTitleWeight(int h, int r, int& numerator, int& denominator);
    // The weighted mean of the titles' and the body's qualities by the weight.
    static CQuality MeanByWeight(CQuality titles, CQuality body, int h, int r);

    // The finder's steps, open for the tests.
    static std::vector<CBand> MakeBands(const CRXYCCoverage& coverage);
    static bool IsTooTallForTitle(const std::vector<CBand>& bands, int first, int last);
    static std::vector<int> SelectTopBands(const std::vector<CBand>& bands);
    static std::vector<int> SelectBottomBands(const std::vector<CBand>& bands);
    // Drops a group of candidate bands that stands where no header or footer does:
    // beyond the outer quarter of the region (top .. bottom), or no further from the
    // body than the body's own bands stand from one another (a heading or a last
    // paragraph a blank line away from the text belongs to it). The white inside
    // and around a photograph (bands of picture pieces) is no spacing of the text.
    // A group that a horizontal rule half the region's width (left .. right) or
    // longer parts from the body stands apart however close it is: a magazine's
    // header over its rule, whose body the white around a pull quote or a photograph
    // spaces wider than the rule's gap. rules are the horizontal black rules' boxes.
    // A group dropped so gives way to the short lines alone at the region's top or
    // foot that read as a header or a footer (RunningLinesAtTheEdge).
    // Whether the top and the bottom group are such short lines at the edge.
    struct CEdgeLines {
        bool top = false;
        bool bottom = false;
    };
    static CEdgeLines KeepBandsWhereTitlesStand(const std::vector<CBand>& bands, const CRectangularArea& region,
                                                const std::vector<CRectangularArea>& rules, std::vector<int>& topGroup,
                                                std::vector<int>& bottomGroup);
    // The bands at the region's top (or foot) that read as a header (a footer) however
    // wide the body's own white: up to three short lines alone beyond the body's first
    // (last) band, set apart from it by at least their height and closer to one
    // another, in no larger type than the body's, one of them a page number (a piece
    // no longer than 5/2 of its height) or set in smaller type. Edge band first;
    // the body band must lie short of beyond (the other edge's innermost title band:
    // the band count, or -1, where there is none).
    static std::vector<int> RunningLinesAtTheEdge(const std::vector<CBand>& bands, const CRectangularArea& region,
                                                  bool top, int beyond);
    static void MergeTitles(CTitleList& titles);
    // Keeps of a title's lines those at the page's edge (the top ones for a header,
    // the bottom ones for a footer) up to the first white between two lines wider
    // than twice their text height: the lines beyond it belong to the body.
    static void KeepLinesAtThePageEdge(CLineArray& lines, bool top);
    // Whether a candidate of the list that failed its line check stands beyond the
    // body's edge the kept titles set (above the lowest kept header, below the
    // highest kept footer): its text would be in neither a title nor the body, so the
    // list is read as no titles at all (a page number the recogniser split in two).
    // The short lines at the edge (edgeLines) stand or fall together: they are taken
    // for the page number or the small type one of them is set in, and any failed one,
    // inside the body too, takes the list with it (the body reads as it did with all
    // of them in it, not with the page number alone left beside its columns).
    static bool LosesFailedTitles(const CTitleList& candidates, const CTitleList& kept, bool top,
                                  bool edgeLines = false);
    void RemoveConflictingTitles(CTitleList& top, CTitleList& bottom);
    // The rating of a page-number line read as text of the given kind.
    static CQuality RatePageNumberText(bool number, int scoreSum);
    // Whether a recognised word's text reads as a page number.
    static bool ReadsAsPageNumber(int type, const OxObj::CUnicodeString& text);

    const CTitleList& TopTitles() const { return topTitles; }
    const CTitleList& BottomTitles() const { return bottomTitles; }
    int GetHypothesisCount() const { return static_cast<int>(hypotheses.size()); }

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    std::unique_ptr<CRXYCCoverage> coverage;
    OxObj::CArray<CRXYCBlock*> garbage;
    std::vector<std::unique_ptr<CHypothesis>> hypotheses;
    bool titlesFound = false;
    CTitleList topTitles;
    CTitleList bottomTitles;
    CQuality topQuality;
    CQuality bottomQuality;

    int P(int points) const;
    // The analysed page in extraction coordinates (the context's region where the
    // store does not tell): headers and footers stand at its top and its foot, also
    // when the model reads only a part of it.
    CRectangularArea PageExtent();
    void PrepareCoverage();
    bool ExpandOnce(bool top);

    // The finder.
    void FindRunningTitles();
    CTitleList BuildTitlesOfBands(const std::vector<CBand>& bands, const std::vector<int>& group);
    void BuildTitleOfBlock(CRXYCBlock& block, int low, int high, CTitleList& titles);
    void RemoveTitlesBesideColumnRules(CTitleList& top, CTitleList& bottom);
    CQuality RateTitleList(CTitleList& titles, bool top);
    bool CheckTitleLines(CRunningTitle& title, bool top, CQuality& penalty);
    CQuality RateTitleLines(CRunningTitle& title, const CLineArray& lines, const OxObj::CArray<CImageObject*>& noise);
    CQuality RateLine(CRunningTitle& title, const CLineDocumentModelObject& line, int minimumHeight, bool pageNumber);
    // The line as the analysis session's recogniser reads it; false when the session
    // has no recognition parameters.
    bool ReadLine(const CLineDocumentModelObject& line, OxObj::CPtr<IRecognizerText>& text);
    bool ReadArea(const CRectangularArea& area, bool inverted, OxObj::CPtr<IRecognizerText>& text);
    // A lone short line read as a page number; where it does not read as a number, it is read again
    // with all of its ink, the line's with the title's core, which keeps a figure's stroke
    // the line left out.
    CQuality RatePageNumber(const CLineDocumentModelObject& line, const CRectangularArea& core);
    // The rating of a reading as a page number; number tells whether it reads as one.
    static CQuality RateReadPageNumber(const OxObj::CPtr<IRecognizerText>& text, bool& number);
    CRectangularArea PageNumberArea(const CLineDocumentModelObject& line, const CRectangularArea& core);
    // Whether a title of the list has one line whose first or last word reads as a
    // page number (read once a title, and only for titles set close to the body).
    bool NumbersItsLine(const CTitleList& titles);
    bool ReadsNumberAtLineEdge(const CLineDocumentModelObject& line);
    // Whether the ink at either end of the line is narrow enough for a number of
    // at most a few figures (false spares the line its reading).
    static bool EdgeInkCanBeNumber(const CLineDocumentModelObject& line);
    CLineExtractionOptions LineOptions() const;

    // The model.
    void MakeHypothesis(const CTitleList& top, const CTitleList& bottom, CQuality quality);
    CRectangularArea GetBodyRectangle(const Rgn::CRegion& middle, int a, int b);
    void SortHypotheses();
    CQuality GetHypothesisBound(const CHypothesis& hypothesis) const;
    CDocumentModelInstancePtr NextInstanceOfBestHypothesis();
    bool IsDecisive(const CHypothesis& hypothesis, CQuality quality) const;
    CDocumentModelInstancePtr MakeInstance(CDocumentModelInstance& body, const CHypothesis& hypothesis);
    CQuality RateTitlesAgainstBody(const CTitleList& list, const CTitleList& other, const CRectangularArea& r, int s1,
                                   int s2);
    // The title's objects: one, or one per run of its lines in like type.
    void MakeTitleObjects(const CRunningTitle& title, OxObj::CPointerArray<CRunningTitleDocumentModelObject>& objects,
                          CLineArray& lines, CImageObjectList& clones) const;
    CRunningTitleDocumentModelObject* MakeTitleObject(const CRunningTitle& title, const CRectangularArea& rect,
                                                      const OxObj::CArray<CLineDocumentModelObject*>& ownLines,
                                                      CLineArray& lines, CImageObjectList& clones) const;
};

// Registers the generator under the running-titles bit of the model mask.
void RegisterRunningTitlesDocumentModel();
