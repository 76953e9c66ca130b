// The criteria that weigh column readings against spreads, compound pages, business
// letters and tables of contents, over small readings of those kinds.
#include <gtest/gtest.h>

#include <memory>

#include "Models/Comparators/ColumnComparators.h"
#include "Models/Comparators/ShadowComparison.h"
#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Stages/Tables/TableTypes.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"
#include "Tests/TextColumnServiceDoubles.h"

namespace {

// Takes the rectangle by type so that a caller can write four braced edges where a region is
// wanted, in the order left, top, right, bottom.
Rgn::CRegion RegionOf(const OxObj::CRect& rect) { return Rgn::CRegion(rect); }

// A spread whose split position and halves are handed in. The halves are kept in smart pointers,
// so a test may pass Reading(...).Get() on a temporary: the spread takes its own hold before the
// temporary goes at the end of the statement. A null half is stored and returned as null, which
// the broken spread in the gutter test needs.
class CTestTwoPages : public CTwoPagesDocumentModelInstance {
public:
    CTestTwoPages(CImagesAndObjectsStore* store, int split, CDocumentModelInstance* left, CDocumentModelInstance* right)
        : CTwoPagesDocumentModelInstance(WholePage(), store), split(split), left(left), right(right) {}
    int GetSplitPosition() const override { return split; }
    CDocumentModelInstance* GetLeftPage() const override { return left.Get(); }
    CDocumentModelInstance* GetRightPage() const override { return right.Get(); }

protected:
    CQuality CalculateQuality() override { return CQuality(700); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return new CDocumentAnalysisResult(); }
    // The spread gives its whole page as its objects region, so the place and width of the gutter
    // in a test come from the rectangles given to the two halves.
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    int split;
    CDocumentModelInstancePtr left;
    CDocumentModelInstancePtr right;
};

// A compound page over sections built by the test. The order of the list is the order of the
// indices, which matters because the scores treat the first and the last section as such.
class CTestCompoundPage : public CCompoundPageDocumentModelInstance {
public:
    CTestCompoundPage(CImagesAndObjectsStore* store, std::initializer_list<CDocumentModelInstance*> list)
        : CCompoundPageDocumentModelInstance(WholePage(), store) {
        // Wrapping the raw pointer gives the page its own hold on the section, so one section can
        // stand in several compound pages, as the upper one does in the stacking test.
        for (CDocumentModelInstance* section : list) {
            sections.Add(CDocumentModelInstancePtr(section));
        }
    }
    int GetSectionCount() const override { return sections.Size(); }
    CDocumentModelInstance* GetSection(int index) const override { return sections[index].Get(); }

protected:
    CQuality CalculateQuality() override { return CQuality(700); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return new CDocumentAnalysisResult(); }
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    OxObj::CArray<CDocumentModelInstancePtr> sections;
};

// A business letter with given body columns and with incuts built from rectangles. It takes over
// the body columns and deletes them with its own incuts, so a column passed here must not be
// handed to another owner. The words belong to the fixture's word list and have to outlive the
// letter.
class CTestLetter : public CBusinessLetterDocumentModelInstance {
public:
    // Each incut is a column of one paragraph of one word over its rectangle.
    CTestLetter(CImagesAndObjectsStore* store, CTestWords& words,
                std::initializer_list<CTextColumnDocumentModelObject*> body,
                std::initializer_list<CRectangularArea> incutRects)
        : CBusinessLetterDocumentModelInstance(WholePage(), store) {
        for (CTextColumnDocumentModelObject* column : body) {
            columns.Add(column);
        }
        for (const CRectangularArea& rect : incutRects) {
            // The bottom comes before the top in this call: a rectangle from 2000 to 2300 gives
            // Create(2300, 2000, true). Swapping them would turn the line upside down.
            CLineDocumentModelObject* line = CLineDocumentModelObject::Create(rect.bottom, rect.top, true);
            line->AddWord(words.Add(rect.left, rect.top, rect.right, rect.bottom));
            // The line gets its word before it is finished, and is finished before the paragraph
            // takes it; the paragraph and the column below follow the same order, from the inside
            // out.
            line->Finish(CLineRatingOptions());
            objects.Add(line);
            CParagraphDocumentModelObject* paragraph = CParagraphDocumentModelObject::Create(1, 0);
            paragraph->AddLine(line);
            paragraph->Finish(false);
            objects.Add(paragraph);
            // The column refers to a paragraph that is kept in objects, while the column itself
            // goes into incuts and is deleted by the destructor.
            incuts.Add(ColumnServiceDoubles::FinishedColumnOf({paragraph}));
        }
    }
    // The body of a destructor runs before the members are destroyed, so the columns go while the
    // paragraphs and lines held in objects still exist.
    ~CTestLetter() override {
        columns.DeleteAll();
        incuts.DeleteAll();
    }
    const OxObj::CArray<CTextColumnDocumentModelObject*>& GetTextColumns() const override { return columns; }
    const OxObj::CArray<CTextColumnDocumentModelObject*>& GetIncuts() const override { return incuts; }

protected:
    CQuality CalculateQuality() override { return CQuality(700); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return new CDocumentAnalysisResult(); }
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    OxObj::CArray<CTextColumnDocumentModelObject*> columns;
    OxObj::CArray<CTextColumnDocumentModelObject*> incuts;
    CModelObjectArray objects;
};

// A table of contents whose quality is chosen by the test, since the comparison with a letter is
// scored from that quality.
class CTestContents : public CTableOfContentsDocumentModelInstance {
public:
    CTestContents(CImagesAndObjectsStore* store, int quality)
        : CTableOfContentsDocumentModelInstance(WholePage(), store), quality(quality) {}

protected:
    CQuality CalculateQuality() override { return CQuality(quality); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return new CDocumentAnalysisResult(); }
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    int quality;
};

// Shared page, word list and builders for the criteria tests. The lines built here point to words
// of the fixture, which outlives the locals of a test body. In the comparisons below a positive
// score favours the first argument, and swapping the arguments flips the sign.
class PagePartitionCriteria : public ::testing::Test {
protected:
    CFixedModelObjectRatings ratings;
    CRXYCTestPage page;
    CTestWords words;
    CDocumentModelContext context;

