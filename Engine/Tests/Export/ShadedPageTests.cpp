// A page photographed under uneven light: the paper is bright near the lamp
// and falls into a shadow towards the opposite corner and along the spine,
// the picture a little blurred and saved as a JPEG. The conversion reads its
// text with few errors. A photograph printed within a flatbed scan's margins
// is dark too, but no uneven light: it is kept as it is, not evened out into
// pale paper, and reaches the document as a picture. A sparse letter under a
// lamp whose light fades by a quarter round a corner is no picture over its
// page: its words are the document's text on one page, and a pencil sketch
// under it is its one picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "PagePreparation.h"
#include "PageScan.h"
#include "ResultRenderer.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// The light falling on the page at (x, y), 0..1 of the picture's size: a
// lamp above the top left corner whose light fades across the page, and
// the shadow of the spine along the right edge.
double LightAt(double x, double y) {
    const double lamp = 1.0 - 0.7 * std::min(1.0, std::hypot(x, y) / std::sqrt(2.0));
    const double spine = 1.0 - 0.35 * std::exp(-(1.0 - x) * 9.0);
    return lamp * spine;
}

// The grey of the ink under full light.
constexpr double inkGrey = 45;

// Multiplies each pixel of the grey picture by the light there, then blurs
// it a little (a 3 x 3 box, a camera slightly out of focus).
void Photograph(PIX* pix) {
    const int width = static_cast<int>(pixGetWidth(pix));
    const int height = static_cast<int>(pixGetHeight(pix));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            l_uint32 value = 0;
            pixGetPixel(pix, x, y, &value);
            // Printed ink is a dark grey, not black.
            const double lit = (inkGrey + value * (255.0 - inkGrey) / 255) *
                               LightAt(static_cast<double>(x) / width, static_cast<double>(y) / height);
            pixSetPixel(pix, x, y, static_cast<l_uint32>(std::lround(lit)));
        }
    }
    CPix blurred(pixBlockconvGray(pix, nullptr, 1, 1));
    pixCopy(pix, blurred.get());
}

// Prints a photograph over the part of the grey picture from (left, top) to
// (right, bottom), 0..1 of its size: a sky fading down into hills, with grain.
void PrintPhotograph(PIX* pix, double left, double top, double right, double bottom) {
    const int width = static_cast<int>(pixGetWidth(pix));
    const int height = static_cast<int>(pixGetHeight(pix));
    unsigned grain = 12345;
    for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); y++) {
        const double down = (static_cast<double>(y) / height - top) / (bottom - top);
        for (int x = static_cast<int>(left * width); x < static_cast<int>(right * width); x++) {
            const double across = (static_cast<double>(x) / width - left) / (right - left);
            const bool hill = down > 0.55 + 0.15 * std::sin(across * 7);
            const double tone = hill ? 70 + 40 * std::sin(across * 23 + down * 11) : 200 - 80 * down;
            grain = grain * 1103515245u + 12345u;
            const int noise = static_cast<int>((grain >> 16) % 31) - 15;
            pixSetPixel(pix, x, y, static_cast<l_uint32>(std::clamp(static_cast<int>(tone) + noise, 0, 255)));
        }
    }
}

} // namespace

// The paper in the shadowed corner is a fifth as bright as under the lamp,
// hardly brighter than the ink under the lamp; read as it is, the page has
// about 6 % of its characters wrong.
TEST(ShadedPage, APhotographedPageUnderUnevenLightReadsWithFewErrors) {
    std::string expected;
    const CTestPage page = ProsePage(28, 70, 66, 12, 770, 25, expected);
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {page});
    WriteScan(scans.File("page.pdf"), scans.File("photo.pdf"), 200, 0, 0, [](PIX* pix) { Photograph(pix); });
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200);
    // Only the photograph's light is found uneven; a flatbed scan is read as it is.
    EXPECT_FALSE(
            Engine::IsUnevenlyLit(CExportFixture(scans.File("scan.pdf")).Page(0)->GetLayoutPage()->GetImageDocument()));
    CExportFixture fixture(scans.File("photo.pdf"));
    EXPECT_TRUE(Engine::IsUnevenlyLit(fixture.Page(0)->GetLayoutPage()->GetImageDocument()));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string text = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    const double rate = EngineHost::Testing::CharacterErrorRate(expected, text);
    EXPECT_LE(rate, 0.02) << text;
}

TEST(ShadedPage, APhotographPrintedWithinTheMarginsIsKeptAsAPicture) {
    std::string expected;
    const CTestPage page = ProsePage(20, 90, 66, 12, 770, 16, expected);
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {page});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200, 0, 0,
              [](PIX* pix) { PrintPhotograph(pix, 0.12, 0.5, 0.88, 0.82); });
    CExportFixture fixture(scans.File("scan.pdf"));
    EXPECT_FALSE(Engine::IsUnevenlyLit(fixture.Page(0)->GetLayoutPage()->GetImageDocument()));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    EXPECT_EQ(ReadPackage(path).count("word/media/picture1.png"), 1u);
}

TEST(ShadedPage, ASparseLetterUnderALampIsTextAndItsSketchThePicture) {
    const struct {
        const char* file;
        int pictures;
    } pages[] = {
            {"letter-under-a-lamp-round-a-corner-grey-150-dpi-scan.jpg", 0},
            {"letter-under-a-lamp-round-a-corner-grey-150-dpi-scan-with-a-pencil-sketch.jpg", 1},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        CScratchFolder folder;
        const CPix scan(pixRead((std::string(CALVEX_SAMPLES_DIR "/layout/") + page.file).c_str()));
        ASSERT_TRUE(scan);
        WriteGreyPicturePdf(folder.File("scan.pdf"), scan.get(), 150);
        CExportFixture fixture(folder.File("scan.pdf"));
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string docx = fixture.File("letter.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        EXPECT_EQ(Count(document, "<w:drawing>"), page.pictures);
        const std::string words = WordsOf(TextsOf(document, "w:t"));
        for (const char* line : {"Dear Margaret", "We hope to see you at the fair in May", "With love"}) {
            EXPECT_NE(words.find(line), std::string::npos) << words;
        }
        if (CResultRenderer::CanRender(docx)) {
            const CRenderedResult rendered = CResultRenderer::Render(docx, fixture.File("rendered"));
            EXPECT_EQ(rendered.Error, "");
            EXPECT_EQ(rendered.PageCount, 1);
        }
    }
}

} // namespace EngineTesting
