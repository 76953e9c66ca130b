// Hundreds of blank pages through the writers: each stays a page of its
// size, and the writers render one blank page of each size, not every one,
// so that a run's cost no longer grows by a render for each blank page.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <set>

#include "ExportFixture.h"
#include "PdfFile.h"

namespace EngineTesting {

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

} // namespace

TEST(BlankPagesExport, EveryBlankPageStaysAPageOfItsSizeAndOneOfEachSizeIsRendered) {
    constexpr int blankCount = 300;
    // Blank pages of two sizes, and a page of text among them.
    std::vector<CTestPage> pages;
    for (int i = 0; i < blankCount; i++) {
        pages.push_back(i % 2 == 0 ? CTestPage{300, 200, "", false} : CTestPage{200, 300, "", false});
    }
    pages.insert(pages.begin() + 7, CTestPage{300, 200, "Seventh page", false});
    CExportFixture fixture(pages);
    // The recognition finds the blank pages without rendering them: only
    // the page of text is rendered.
    const long beforeRecognition = Engine::CPdfFile::RenderedPageCount();
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    EXPECT_EQ(Engine::CPdfFile::RenderedPageCount() - beforeRecognition, 1);

    struct Case {
        int format;
        const char* name;
    };
    for (const Case& c : {Case{3, "blank.docx"}, Case{6, "blank.pdf"}, Case{0, "blank.rtf"}}) {
        SCOPED_TRACE(c.name);
        const long before = Engine::CPdfFile::RenderedPageCount();
        ASSERT_EQ(fixture.Export(c.format, fixture.File(c.name)), 0u);
        // The page of text and one blank page of each size, however many
        // threads start on blank pages at once, not every page.
        EXPECT_LE(Engine::CPdfFile::RenderedPageCount() - before, 3);
        if (c.format == 6) {
            QPDF pdf;
            pdf.processFile(fixture.File(c.name).c_str());
            auto written = QPDFPageDocumentHelper(pdf).getAllPages();
            ASSERT_EQ(written.size(), pages.size());
            std::set<QPDFObjGen> pictures;
            for (size_t i = 0; i < pages.size(); i++) {
                QPDFObjectHandle box = written[i].getObjectHandle().getKey("/MediaBox");
                EXPECT_NEAR(box.getArrayItem(2).getNumericValue(), pages[i].width, 1) << i;
                EXPECT_NEAR(box.getArrayItem(3).getNumericValue(), pages[i].height, 1) << i;
                for (const auto& [name, picture] : written[i].getImages()) {
                    pictures.insert(picture.getObjGen());
                }
            }
            // One picture for the white pages of each size and one for the
            // page of text, not one for each page.
            EXPECT_EQ(pictures.size(), 3u);
        } else if (c.format == 0) {
            // Each page is a section of its own, the first on the first page.
            const std::string document = ReadFile(fixture.File(c.name));
            EXPECT_EQ(Occurrences(document, "\\sbkpage"), pages.size() - 1);
            EXPECT_EQ(Occurrences(document, "\\pgwsxn6000\\pghsxn3998"), blankCount / 2 + 1);
            EXPECT_EQ(Occurrences(document, "\\pgwsxn3998\\pghsxn6000"), blankCount / 2);
            EXPECT_NE(document.find("Seventh"), std::string::npos);
        } else {
            // Each page starts a section of its own on a new page, at its size
            // (200 points are 833 pixels at 300 dpi, 3998 twips).
            const std::string document = ReadPackage(fixture.File(c.name))["word/document.xml"];
            EXPECT_EQ(Occurrences(document, "w:val=\"nextPage\""), pages.size() - 1);
            EXPECT_EQ(Occurrences(document, "<w:pgSz w:w=\"6000\" w:h=\"3998\""), blankCount / 2 + 1);
            EXPECT_EQ(Occurrences(document, "<w:pgSz w:w=\"3998\" w:h=\"6000\""), blankCount / 2);
            EXPECT_NE(document.find("Seventh"), std::string::npos);
        }
    }
}

} // namespace EngineTesting