    // The context borrows the page's store, the same one the builders give to their readings. A
    // derived fixture that overrides SetUp has to call this one, or the store stays unset.
    void SetUp() override { context.Store = page.store.Get(); }

    // A finished column of one paragraph of 30-pixel lines every 50 pixels.
    CTextColumnDocumentModelObject* Column(int left, int top, int right, int lines, CModelObjectArray& objects) {
        // The paragraph helper takes left, middle, right and then top, unlike this method, which
        // takes top second. Column(200, 600, 1800, ...) therefore passes 200, 1000, 1800, 600.
        return ColumnServiceDoubles::FinishedColumnOf(
                {AddParagraphOfLines(words, left, (left + right) / 2, right, top, lines, objects)});
    }
    // Reads the region as one column at quality 1024. The region defaults to the whole page;
    // Section narrows it to the text, because stacking and side-by-side tests depend on where a
    // section ends.
    OxObj::CPtr<CSingleColumnDocumentModelInstance> Single(CTextColumnDocumentModelObject* column,
                                                           CModelObjectArray& objects,
                                                           const Rgn::CRegion& region = WholePage(),
                                                           const OxObj::CArray<CAnalysedIncut>& incuts = {}) {
        CImageObjectList list;
        return new CSingleColumnDocumentModelInstance(region, page.store.Get(), column, objects, list, incuts,
                                                      CQuality(1024));
    }
    // A section read as a single column of one paragraph, over the column's rectangle.
    OxObj::CPtr<CSingleColumnDocumentModelInstance> Section(int left, int top, int right, int lines,
                                                            CModelObjectArray& objects) {
        // The last line adds its height of 30 but no spacing after it: ten lines from 600 end at
        // 600 + 450 + 30 = 1080.
        const int bottom = top + 50 * (lines - 1) + 30;
        return Single(Column(left, top, right, lines, objects), objects, RegionOf({left, top, right, bottom}));
    }
    // Builds a multi-column reading of the whole page at quality 800, without incuts. The columns
    // keep the order of the list, so tests list them from left to right.
    OxObj::CPtr<CMultyColumnDocumentModelInstance> Multi(std::initializer_list<CTextColumnDocumentModelObject*> list,
                                                         CModelObjectArray& objects) {
        CTextColumnArray columns;
        for (CTextColumnDocumentModelObject* column : list) {
            columns.Add(column);
        }
        CImageObjectList set;
        CIncutLayoutArray incuts;
        return new CMultyColumnDocumentModelInstance(WholePage(), page.store.Get(), columns, objects, set, nullptr,
                                                     nullptr, incuts, CQuality(800), 1);
    }
    // A scripted reading for which just the rectangle of its objects varies. Tests add blocks to
    // it through Blocks when the criterion looks at blocks.
    OxObj::CPtr<CScriptedReading> Reading(const OxObj::CRect& objects) {
        return new CScriptedReading(page.store.Get(), 700, 30, 20, objects);
    }
};

TEST_F(PagePartitionCriteria, ContentAcrossTheGutterSpeaksAgainstTheSpread) {
    auto onePage = Reading(OxObj::CRect(0, 0, 2000, 1000));
    // A barcode across x = 1000: 8 for the one-page reading (see the straddle score).
    onePage->Blocks->AddBlock(new CFoundBarcodeBlock(CRect16{900, 100, 1100, 200}));
    // The halves' objects end at 900 and begin at 1100, so the barcode fills the gutter exactly
    // and is cut in the middle by the split at 1000.
    OxObj::CPtr<CTestTwoPages> spread =
            new CTestTwoPages(page.store.Get(), 1000, Reading(OxObj::CRect(0, 0, 900, 1000)).Get(),
                              Reading(OxObj::CRect(1100, 0, 2000, 1000)).Get());
    EXPECT_EQ(CompareByDoublePage(context, spread.Get(), onePage.Get()), -8);
    EXPECT_EQ(CompareByDoublePage(context, onePage.Get(), spread.Get()), 8);
    // Two spreads, or two one-page readings: no opinion.
    EXPECT_EQ(CompareByDoublePage(context, spread.Get(), spread.Get()), 0);
    // The same object stands on both sides here, so the zero comes from the kinds being alike and
    // not from two scores that happen to cancel.
    EXPECT_EQ(CompareByDoublePage(context, onePage.Get(), onePage.Get()), 0);
}

// Checks the comparison of a spread's gutter with the gaps of a multi-column reading. The gap sum
// is divided by the number of columns, three, and not by the number of gaps, two, and the division
// drops the remainder; a mean over two gaps would be 100 and the expected scores would no longer
// hold.
TEST_F(PagePartitionCriteria, AGutterLikeTheColumnGapsFavoursTheColumns) {
    CModelObjectArray objects;
    // Three columns with gaps of 100: the mean gap is 200 / 3 = 66.
    auto three = Multi({Column(200, 600, 700, 10, objects), Column(800, 600, 1300, 10, objects),
                        Column(1400, 600, 1900, 10, objects)},
                       objects);
    // A gutter of 99, one and a half mean gaps: -20 x 99 / 66 = -30 for the spread.
    OxObj::CPtr<CTestTwoPages> spread =
            new CTestTwoPages(page.store.Get(), 1050, Reading(OxObj::CRect(200, 600, 1000, 1100)).Get(),
                              Reading(OxObj::CRect(1099, 600, 1900, 1100)).Get());
    // The left half ends at 1000 and the right one begins at 1099, which makes the 99. One pixel
    // more would exceed one and a half times 66, so this is the last width inside the limit.
    EXPECT_EQ(CompareByTextColumns(context, spread.Get(), three.Get()), -30);
    EXPECT_EQ(CompareByTextColumns(context, three.Get(), spread.Get()), 30);
    // A wide gutter is the spread's own: no opinion.
    OxObj::CPtr<CTestTwoPages> wide =
            new CTestTwoPages(page.store.Get(), 1050, Reading(OxObj::CRect(200, 600, 900, 1100)).Get(),
                              Reading(OxObj::CRect(1200, 600, 1900, 1100)).Get());
    // Here the gutter runs from 900 to 1200, so its 300 pixels lie far beyond the limit of 99.
    EXPECT_EQ(CompareByTextColumns(context, wide.Get(), three.Get()), 0);
    // Against two columns the criterion has no opinion.
    CModelObjectArray twoObjects;
    // The gap of 100 is the same as in the three-column reading, so the zero below is due to the
    // number of columns alone.
    auto two = Multi({Column(200, 600, 1000, 10, twoObjects), Column(1100, 600, 1900, 10, twoObjects)}, twoObjects);
    EXPECT_EQ(CompareByTextColumns(context, spread.Get(), two.Get()), 0);
    // A spread without one of its halves is broken.
    OxObj::CPtr<CTestTwoPages> broken =
            new CTestTwoPages(page.store.Get(), 1050, Reading(OxObj::CRect(200, 600, 1000, 1100)).Get(), nullptr);
    // The missing half is reported as an internal error that carries the criterion's name, and the
    // helper returns that name. A null half must therefore not pass as a spread without an
    // opinion.
    EXPECT_EQ(InternalErrorSourceOf([&] { CompareByTextColumns(context, broken.Get(), three.Get()); }),
              "DocumentModelInstanceComparatorByTextColumns");
}

TEST_F(PagePartitionCriteria, StackedSectionsThatContinueOneColumnFavourTheSingleColumn) {
    CModelObjectArray singleObjects;
    // Twenty lines from 600 end at 1580. The two sections below hold ten lines each, 600 to 1080
    // and 1100 to 1580, so they cover the very same lines and differ from this reading only in the
    // cut between them.
    auto single = Single(Column(200, 600, 1800, 20, singleObjects), singleObjects);
    // Two sections of like text, 20 pixels apart, overlapping horizontally: 4 + 2 + 2.
    CModelObjectArray upperObjects;
    CModelObjectArray lowerObjects;
    auto upper = Section(200, 600, 1800, 10, upperObjects);
    auto lower = Section(200, 1100, 1800, 10, lowerObjects);
    OxObj::CPtr<CTestCompoundPage> stacked = new CTestCompoundPage(page.store.Get(), {upper.Get(), lower.Get()});
    EXPECT_EQ(CompareByTextColumns(context, single.Get(), stacked.Get()), 8);
    EXPECT_EQ(CompareByTextColumns(context, stacked.Get(), single.Get()), -8);
    // Sections that overlap vertically are no stack: no opinion at all.
    CModelObjectArray overObjects;
    // This section starts at 1000 while the upper one ends at 1080, so they share 80 pixels of
    // height.
    auto overlapping = Section(200, 1000, 1800, 10, overObjects);
    OxObj::CPtr<CTestCompoundPage> overlapped =
            new CTestCompoundPage(page.store.Get(), {upper.Get(), overlapping.Get()});
    EXPECT_EQ(CompareByTextColumns(context, single.Get(), overlapped.Get()), 0);
    // One section only: no opinion.
    OxObj::CPtr<CTestCompoundPage> lonely = new CTestCompoundPage(page.store.Get(), {upper.Get()});
    // A stack needs a pair of neighbours, so a lone section gives zero even though its text
    // matches the upper half of the single column.
    EXPECT_EQ(CompareByTextColumns(context, single.Get(), lonely.Get()), 0);
}

TEST_F(PagePartitionCriteria, SideSectionsLikeTheColumnsFavourTheMultiColumn) {
    CModelObjectArray multiObjects;
    auto multi =
            Multi({Column(200, 600, 1100, 10, multiObjects), Column(1300, 600, 2200, 10, multiObjects)}, multiObjects);
    // Two sections side by side, each a column like both of the multi column's
    // (width and text height): 2 + 2 per column, for the first and the last section.
    CModelObjectArray leftObjects;
    CModelObjectArray rightObjects;
    // The sections take the same rectangles as the columns: both are 900 wide with 30-pixel text.
    // Each section thus matches the column beside it as well as the one in its own place.
    auto left = Section(200, 600, 1100, 10, leftObjects);
    auto right = Section(1300, 600, 2200, 10, rightObjects);
    OxObj::CPtr<CTestCompoundPage> sideBySide = new CTestCompoundPage(page.store.Get(), {left.Get(), right.Get()});
    // A section earns 4 from each of the two columns, 8 in all; the first and the last section
    // together give 16. Columns of unequal width would lose part of this.
    EXPECT_EQ(CompareByTextColumns(context, multi.Get(), sideBySide.Get()), 16);
    EXPECT_EQ(CompareByTextColumns(context, sideBySide.Get(), multi.Get()), -16);
}

// Checks a table that sticks out of a letter's column, first through the score of one table and
// then through the whole criterion. The range runs from half the text height to three times it,
// with both given in pixels for 30-pixel text.
TEST_F(PagePartitionCriteria, TablesOverhangingTheLettersColumnCountForTheTable) {
    CModelObjectArray objects;
    // A column of 30-pixel text: the margin range is 15 .. 90.
    CTextColumnDocumentModelObject* body = Column(200, 600, 1800, 20, objects);
    // The distances in the table of cases are chosen for a text height of 30, so the test stops
    // here if the fixture's lines change.
    ASSERT_EQ(body->TextHeight(), 30);
    // The letter now owns the column, but its lines and paragraph stay in objects. That array is
    // declared first and so is destroyed after the letter.
    OxObj::CPtr<CTestLetter> letter = new CTestLetter(page.store.Get(), words, {body}, {});
    const struct {
        CRect16 table;
        int score;
    } cases[] = {
            {{300, 700, 1700, 1000}, 0},  // inside the column
            {{300, 700, 1890, 1000}, 16}, // 90 beyond its right edge
            {{300, 700, 1805, 1000}, 0},  // within half a text height
            {{2000, 700, 2300, 1000}, 0}, // beside it: no column meets it
    };
    for (const auto& item : cases) {
        // The right edge differs in every row and is enough to tell which case failed. Against the
        // column's edge at 1800 it gives an overhang of 90 in the second row and of 5 in the
        // third.
        SCOPED_TRACE(item.table.Right);
        const CFoundTableBlock table(item.table);
        EXPECT_EQ(ColumnComparators::GetLetterTableScore(table, *letter), item.score);
    }
    // Through the criterion: the tables of the other reading against the letter.
    auto withTable = Reading(OxObj::CRect(0, 0, 2400, 3000));
    // The same rectangle as the second row, so the criterion has to pass the single table's 16
    // through unchanged.
    withTable->Blocks->AddBlock(new CFoundTableBlock(CRect16{300, 700, 1890, 1000}));
    EXPECT_EQ(CompareByTables(context, withTable.Get(), letter.Get()), 16);
    EXPECT_EQ(CompareByTables(context, letter.Get(), withTable.Get()), -16);
}

// Checks how the quality of a table of contents turns into a score. The rows fit a line from 0 at
// 512 to 20 at 1024, rounded to the nearest: 525 gives 13 x 20 / 512 = 0.51, hence 1. Qualities
// below 512 count as zero and do not turn into a vote for the letter.
TEST_F(PagePartitionCriteria, AConfidentTableOfContentsWinsOverALetter) {
    OxObj::CPtr<CTestLetter> letter = new CTestLetter(page.store.Get(), words, {}, {});
    const struct {
        int quality;
        int score;
    } cases[] = {{512, 0}, {525, 1}, {1024, 20}, {100, 0}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.quality);
        OxObj::CPtr<CTestContents> contents = new CTestContents(page.store.Get(), item.quality);
        EXPECT_EQ(CompareBusinessLetterWithTableOfContents(context, letter.Get(), contents.Get()), -item.score);
        EXPECT_EQ(CompareBusinessLetterWithTableOfContents(context, contents.Get(), letter.Get()), item.score);
    }
    EXPECT_EQ(CompareBusinessLetterWithTableOfContents(context, letter.Get(), letter.Get()), 0);
    // A null second reading is an internal error even when the first one is a proper letter; two
    // letters, by contrast, are valid input and give zero.
    EXPECT_EQ(InternalErrorSourceOf([&] { CompareBusinessLetterWithTableOfContents(context, letter.Get(), nullptr); }),
              "DocumentModelInstanceComparatorOfBusinessLetterWithTableOfContents");
}

