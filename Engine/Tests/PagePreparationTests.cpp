// The preparation of scanned pages: skewed pages straightened before their
// analysis, pages lying a quarter or half turn read upright and written as
// they lay, with their text layer turned with them.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../Src/PagePreparation.h"
#include "BatchPage.h"
#include "Engine/Engine.h"
#include "EngineHost/EngineHost.h"
#include "Export/ExportFixture.h"
#include "Host/ImageServices.h"
#include "Pdf/TakeAllPagesCallback.h"
#include "PagePixels.h"
#include "ScannedPdf.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// A grey page of twenty rows of dark word-like marks, as lines of print
// look to a skew finder.
CPix PrintedPage() {
    const int width = 1500, height = 1200;
    CPix pix(pixCreate(width, height, 8));
    pixSetAll(pix.get());
    for (int line = 0; line < 20; line++) {
        const int top = 150 + line * 45;
        for (int x = 150; x < width - 150; x += 50) {
            const int wordWidth = 30 + (x / 50 + line) % 3 * 5;
            pixRasterop(pix.get(), x, top, wordWidth, 22, PIX_CLR, nullptr, 0, 0);
        }
    }
    return pix;
}

OxObj::CPtr<IAnalysisPage> HostPageOf(PIX* pix) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, pixGetWidth(pix), pixGetHeight(pix), 300);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < pixGetHeight(pix); y++) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        Image::CGrayColor* target = rows->GetRow(y);
        for (int x = 0; x < pixGetWidth(pix); x++) {
            target[x].Value = static_cast<BYTE>(GET_DATA_BYTE(row, x));
        }
        rows->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return EngineHost::CreatePage(document.Get());
}

// A row's black-and-white words hold a bit for each pixel darker than the
// threshold, the row's first pixel in the first word's highest bit, nothing
// past the row's end: rows of whole words and of a part of one, thresholds
// either side of the middle grey and at its ends, greys on both sides of each.
TEST(PagePreparation, GreyRowsBecomeTheWordsOfTheirDarkPixels) {
    for (const int width : {1, 7, 8, 31, 32, 33, 64, 100, 257}) {
        std::vector<unsigned char> grey(static_cast<size_t>(width));
        for (int x = 0; x < width; x++) {
            grey[static_cast<size_t>(x)] = static_cast<unsigned char>((x * 97 + x * x * 13 + 5) % 256);
        }
        for (const int threshold : {1, 2, 100, 127, 128, 129, 160, 200, 255}) {
            SCOPED_TRACE(std::to_string(width) + " pixels below " + std::to_string(threshold));
            // Each grey and the ones next to the threshold, in turn.
            std::vector<unsigned char> row = grey;
            for (int x = 0; x < width; x++) {
                const int near[] = {threshold - 1, threshold, threshold + 1};
                row[static_cast<size_t>(x)] = x % 4 == 3 ? grey[static_cast<size_t>(x)]
                                                         : static_cast<unsigned char>(std::clamp(near[x % 4], 0, 255));
            }
            for (const std::vector<unsigned char>* pixels : {&grey, &row}) {
                std::vector<std::uint32_t> words(static_cast<size_t>((width + 31) / 32), 0xdeadbeef);
                Engine::DarkPixelWords(pixels->data(), width, threshold, words.data());
                std::vector<std::uint32_t> expected(words.size(), 0);
                for (int x = 0; x < width; x++) {
                    if ((*pixels)[static_cast<size_t>(x)] < threshold) {
                        expected[static_cast<size_t>(x / 32)] |= 1u << (31 - x % 32);
                    }
                }
                EXPECT_EQ(words, expected);
            }
        }
    }
}

TEST(PagePreparation, SkewedPagesAreStraightenedAndLevelPagesKept) {
    struct Case {
        const char* name;
        double skew;
        int quarters;
        bool straightened;
    };
    const Case cases[] = {
            {"level", 0, 0, false},
            {"a fifth of a degree", 0.2, 0, false},
            {"one degree", 1, 0, true},
            {"three degrees the other way", -3, 0, true},
            {"lying a quarter turn", 0, 1, false},
            {"lying a quarter turn, two degrees", 2, 1, true},
            {"upside down, two degrees", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CPtr<IAnalysisPage> page = HostPageOf(Turned(PrintedPage(), c.skew, c.quarters).get());
        const int width = page->GetImageDocument()->GetWidth();
        const Engine::CPageSkew before = Engine::FindPageSkew(page->GetImageDocument());
        ASSERT_TRUE(before.found);
        // The angle that straightens the page undoes the turn it was given.
        EXPECT_NEAR(before.degrees, -c.skew, 0.15);
        const double turned = Engine::StraightenPage(page.Get());
        if (!c.straightened) {
            EXPECT_EQ(turned, 0);
            continue;
        }
        EXPECT_NEAR(turned, -c.skew, 0.15);
        // The new image is level, of the page's size, and the page knows no turn of it.
        const Engine::CPageSkew after = Engine::FindPageSkew(page->GetImageDocument());
        ASSERT_TRUE(after.found);
        EXPECT_NEAR(after.degrees, 0, 0.15);
        EXPECT_EQ(page->GetImageDocument()->GetWidth(), width);
        EXPECT_EQ(page->GetRotationCode(), 0);
    }
}

// A scan made in black and white stays black and white when it is turned
// level (the turn would grey the edges of its letters and of a thresholded
// photograph's dots); a grey scan keeps its greys.
TEST(PagePreparation, AStraightenedBlackAndWhiteScanStaysBlackAndWhite) {
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey scan" : "black-and-white scan");
        CPix pix = Turned(PrintedPage(), 1.5, 0);
        if (!grey) {
            CPix binary(pixThresholdToBinary(pix.get(), 128));
            pix = CPix(pixConvert1To8(nullptr, binary.get(), 255, 0));
        }
        OxObj::CPtr<IAnalysisPage> page = HostPageOf(pix.get());
        ASSERT_NE(Engine::StraightenPage(page.Get()), 0);
        const std::vector<uint8_t> pixels = PixelsOf(page->GetImageDocument());
        const auto between = std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0 && v != 255; });
        if (grey) {
            EXPECT_GT(between, 0);
        } else {
            EXPECT_EQ(between, 0);
        }
    }
}

