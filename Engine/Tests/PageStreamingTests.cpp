// Pages rendered when asked for: memory that does not grow with a document's
// page count, the page cache, and small hostile files that would force huge
// work (each ends with a named error or the pages the file really holds).
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "OxObj/Module.h"
#include "EngineHost/EngineHost.h"
#include "Host/MarkedAreas.h"
#include "RecordingCallback.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// The bound every conversion stays within, whatever its page count.
const long peakLimitMiB = 400;

OxObj::CUnicodeString Wide(const std::string& text) { return OxObj::CUnicodeString::FromUtf8(text); }

// A PDF whose pages all draw the same content stream (object 4) with the
// same resources (object 3); object 5 on are the extra objects.
void WriteRepeatedPages(const std::string& path, int pageCount, const std::string& mediaBox,
                        const std::string& resources, const std::string& content,
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    const int firstPage = 5 + static_cast<int>(extra.size());
    std::string kids;
    for (int i = 0; i < pageCount; i++) {
        kids += std::to_string(firstPage + i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back(resources);
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.insert(objects.end(), extra.begin(), extra.end());
    for (int i = 0; i < pageCount; i++) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                          " /Resources 3 0 R /Contents 4 0 R >>");
    }
    WritePdfObjects(path, objects);
}

// A small scanned page (4 x 5.5 inches): one grey image of 400 x 550 (100
// dpi) with rows of dark marks like lines of print, over the whole page.
// At 300 dpi the page is 1200 x 1650 pixels.
void WriteScannedPdf(const std::string& path, int pageCount) {
    const int width = 400, height = 550;
    std::string pixels(static_cast<size_t>(width) * height, '\xF0');
    for (int y = 50; y < height - 50; y++) {
        if (y % 15 >= 6) {
            continue; // the space between lines
        }
        for (int x = 40; x < width - 40; x++) {
            if ((x / 5 + y / 15) % 7 != 0) {
                pixels[static_cast<size_t>(y) * width + x] = '\x20';
            }
        }
    }
    const std::string image = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                              std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                              std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
    WriteRepeatedPages(path, pageCount, "[0 0 288 396]", "<< /XObject << /Im1 5 0 R >> >>",
                       "q 288 0 0 396 0 0 cm /Im1 Do Q", {image});
}