// Checks a letter's incuts against the content that a single-column reading finds in the same
// places. Incuts over a picture, a drop capital or a text line count against the letter; incuts
// over empty page count for it.
TEST_F(PagePartitionCriteria, LetterIncutsAgainstPicturesDropCapsAndWideLines) {
    CModelObjectArray objects;
    CParagraphDocumentModelObject* paragraph = AddParagraphOfLines(words, 200, 1000, 1800, 600, 10, objects);
    OxObj::CArray<CImageObject*> letters;
    // The drop capital covers 100 to 180 by 600 to 700. Its incut in the cases is 4 pixels larger
    // on every side, so after the inset the tested rectangle matches it exactly.
    letters.Add(words.Add(100, 600, 180, 700));
    CDropCapDocumentModelObject* dropCap = CDropCapDocumentModelObject::Create(letters);
    objects.Add(dropCap);
    // The drop capital is attached before the column is built, so that the finished column already
    // contains it.
    paragraph->SetDropCap(dropCap);
    CTextColumnDocumentModelObject* column = ColumnServiceDoubles::FinishedColumnOf({paragraph});
    auto single = Single(column, objects);
    // The picture is added to the result the reading hands out. This relies on later calls of
    // GetResult giving the same object and not a fresh one.
    single->GetResult()->AddBlock(new CFoundPictureBlock(RegionOf({1900, 600, 2300, 1000})));
    // One point at 300 dpi is 4 pixels: each incut is tested 4 pixels inside its edges.
    const struct {
        const char* name;
        std::initializer_list<CRectangularArea> incuts;
        int score;
    } cases[] = {
            {"inside the picture", {{1900, 600, 2300, 1000}}, -10},
            {"on nothing", {{200, 2000, 800, 2300}}, 24},
            {"two on nothing", {{200, 2000, 800, 2300}, {1000, 2000, 1600, 2300}}, 24},
            {"half over the picture", {{1700, 800, 2100, 1200}}, 12},
            {"the drop capital", {{96, 596, 184, 704}}, -10},
            {"within a wide line", {{600, 600, 900, 630}}, -16},
    };
    // One and two incuts on empty page both give 24, so scores are not summed over the incuts. The
    // incut half over the picture shares half its width and half its height with it and gets 12.
    // The last row lies within the first text line, 600 to 630.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The letter gets no body columns, so its incuts are all that distinguishes the rows.
        OxObj::CPtr<CTestLetter> letter = new CTestLetter(page.store.Get(), words, {}, item.incuts);
        EXPECT_EQ(CompareBusinessLetterWithIncutModel(context, letter.Get(), single.Get()), item.score);
        EXPECT_EQ(CompareBusinessLetterWithIncutModel(context, single.Get(), letter.Get()), -item.score);
    }
    // Two letters: no opinion.
    OxObj::CPtr<CTestLetter> first = new CTestLetter(page.store.Get(), words, {}, {{200, 2000, 800, 2300}});
    OxObj::CPtr<CTestLetter> second = new CTestLetter(page.store.Get(), words, {}, {{200, 2000, 800, 2300}});
    EXPECT_EQ(CompareBusinessLetterWithIncutModel(context, first.Get(), second.Get()), 0);
}

} // namespace