// A grey page is turned about its centre, the way and as far as Leptonica's
// area-map turn of the same page: its greys differ by little on average and
// nowhere by much (a turn the other way, about another point or shifted by a
// pixel puts whole edges of marks where the other has paper).
TEST(PagePreparation, AGreyPageIsTurnedAsLeptonicasAreaMapTurnsIt) {
    // Softened to greys: a page of black and white alone stays black and white.
    const CPix printed(pixBlockconv(PrintedPage().get(), 1, 1));
    OxObj::CPtr<IAnalysisPage> page = HostPageOf(printed.get());
    for (const double degrees : {2.5, -4.0, 0.5}) {
        SCOPED_TRACE(degrees);
        OxObj::CPtr<Image::IImageDocument> turned = Engine::StraightenedDocument(page->GetImageDocument(), degrees);
        ASSERT_EQ(turned->GetWidth(), pixGetWidth(printed.get()));
        ASSERT_EQ(turned->GetHeight(), pixGetHeight(printed.get()));
        const std::vector<uint8_t> ours = PixelsOf(turned.Get());
        CPix reference(pixRotate(printed.get(), static_cast<float>(degrees * M_PI / 180), L_ROTATE_AREA_MAP,
                                 L_BRING_IN_WHITE, 0, 0));
        double total = 0;
        int largest = 0;
        for (int y = 0; y < pixGetHeight(reference.get()); y++) {
            const l_uint32* row = pixGetData(reference.get()) + static_cast<size_t>(y) * pixGetWpl(reference.get());
            for (int x = 0; x < pixGetWidth(reference.get()); x++) {
                const int difference = std::abs(ours[static_cast<size_t>(y) * pixGetWidth(reference.get()) + x] -
                                                static_cast<int>(GET_DATA_BYTE(row, x)));
                total += difference;
                largest = std::max(largest, difference);
            }
        }
        EXPECT_LT(total / ours.size(), 1.0);
        EXPECT_LE(largest, 48);
    }
}

