// The limits of a page render hold for everything a page draws (forms nested
// in forms, a pattern's cell, a Type 3 glyph's procedure, an annotation's
// appearance), a page too large for the page resolution is rendered at a
// lower one, and a page that cannot be rendered fails alone in a stage.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "PdfFile.h"
#include "RecordingCallback.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// A one-page file: object 3 is the page (72 x 72 points) with the resources
// and the more keys given, 4 its content; 5 to 10 are forms six deep, each
// drawing the next 30 times, the last filling 30 small squares (30^6 fills
// in all from one "/F Do"); 11 on are the objects given.
void WriteNestedFormsPage(const std::string& path, const std::string& resources, const std::string& pageKeys,
                          const std::string& content, const std::vector<std::string>& extra) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources " + resources +
                                                " " + pageKeys + " /Contents 4 0 R >>",
                                        PdfStream("", content)};
    const std::vector<std::string> forms = NestedForms(5, 6, 30);
    objects.insert(objects.end(), forms.begin(), forms.end());
    objects.insert(objects.end(), extra.begin(), extra.end());
    WritePdfObjects(path, objects);
}

const std::string formsResources = "<< /XObject << /F 5 0 R >> >>";

// The check error of rendering the file's first page with the limits.
std::u16string RenderError(const std::string& path, const Engine::CRenderLimits& limits, int resolution = 72) {
    return CheckErrorOf([&] {
        std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
        ASSERT_TRUE(file);
        file->RenderPage(0, resolution, limits);
    });
}

} // namespace

// Wherever the nested forms are drawn from, the render ends at the operation
// limit with the named error (without the limit inside them, 30^6 fills).
TEST(RenderLimits, NestedContentOfEveryKindEndsAtTheOperationLimit) {
    struct Case {
        const char* name;
        std::string resources;
        std::string pageKeys;
        std::string content;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
            {"forms nested in forms", formsResources, "", "/F Do", {}},
            {"a tiling pattern whose cell draws the forms",
             "<< /Pattern << /P 11 0 R >> >>",
             "",
             "/Pattern cs /P scn 0 0 72 72 re f",
             {PdfStream(
                     "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 72 72] /XStep 72 /YStep 72 "
                     "/Resources " +
                             formsResources,
                     "/F Do")}},
            {"a Type 3 glyph whose procedure draws the forms",
             "<< /Font << /T 11 0 R >> >>",
             "",
             "BT /T 1 Tf 0 0 Td (aa) Tj ET",
             {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 72 72] /FontMatrix [1 0 0 1 0 0] /CharProcs << /a 12 0 R "
              ">> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [72] "
              "/Resources " +
                      formsResources + " >>",
              PdfStream("", "72 0 d0 /F Do")}},
            {"an annotation whose appearance draws the forms",
             "<< >>",
             "/Annots [11 0 R]",
             "",
             {"<< /Type /Annot /Subtype /Square /Rect [0 0 72 72] /AP << /N 12 0 R >> >>",
              PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 72 72] /Resources " + formsResources, "/F Do")}},
    };
    CScratchFolder folder;
    Engine::CRenderLimits limits;
    limits.operationsPerPage = 20000;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("nested.pdf");
        WriteNestedFormsPage(path, test.resources, test.pageKeys, test.content, test.extra);
        EXPECT_EQ(RenderError(path, limits), u"ERR_ENGINE_PDF_RENDER_TIME_LIMIT");
    }
}