// Runs work in a child process and returns its peak resident memory in MiB
// (its own, not this process's); -1 when the child failed (work returned
// false, raised or crashed).
long ChildPeakMiB(const std::function<bool()>& work) {
    int channel[2];
    if (pipe(channel) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        bool done = false;
        try {
            done = work();
        } catch (OxObj::CException* exception) {
            exception->Delete();
        }
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = done ? usage.ru_maxrss / 1024 : -1;
        (void)!write(channel[1], &peak, sizeof(peak));
        _exit(0);
    }
    close(channel[1]);
    long peak = -1;
    if (read(channel[0], &peak, sizeof(peak)) != sizeof(peak)) {
        peak = -1;
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? peak : -1;
}

// Adds the file and has every page rendered and its black-and-white image
// made, page after page, as a conversion's stages do.
bool ConvertEveryPage(const std::string& path, int expectedPages, int pageWidth) {
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(Wide(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    if (batch->AddImages(paths, added, callback.Get()) != 0 || added.Size() != expectedPages) {
        return false;
    }
    for (int i = 0; i < added.Size(); i++) {
        Image::IImageDocument* document = added[i]->GetLayoutPage()->GetImageDocument();
        if (!document || !document->GetImage() || document->GetWidth() != pageWidth) {
            return false;
        }
    }
    return true;
}

// A batch of a small scanned file's six pages, added (not rendered).
void AddSixScannedPages(const CScratchFolder& folder, OxObj::CPtr<IBatch>& batch,
                        OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    const std::string path = folder.File("scan.pdf");
    WriteScannedPdf(path, 6);
    batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(Wide(path));
    ASSERT_EQ(batch->AddImages(paths, added, callback.Get()), 0u);
    ASSERT_EQ(added.Size(), 6);
}

} // namespace

TEST(PageStreaming, ScannedPdfPeakMemoryDoesNotGrowWithPageCount) {
    CScratchFolder folder;
    long peaks[2] = {};
    const int counts[2] = {20, 100};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(counts[i]);
        const std::string path = folder.File("scan" + std::to_string(counts[i]) + ".pdf");
        WriteScannedPdf(path, counts[i]);
        peaks[i] = ChildPeakMiB([&] { return ConvertEveryPage(path, counts[i], 1200); });
        ASSERT_GT(peaks[i], 0) << "the conversion failed";
        EXPECT_LT(peaks[i], peakLimitMiB);
    }
    // The 80 more pages kept would add at least 2 MiB each (their grey images).
    const long growthIfKept = 80 * 2;
    EXPECT_LT(peaks[1] - peaks[0], growthIfKept / 2);
}

TEST(PageStreaming, PagesAreRenderedOnlyWhenAskedAndTheSizeIsKnownBeforeAndMarkedPagesAreKept) {
    CScratchFolder folder;
    OxObj::CPtr<IBatch> batch;
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    ASSERT_NO_FATAL_FAILURE(AddSixScannedPages(folder, batch, added));
    EXPECT_EQ(added[5]->GetSize(), OxObj::CSize(1200, 1650));
    EXPECT_EQ(added[5]->GetResolution(), 300);

    // A page asked for again while the cache holds it is the same page; a
    // page the cache let go is rendered again with the same pixels.
    OxObj::CPtr<IAnalysisPage> first(added[0]->GetLayoutPage());
    EXPECT_EQ(added[0]->GetLayoutPage(), first.Get());
    for (int i = 1; i < added.Size(); i++) {
        added[i]->GetLayoutPage();
    }
    IAnalysisPage* again = added[0]->GetLayoutPage();
    EXPECT_NE(again, first.Get());
    EXPECT_EQ(EngineHost::PictureOf(again->GetImageDocument()), EngineHost::PictureOf(first->GetImageDocument()));
    // The reference the caller kept is still whole.
    EXPECT_EQ(first->GetImageDocument()->GetWidth(), 1200);

    // A page the user marked a redacted area on is kept with it: rendered
    // anew it would have lost the area.
    CMarkedArea redacted;
    redacted.Kind = MAK_Redacted;
    redacted.Rect = OxObj::CRect(10, 10, 200, 100);
    const OxObj::CPtr<IAnalysisPage> marking(again);
    std::vector<CMarkedArea>* marked = MarkedAreasOf(again->GetLayout());
    ASSERT_NE(marked, nullptr);
    marked->push_back(redacted);
    EXPECT_EQ(added[0]->GetMarks(), DWORD{PM_Redaction});
    for (int i = 1; i < added.Size(); i++) {
        added[i]->GetLayoutPage();
    }
    EXPECT_EQ(added[0]->GetLayoutPage(), again);
    EXPECT_EQ(MarkedRectsOf(again->GetLayout(), MAK_Redacted), std::vector<OxObj::CRect>{redacted.Rect});
    EXPECT_EQ(added[1]->GetMarks(), 0u);
}

// A worked page the program holds locked (the page it shows while the
// workers recognise the next ones) when the cache would drop it keeps its
// image while locked, and lets it go once it is unlocked and the cache moves
// on: a conversion with several workers no longer keeps such pages' images
// to its end.
TEST(PageStreaming, ALockedPageLetsItsImageGoOnceUnlocked) {
    CScratchFolder folder;
    OxObj::CPtr<IBatch> batch;
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    ASSERT_NO_FATAL_FAILURE(AddSixScannedPages(folder, batch, added));
    // Worked as a stage works a page: its image turned (the file's page turned again on a remake).
    IAnalysisPage* shown = added[0]->GetLayoutPage();
    shown->ReplaceImage(shown->GetImageDocument()->GetColorImage(), 3, 0);
    OxObj::CArray<OxObj::CPtr<IBatchPage>> none;
    OxObj::CArray<OxObj::CPtr<IBatchPage>> first;
    first.Add(added[0]);
    batch->SetLockedPages(first, none);
    const auto touchTheOthers = [&] {
        for (int i = 1; i < added.Size(); i++) {
            added[i]->GetLayoutPage();
        }
    };
    touchTheOthers();
    EXPECT_FALSE(EngineHost::IsPageImageReleased(shown));
    batch->SetLockedPages(none, first);
    touchTheOthers();
    EXPECT_TRUE(EngineHost::IsPageImageReleased(shown));
}

// Each hostile file ends with its named error, at the add or at the render,
// within the memory bound.
TEST(PageStreaming, HostileFilesEndWithNamedErrorsWithinBounds) {
    struct Case {
        const char* name;
        std::string mediaBox;
        std::string resources;
        std::string content;
        std::vector<std::string> extra;
        int pages;
        std::string addError;       // the text's end, when the add fails
        std::u16string renderError; // the check error of rendering page 1
    };
    // 20000 x 20000 colour pixels claimed by 64 bytes of data.
    const std::string claimedImage = "<< /Type /XObject /Subtype /Image /Width 20000 /Height 20000 /ColorSpace "
                                     "/DeviceRGB /BitsPerComponent 8 /Length 64 >>\nstream\n" +
                                     std::string(64, '\x7F') + "\nendstream";
    const Case cases[] = {
            {"a large claimed image drawn five times",
             "[0 0 612 792]",
             "<< /XObject << /Im1 5 0 R >> >>",
             "q 612 0 0 792 0 0 cm /Im1 Do /Im1 Do /Im1 Do /Im1 Do /Im1 Do Q",
             {claimedImage},
             1,
             "",
             u"ERR_ENGINE_PDF_IMAGE_TOO_LARGE"},
            {"an inline image claiming 40000 x 40000",
             "[0 0 612 792]",
             "<< >>",
             "q 612 0 0 792 0 0 cm BI /W 40000 /H 40000 /CS /G /BPC 8 ID \x7F\x7F EI Q",
             {},
             1,
             "",
             u"ERR_ENGINE_PDF_IMAGE_TOO_LARGE"},
            {"four pages of 3000 points, rendered below 300 dpi",
             "[0 0 3000 3000]",
             "<< >>",
             "0 0 10 10 re f",
             {},
             4,
             "",
             u""},
            {"forms nested six deep, each drawing the next 30 times", "[0 0 72 72]", "<< /XObject << /F 5 0 R >> >>",
             "/F Do", NestedForms(5, 6, 30), 1, "", u"ERR_ENGINE_PDF_DRAWING_TOO_LARGE"},
            {"a page of a kilometre",
             "[0 0 2834645 2834645]",
             "<< >>",
             "0 0 10 10 re f",
             {},
             1,
             "is too large to convert.",
             u""},
    };
    CScratchFolder folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("hostile.pdf");
        WriteRepeatedPages(path, test.pages, test.mediaBox, test.resources, test.content, test.extra);
        const long peak = ChildPeakMiB([&] {
            auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
            OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
            OxObj::CArray<OxObj::CUnicodeString> paths;
            paths.Add(Wide(path));
            OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
            const DWORD result = batch->AddImages(paths, added, callback.Get());
            if (!test.addError.empty()) {
                const std::string& text = callback->errors.empty() ? std::string() : callback->errors[0];
                return result == (BR_Failed | BR_Incomplete) && added.Size() == 0 &&
                       text.size() >= test.addError.size() &&
                       text.compare(text.size() - test.addError.size(), test.addError.size(), test.addError) == 0;
            }
            return result == 0 && added.Size() == test.pages &&
                   CheckErrorOf([&] { added[0]->GetLayoutPage(); }) == test.renderError;
        });
        ASSERT_GT(peak, 0) << "the file did not end with its error";
        EXPECT_LT(peak, peakLimitMiB);
    }
}