// Each pixel of a turned grey page is the bilinear reading, in 256ths of a
// pixel, of the four source pixels around the place it came from (white off
// the page), exactly: on a page of random greys a pixel read from a column
// or a row next to the right one, or rounded another way, differs. The turns
// take in one whose step along a row is a whole column (a tenth of a
// degree), small and larger ones either way, and the page's width leaves an
// odd number of pixels past each eight.
TEST(PagePreparation, ATurnedGreyPageReadsEachPixelBetweenItsFourSourcePixels) {
    const int width = 613, height = 421;
    CPix noise(pixCreate(width, height, 8));
    std::srand(7);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            pixSetPixel(noise.get(), x, y, static_cast<l_uint32>(std::rand() % 256));
        }
    }
    OxObj::CPtr<IAnalysisPage> page = HostPageOf(noise.get());
    const std::vector<uint8_t> source = PixelsOf(page->GetImageDocument());
    const auto at = [&](int x, int y) { return int(source[static_cast<size_t>(y) * width + x]); };
    for (const double degrees : {0.1, 0.7, -1.3, 4.0, -9.5}) {
        SCOPED_TRACE(degrees);
        OxObj::CPtr<Image::IImageDocument> turned = Engine::StraightenedDocument(page->GetImageDocument(), degrees);
        const std::vector<uint8_t> ours = PixelsOf(turned.Get());
        ASSERT_EQ(ours.size(), source.size());
        const double radians = degrees * M_PI / 180, cosine = std::cos(radians), sine = std::sin(radians);
        const double centreX = width / 2, centreY = height / 2;
        const int64_t stepX = std::llround(cosine * 65536), stepY = std::llround(-sine * 65536);
        int wrong = 0;
        for (int y = 0; y < height; y++) {
            const int64_t startX = std::llround((centreX - centreX * cosine + (y - centreY) * sine) * 65536);
            const int64_t startY = std::llround((centreY + (y - centreY) * cosine + centreX * sine) * 65536);
            for (int x = 0; x < width; x++) {
                const int64_t px = startX + x * stepX, py = startY + x * stepY;
                const auto left = static_cast<int>(px >> 16), top = static_cast<int>(py >> 16);
                int expected = 255;
                if (left >= 0 && top >= 0 && left < width - 1 && top < height - 1) {
                    const int a = static_cast<int>(px >> 8) & 255, d = static_cast<int>(py >> 8) & 255;
                    const int high = at(left, top) * (256 - a) + at(left + 1, top) * a;
                    const int low = at(left, top + 1) * (256 - a) + at(left + 1, top + 1) * a;
                    expected = (high * (256 - d) + low * d + 32768) >> 16;
                }
                wrong += ours[static_cast<size_t>(y) * width + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PagePreparation, APageWithoutLinesOrWithItsOwnTextIsNotTouched) {
    CPix blank(pixCreate(600, 400, 8));
    pixSetAll(blank.get());
    OxObj::CPtr<IAnalysisPage> page = HostPageOf(blank.get());
    EXPECT_FALSE(Engine::FindPageSkew(page->GetImageDocument()).found);
    EXPECT_EQ(Engine::StraightenPage(page.Get()), 0);

    // A born-digital page keeps its image: its words lie where its text says.
    CScratchFolder folder;
    const std::string path = folder.File("own.pdf");
    WritePdf(path,
             {{300, 200, "Words of the page itself", false, 0, "BT /F1 12 Tf 1 0 0.05 1 20 80 Tm (Slanted) Tj ET\n"}});
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
    IAnalysisPage* own = added[0]->GetLayoutPage();
    Image::IImageDocument* image = own->GetImageDocument();
    EXPECT_EQ(Engine::StraightenPage(own), 0);
    EXPECT_EQ(own->GetImageDocument(), image);
}

// A scan of a page of text lying as quarters gives and skewed by skew degrees
// (clockwise), drawn at 150 dpi.
void WriteTurnedScan(const std::string& textPdf, const std::string& path, int quarters, double skew = 0) {
    WriteScan(textPdf, path, 150, quarters, skew);
}

// Adds the file's pages to the batch and recognises them in English; false
// when either step fails.
bool AddAndRecognizeInEnglish(IBatch* batch, const std::string& path, OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    OxObj::CArray<OxObj::CUnicodeString> languages;
    languages.Add(u"eng");
    batch->GetOptions()->GetLanguages()->SetLanguages(languages);
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    OxObj::CPtr<CSilentRecognizeCallback> stage(new CSilentRecognizeCallback);
    return batch->AddImages(paths, added, adding.Get()) == 0 && added.Size() == 1 &&
           batch->Recognize(added, stage.Get()) == 0;
}

// The cheap upright test's answer for the one page of the PDF, added as the
// user adds it; false (and a failure) where the page is not added.
bool UprightTestOf(const std::string& path) {
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    if (batch->AddImages(paths, added, adding.Get()) != 0 || added.Size() != 1) {
        ADD_FAILURE() << path << " was not added as one page";
        return false;
    }
    return Engine::IsUprightText(added[0]->GetLayoutPage());
}

std::string TextLines(int count) {
    const char* lines[] = {"The river had risen during the night and by morning",
                           "the lower fields were under water. Farmers gathered",
                           "at the bridge to watch the current carry branches,",
                           "fence posts and a small wooden boat downstream."};
    std::string content = "BT /F1 16 Tf 20 TL 40 200 Td\n";
    for (int i = 0; i < count; i++) {
        content += std::string("(") + lines[i] + ") '\n";
    }
    return content + "ET\n";
}

TEST(PagePreparation, APageLyingTurnedIsReadUprightAndWrittenAsItLay) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext is missing";
    }
    CScratchFolder folder;
    const std::string text = folder.File("text.pdf");
    WritePdf(text, {{500, 240, "", false, 0, TextLines(4)}});
    struct Case {
        int quarters; // Leptonica's quarter turns clockwise of the scan
        int rotate;   // the /Rotate that shows the upright page as it lay
    };
    for (const Case& c : {Case{1, 90}, Case{2, 180}, Case{3, 270}}) {
        SCOPED_TRACE(c.quarters);
        const std::string scan = folder.File("scan" + std::to_string(c.quarters) + ".pdf");
        WriteTurnedScan(text, scan, c.quarters);
        OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        ASSERT_TRUE(AddAndRecognizeInEnglish(batch.Get(), scan, added));
        EXPECT_NE(added[0]->GetLayoutPage()->GetRotationCode(), 0);

        // The searchable PDF holds the upright image shown turned back, and
        // its text layer reads in the lines' order.
        for (int format : {6, 21}) {
            SCOPED_TRACE(format);
            const std::string out = folder.File("out" + std::to_string(format) + ".pdf");
            OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
            ASSERT_EQ(batch->Export(format, added, OxObj::CUnicodeString::FromUtf8(out), recorder.Get()), 0u);
            std::unique_ptr<poppler::document> written(poppler::document::load_from_file(out));
            ASSERT_TRUE(written);
            std::unique_ptr<poppler::page> page(written->create_page(0));
            const poppler::rectf box = page->page_rect(poppler::media_box);
            if (format == 6) {
                EXPECT_EQ(page->orientation(), c.rotate == 90    ? poppler::page::landscape
                                               : c.rotate == 180 ? poppler::page::upside_down
                                                                 : poppler::page::seascape);
                // The page's box is the upright image's.
                EXPECT_GT(box.width(), box.height());
            }
            int status = 0;
            const std::string words = RunProgram({"pdftotext", "-layout", out, "-"}, status);
            ExpectInOrder(words, {"river", "fields", "bridge", "posts"});
            // Each word of the layer lies on the page as it is shown.
            const std::string boxes = RunProgram({"pdftotext", "-bbox", out, "-"}, status);
            EXPECT_NE(boxes.find(">river<"), std::string::npos);
            EXPECT_EQ(boxes.find("xMin=\"-"), std::string::npos);
            EXPECT_EQ(boxes.find("yMin=\"-"), std::string::npos);
        }
    }
}

// The letter-shape test reads a page's inked part for the whole page: a
// column of print laid on white paper at any offset, however wide each
// margin, upright or turned, measures as the whole page does, to the last
// bit of its confidences (the test reads the page turned a quarter too,
// where the right and bottom margins lead).
TEST(PagePreparation, TheLetterShapeTestMeasuresTheInkedPartAsTheWholePage) {
    CPix column(pixRead(CALVEX_SAMPLES_DIR
                        "/layout/drop-capital-beside-the-first-lines-of-a-column-black-and-white-300-dpi-scan.png"));
    ASSERT_TRUE(column);
    ASSERT_EQ(pixGetDepth(column.get()), 1);
    struct Case {
        int left, top, right, bottom;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{37, 53, 101, 29}, Case{211, 5, 3, 150}, Case{70, 131, 70, 7}}) {
        for (int quarters = 0; quarters < 3; quarters++) {
            SCOPED_TRACE(testing::Message() << "margins " << c.left << " " << c.top << " " << c.right << " " << c.bottom
                                            << ", turned " << quarters);
            CPix turned(quarters == 0 ? pixClone(column.get()) : pixRotateOrth(column.get(), quarters));
            const int w = pixGetWidth(turned.get());
            const int h = pixGetHeight(turned.get());
            CPix page(pixCreate(w + c.left + c.right, h + c.top + c.bottom, 1));
            pixRasterop(page.get(), c.left, c.top, w, h, PIX_SRC, turned.get(), 0, 0);
            l_float32 up = 0, left = 0;
            ASSERT_EQ(pixOrientDetect(page.get(), &up, &left, 0, 0), 0);
            Engine::COrientationConfidence part;
            ASSERT_TRUE(Engine::OrientationConfidenceOf(page.get(), part));
            EXPECT_EQ(part.up, up);
            EXPECT_EQ(part.left, left);
            // The column's print says which way it stands.
            EXPECT_GT(std::fabs(quarters == 1 ? left : up), 4.0f);
        }
    }
}

