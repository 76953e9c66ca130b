#include <gtest/gtest.h>

#include <memory>

#include "LineTests/ExtractedPageLines.h"
#include "Src/TextColumns/TableOfContentsObjectExtractor.h"
#include "Src/TextColumns/TextColumnExtractor.h"
#include "Src/Paragraphs/ParagraphRatings.h"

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

    explicit CContentsPage(int entries = 8, bool withParagraph = true, bool withHeading = true) {
        InstallParagraphRatings();
        if (withHeading) {
            page.Text(150, 120, QStringLiteral("Contents"), 16);
        }
        static const char* const titles[] = {
                "Introduction", "Getting started",       "Reading the page", "Columns of text",
                "Tables",       "Pictures and captions", "Recognition",      "Index"};
        for (int i = 0; i < entries; i++) {
            const int baseline = firstEntry + 80 * i;
            page.Text(150, baseline, QString::fromLatin1(titles[i % 8]), 16);
            page.Text(numberLeft, baseline, QString::number(3 + 7 * i), 16);
        }
        if (withParagraph) {
            const int top = firstEntry + 80 * entries + 320;
            page.Text(150, top, QStringLiteral("The chapters above are followed by a short note on"), 12);
            page.Text(150, top + 70, QStringLiteral("the conventions that the whole book keeps to."), 12);
        }
        extracted.Extract(page, area);
        // The rating of drawn lines by the line stage varies from one extraction to
        // the next within a process; the contents stage reads these lines as sure text.
        for (CLineDocumentModelObject* line : extracted.lines) {
            line->SetQuality(CQuality::Maximum);
        }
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

} // namespace

TEST(TableOfContentsPage, TitlesAndPageNumbersPairIntoEntries) {
    CContentsPage contents;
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