TEST(PageStreaming, LetterPagesOfOneSmallFileStayWithinBounds) {
    CScratchFolder folder;
    const std::string path = folder.File("letters.pdf");
    std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
    for (int line = 0; line < 40; line++) {
        content += "(the quick brown fox jumps over the lazy dog) '\n";
    }
    content += "ET";
    WriteRepeatedPages(path, 200, "[0 0 612 792]",
                       "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>", content);
    const long peak = ChildPeakMiB([&] { return ConvertEveryPage(path, 200, 2550); });
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, peakLimitMiB);
}

// A page tree that claims more pages than it holds yields the pages it has
// with a warning; one whose claim no file could hold is not a valid PDF file.
TEST(PageStreaming, PageTreeClaimingMorePagesThanItHolds) {
    struct Case {
        const char* count;
        DWORD result;
        int pages;
        std::string error;
    };
    const Case cases[] = {
            {"3", BR_Incomplete, 1, "The file 'tree.pdf' claims 3 pages but holds 1; the pages it holds were added."},
            {"1000000000", BR_Failed | BR_Incomplete, 0, "tree.pdf is not a valid PDF file."},
    };
    CScratchFolder folder;
    const std::string path = folder.File("tree.pdf");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.count);
        WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>",
                               std::string("<< /Type /Pages /Kids [3 0 R] /Count ") + test.count + " >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>", "<< >>", "<< >>"});
        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        EXPECT_EQ(AddFile(*batch, path, *callback, added), test.result);
        EXPECT_EQ(added.Size(), test.pages);
        ASSERT_EQ(callback->errors.size(), 1u);
        EXPECT_EQ(callback->errors[0], test.error);
        if (test.pages > 0) {
            EXPECT_NE(added[0]->GetLayoutPage()->GetImageDocument(), nullptr);
        }
    }
}