namespace {

// Running titles around another reading. It owns the titles and deletes them, but shares the inner
// reading and answers with that reading's result, so blocks added to the inner reading show
// through the wrapper.
class CTestRunningTitles : public CRunningTitlesDocumentModelInstance {
public:
    CTestRunningTitles(CImagesAndObjectsStore* store, CDocumentModelInstance* inner)
        : CRunningTitlesDocumentModelInstance(WholePage(), store), inner(inner) {}
    ~CTestRunningTitles() override {
        top.DeleteAll();
        bottom.DeleteAll();
    }
    CDocumentModelInstance* GetInner() const override { return inner.Get(); }
    const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetTopTitles() const override { return top; }
    const OxObj::CArray<CRunningTitleDocumentModelObject*>& GetBottomTitles() const override { return bottom; }
    // Returns the title so that a test can fill its lines afterwards; the wrapper still owns it
    // and the caller must not delete it.
    CRunningTitleDocumentModelObject* AddTitle(bool atTop, const CRectangularArea& rect, int quality) {
        CRunningTitleDocumentModelObject* title = CRunningTitleDocumentModelObject::Create(rect);
        title->SetQuality(CQuality(quality));
        (atTop ? top : bottom).Add(title);
        return title;
    }

protected:
    CQuality CalculateQuality() override { return CQuality(700); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return inner->GetResult(); }
    Rgn::CRegion GetObjectsRegion() override { return Region(); }

private:
    CDocumentModelInstancePtr inner;
    OxObj::CArray<CRunningTitleDocumentModelObject*> top;
    OxObj::CArray<CRunningTitleDocumentModelObject*> bottom;
};

TEST_F(PagePartitionCriteria, TitlesBeyondTheOtherReadingsTextCountForTheTitles) {
    auto body = Reading(OxObj::CRect(0, 0, 2400, 3000));
    // The text runs from 600 to 2800. Titles are judged against these two edges, so moving the
    // block changes which of them take part.
    body->Blocks->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(200, 600, 2200, 2800)), 0, false, false));
    OxObj::CPtr<CTestRunningTitles> titles = new CTestRunningTitles(page.store.Get(), Reading({}).Get());
    // Neither reading claims titles: no opinion.
    EXPECT_EQ(CompareByRunningTitles(context, body.Get(), body.Get()), 0);
    // A title ending at the text's top takes part (quality 1024: 6); one reaching a
    // pixel lower does not, but counts in the mean: 6 / 2 = 3.
    titles->AddTitle(true, CRectangularArea(200, 400, 2200, 600), 1024);
    titles->AddTitle(true, CRectangularArea(200, 450, 2200, 601), 1024);
    EXPECT_EQ(CompareByRunningTitles(context, titles.Get(), body.Get()), 3);
    EXPECT_EQ(CompareByRunningTitles(context, body.Get(), titles.Get()), -3);
    // Means round halves away from zero: (-1 - 2) / 2 gives -2.
    OxObj::CPtr<CTestRunningTitles> weak = new CTestRunningTitles(page.store.Get(), Reading({}).Get());
    // Both titles lie at or below the text's lower edge, so both take part. The scores fit 6 x
    // (quality - 512) / 512, the scale on which 1024 gives 6: 400 gives -1.3, rounded to -1, and
    // 320 gives -2.25, rounded to -2.
    weak->AddTitle(false, CRectangularArea(200, 2800, 2200, 2900), 400);
    weak->AddTitle(false, CRectangularArea(200, 2900, 2200, 3000), 320);
    EXPECT_EQ(CompareByRunningTitles(context, weak.Get(), body.Get()), -2);
}

