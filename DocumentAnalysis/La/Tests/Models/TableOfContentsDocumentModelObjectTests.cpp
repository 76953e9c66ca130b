/*
 * Builds table of contents models from rows of fixed geometry and checks the measures, the quality
 * and the result blocks that come out. Content goes in first, then Build computes what is read
 * back, passed to a result creator or taken over by a text column. Entries and columns work with
 * plain pointers into the fixture and the model, so each test declares the fixture first and lets
 * it outlive everything built on it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

using CContentsPtr = std::unique_ptr<CTableOfContentsDocumentModelObject>;

// Entries of a title [100, 700) and a page number [900, 950), lines 30 high, 10 apart.
struct CContentsPage {
    // Declared first, so it exists before any line or model is made and is destroyed after all of
    // them.
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects models;
    // Owns the leaders; an entry has only a plain pointer to its leader, so this vector must live
    // as long as the models that use the entries.
    std::vector<std::unique_ptr<CAnchorImageObject>> leaders;

    // Row i starts at top + 40 * i. Five rows from 500 start at 500 to 660 and the last ends at
    // 690, which is where the expected rectangle of the entries comes from.
    OxObj::CArray<CTableOfContentsEntry> Entries(int count, int top, bool withLeaders) {
        OxObj::CArray<CTableOfContentsEntry> entries;
        for (int i = 0; i < count; i++) {
            const int y = top + 40 * i;
            CTableOfContentsEntry entry;
            entry.Title = models.Line(words, y, y + 30, {100, 700});
            entry.Number = models.Line(words, y, y + 30, {900, 950});
            if (withLeaders) {
                // The leader lies in the space between title and number, 10 away from each, and
                // near the bottom of the row.
                leaders.push_back(std::make_unique<CAnchorImageObject>(CRectangularArea(710, y + 25, 890, y + 28)));
                entry.Leader = leaders.back().get();
            }
            entries.Add(entry);
        }
        return entries;
    }
};

// Large enough to contain every line the tests place, so no entry falls outside the region given
// to Build.
const Rgn::CRegion page(OxObj::CRect(0, 0, 2000, 3000));

} // namespace

// The two main models differ in their leaders and their position on the page, so the higher
// quality is put down to the leaders.
TEST(TableOfContentsDocumentModelObject, EntriesWithLeadersRateHigher) {
    CContentsPage contents;
    CContentsPtr plain(CTableOfContentsDocumentModelObject::Create());
    plain->SetEntries(contents.Entries(5, 100, false));
    EXPECT_FALSE(plain->IsFinished());
    plain->Build(page, true);
    CContentsPtr led(CTableOfContentsDocumentModelObject::Create());
    led->SetEntries(contents.Entries(5, 500, true));
    led->Build(page, true);
    EXPECT_EQ(led->Kind(), DMOK_TableOfContents);
    EXPECT_EQ(led->Alignment(), 3);
    EXPECT_EQ(led->TextHeight(), 30);
    // The row step of 40 less the line height of 30.
    EXPECT_EQ(led->LineGap(), 10);
    EXPECT_EQ(led->EntriesRect(), CRectangularArea(100, 500, 950, 690));
    EXPECT_GT(led->Quality(), plain->Quality());
    EXPECT_GT(led->Quality(), CQuality::Level(512));
    // Titles far wider than the numbers give the full width factor.
    CContentsPtr ratio(CTableOfContentsDocumentModelObject::Create());
    ratio->SetEntries(contents.Entries(5, 900, true));
    ratio->Build(page, false);
    // The same rows 400 lower, built with the other value of the flag, must rate exactly alike:
    // neither the position nor the flag counts here.
    EXPECT_EQ(ratio->Quality(), led->Quality());
}

TEST(TableOfContentsDocumentModelObject, WithoutEntriesOnlyTheFreeLinesCount) {
    CContentsPage contents;
    CContentsPtr empty(CTableOfContentsDocumentModelObject::Create());
    empty->AddFreeLine(contents.models.Line(contents.words, 100, 130, {100, 700}));
    // This line is only 24 high and starts 20 below the end of the first one. The model reports
    // the height 30 and the gap 20.
    empty->AddFreeLine(contents.models.Line(contents.words, 150, 174, {100, 700}));
    empty->Build(page, false);
    EXPECT_EQ(empty->Quality(), CQuality::Minimum);
    EXPECT_EQ(empty->Alignment(), 0);
    EXPECT_EQ(empty->TextHeight(), 30);
    EXPECT_EQ(empty->LineGap(), 20);

    CContentsPtr single(CTableOfContentsDocumentModelObject::Create());
    single->SetEntries(contents.Entries(1, 300, false));
    single->Build(page, false);
    // One entry has no neighbour to measure a gap to, so the gap stays at -1.
    EXPECT_EQ(single->LineGap(), -1);

    EXPECT_EQ(InternalErrorSourceOf([&] { single->SetEntries({}); }), "TableOfContentsDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { single->AddFreeLine(nullptr); }), "TableOfContentsDocumentModelObject");
    single->SetHeaderLines({});
    // New header lines invalidate the earlier Build: the quality cannot be read until the model is
    // built again.
    EXPECT_EQ(InternalErrorSourceOf([&] { (void)single->Quality(); }), "TableOfContentsDocumentModelObject");
}

TEST(TableOfContentsDocumentModelObject, ResultCreatorWritesHeaderBandsAndFooter) {
    CContentsPage contents;
    CExtractedImageObjects objects;
    objects.SetExtractionResolution(300);
    CContentsPtr toc(CTableOfContentsDocumentModelObject::Create());
    // Two groups of entries far apart: two bands.
    OxObj::CArray<CTableOfContentsEntry> entries = contents.Entries(3, 200, true);
    // The first group ends at 310 and this one starts at 1200, a distance of 890 against 10
    // between rows. The entries are copied over, while their leaders stay in the fixture.
    for (const CTableOfContentsEntry& entry : contents.Entries(3, 1200, true)) {
        entries.Add(entry);
    }
    toc->SetEntries(entries);
    OxObj::CArray<CLineDocumentModelObject*> header;
    header.Add(contents.models.Line(contents.words, 100, 140, {100, 500}));
    toc->SetHeaderLines(header);
    toc->Build(page, false);

    CDocumentAnalysisResultCreator creator(objects);
    creator.AddModelObject(toc.get(), page);
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    // One block for the header line, then one for each group of entries, from top to bottom.
    ASSERT_EQ(result->GetBlockCount(), 3);
    const CFoundTextBlock& title = static_cast<const CFoundTextBlock&>(*result->GetBlock(0));
    EXPECT_EQ(title.GetTextType(), 1);
    for (int i = 1; i < 3; i++) {
        // The cast is unchecked and relies on the creator having written a text block here.
        const CFoundTextBlock& band = static_cast<const CFoundTextBlock&>(*result->GetBlock(i));
        EXPECT_EQ(band.GetTextType(), 6);
        EXPECT_EQ(band.GetTitleRightEdge(), 700);
        EXPECT_EQ(band.GetNumberLeftEdge(), 900);
    }
    EXPECT_LT(result->GetBlock(1)->GetRect().Bottom, 400);
    EXPECT_GT(result->GetBlock(2)->GetRect().Top, 1100);
}

TEST(TableOfContentsDocumentModelObject, AColumnReadsItsMeasuresAndQuality) {
    CContentsPage contents;
    CContentsPtr toc(CTableOfContentsDocumentModelObject::Create());
    toc->SetEntries(contents.Entries(5, 100, true));
    toc->Build(page, false);
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> objects;
    // The column gets a plain pointer to a model that has already been built; the unique_ptr above
    // keeps ownership.
    objects.Add(toc.get());
    column->AddObjects(objects);
    column->Finish();
    EXPECT_EQ(column->TextHeight(), 30);
    EXPECT_EQ(column->LineGap(), 10);
    EXPECT_EQ(column->Alignment(), 3);
    // The column computes its own quality from its single object, so a difference of up to 2 is
    // accepted.
    EXPECT_NEAR(column->Quality(), toc->Quality(), 2);
}