// The upright reading that skips the left-right measure where the up-down
// one is too weak decides as the reading of both measures at once: on a
// column of print upright and turned, with margins and without, clean and
// with half its rows gone; and the library never finds upright text whose
// up-down measure is no higher than the least confidence asked.
TEST(PagePreparation, TheUprightReadingDecidesAsBothMeasuresReadAtOnce) {
    CPix column(pixRead(CALVEX_SAMPLES_DIR
                        "/layout/drop-capital-beside-the-first-lines-of-a-column-black-and-white-300-dpi-scan.png"));
    ASSERT_TRUE(column);
    const int w = pixGetWidth(column.get());
    const int h = pixGetHeight(column.get());
    CPix halfRows(pixCopy(nullptr, column.get()));
    for (int y = 0; y < h; y += 2) {
        pixRasterop(halfRows.get(), 0, y, w, 1, PIX_CLR, nullptr, 0, 0);
    }
    // Pages with the column beside part of itself turned a quarter: the
    // up-down measure may pass while the left-right one is strong too.
    const auto besideTurned = [&](int share) {
        BOX* part = boxCreate(0, 0, w, h * share / 4);
        CPix clipped(pixClipRectangle(column.get(), part, nullptr));
        boxDestroy(&part);
        CPix sideways(pixRotateOrth(clipped.get(), 1));
        const int sw = pixGetWidth(sideways.get());
        const int sh = pixGetHeight(sideways.get());
        CPix both(pixCreate(w + sw, std::max(h, sh), 1));
        pixRasterop(both.get(), 0, 0, w, h, PIX_SRC, column.get(), 0, 0);
        pixRasterop(both.get(), w, 0, sw, sh, PIX_SRC, sideways.get(), 0, 0);
        return both;
    };
    CPix quarterTurned = besideTurned(1), halfTurned = besideTurned(2), wholeTurned = besideTurned(4);
    int uprightCount = 0, otherCount = 0;
    for (PIX* form : {column.get(), halfRows.get(), quarterTurned.get(), halfTurned.get(), wholeTurned.get()}) {
        for (int quarters = 0; quarters < 4; quarters++) {
            for (int margin : {0, 40}) {
                SCOPED_TRACE(testing::Message() << "turned " << quarters << ", margin " << margin);
                CPix turned(quarters == 0 ? pixClone(form) : pixRotateOrth(form, quarters));
                CPix page(pixAddBorder(turned.get(), margin, 0));
                l_float32 up = 0, left = 0;
                ASSERT_EQ(pixOrientDetect(page.get(), &up, &left, 0, 0), 0);
                l_float32 upAlone = 0, leftAlone = 0;
                ASSERT_EQ(pixOrientDetect(page.get(), &upAlone, nullptr, 0, 0), 0);
                ASSERT_EQ(pixOrientDetect(page.get(), nullptr, &leftAlone, 0, 0), 0);
                EXPECT_EQ(upAlone, up);
                EXPECT_EQ(leftAlone, left);
                Engine::COrientationConfidence both;
                ASSERT_TRUE(Engine::OrientationConfidenceOf(page.get(), both));
                l_int32 orientation = L_TEXT_ORIENT_UNKNOWN;
                ASSERT_EQ(makeOrientDecision(both.up, both.left, 8.0f, 3.0f, &orientation, 0), 0);
                const bool upright = orientation == L_TEXT_ORIENT_UP;
                EXPECT_EQ(Engine::FormReadsUpright(page.get()), upright);
                (upright ? uprightCount : otherCount)++;
            }
        }
    }
    // Both outcomes are met.
    EXPECT_GT(uprightCount, 0);
    EXPECT_GT(otherCount, 0);
    for (const float least : {4.0f, 8.0f, 12.0f}) {
        for (const float up : {-40.0f, -least, 0.0f, least / 2, least}) {
            for (const float left : {-30.0f, 0.0f, 0.5f, 2.0f, 30.0f}) {
                l_int32 orientation = L_TEXT_ORIENT_UNKNOWN;
                makeOrientDecision(up, left, least, 3.0f, &orientation, 0);
                EXPECT_NE(orientation, L_TEXT_ORIENT_UP) << up << " " << left << " " << least;
            }
        }
    }
}