// Where errors cannot be thrown (they are shown instead), every failed open
// or render returns nothing the caller could use, and nothing crashes. Run in a child process: the
// thread's error flag and the switch stay its own.
TEST(PageStreaming, WithoutExceptionsFailuresReturnNothing) {
    CScratchFolder folder;
    const std::string notPdf = folder.File("note.pdf");
    std::ofstream(notPdf) << "%PDF-1.4\nno objects here\n";
    const std::string hostile = folder.File("claimed.pdf");
    WriteRepeatedPages(hostile, 1, "[0 0 72 72]", "<< >>",
                       "q 72 0 0 72 0 0 cm BI /W 40000 /H 40000 /CS /G /BPC 8 ID \x7F\x7F EI Q");
    const long peak = ChildPeakMiB([&] {
        OxObj::SetExceptionsSwitch(false);
        auto reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
        OxObj::CPtr<Image::IPDFDocument> document;
        reader->Open(document, Wide(folder.File("missing.pdf")), nullptr);
        const bool readerGaveNothing = document.IsNull() && reader->GetPageCount(Wide(notPdf)) == 0;

        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(Wide(notPdf));
        paths.Add(Wide(hostile));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        const DWORD result = batch->AddImages(paths, added, callback.Get());
        const bool addedOnlyTheHostilePage = result == BR_Incomplete && added.Size() == 1;
        const bool renderGaveNothing = addedOnlyTheHostilePage && added[0]->GetLayoutPage() == nullptr &&
                                       added[0]->GetPageImage()->GetDocument() == nullptr;
        OxObj::SetExceptionsSwitch(true);
        return readerGaveNothing && renderGaveNothing;
    });
    EXPECT_GT(peak, 0) << "a failure returned something the caller could use, or crashed";
}

} // namespace EngineTesting