// Checks that a page number kept as a paragraph of the body speaks for the reading that treats it
// as a title. The body ends at 600 + 950 + 30 = 1580 and the number starts at 3000, which makes
// the gap of 1420.
TEST_F(PagePartitionCriteria, APageNumberApartFromTheBodyIsTitleLike) {
    CModelObjectArray objects;
    CParagraphDocumentModelObject* text = AddParagraphOfLines(words, 200, 1000, 1800, 600, 20, objects);
    // A narrow one-line paragraph far below the body.
    CParagraphDocumentModelObject* number = AddParagraphOfLines(words, 950, 990, 1050, 3000, 1, objects);
    auto single = Single(ColumnServiceDoubles::FinishedColumnOf({text, number}), objects);
    // The gap between lines, 50 - 30 = 20, is the divisor of the score below, so the test stops if
    // it differs.
    ASSERT_EQ(single->Column().LineGap(), 20);
    OxObj::CPtr<CTestRunningTitles> titles = new CTestRunningTitles(page.store.Get(), Reading({}).Get());
    // The title holds the very line of the number's paragraph, not a copy, and its rectangle
    // leaves 10 pixels around it. It begins at 2990, above the end of the reading's text at 3030,
    // so its quality of 800 does not matter.
    titles->AddTitle(false, CRectangularArea(940, 2990, 1060, 3040), 800)->Lines().Add(number->Lines()[0]);
    // One narrow band line: 1; its gap of 1420 above it in line spans of 20: 71; its
    // text height is the body's: -2. The title reaches into the reading's text and so
    // adds nothing beyond.
    EXPECT_EQ(CompareByRunningTitles(context, titles.Get(), single.Get()), 70);
    EXPECT_EQ(CompareByRunningTitles(context, single.Get(), titles.Get()), -70);
}

} // namespace