// A page of a form: a heading, a paragraph of instructions, labelled fields
// on their rules and a row of boxes to tick.
std::string FormPageContent() {
    std::string content = "BT /F4 16 Tf 60 740 Td (APPLICATION FOR A RESIDENT PARKING PERMIT) Tj ET\n";
    content += "BT /F1 10 Tf 13 TL 60 729 Td\n";
    for (int line = 0; line < 6; line++) {
        content += "(" + ScanProseLine(line, 95) + ") '\n";
    }
    content += "ET\n";
    const char* labels[] = {"Surname", "First names",  "Address", "Town",         "Postcode",      "Telephone",
                            "E-mail",  "Vehicle make", "Colour",  "Registration", "Date of birth", "Signature"};
    int baseline = 620;
    for (const char* label : labels) {
        content += "BT /F1 11 Tf 60 " + std::to_string(baseline) + " Td (" + label + ") Tj ET\n";
        content += "1 w 190 " + std::to_string(baseline - 3) + " m 552 " + std::to_string(baseline - 3) + " l S\n";
        baseline -= 34;
    }
    content += "BT /F1 11 Tf 60 " + std::to_string(baseline) +
               " Td (Permit for one year) Tj 160 0 Td (six months) Tj"
               " 120 0 Td (one month) Tj ET\n";
    for (const int box : {176, 310, 404}) {
        content += std::to_string(box) + " " + std::to_string(baseline - 2) + " 10 10 re S\n";
    }
    return content;
}

// A form reads upright only as it stands: a form page and a column of print
// turned a quarter, a half or three quarters are left to the full
// orientation check, and so is the column with a line of smaller print
// beside it turned a quarter, whose up-down measure alone passes the least
// confidence while the left-right one is as strong.
TEST(PagePreparation, TheFormReadsUprightOnlyAsItStands) {
    CScratchFolder folder;
    const std::string pdf = folder.File("form.pdf");
    WritePdf(pdf, {{612, 792, "", false, 0, FormPageContent()}});
    const CPix grey = RenderGreyPage(pdf, 150);
    ASSERT_TRUE(grey);
    CPix form(pixThresholdToBinary(grey.get(), 128));
    CPix column(pixRead(CALVEX_SAMPLES_DIR
                        "/layout/drop-capital-beside-the-first-lines-of-a-column-black-and-white-300-dpi-scan.png"));
    ASSERT_TRUE(column);
    for (PIX* page : {form.get(), column.get()}) {
        for (int quarters = 0; quarters < 4; quarters++) {
            SCOPED_TRACE(testing::Message() << (page == form.get() ? "form" : "column") << " turned " << quarters);
            CPix turned(quarters == 0 ? pixClone(page) : pixRotateOrth(page, quarters));
            EXPECT_EQ(Engine::FormReadsUpright(turned.get()), quarters == 0);
        }
    }
    const int w = pixGetWidth(column.get());
    const int h = pixGetHeight(column.get());
    CPix turned(pixRotateOrth(column.get(), 1));
    const float smaller = 0.7f;
    CPix sideways(pixScaleBinary(turned.get(), smaller, smaller));
    const int sw = pixGetWidth(sideways.get());
    const int sh = pixGetHeight(sideways.get());
    CPix bothWays(pixCreate(w + sw, std::max(h, sh), 1));
    pixRasterop(bothWays.get(), 0, 0, w, h, PIX_SRC, column.get(), 0, 0);
    pixRasterop(bothWays.get(), w, 0, sw, sh, PIX_SRC, sideways.get(), 0, 0);
    l_float32 up = 0, left = 0;
    ASSERT_EQ(pixOrientDetect(bothWays.get(), &up, &left, 0, 0), 0);
    EXPECT_GT(up, 8.0f);
    EXPECT_GT(std::fabs(left), up / 3);
    EXPECT_FALSE(Engine::FormReadsUpright(bothWays.get()));
}

// The cheap upright test passes a scanned page of prose only as it stands:
// turned a quarter or a half, it leaves the page to the analysis's full
// orientation check, as it does for a page with few lines.
TEST(PagePreparation, OnlyAPlainlyUprightPageOfProsePassesTheCheapTest) {
    CScratchFolder folder;
    std::string prose = "BT /F1 12 Tf 16 TL 60 740 Td\n";
    for (int line = 0; line < 30; line++) {
        prose += "(" + ScanProseLine(line, 70) + ") '\n";
    }
    prose += "ET\n";
    const std::string text = folder.File("prose.pdf");
    WritePdf(text, {{612, 792, "", false, 0, prose}});
    const std::string few = folder.File("few.pdf");
    WritePdf(few, {{612, 792, "", false, 0, "BT /F1 12 Tf 60 740 Td (" + ScanProseLine(1, 30) + ") Tj ET\n"}});
    struct Case {
        const char* name;
        const std::string& pdf;
        int quarters;
        bool upright;
    };
    for (const Case& c :
         {Case{"upright", text, 0, true}, Case{"a quarter turn", text, 1, false}, Case{"upside down", text, 2, false},
          Case{"three quarters", text, 3, false}, Case{"one line", few, 0, false}}) {
        SCOPED_TRACE(c.name);
        const std::string scan = folder.File(std::string(c.name) + ".pdf");
        WriteScan(c.pdf, scan, 300, c.quarters);
        EXPECT_EQ(UprightTestOf(scan), c.upright);
    }
    // A born-digital page is upright as drawn: the test does not read it.
    EXPECT_FALSE(UprightTestOf(text));
}

// A page of two paragraphs with white paper or a dark picture between them
// passes the cheap test as it stands, its band of text read rather than the
// picture; upside down, it does not.
TEST(PagePreparation, APageWithAPictureBetweenItsParagraphsPassesTheCheapTestOnlyUpright) {
    CScratchFolder folder;
    const auto paragraph = [](int top, int first) {
        std::string lines = "BT /F1 12 Tf 16 TL 60 " + std::to_string(top) + " Td\n";
        for (int line = 0; line < 14; line++) {
            lines += "(" + ScanProseLine(first + line, 70) + ") '\n";
        }
        return lines + "ET\n";
    };
    const std::string prose = paragraph(740, 0) + paragraph(270, 14);
    struct Case {
        const char* name;
        std::string middle;
        int quarters;
        bool upright;
    };
    for (const Case& c :
         {Case{"white between", "", 0, true}, Case{"a picture between", "60 300 480 200 re f\n", 0, true},
          Case{"upside down", "60 300 480 200 re f\n", 2, false}}) {
        SCOPED_TRACE(c.name);
        const std::string text = folder.File(std::string(c.name) + "-text.pdf");
        WritePdf(text, {{612, 792, "", false, 0, prose + c.middle}});
        const std::string scan = folder.File(std::string(c.name) + ".pdf");
        WriteScan(text, scan, 300, c.quarters);
        EXPECT_EQ(UprightTestOf(scan), c.upright);
    }
}

