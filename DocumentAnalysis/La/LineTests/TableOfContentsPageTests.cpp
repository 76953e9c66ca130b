#include <gtest/gtest.h>

#include <memory>

#include "LineTests/ExtractedPageLines.h"
#include "Stages/TextColumns/TableOfContentsObjectExtractor.h"
#include "Stages/TextColumns/TextColumnExtractor.h"
#include "Stages/Paragraphs/ParagraphRatings.h"

namespace {

const int pageWidth = 1800;
const int pageHeight = 1700;
// The entries start well below the heading and end well above the paragraph: a
// header or a footer stands apart by five line heights.
const int firstEntry = 520;
const int numberLeft = 1450;

// A contents page: a heading, eight entries of a title and a page number far to its
// right, and a paragraph of running text below them.
struct CContentsPage {
    CRenderedTextPage page{pageWidth, pageHeight};
    Rgn::CRegion area{OxObj::CRect(0, 0, pageWidth, pageHeight)};
    CExtractedStoredPage extracted;

    explicit CContentsPage(int entries = 8, bool withParagraph = true, bool withHeading = true, int points = 16) {
        InstallParagraphRatings();
        if (withHeading) {
            page.Text(150, 120, QStringLiteral("Contents"), 16);
        }
        static const char* const titles[] = {
                "Introduction", "Getting started",       "Reading the page", "Columns of text",
                "Tables",       "Pictures and captions", "Recognition",      "Index"};
        for (int i = 0; i < entries; i++) {
            const int baseline = firstEntry + 80 * i;
            page.Text(150, baseline, QString::fromLatin1(titles[i % 8]), points);
            page.Text(numberLeft, baseline, QString::number(3 + 7 * i), points);
        }
        if (withParagraph) {
            const int top = firstEntry + 80 * entries + 320;
            page.Text(150, top, QStringLiteral("The chapters above are followed by a short note on"), 12);
            page.Text(150, top + 70, QStringLiteral("the conventions that the whole book keeps to."), 12);
        }
        extracted.Extract(page, area);
    }
};

int CountEntriesWithNumberRight(const CTableOfContentsDocumentModelObject& table) {
    int count = 0;
    for (const CTableOfContentsEntry& entry : table.Entries()) {
        if (entry.Number->left >= numberLeft - 10 && entry.Title->right < numberLeft - 200) {
            count++;
        }
    }
    return count;
}

void ExpectEightEntriesBelowTheHeading(CContentsPage& contents) {
    CTableOfContentsObjectExtractor extractor(contents.area, *contents.extracted.objects, contents.extracted.lines,
                                              contents.extracted.failures, false, false, false, false);
    CLineArray lines;
    CImageObjectList objects;
    std::unique_ptr<CTableOfContentsDocumentModelObject> best(extractor.ExtractBest(lines, objects));
    ASSERT_NE(best, nullptr);
    EXPECT_GE(static_cast<int>(best->Quality()), 512);
    EXPECT_EQ(best->Entries().Size(), 8);
    EXPECT_EQ(CountEntriesWithNumberRight(*best), 8);
    // The heading above the entries is the table's header; the new lines are the caller's.
    ASSERT_EQ(best->HeaderLines().Size(), 1);
    EXPECT_LT(best->HeaderLines()[0]->bottom, best->EntriesRect().top);
    EXPECT_GE(lines.Size(), 16);

    CTableOfContentsArray all;
    extractor.ExtractAll(all, lines, objects);
    ASSERT_EQ(all.Size(), 1);
    EXPECT_EQ(all[0]->Entries().Size(), 8);
}

} // namespace

TEST(TableOfContentsPage, TitlesAndPageNumbersPairIntoEntries) {
    // The contents stage reads the lines as the line stage rated them.
    for (int points : {16, 12}) {
        SCOPED_TRACE(points);
        CContentsPage contents(8, true, true, points);
        ExpectEightEntriesBelowTheHeading(contents);
    }
}