namespace {

using CPartReading = CScriptedPartReading;
using CTestShadow = CScriptedShadow;

// A word of a confident class match.
class CMatchedWord : public CTestWord {
public:
    using CTestWord::CTestWord;
    // Plain CTestWord objects keep the base class's answer, so the word tests can set a confident
    // match against an ordinary word by class alone.
    CQuality GetBit15Quality() const override { return CQuality::Maximum; }
};

// The page's left margin up to x = 300 is the shaded band; the shadow reading reads
// the rest.
class ShadowCriterion : public PagePartitionCriteria {
protected:
    // Rectangles ending at or before this x lie in the band, those starting at it lie in the inner
    // region, and the ones that cross it are the partial cases.
    static constexpr int band = 300;

    // The base step comes first because this override replaces it and the context's store is set
    // there.
    void SetUp() override {
        PagePartitionCriteria::SetUp();
        context.SetRegion(WholePage());
    }
    // A part of the page with a given objects rectangle. The text height matters because the
    // criterion measures distances in a unit taken from both readings; giving 30 to both makes the
    // unit 30.
    OxObj::CPtr<CPartReading> Part(const OxObj::CRect& rect, int textHeight = 30) {
        return new CPartReading(page.store.Get(), rect, textHeight);
    }
    // A shadow reading that cuts off the band: its inner reading starts at x = 300 and covers the
    // rest of the page.
    OxObj::CPtr<CTestShadow> CutLeftBand() {
        return new CTestShadow(page.store.Get(),
                               Part(OxObj::CRect(band, 0, CRXYCTestPage::Width, CRXYCTestPage::Height)).Get());
    }
    // No quality is set here, and the tests treat such a block as unrecognised text; setting a
    // quality is what makes it recognised.
    static CFoundTextBlock* TextBlock(const OxObj::CRect& rect) {
        return new CFoundTextBlock(Rgn::CRegion(rect), 0, false, false);
    }
    static CFoundPictureBlock* Picture(const OxObj::CRect& rect) { return new CFoundPictureBlock(Rgn::CRegion(rect)); }
};

TEST_F(ShadowCriterion, OnlyAShadowReadingItselfHasAnOpinion) {
    auto keeping = Part(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    keeping->Blocks->AddBlock(Picture(OxObj::CRect(40, 1000, 260, 1400)));
    EXPECT_EQ(CompareByShadow(context, keeping.Get(), keeping.Get()), 0);
    // The shadow reading under a running-titles wrapper is not looked through.
    OxObj::CPtr<CTestRunningTitles> wrapped = new CTestRunningTitles(page.store.Get(), CutLeftBand().Get());
    EXPECT_EQ(CompareByShadow(context, wrapped.Get(), keeping.Get()), 0);
    EXPECT_EQ(CompareByShadow(context, keeping.Get(), wrapped.Get()), 0);
    auto shadow = CutLeftBand();
    EXPECT_EQ(CompareByShadow(context, shadow.Get(), keeping.Get()), 10);
    EXPECT_EQ(CompareByShadow(context, keeping.Get(), shadow.Get()), -10);
}

TEST_F(ShadowCriterion, BlocksInTheBandByKindAndPlace) {
    // Specks across the band, so that the page's extent reaches the page edge and
    // blocks in the band do not stand at it.
    for (int y = 100; y < 3400; y += 400) {
        // The specks start at x = 2, have the lowest quality and stand every 400 pixels down the
        // page. Without them the blocks themselves could mark the page's left extent and would
        // then be judged as standing at its edge.
        page.Word(CRectangularArea(2, y, 12, y + 10), CQuality::Minimum);
    }
    // Recognised text counts for the band in proportion to its quality: 1024 gives -8 and 512
    // gives -4.
    auto recognised = [](int quality) {
        CFoundTextBlock* block = TextBlock(OxObj::CRect(80, 1000, 260, 1400));
        block->SetQuality(CQuality(quality));
        return block;
    };
    // A block is created once per row and handed over to that row's reading, so it must not be
    // used in a second one. For partly outside pictures the height decides: 20 pixels, at 4 pixels
    // to a point, make two units of 8 and give 2, while 400 pixels would make 50 and are held at
    // 8.
    struct {
        const char* name;
        CFoundBlock* block;
        int textHeight;
        int score;
    } cases[] = {
            {"picture wholly in the band", Picture(OxObj::CRect(80, 1000, 260, 1400)), 30, 10},
            {"barcode wholly in the band", new CFoundBarcodeBlock(CRect16{80, 1000, 260, 1100}), 30, -4},
            {"recognised text of full quality", recognised(1024), 30, -8},
            {"recognised text of half quality", recognised(512), 30, -4},
            // No lines on this page: no noise evidence, no separators.
            {"unrecognised text", TextBlock(OxObj::CRect(80, 1000, 260, 1400)), 30, 0},
            {"a thin strip of text", TextBlock(OxObj::CRect(80, 1000, 120, 1400)), 30, 10},
            {"text at the page's edge", TextBlock(OxObj::CRect(0, 1000, 260, 1400)), 30, 10},
            // Half inside the inner region: partly outside, a picture by its height
            // in 2-point units, at most 8.
            {"picture half inside", Picture(OxObj::CRect(200, 1000, 400, 1400)), 30, 8},
            {"short picture half inside", Picture(OxObj::CRect(200, 1000, 400, 1020)), 30, 2},
            // 290 of 310 columns outside, each edge within u / 2 = 15: wholly outside.
            {"picture reaching 10 pixels in", Picture(OxObj::CRect(0, 1000, 310, 1400)), 30, 10},
            // With u = 16 the right edges differ by more than u / 2 = 8: partly outside.
            {"the same with a smaller unit", Picture(OxObj::CRect(0, 1000, 310, 1400)), 16, 8},
            {"barcode half inside", new CFoundBarcodeBlock(CRect16{200, 1000, 400, 1100}), 30, -4},
            {"picture inside the inner region", Picture(OxObj::CRect(400, 1000, 600, 1400)), 30, 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Both readings get the row's text height, so their mean, the unit, is that height too.
        auto keeping = Part(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height), item.textHeight);
        keeping->Blocks->AddBlock(item.block);
        OxObj::CPtr<CTestShadow> shadow = new CTestShadow(
                page.store.Get(),
                Part(OxObj::CRect(band, 0, CRXYCTestPage::Width, CRXYCTestPage::Height), item.textHeight).Get());
        EXPECT_EQ(CompareByShadow(context, shadow.Get(), keeping.Get()), item.score);
        EXPECT_EQ(CompareByShadow(context, keeping.Get(), shadow.Get()), -item.score);
    }
}

TEST_F(ShadowCriterion, ABlockAwayFromTheInnerReadingsObjectsIsWhollyOutside) {
    page.Word(CRectangularArea(2, 100, 12, 110), CQuality::Minimum);
    auto keeping = Part(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    // The picture spans 200 to 400 and crosses the band's edge in its middle, just like the one
    // that scores 8 in the cases above.
    keeping->Blocks->AddBlock(Picture(OxObj::CRect(200, 1000, 400, 1400)));
    // Half of the picture lies in the inner region, but the inner reading's objects lie
    // far below it: it counts as wholly outside (10), not partly (8).
    OxObj::CPtr<CTestShadow> shadow =
            new CTestShadow(page.store.Get(), new CPartReading(page.store.Get(), OxObj::CRect(band, 0, 2480, 3508), 30,
                                                               OxObj::CRect(band, 2000, 2400, 3000)));
    // The inner objects begin at y = 2000, 600 pixels below the picture's end at 1400. The place
    // of the objects thus outweighs the region when the two disagree.
    EXPECT_EQ(CompareByShadow(context, shadow.Get(), keeping.Get()), 10);
}

TEST_F(ShadowCriterion, TableRulingsMatchedBySeparatorsInTheBandSpeakAgainstTheCut) {
    page.Word(CRectangularArea(2, 100, 12, 110), CQuality::Minimum);
    CFoundTableBlock* table = new CFoundTableBlock(CRect16{100, 1000, 900, 1400});
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
    columns.Add(new CSplitPoint(false, CRectangularArea(200, 1000, 204, 1400), SPK_Black));
    // The table's column line stands at 200 to 204, inside the band, while the table itself
    // reaches far into the inner region.
    table->SetVerticalSeparators(columns);
    auto keeping = Part(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    keeping->Blocks->AddBlock(table);
    auto shadow = CutLeftBand();
    // The table's own separator is not enough to speak against the cut: as long as the page has no
    // rule there, the score stays at zero.
    EXPECT_EQ(CompareByShadow(context, shadow.Get(), keeping.Get()), 0);
    // A rule of the page along the table's column line, in the band.
    page.Rule(CRectangularArea(201, 1010, 203, 1390));
    EXPECT_EQ(CompareByShadow(context, shadow.Get(), keeping.Get()), -10);
}

TEST_F(ShadowCriterion, TwoShadowReadingsGiveTheDifferenceOfTheirScores) {
    // The left edge of the band that the second reading cuts off, as wide as the band on the left.
    const int right = CRXYCTestPage::Width - band;
    // Each reading keeps the band the other cuts off: a picture on the left, a
    // barcode on the right.
    auto leftInner = Part(OxObj::CRect(band, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    leftInner->Blocks->AddBlock(new CFoundBarcodeBlock(CRect16{2300, 1000, 2400, 1100}));
    auto rightInner = Part(OxObj::CRect(0, 0, right, CRXYCTestPage::Height));
    rightInner->Blocks->AddBlock(Picture(OxObj::CRect(40, 1000, 260, 1400)));
    // A shadow reading is made from its inner reading, so the blocks are added to the inner ones
    // and each is then judged against the band cut off by the other side.
    OxObj::CPtr<CTestShadow> cutsLeft = new CTestShadow(page.store.Get(), leftInner.Get());
    OxObj::CPtr<CTestShadow> cutsRight = new CTestShadow(page.store.Get(), rightInner.Get());
    // 10 for the picture the right-cutting reading keeps, less -4 for the barcode the
    // left-cutting reading keeps.
    EXPECT_EQ(CompareByShadow(context, cutsLeft.Get(), cutsRight.Get()), 14);
    EXPECT_EQ(CompareByShadow(context, cutsRight.Get(), cutsLeft.Get()), -14);
}

// Checks the unit and the input that must be refused. The unit is the mean of the two text
// heights, (30 + 20) / 2 = 25; a height of -1 means none, in which case the other one is used, and
// 41 stands in when both are missing.
TEST_F(ShadowCriterion, UnitAndBrokenInput) {
    struct {
        int h1;
        int h2;
        int unit;
    } units[] = {{30, 20, 25}, {-1, 20, 20}, {30, -1, 30}, {-1, -1, 41}};
    for (const auto& item : units) {
        auto first = Part(OxObj::CRect(0, 0, 100, 100), item.h1);
        auto second = Part(OxObj::CRect(0, 0, 100, 100), item.h2);
        // The comparison accepts plain parts, so the unit can be checked without a shadow reading
        // or any blocks.
        EXPECT_EQ(CShadowComparison(context, *first, *second).Unit(), item.unit);
    }
    auto keeping = Part(OxObj::CRect(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height));
    // A block of a kind the criterion does not handle, placed in the band so that it has to be
    // scored. It must raise an internal error and not count as zero.
    keeping->Blocks->AddBlock(new CFoundBlock(Rgn::CRegion(OxObj::CRect(40, 1000, 260, 1400)), TFoundBlockKind(4)));
    auto shadow = CutLeftBand();
    EXPECT_EQ(InternalErrorSourceOf([&] { CompareByShadow(context, shadow.Get(), keeping.Get()); }),
              "DocumentModelInstanceComparatorByShadow");
    EXPECT_EQ(InternalErrorSourceOf([&] { CompareByShadow(context, nullptr, keeping.Get()); }),
              "DocumentModelInstanceComparatorByShadow");
}

TEST_F(ShadowCriterion, HalfScoreNeverFallsBelowMinusTen) {
    auto first = Part(OxObj::CRect(0, 0, 100, 100), 30);
    // The same reading on both sides gives a unit of 30, the value behind the divisor 2 x 30 x 30
    // in the cases.
    CShadowComparison comparison(context, *first, *first);
    const CFoundTextBlock block(Rgn::CRegion(OxObj::CRect(0, 0, 300, 1000)), 0, false, false);
    const Rgn::CRegion area(OxObj::CRect(0, 0, 300, 1000));
    const Rgn::CRegion part(OxObj::CRect(0, 0, 150, 1000));
    // With no lines given, the rejected intervals are the only evidence and the scores cannot be
    // raised by text that was read.
    const CLineArray noLines;
    struct {
        int start;
        int end;
        int score;
    } cases[] = {
            // 300 x 30 rejected: -6 x 9000 / (2 x 30 x 30) = -30, held at -10.
            {100, 130, -10},
            // 300 x 3: -6 x 900 / 1800 = -3.
            {100, 103, -3},
            // A band that misses the part adds nothing.
            {1000, 1030, 0},
    };
    for (const auto& item : cases) {
        OxObj::CArray<CLineInterval> failures;
        // The casts are needed because braces do not allow narrowing from int. The end is
        // exclusive: 100 to 130 is 30 rows, and an interval that starts at 1000 misses a part
        // whose last row is 999.
        failures.Add(CLineInterval{std::int16_t(item.start), std::int16_t(item.end)});
        // The part is the left half of the area, up to x = 150, yet the rejected rows count over
        // the area's full width of 300.
        EXPECT_EQ(comparison.HalfScore(part, noLines, failures, area, 150, block), item.score);
    }
}

TEST_F(ShadowCriterion, WordsAPartKeepsOfALine) {
    // A line with text bounds 100..130 (h = 30).
    const std::unique_ptr<CLineDocumentModelObject> line(CLineDocumentModelObject::Create(130, 100, true));
    // Its middle is (105 + 125) / 2 = 115, the same as the line's. The next word has its middle at
    // 90, well above, and that alone turns the score from 16 to -6.
    CMatchedWord centred(CRectangularArea(20, 105, 40, 125), CQuality::Maximum);
    CMatchedWord high(CRectangularArea(20, 80, 40, 100), CQuality::Maximum);
    CTestWord letter(CRectangularArea(20, 98, 40, 128), CQuality::Maximum);
    CTestWord below(CRectangularArea(20, 125, 40, 140), CQuality::Maximum);
    CTestWord speck(CRectangularArea(20, 60, 40, 70), CQuality::Maximum);
    // This word begins 20 pixels after the kept ones end at 40; the next begins 260 pixels after
    // them, which is what the cases call distant.
    CTestWord close(CRectangularArea(60, 100, 100, 130), CQuality::Maximum);
    CTestWord distant(CRectangularArea(300, 100, 400, 130), CQuality::Maximum);
    using CWords = OxObj::CArray<const CImageObject*>;
    // Collects word pointers without owning them. The words are locals declared before the cases,
    // so they outlive the arrays.
    const auto words = [](std::initializer_list<const CImageObject*> list) {
        CWords array;
        for (const CImageObject* word : list) {
            array.Add(word);
        }
        return array;
    };
    struct {
        const char* name;
        CWords inside;
        CWords outside;
        // Where the cut crosses the line. The kept words end at 40, so 200 is well away from them
        // and 40 touches them; the same centred word falls from 16 to 1 when the cut is there.
        int x;
        // In such a band a wide space between the kept words and the rest is accepted: the same
        // pair scores 16 with the flag and -6 without it.
        bool contentsBand;
        int score;
    } cases[] = {
            {"nothing kept", {}, words({&close}), 50, false, 0},
            {"a confident word on the line's middle, away from the cut", words({&centred}), words({&close}), 200, false,
             16},
            {"a confident word off the middle", words({&high}), words({&close}), 200, false, -6},
            {"a confident word at the cut", words({&centred}), words({&close}), 40, false, 1},
            {"a letter-like piece and one hanging below", words({&letter, &below}), words({&close}), 50, false, 16},
            {"a speck above the line", words({&speck}), words({&close}), 50, false, -6},
            {"only confident words among several", words({&centred, &high}), words({&close}), 50, false, -6},
            {"the kept words distant from the rest", words({&letter}), words({&distant}), 50, false, -6},
            {"the same in a contents band", words({&letter}), words({&distant}), 50, true, 16},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The function is static and works on the words and the line alone, so these cases need no
        // readings and no blocks.
        EXPECT_EQ(CShadowComparison::WordsScore(item.inside, item.outside, *line, item.x, item.contentsBand),
                  item.score);
    }
}

} // namespace