// The first number after each of the marks in the text, 0 where a mark is missing.
std::vector<double> NumbersAfter(const std::string& text, const std::vector<std::string>& marks) {
    std::vector<double> numbers;
    for (const std::string& mark : marks) {
        const size_t at = text.find(mark);
        numbers.push_back(at == std::string::npos ? 0 : std::atof(text.c_str() + at + mark.size()));
    }
    return numbers;
}

// A portrait page scanned lying on its side is read upright, and the
// documents written from it have the upright page's size: portrait, as
// wide as the page was, not the scan's landscape sheet.
TEST(PagePreparation, ADocumentOfAPageScannedSidewaysHasTheUprightPagesSize) {
    CScratchFolder folder;
    const std::string text = folder.File("text.pdf");
    WritePdf(text, {{460, 600, "", false, 0, TextLines(4)}});
    for (const int quarters : {1, 3}) {
        SCOPED_TRACE(quarters);
        const std::string scan = folder.File("side" + std::to_string(quarters) + ".pdf");
        WriteTurnedScan(text, scan, quarters);
        OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        ASSERT_TRUE(AddAndRecognizeInEnglish(batch.Get(), scan, added));
        struct Written {
            int format;
            const char* name;
            std::vector<std::string> marks; // before the width and the height, in the document's unit
            double unit;                    // points of the unit
        };
        for (const Written& w : {Written{3, "side.docx", {"<w:pgSz w:w=\"", "w:h=\""}, 1 / 20.0},
                                 Written{0, "side.rtf", {"\\paperw", "\\paperh"}, 1 / 20.0},
                                 Written{14, "side.html", {"position:relative;width:", "min-height:"}, 1}}) {
            SCOPED_TRACE(w.name);
            const std::string out = folder.File(w.name);
            OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
            ASSERT_EQ(batch->Export(w.format, added, OxObj::CUnicodeString::FromUtf8(out), recorder.Get()), 0u);
            std::string written = ReadFile(out);
            if (w.format == 3) {
                written = ReadPackage(out).at("word/document.xml");
            }
            const std::vector<double> size = NumbersAfter(written, w.marks);
            EXPECT_NEAR(size[0] * w.unit, 460, 5);
            EXPECT_NEAR(size[1] * w.unit, 600, 5);
            ExpectInOrder(written, {"river", "fields"});
        }
    }
}

// The top left corner (points, y down) of the first word of the layer's words
// that is word, from pdftotext's boxes.
bool WordCorner(const std::string& boxes, const std::string& word, double& x, double& y) {
    const size_t end = boxes.find(">" + word + "<");
    const size_t start = end == std::string::npos ? end : boxes.rfind("<word", end);
    if (start == std::string::npos) {
        return false;
    }
    return std::sscanf(boxes.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\"", &x, &y) == 2;
}

TEST(PagePreparation, TheTextLayerOfAStraightenedScanFollowsItsPage) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext is missing";
    }
    CScratchFolder folder;
    const std::string text = folder.File("text.pdf");
    WritePdf(text, {{500, 240, "", false, 0, TextLines(2)}});
    const double skew = 2;
    const std::string scan = folder.File("skewed.pdf");
    WriteTurnedScan(text, scan, 0, skew);
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    ASSERT_TRUE(AddAndRecognizeInEnglish(batch.Get(), scan, added));

    // The searchable PDF shows the straightened image, its lines level; the
    // source PDF with a text layer keeps the skewed page, and the layer's
    // lines slope down with its lines.
    struct Case {
        int format;
        double slope;
    };
    for (const Case& c : {Case{6, 0}, Case{21, std::tan(skew * M_PI / 180)}}) {
        SCOPED_TRACE(c.format);
        const std::string out = folder.File("out" + std::to_string(c.format) + ".pdf");
        OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
        ASSERT_EQ(batch->Export(c.format, added, OxObj::CUnicodeString::FromUtf8(out), recorder.Get()), 0u);
        int status = 0;
        const std::string boxes = RunProgram({"pdftotext", "-bbox", out, "-"}, status);
        double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
        ASSERT_TRUE(WordCorner(boxes, "The", firstX, firstY)) << boxes;
        ASSERT_TRUE(WordCorner(boxes, "morning", lastX, lastY)) << boxes;
        EXPECT_NEAR(lastY - firstY, c.slope * (lastX - firstX), 2.5);
    }
}

// Scans of four lines of text whose image a stage changes or keeps: a level
// scan, one skewed by two degrees (straightened) and one lying a quarter
// turn (turned upright by the analysis), written in the folder.
struct CWorkedScan {
    int quarters;
    double skew;
    std::string name;
    std::string path;
};

std::vector<CWorkedScan> WorkedScans(CScratchFolder& folder) {
    const std::string text = folder.File("text.pdf");
    WritePdf(text, {{500, 240, "", false, 0, TextLines(4)}});
    std::vector<CWorkedScan> scans = {{0, 0}, {0, 2}, {1, 0}};
    for (CWorkedScan& scan : scans) {
        scan.name = std::to_string(scan.quarters) + " quarters, " + std::to_string(scan.skew) + " degrees";
        scan.path = folder.File("scan" + std::to_string(scan.quarters) + std::to_string(scan.skew) + ".pdf");
        WriteTurnedScan(text, scan.path, scan.quarters, scan.skew);
    }
    return scans;
}