TEST(TableOfContentsPage, ThreeEntriesOrAFailedExtractionGiveNoBestTable) {
    CContentsPage few(3, false, false);
    CTableOfContentsObjectExtractor extractor(few.area, *few.extracted.objects, few.extracted.lines,
                                              few.extracted.failures, false, false, false, false);
    CLineArray lines;
    CImageObjectList objects;
    EXPECT_EQ(extractor.ExtractBest(lines, objects), nullptr);

    // A failure interval anywhere in the area stops the search for the best table, but
    // not the search for every table.
    CContentsPage contents;
    contents.extracted.failures.Add(CLineInterval{1300, 1320});
    CTableOfContentsObjectExtractor failed(contents.area, *contents.extracted.objects, contents.extracted.lines,
                                           contents.extracted.failures, false, false, false, false);
    EXPECT_EQ(failed.ExtractBest(lines, objects), nullptr);
    CTableOfContentsArray all;
    failed.ExtractAll(all, lines, objects);
    EXPECT_EQ(all.Size(), 1);
}

TEST(TableOfContentsPage, AColumnOfAContentsPageHoldsTheTableAndTheParagraphBelow) {
    CContentsPage contents;
    CTextColumnExtractorParameters parameters;
    parameters.Region = &contents.area;
    parameters.Store = contents.extracted.store.Get();
    CTextColumnExtractor extractor(parameters);
    extractor.M1 = true;
    CTextColumnIncutArray incuts;
    CModelObjectArray kept;
    CImageObjectList imageObjects;
    std::unique_ptr<CTextColumnDocumentModelObject> column(extractor.ExtractColumnFull(
            contents.extracted.lines, contents.extracted.dropCaps, contents.extracted.noise,
            contents.extracted.failures, contents.extracted.newObjects, incuts, kept, imageObjects));
    ASSERT_NE(column, nullptr);
    int tables = 0;
    int paragraphsBelow = 0;
    int bottomOfTable = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        if (object->Kind() == DMOK_TableOfContents) {
            tables++;
            bottomOfTable = object->bottom;
            EXPECT_EQ(static_cast<const CTableOfContentsDocumentModelObject*>(object)->Entries().Size(), 8);
        } else {
            ASSERT_EQ(object->Kind(), DMOK_Paragraph);
            // No paragraph shares the rows of the entries.
            EXPECT_TRUE(object->top >= bottomOfTable || object->bottom <= firstEntry - 100) << object->top;
            paragraphsBelow += object->top > firstEntry + 80 * 8 ? 1 : 0;
        }
    }
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(paragraphsBelow, 1);
    // The table and its lines moved to the caller with everything else that was kept.
    bool tableKept = false;
    for (const CDocumentModelObject* object : kept) {
        tableKept = tableKept || object->Kind() == DMOK_TableOfContents;
    }
    EXPECT_TRUE(tableKept);
}

TEST(TableOfContentsPage, APageDrawnAndExtractedAgainGivesTheSameRatedLines) {
    // The first page drawn in a process and a later one alike: the same image, and the
    // line stage gives the same lines with the same ratings.
    CContentsPage first;
    CContentsPage second;
    EXPECT_TRUE(first.page.Image() == second.page.Image());
    const CLineArray& a = first.extracted.lines;
    const CLineArray& b = second.extracted.lines;
    ASSERT_EQ(a.Size(), b.Size());
    ASSERT_GE(a.Size(), 11);
    for (int i = 0; i < a.Size(); i++) {
        SCOPED_TRACE(a[i]->LowerBound());
        EXPECT_EQ(a[i]->UpperBound(), b[i]->UpperBound());
        EXPECT_EQ(a[i]->LowerBound(), b[i]->LowerBound());
        EXPECT_EQ(a[i]->Words().Size(), b[i]->Words().Size());
        EXPECT_EQ(static_cast<int>(a[i]->Quality()), static_cast<int>(b[i]->Quality()));
    }
}