// Forms that draw forms and paint nothing (a few bytes changed in the
// nested forms: the last fills nothing, or is missing) end at the limits
// too, in the render and in the pass that reads the page's words, and
// soon: poppler itself looks for a stop only after painting.
TEST(RenderLimits, NestedFormsThatPaintNothingEndAtTheLimits) {
    std::vector<std::string> paintingNothing = NestedForms(5, 6, 30);
    for (size_t at = paintingNothing.back().find("re f"); at != std::string::npos;
         at = paintingNothing.back().find("re f", at)) {
        paintingNothing.back().replace(at, 4, "re n");
    }
    std::vector<std::string> lastMissing = NestedForms(5, 6, 30);
    lastMissing.back() = "<< >>";
    CScratchFolder folder;
    for (const auto& forms : {paintingNothing, lastMissing}) {
        const std::string path = folder.File("nested.pdf");
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources " +
                                                    formsResources + " /Contents 4 0 R >>",
                                            PdfStream("", "/F Do")};
        objects.insert(objects.end(), forms.begin(), forms.end());
        WritePdfObjects(path, objects);
        Engine::CRenderLimits byCount;
        byCount.operationsPerPage = 20000;
        Engine::CRenderLimits byTime;
        byTime.timeLimit = std::chrono::milliseconds(200);
        EXPECT_EQ(RenderError(path, byCount), u"ERR_ENGINE_PDF_RENDER_TIME_LIMIT");
        EXPECT_EQ(RenderError(path, byTime), u"ERR_ENGINE_PDF_RENDER_TIME_LIMIT");
    }
}

// The drawings a page makes are collected within their memory bound; past
// it the page ends with its named error.
TEST(RenderLimits, CollectedDrawingsEndAtTheirMemoryBound) {
    CScratchFolder folder;
    const std::string path = folder.File("nested.pdf");
    WriteNestedFormsPage(path, formsResources, "", "/F Do", {});
    Engine::CRenderLimits limits;
    limits.collectedBytesPerPage = 1 << 20;
    EXPECT_EQ(RenderError(path, limits), u"ERR_ENGINE_PDF_DRAWING_TOO_LARGE");
}

// A page above the pixel limit at the page resolution is added at the
// highest resolution under it, with the other pages of its file; a page
// too large for any resolution is left out alone, with its error.
TEST(RenderLimits, OverLargePagesAreReducedOrLeftOutAlone) {
    struct Case {
        const char* name;
        std::string largeBox;
        DWORD result;
        int pages;
        int largeResolution; // 0: the large page is left out
    };
    const Case cases[] = {
            // 20000 x 20000 pixels at 300 dpi: 40 million pixels allow 94 dpi.
            {"a page of 20000 x 20000 pixels", "[0 0 4800 4800]", 0, 6, 94},
            {"a page of a kilometre", "[0 0 2834645 2834645]", BR_Incomplete, 5, 0},
            {"a page wider than the integers", "[0 0 7222222222222222222222222222222 72]", BR_Incomplete, 5, 0},
    };
    CScratchFolder folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("six.pdf");
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /Count 6 >>",
                                            PdfStream("", "0 0 10 10 re f")};
        for (int i = 0; i < 6; i++) {
            const std::string box = i == 1 ? test.largeBox : "[0 0 144 144]";
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents 3 0 R >>");
        }
        WritePdfObjects(path, objects);
        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        EXPECT_EQ(AddFile(*batch, path, *callback, added), test.result);
        ASSERT_EQ(added.Size(), test.pages);
        if (test.largeResolution > 0) {
            EXPECT_TRUE(callback->errors.empty());
            IBatchPage* large = added[1].Get();
            EXPECT_EQ(large->GetResolution(), test.largeResolution);
            Image::IImageDocument* document = large->GetLayoutPage()->GetImageDocument();
            EXPECT_EQ(document->GetWidth(), std::lround(4800.0 * test.largeResolution / 72));
            EXPECT_LE(static_cast<long long>(document->GetWidth()) * document->GetHeight(), 40'000'000);
            EXPECT_EQ(added[0]->GetResolution(), Engine::RenderResolution);
        } else {
            ASSERT_EQ(callback->errors.size(), 1u);
            EXPECT_EQ(callback->errors[0], "Page 2 of the file 'six.pdf' is too large to convert.");
            EXPECT_EQ(added[1]->GetSource()->GetIndex(), 2);
        }
    }
}

} // namespace EngineTesting