// A recognised page lets its image go when the page cache drops it, keeps its
// results, and makes the image again, the same pixels, when it is asked for:
// a level scan, a skewed scan that was straightened, and a scan the analysis
// turned upright.
TEST(PagePreparation, ARecognisedPageMakesItsReleasedImageAgainTheSame) {
    CScratchFolder folder;
    for (const CWorkedScan& c : WorkedScans(folder)) {
        SCOPED_TRACE(c.name);
        const std::string& scan = c.path;
        OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        ASSERT_TRUE(AddAndRecognizeInEnglish(batch.Get(), scan, added));
        auto* page = dynamic_cast<Engine::CBatchPage*>(added[0].Get());
        ASSERT_NE(page, nullptr);
        IAnalysisPage* layoutPage = page->GetLayoutPage();
        EXPECT_EQ(page->GetStraightenedDegrees() != 0, c.skew != 0);
        EXPECT_EQ(layoutPage->GetRotationCode() != 0, c.quarters != 0);
        const std::vector<uint8_t> before = PixelsOf(layoutPage->GetImageDocument());
        const OxObj::CSize size = layoutPage->GetLayout()->GetSize();
        const int blocks = layoutPage->GetLayout()->GetBlocks()->GetCount();
        ASSERT_GT(blocks, 0);

        page->ReleasePage();
        EXPECT_TRUE(EngineHost::IsPageImageReleased(layoutPage));
        ASSERT_EQ(page->GetLayoutPage(), layoutPage);
        EXPECT_EQ(layoutPage->GetLayout()->GetBlocks()->GetCount(), blocks);
        EXPECT_TRUE(PixelsOf(layoutPage->GetImageDocument()) == before);
        EXPECT_FALSE(EngineHost::IsPageImageReleased(layoutPage));
        EXPECT_EQ(layoutPage->GetLayout()->GetSize(), size);
        // The scan's own picture (kept by a page whose image was not changed) has its pixels again.
        if (IPageObjectSource* own = layoutPage->GetOwnObjects()) {
            ASSERT_EQ(own->GetRasters()->GetCount(), 1);
            auto* raster = dynamic_cast<IPageImageObject*>(own->GetRasters()->GetItem(0));
            ASSERT_NE(raster, nullptr);
            EXPECT_NE(raster->GetImage(), nullptr);
        } else {
            EXPECT_TRUE(c.skew != 0 || c.quarters != 0);
        }

        // A second recognition analyses the image as the first left it, not
        // prepared again: it can still go, and is made again the same.
        OxObj::CPtr<CSilentRecognizeCallback> again(new CSilentRecognizeCallback);
        ASSERT_EQ(batch->Recognize(added, again.Get()), 0u);
        page->ReleasePage();
        EXPECT_TRUE(EngineHost::IsPageImageReleased(page->GetLayoutPage()));
        EXPECT_TRUE(PixelsOf(page->GetLayoutPage()->GetImageDocument()) == before);
    }
}

// The blocks of the page's layout: each one's kind and bounds.
std::vector<std::string> BlocksOf(IAnalysisPage* page) {
    std::vector<std::string> blocks;
    ILABlockList* list = page->GetLayout()->GetBlocks();
    for (int i = 0; i < list->GetCount(); i++) {
        const OxObj::CRect r = list->GetItem(i)->GetRegion()->GetBoundingRect();
        blocks.push_back(std::to_string(list->GetItem(i)->GetKind()) + " " + std::to_string(r.left) + "," +
                         std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    return blocks;
}

// Draws a bar chart under the text: a long level axis with bars standing on
// it and short ticks across it between them, a line that a scanner's streak
// finder meets with ink on both sides, as where a streak crosses letters,
// once the page is level.
void DrawBarChart(PIX* pix) {
    const int axisTop = 380, left = 120, right = 960;
    pixRasterop(pix, left, axisTop, right - left, 3, PIX_CLR, nullptr, 0, 0);
    for (int bar = 0; bar < 5; bar++) {
        const int x = left + 40 + bar * 160;
        const int height = 60 + bar % 3 * 30;
        pixRasterop(pix, x, axisTop - height, 70, height, PIX_CLR, nullptr, 0, 0);
        pixRasterop(pix, x + 110, axisTop - 10, 4, 24, PIX_CLR, nullptr, 0, 0);
    }
}

} // namespace

// A page converted once more, as the page the window shows is when Convert
// is pressed again, comes out as the first time: the image the first
// conversion prepared (straightened, or turned upright by the analysis) is
// analysed as it is, not prepared a second time, which took the chart's
// level axis for a scanner's streak and painted it out.
TEST(PagePreparation, APageConvertedAgainComesOutAsTheFirstTime) {
    constexpr int docxFormat = 3;
    CScratchFolder folder;
    const std::string text = folder.File("chart.pdf");
    WritePdf(text, {{500, 300, "", false, 0, TextLines(4)}});
    struct Case {
        int quarters;
        double skew;
    };
    for (const Case& c : {Case{0, 1.5}, Case{1, 0}}) {
        SCOPED_TRACE(std::to_string(c.quarters) + " quarters, " + std::to_string(c.skew) + " degrees");
        const std::string scan = folder.File("scan" + std::to_string(c.quarters) + ".pdf");
        WriteScan(text, scan, 150, c.quarters, c.skew, DrawBarChart);
        OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CArray<OxObj::CUnicodeString> languages;
        languages.Add(u"eng");
        batch->GetOptions()->GetLanguages()->SetLanguages(languages);
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(OxObj::CUnicodeString::FromUtf8(scan));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
        ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
        // The view holds the page it shows.
        OxObj::CArray<OxObj::CPtr<IBatchPage>> none;
        batch->SetLockedPages(added, none);
        auto* page = dynamic_cast<Engine::CBatchPage*>(added[0].Get());
        ASSERT_NE(page, nullptr);
        std::vector<std::string> blocks[2];
        std::vector<uint8_t> pixels[2];
        double straightened[2] = {0, 0};
        int rotation[2] = {0, 0};
        for (int round = 0; round < 2; round++) {
            OxObj::CPtr<CSilentRecognizeCallback> stage(new CSilentRecognizeCallback);
            ASSERT_NE(batch->RecognizeForConversion(added, docxFormat, stage.Get()) & BR_Synthesize, 0u);
            IAnalysisPage* layoutPage = page->GetLayoutPage();
            blocks[round] = BlocksOf(layoutPage);
            pixels[round] = PixelsOf(layoutPage->GetImageDocument());
            straightened[round] = page->GetStraightenedDegrees();
            rotation[round] = layoutPage->GetRotationCode();
        }
        EXPECT_EQ(straightened[0] != 0, c.skew != 0);
        EXPECT_EQ(rotation[0] != 0, c.quarters != 0);
        EXPECT_FALSE(blocks[0].empty());
        EXPECT_EQ(blocks[1], blocks[0]);
        EXPECT_TRUE(pixels[1] == pixels[0]);
        EXPECT_EQ(straightened[1], straightened[0]);
        EXPECT_EQ(rotation[1], rotation[0]);
    }
}

// The preparation of a level scan paints out a streak the scanner drew down
// the page and keeps the axis of the chart under the text, though its ticks
// cross it as letters' strokes cross a streak.
TEST(PagePreparation, AStreakDownAScanIsPaintedOutAndAChartsAxisKept) {
    constexpr int axisTop = 1150, axisLeft = 200, axisRight = 1300, streakX = 777;
    for (const bool streak : {false, true}) {
        SCOPED_TRACE(streak ? "a streak down the page" : "no streak");
        CPix pix = PrintedPage();
        pixRasterop(pix.get(), axisLeft, axisTop, axisRight - axisLeft, 3, PIX_CLR, nullptr, 0, 0);
        for (int x = axisLeft + 40; x + 70 < axisRight; x += 180) {
            pixRasterop(pix.get(), x, axisTop - 70, 70, 70, PIX_CLR, nullptr, 0, 0);
            pixRasterop(pix.get(), x + 120, axisTop - 10, 4, 24, PIX_CLR, nullptr, 0, 0);
        }
        if (streak) {
            pixRasterop(pix.get(), streakX, 0, 2, pixGetHeight(pix.get()), PIX_CLR, nullptr, 0, 0);
        }
        OxObj::CPtr<IAnalysisPage> page = HostPageOf(pix.get());
        const int width = pixGetWidth(pix.get());
        const std::vector<uint8_t> before = PixelsOf(page->GetImageDocument());
        const Engine::CScanPreparation prepared = Engine::PrepareScan(page.Get(), nullptr, false);
        EXPECT_EQ(prepared.StreaksErased, streak);
        EXPECT_EQ(prepared.StraightenedDegrees, 0);
        const std::vector<uint8_t> after = PixelsOf(page->GetImageDocument());
        ASSERT_EQ(after.size(), before.size());
        const auto at = [&](int x, int y) { return after[static_cast<size_t>(y) * width + x]; };
        EXPECT_EQ(at(streakX, 50), 255) << "the paper above the text";
        for (int x = axisLeft; x < axisRight; x++) {
            if (x < streakX - 2 || x > streakX + 3) {
                ASSERT_EQ(at(x, axisTop + 1), 0) << "the axis at " << x;
            }
        }
        if (!streak) {
            EXPECT_TRUE(after == before);
        }
    }
}

// A conversion into a word-processor document measures the recognised
// words on the page image while the recognition holds it: the export of the
// page let go then does not make its image again, and writes the document
// it writes when it measures them on the image made again (a level scan, a
// straightened one, one the analysis turned upright).
TEST(PagePreparation, AConversionMeasuresTheWordsBeforeTheImageGoesAndExportsTheSame) {
    CScratchFolder folder;
    constexpr int rtf = 0, docx = 3, unknown = -1;
    for (const CWorkedScan& c : WorkedScans(folder)) {
        SCOPED_TRACE(c.name);
        std::string written[2];
        for (const int exportFormat : {unknown, docx}) {
            SCOPED_TRACE(exportFormat);
            OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
            OxObj::CArray<OxObj::CUnicodeString> languages;
            languages.Add(u"eng");
            batch->GetOptions()->GetLanguages()->SetLanguages(languages);
            OxObj::CArray<OxObj::CUnicodeString> paths;
            paths.Add(OxObj::CUnicodeString::FromUtf8(c.path));
            OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
            OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
            ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
            OxObj::CPtr<CSilentRecognizeCallback> stage(new CSilentRecognizeCallback);
            ASSERT_NE(batch->RecognizeForConversion(added, exportFormat, stage.Get()) & BR_Synthesize, 0u);
            IAnalysisPage* layoutPage = added[0]->GetLayoutPage();
            ASSERT_TRUE(EngineHost::IsPageImageReleased(layoutPage));
            // Held locked, a page whose image the export makes again keeps it.
            OxObj::CArray<OxObj::CPtr<IBatchPage>> none;
            batch->SetLockedPages(added, none);
            const std::string out = folder.File("out" + std::to_string(exportFormat) + ".rtf");
            OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
            ASSERT_EQ(batch->Export(rtf, added, OxObj::CUnicodeString::FromUtf8(out), recorder.Get()), 0u);
            EXPECT_EQ(EngineHost::IsPageImageReleased(layoutPage), exportFormat == docx);
            written[exportFormat == docx ? 1 : 0] = ReadFile(out);
        }
        EXPECT_FALSE(written[0].empty());
        EXPECT_EQ(written[1], written[0]);
    }
}

} // namespace EngineTesting
