// Adding PDF files to a batch, the PDF reader and its password questions,
// the working folder, the language database and the registered names.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "Host/ImageTypes.h"
#include "Host/PageObjects.h"
#include "RecordingCallback.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// A password callback with its answers written down beforehand. It gives them in order and then
// declines, which ends a reader's questions; asked tells a test how many were used.
class CAnswers : public Image::IPDFPasswordCallback, public OxObj::CObject {
public:
    // Both forms of the question share one list of answers, as this one passes on to
    // QueryPassword. The password is assigned even when none was given, so the return value is
    // what tells the two apart.
    bool GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) override {
        OxObj::CString narrow;
        const bool given = QueryPassword(narrow, permissions, attempt);
        password = OxObj::CUnicodeString::FromUtf8(narrow.Ptr());
        return given;
    }
    bool QueryPassword(OxObj::CString& password, bool, int) override {
        // A declined question does not raise asked. With the one answer "bad" a reader may ask
        // twice, yet asked ends at 1, which the expected counts in the tests rely on.
        if (asked >= static_cast<int>(answers.size())) {
            return false;
        }
        password = answers[asked++].c_str();
        return true;
    }

    std::vector<std::string> answers;
    int asked = 0;
};

OxObj::CUnicodeString Wide(const std::string& text) { return OxObj::CUnicodeString::FromUtf8(text); }

// Returns the batch's result bits: 0 when everything was added, otherwise BR_Incomplete, with
// BR_Failed or without. The list of added pages is dropped, since the tests read the pages from
// the batch itself.
DWORD AddFiles(IBatch* batch, const std::vector<std::string>& files, CRecordingCallback* callback) {
    OxObj::CArray<OxObj::CUnicodeString> paths;
    for (const std::string& file : files) {
        paths.Add(Wide(file));
    }
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    return batch->AddImages(paths, added, callback);
}

} // namespace

// Page sizes are given in points, 72 to the inch, and are expected in pixels at 300 to the inch.
TEST(AddImages, ThreePagePdf_AddsNumberedPagesAt300Dpi) {
    CScratchFolder folder;
    const std::string path = folder.File("three.pdf");
    WritePdf(path, {{72, 72, "", false}, {144, 72, "", false}, {72, 36, "", false}});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    EXPECT_EQ(AddFiles(batch.Get(), {path}, callback.Get()), 0u);
    ASSERT_EQ(batch->GetPages()->GetCount(), 3);
    // Points times 300/72: 72 gives 300, 144 gives 600 and 36 gives 150.
    const OxObj::CSize sizes[] = {{300, 300}, {600, 300}, {300, 150}};
    for (int i = 0; i < 3; i++) {
        IBatchPage* page = batch->GetPages()->GetAt(i);
        // Page numbers start at 1, while the index in the source file, checked below, starts at 0.
        EXPECT_EQ(page->GetPageNumber(), i + 1);
        EXPECT_EQ(page->GetResolution(), 300);
        EXPECT_EQ(page->GetSize().cx, sizes[i].cx);
        EXPECT_EQ(page->GetSize().cy, sizes[i].cy);
        EXPECT_EQ(page->GetSource()->GetKind(), PSK_File);
        EXPECT_EQ(page->GetSource()->GetPath().ToUtf8(), path);
        EXPECT_EQ(page->GetSource()->GetIndex(), i);
        EXPECT_NE(page->GetPageImage()->GetImage(), nullptr); // black-and-white image for the layout
    }
}

// A page of 144 by 72 points with a quarter turn has to come out as 300 by 600 pixels, and its
// words, drawings and image all have to be turned alike.
TEST(AddImages, RotatedPageIsUpright) {
    CScratchFolder folder;
    const std::string path = folder.File("turned.pdf");
    WritePdf(path, {{144, 72, "Turned", true, 90}});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    ASSERT_EQ(AddFiles(batch.Get(), {path}, callback.Get()), 0u);
    IBatchPage* page = batch->GetPages()->GetAt(0);
    EXPECT_EQ(page->GetSize().cx, 300);
    EXPECT_EQ(page->GetSize().cy, 600);
    // The words are in the turned page's pixels.
    auto* block = dynamic_cast<IPageTextBlock*>(page->GetOwnObjects()->GetTextBlocks()->GetItem(0));
    const OxObj::CRect rect = block->GetRect();
    // These bounds would fail if the words were left in the unturned page's pixels, where x may
    // run up to 600.
    EXPECT_GE(rect.left, 0);
    EXPECT_LE(rect.right, 300);
    EXPECT_LE(rect.bottom, 600);
    EXPECT_GT(rect.Height(), rect.Width()); // the line runs down the page
    // The red square's drawing lies where the page image shows it.
    ASSERT_EQ(page->GetOwnObjects()->GetDrawings()->GetCount(), 1);
    auto* square = dynamic_cast<IPageDrawing*>(page->GetOwnObjects()->GetDrawings()->GetItem(0));
    const OxObj::CRect box = square->GetRect();
    // The square is 20 points wide, about 83.3 pixels. Rounded outwards that is 84, and the
    // tolerance allows for where its edges fall after the turn.
    EXPECT_NEAR(box.Width(), 84, 1);
    EXPECT_NEAR(box.Height(), 84, 1);
    auto imageReader = page->GetPageImage()->GetColorImage()->GetReader();
    auto* rows = dynamic_cast<Image::IRGBImageReader*>(imageReader.Get());
    ASSERT_NE(rows, nullptr);
    // The middle of the box is sampled because pixels at its edges may be blended with the paper.
    // If the drawing and the image were turned differently, this point would be white.
    const int middle = (box.top + box.bottom) / 2;
    const Image::CRGBColor centre = rows->GetRow(middle)[(box.left + box.right) / 2];
    // The pixel was copied out of the row just before, so it can still be read once the row is
    // released.
    rows->ReleaseRow(middle);
    EXPECT_GT(centre.Red, 200);
    EXPECT_LT(centre.Green, 60);
    auto reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    OxObj::CPtr<Image::IPDFDocument> document;
    reader->Open(document, Wide(path), nullptr);
    OxObj::CPtr<Image::IPDFPage> pdfPage;
    document->GetPage(0, pdfPage);
    // At 72 dpi a pixel is a point, so the turned page shows its sides swapped, 72 by 144, when it
    // is read without a batch as well.
    const OxObj::CRect pixels = pdfPage->GetPixelRect(OxObj::rational(72));
    EXPECT_EQ(pixels.Width(), 72);
    EXPECT_EQ(pixels.Height(), 144);
}

// A stop keeps what was added and is reported as an incomplete stage, also
// when it comes inside the last file.
TEST(AddImages, StopKeepsThePagesAlreadyAddedAndIsIncomplete) {
    CScratchFolder folder;
    const std::string first = folder.File("first.pdf");
    const std::string second = folder.File("second.pdf");
    WritePdf(first, {{72, 72, "", false}});
    WritePdf(second, {{72, 72, "", false}, {72, 72, "", false}, {72, 72, "", false}});
    // The callback is asked once before a file and once before a page. For first and second
    // together that is 2 + 4 = 6 questions, so 6 true answers let everything through. With 2, the
    // refusal falls on the second file and 1 page is kept; with 3 for second alone, it falls on
    // the third page and 2 are kept.
    struct Case {
        std::vector<std::string> files;
        int continues; // true answers: one before each file, one before each page
        int pages;
        DWORD result;
    } const cases[] = {
            {{first, second}, 2, 1, BR_Incomplete}, // before the second file
            {{second}, 3, 2, BR_Incomplete},        // before the last page of the last file
            {{first, second}, 6, 4, 0},             // never
            {{first}, 0, 0, BR_Incomplete},         // before anything
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.continues);
        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
        callback->continues = test.continues;
        EXPECT_EQ(AddFiles(batch.Get(), test.files, callback.Get()), test.result);
        ASSERT_EQ(batch->GetPages()->GetCount(), test.pages);
        // A batch without pages has no source to look at, as in the case that stops at once.
        if (test.pages > 0) {
            EXPECT_EQ(batch->GetPages()->GetAt(0)->GetSource()->GetPath().ToUtf8(), test.files[0]);
        }
    }
}

// The first page carries black text and no colour, the second a red square and no text, so each
// shows one kind of image and one answer to HasOwnText.
TEST(AddImages, PagesKeepColourKindAndOwnWords) {
    CScratchFolder folder;
    const std::string path = folder.File("mixed.pdf");
    WritePdf(path, {{144, 72, "Hello world", false}, {72, 72, "", true}});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    ASSERT_EQ(AddFiles(batch.Get(), {path}, callback.Get()), 0u);
    IBatchPage* text = batch->GetPages()->GetAt(0);
    IBatchPage* red = batch->GetPages()->GetAt(1);
    EXPECT_EQ(text->GetPageImage()->GetDocument()->GetColorKind(), Image::CK_Gray);
    EXPECT_EQ(red->GetPageImage()->GetDocument()->GetColorKind(), Image::CK_Color);
    // The page image gives its grey or colour image, then its black-and-white one.
    ASSERT_NE(red->GetPageImage()->GetColorImage(), nullptr);
    EXPECT_EQ(red->GetPageImage()->GetColorImage()->GetColorKind(), Image::CK_Color);
    EXPECT_EQ(red->GetPageImage()->GetImage()->GetColorKind(), Image::CK_BlackWhite);
    // The layout library works on the same document.
    EXPECT_EQ(red->GetLayoutPage()->GetImageDocument(), red->GetPageImage()->GetDocument());
    ASSERT_TRUE(text->HasOwnText());
    EXPECT_FALSE(red->HasOwnText());
    IObjectCollection* blocks = text->GetOwnObjects()->GetTextBlocks();
    ASSERT_EQ(blocks->GetCount(), 1);
    auto* block = dynamic_cast<IPageTextBlock*>(blocks->GetItem(0));
    ASSERT_NE(block, nullptr);
    // A run holds a word: "Hello world" gives two, without a run for the space between them.
    ASSERT_EQ(block->GetRuns()->GetCount(), 2);
    auto* first = dynamic_cast<IPageTextRun*>(block->GetRuns()->GetItem(0));
    EXPECT_EQ(first->GetText().ToUtf8(), "Hello");
    EXPECT_EQ(first->GetCharCount(), 5);
    EXPECT_NE(first->GetAttributes()->GetFontName().ToUtf8().find("Helvetica"), std::string::npos);
    // The size is in points, as the PDF sets it, and not in the pixels of the page image.
    EXPECT_EQ(static_cast<int>(first->GetAttributes()->GetFontSize()), 12);
    // The word sits 10 points (about 42 pixels) from the left, in the page's lower half.
    const OxObj::CRect rect = first->GetRect();
    EXPECT_NEAR(rect.left, 42, 3);
    // PDF heights count up from the bottom edge and pixel rows down from the top, so text near the
    // bottom has a large top value. The page is 300 pixels high, and its middle is at 150.
    EXPECT_GT(rect.top, 150);
    EXPECT_LT(rect.bottom, 300);
}

// A font's ligature glyphs ("ff", "fi" …) become the letters a reader sees, so
// that the page's words read and search as typed: the born-digital sample
// draws "Coffee" with an "ff" glyph.
TEST(AddImages, OwnWordsSpellLigaturesAsTheirLetters) {
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    ASSERT_EQ(AddFiles(batch.Get(), {std::string(CALVEX_SAMPLES_DIR) + "/born-digital.pdf"}, callback.Get()), 0u);
    IBatchPage* page = batch->GetPages()->GetAt(0);
    ASSERT_TRUE(page->HasOwnText());
    IObjectCollection* blocks = page->GetOwnObjects()->GetTextBlocks();
    std::vector<std::string> words;
    bool ligature = false;
    for (int b = 0; b < blocks->GetCount(); b++) {
        IObjectCollection* runs = dynamic_cast<IPageTextBlock*>(blocks->GetItem(b))->GetRuns();
        for (int r = 0; r < runs->GetCount(); r++) {
            auto* run = dynamic_cast<IPageTextRun*>(runs->GetItem(r));
            const OxObj::CUnicodeString text = run->GetText();
            for (int i = 0; i < text.Length(); i++) {
                // U+FB00 to U+FB06 are the Latin ligature characters, from "ff" to "st". The flag
                // gathers over the whole page, so a single one left in some run is enough to fail
                // the test.
                ligature = ligature || (text[i] >= 0xFB00 && text[i] <= 0xFB06);
            }
            // The count has to follow the letters and not the glyphs: "Coffee" has 6 letters,
            // though with an "ff" glyph it is drawn with 5.
            EXPECT_EQ(run->GetCharCount(), text.Length());
            words.push_back(text.ToUtf8());
        }
    }
    EXPECT_FALSE(ligature);
    // Needed beside the check for ligatures, which would also pass if the glyph were dropped and
    // the word read "Coee".
    EXPECT_NE(std::find(words.begin(), words.end(), "Coffee"), words.end());
}

// A drawing at coordinates beyond the integers (a damaged or hostile file)
// keeps a rectangle that holds what it covers of the page, with a width and
// height that are integers too.
TEST(AddImages, ADrawingFarBeyondThePageKeepsARectangleOverThePage) {
    CScratchFolder folder;
    const std::string path = folder.File("far.pdf");
    CTestPage page{144, 72, "", false};
    const std::string far = "55555555555555555555555555555555555555555555555";
    // Adding a 0 to the digits makes the sides ten times the distance of the start. The rectangle
    // therefore runs from -far to 9 times far, on both axes, and the page lies inside it.
    page.content = "1 0 0 rg -" + far + " -" + far + " " + far + "0 " + far + "0 re f\n";
    WritePdf(path, {page});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    ASSERT_EQ(AddFiles(batch.Get(), {path}, callback.Get()), 0u);
    IPageObjectSource* objects = batch->GetPages()->GetAt(0)->GetOwnObjects();
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->GetDrawings()->GetCount(), 1);
    auto* drawing = dynamic_cast<IPageDrawing*>(objects->GetDrawings()->GetItem(0));
    ASSERT_NE(drawing, nullptr);
    const OxObj::CRect rect = drawing->GetRect();
    EXPECT_LE(rect.left, 0);
    EXPECT_LE(rect.top, 0);
    EXPECT_GE(rect.right, 600);
    EXPECT_GE(rect.bottom, 300);
    // Limiting the edges to the range of a 32-bit integer is not enough: from -2147483648 to
    // 2147483647 the width would be 4294967295, which wraps to -1. The width and height are
    // therefore checked apart from the edges.
    EXPECT_GT(rect.Width(), 600);
    EXPECT_GT(rect.Height(), 300);
}

// A born-digital page keeps what it paints besides its words, in the pixels
// of its 300 dpi image (a point is 300/72 pixels, y runs down the page).
TEST(AddImages, PagesKeepTheirImagesShadingsAndDrawings) {
    CScratchFolder folder;
    const std::string path = folder.File("objects.pdf");
    CTestPage page{144, 72, "", true};
    page.content = "0 0 1 RG 2 w 10 60 m 130 60 l S\n" // a blue rule
                   "q 40 0 0 20 30 30 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
                   "ff0000 00ff00 0000ff ffffff> EI Q\n"                                    // a 2x2 colour image
                   "q 8 0 0 8 100 10 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 00ff> EI Q\n" // a grey one
                   "q 100 32 40 40 re W n /Sh1 sh Q\n"                                      // a shading
                   "/Pattern cs /P1 scn 0 50 20 20 re f\n";                                 // a pattern fill
    // The second page is empty, to show that a page without objects gives a null source and not an
    // empty one.
    WritePdf(path, {page, {72, 72, "", false}});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    ASSERT_EQ(AddFiles(batch.Get(), {path}, callback.Get()), 0u);
    IPageObjectSource* objects = batch->GetPages()->GetAt(0)->GetOwnObjects();
    ASSERT_NE(objects, nullptr);
    // Drawings and images do not count as text, so a page can have objects of its own and still
    // answer no here.
    EXPECT_FALSE(batch->GetPages()->GetAt(0)->HasOwnText());
    // A page that paints nothing has no objects of its own.
    EXPECT_EQ(batch->GetPages()->GetAt(1)->GetOwnObjects(), nullptr);

    // The red square filled first, then the blue rule stroked.
    ASSERT_EQ(objects->GetDrawings()->GetCount(), 2);
    // The paths are rounded to the nearest pixel and the rectangles outwards. The square's side is
    // 83.33, so its path ends at 83 and its rectangle at 84. The rule is 8.33 wide, 4.17 to a
    // side, so around y = 50 it covers 45.83 to 54.17, which gives 45 to 55. Colours have red in
    // the lowest byte, and -1 stands where a drawing has no stroke or no fill.
    struct Drawing {
        DWORD paint;
        OxObj::CRect rect;
        std::vector<CPathElement> path;
        int32_t stroke, fill;
        OxObj::rational width;
    } const drawings[] = {
            {0x2, {0, 216, 84, 300}, {{5, {0, 300, 83, 217, 0, 0}}}, -1, 0x0000FF, OxObj::rational(0)},
            {0x1,
             {37, 45, 546, 55},
             {{0, {42, 50, 0, 0, 0, 0}}, {1, {542, 50, 0, 0, 0, 0}}},
             0xFF0000,
             -1,
             OxObj::rational(833, 100)},
    };
    // The drawings are expected in the order in which the page paints them, so the index picks
    // both the object and its expected row.
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        auto* drawing = dynamic_cast<IPageDrawing*>(objects->GetDrawings()->GetItem(i));
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->GetObjectKind(), POK_Drawing);
        EXPECT_EQ(drawing->GetPaintFlags(), drawings[i].paint);
        EXPECT_EQ(drawing->GetRect(), drawings[i].rect);
        OxObj::CArray<CPathElement> path;
        drawing->GetPath(path);
        ASSERT_EQ(path.Size(), static_cast<int>(drawings[i].path.size()));
        for (int e = 0; e < path.Size(); e++) {
            EXPECT_EQ(path[e].Type, drawings[i].path[e].Type);
            // Compares the values that an element does not use as well, so these have to be 0: a
            // point fills two of the six, the rectangle four.
            for (int v = 0; v < 6; v++) {
                EXPECT_EQ(path[e].Points[v], drawings[i].path[e].Points[v]) << "element " << e << " value " << v;
            }
        }
        ASSERT_NE(drawing->GetGraphicsState(), nullptr);
        // Set to zero first, so that a description which is not filled in shows as 0 and matches
        // neither the colours nor -1.
        CPageObjectDescription stroke{}, fill{};
        drawing->GetGraphicsState()->GetStrokeDescription(stroke);
        drawing->GetGraphicsState()->GetFillDescription(fill);
        EXPECT_EQ(stroke.Values[10], drawings[i].stroke);
        EXPECT_EQ(fill.Values[10], drawings[i].fill);
        EXPECT_EQ(drawing->GetGraphicsState()->GetLineWidth(), drawings[i].width);
    }

    // The images with their own pixels, grey or colour as they are.
    ASSERT_EQ(objects->GetRasters()->GetCount(), 2);
    auto* colour = dynamic_cast<IPageImageObject*>(objects->GetRasters()->GetItem(0));
    auto* grey = dynamic_cast<IPageImageObject*>(objects->GetRasters()->GetItem(1));
    ASSERT_TRUE(colour && grey);
    EXPECT_EQ(colour->GetObjectKind(), POK_Raster);
    // The image lies 30 points from the left and the bottom and is 40 by 20 large. Across that is
    // 125 to 291.67, rounded out to 292; down it is 22 to 42 points from the top, 91.67 to 175,
    // rounded out to 91 and 175.
    EXPECT_EQ(colour->GetRect(), OxObj::CRect(125, 91, 292, 175));
    ASSERT_NE(colour->GetImage(), nullptr);
    EXPECT_EQ(colour->GetImage()->GetColorKind(), Image::CK_Color);
    EXPECT_EQ(colour->GetImage()->GetInfo()->GetWidth(), 2);
    // 40 points are 0.556 inch, so 2 pixels give 3.6 to the inch, which rounds to 4.
    EXPECT_EQ(colour->GetResolution(), 4); // 2 pixels over 40 points
    auto reader = colour->GetImage()->GetReader();
    auto* rows = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    ASSERT_NE(rows, nullptr);
    // Row 0 is the image's upper row, red and then green as in its data. The pointer is used
    // before the row is released and not after.
    const Image::CRGBColor* top = rows->GetRow(0);
    EXPECT_EQ(top[0].Red, 255);
    EXPECT_EQ(top[0].Blue, 0);
    EXPECT_EQ(top[1].Green, 255);
    rows->ReleaseRow(0);
    ASSERT_NE(grey->GetImage(), nullptr);
    // An image in a grey colour space stays grey and is not widened to colour.
    EXPECT_EQ(grey->GetImage()->GetColorKind(), Image::CK_Gray);

    // The shading and the pattern fill, each as the area it paints (the
    // pattern's tiles are not drawings of their own).
    ASSERT_EQ(objects->GetShadings()->GetCount(), 2);
    auto* shading = dynamic_cast<IPageImageObject*>(objects->GetShadings()->GetItem(0));
    auto* pattern = dynamic_cast<IPageImageObject*>(objects->GetShadings()->GetItem(1));
    ASSERT_TRUE(shading && pattern);
    EXPECT_EQ(shading->GetObjectKind(), POK_Shading);
    // The sh operator paints whatever the clip lets through, so the area is the clip of 40 by 40
    // points: 416.67 to 583.33 across and 0 to 166.67 down, rounded outwards.
    EXPECT_EQ(shading->GetRect(), OxObj::CRect(416, 0, 584, 167));
    // The filled rectangle reaches from 50 to 70 points above the bottom, which is 2 to 22 below
    // the top: 8.33 to 91.67 pixels, rounded out to 8 and 92.
    EXPECT_EQ(pattern->GetRect(), OxObj::CRect(0, 8, 84, 92));
}

// The file has a user password and an owner password, and either one opens it. The batch asks
// through its callback and asks again after a wrong answer, but gives the file up when the same
// wrong answer comes twice.
TEST(AddImages, EncryptedPdf_AsksAgainAfterWrongPassword) {
    CScratchFolder folder;
    const std::string plain = folder.File("plain.pdf");
    const std::string locked = folder.File("locked.pdf");
    WritePdf(plain, {{72, 72, "", true}});
    ASSERT_TRUE(EncryptPdf(plain, locked, "secret", "owner"));
    // A file that is dropped sets BR_Failed as well as BR_Incomplete here because it is the only
    // one in the call. Compare the damaged file further down, where a good file beside it leaves
    // BR_Incomplete alone.
    struct Case {
        std::vector<std::string> passwords;
        int pages;
        int questions;
        DWORD result;
        std::string error;
    } cases[] = {
            {{"secret"}, 1, 1, 0, ""},
            {{"wrong", "secret"}, 1, 2, 0, ""},
            {{"owner"}, 1, 1, 0, ""},
            // No answer: the file is dropped with a clear message.
            {{}, 0, 0, BR_Failed | BR_Incomplete, "The file 'locked.pdf' is password-protected."},
            // The same wrong answer again is not asked forever.
            {{"wrong", "wrong"},
             0,
             2,
             BR_Failed | BR_Incomplete,
             "The password of the file 'locked.pdf' is not correct."},
    };
    for (const Case& test : cases) {
        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
        // The answers are used up in order, so the last one in a case that succeeds is the one
        // that opened the file.
        callback->passwords = test.passwords;
        EXPECT_EQ(AddFiles(batch.Get(), {locked}, callback.Get()), test.result);
        EXPECT_EQ(batch->GetPages()->GetCount(), test.pages);
        // The page's own objects are read with the password that opened it.
        if (test.pages > 0) {
            ASSERT_NE(batch->GetPages()->GetAt(0)->GetOwnObjects(), nullptr);
            // The drawing is the red square. To find it the page's content has to be decrypted, so
            // the count shows more than that the file could be opened.
            EXPECT_EQ(batch->GetPages()->GetAt(0)->GetOwnObjects()->GetDrawings()->GetCount(), 1);
            // The page reports that password, for writing the file anew.
            EXPECT_EQ(std::string(batch->GetPages()->GetAt(0)->GetSource()->GetPassword().Ptr()),
                      test.passwords.back());
        }
        EXPECT_EQ(callback->questions, test.questions);
        // Stops the test here if the number of messages is wrong, as the comparison below reads
        // the first one.
        ASSERT_EQ(callback->errors.size(), test.error.empty() ? 0u : 1u);
        if (!test.error.empty()) {
            EXPECT_EQ(callback->errors[0], test.error);
        }
    }
}

// The damaged file comes first, so the good page shows that the batch went on after the error. One
// file of two was added, hence BR_Incomplete without BR_Failed.
TEST(AddImages, DamagedFileIsReportedAndOthersAreAdded) {
    CScratchFolder folder;
    const std::string good = folder.File("good.pdf");
    const std::string bad = folder.File("bad.pdf");
    WritePdf(good, {{72, 72, "", false}});
    // The stream is a temporary, closed at the end of the statement, so the text is on the disk
    // before the batch reads the file. It begins like a PDF, so looking at the header alone would
    // not turn it down.
    std::ofstream(bad) << "%PDF-1.4\nthis is no PDF at all\n";
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    EXPECT_EQ(AddFiles(batch.Get(), {bad, good}, callback.Get()), static_cast<DWORD>(BR_Incomplete));
    EXPECT_EQ(batch->GetPages()->GetCount(), 1);
    ASSERT_EQ(callback->errors.size(), 1u);
    EXPECT_EQ(callback->errors[0], "bad.pdf is not a valid PDF file.");
}

// Tells three refusals apart by the error's name: no right password, a file that is no PDF, and a
// file that cannot be reached.
TEST(PdfReader, OpenRefusesWithNamedErrors) {
    CScratchFolder folder;
    const std::string plain = folder.File("plain.pdf");
    const std::string locked = folder.File("locked.pdf");
    const std::string text = folder.File("notes.txt");
    const std::string truncated = folder.File("truncated.pdf");
    WritePdf(plain, {{72, 72, "", false}, {72, 72, "", false}});
    ASSERT_TRUE(EncryptPdf(plain, locked, "secret", "owner"));
    std::ofstream(text) << "plain text";
    std::ofstream(truncated) << "%PDF-1.4\n1 0 obj\n<< /Type";
    // Here the reader goes on asking for as long as it gets answers, three times in the longest
    // case, and stops when the callback declines. The refused question is not counted, so one bad
    // answer gives 1.
    struct Case {
        std::string path;
        std::vector<std::string> answers;
        std::u16string error;
        int asked;
    } cases[] = {
            {plain, {}, u"", 0},
            {locked, {"secret"}, u"", 1},
            {locked, {"bad", "worse", "secret"}, u"", 3},
            {locked, {"bad"}, u"ERR_ENGINE_PDF_PASSWORD_REQUIRED", 1},
            {text, {}, u"ERR_ENGINE_NOT_PDF_FILE", 0},
            {truncated, {}, u"ERR_ENGINE_NOT_PDF_FILE", 0},
            {folder.File("missing.pdf"), {}, u"ERR_ENGINE_CANT_ACCESS_PDF_FILE", 0},
    };
    auto reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    for (const Case& test : cases) {
        // A new object for each case starts again at its first answer with asked at 0.
        OxObj::CPtr<CAnswers> answers(new CAnswers);
        answers->answers = test.answers;
        OxObj::CPtr<Image::IPDFDocument> document;
        // CheckErrorOf gives the name of the error that was raised, and an empty name stands for a
        // call that went through.
        EXPECT_EQ(CheckErrorOf([&] { reader->Open(document, Wide(test.path), answers.Get()); }), test.error)
                << test.path;
        EXPECT_EQ(answers->asked, test.asked) << test.path;
        // The document is looked at only after a successful opening, as after an error it may not
        // be set.
        if (test.error.empty()) {
            EXPECT_EQ(document->GetPageCount(), 2);
        }
    }
}

// Checks the buffer's layout by reading single bytes of it: rows run from the top down, pixels are
// three bytes in the order red, green, blue, and a row's length is a multiple of four.
TEST(PdfReader, RendersRgbRowsPaddedToFourBytes) {
    CScratchFolder folder;
    const std::string path = folder.File("red.pdf");
    WritePdf(path, {{72, 36, "", true}});
    auto reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    OxObj::CPtr<Image::IPDFDocument> document;
    reader->Open(document, Wide(path), nullptr);
    OxObj::CPtr<Image::IPDFPage> page;
    document->GetPage(0, page);
    OxObj::rational box[4];
    page->GetBox(box);
    // The box gives its corners as left, bottom, right, top, so with the left edge at 0 the third
    // value is the page's width in points.
    EXPECT_EQ(static_cast<int>(box[2]), 72);
    const OxObj::rational dpi(25);
    const OxObj::CRect rect = page->GetPixelRect(dpi);
    EXPECT_EQ(rect.Width(), 25);
    // 36 points at 25 dpi are 12.5 pixels, and the half row is kept by rounding up to 13.
    EXPECT_EQ(rect.Height(), 13);
    const size_t size = page->GetBufferSize(dpi, rect, 1, Image::PPF_RGB24);
    EXPECT_EQ(size, 76u * 13u); // 25 * 3 = 75 bytes padded to 76
    std::vector<BYTE> buffer(size);
    // Render returns the number of bytes, which has to agree with GetBufferSize, as a caller makes
    // its buffer from that.
    EXPECT_EQ(page->Render(dpi, 1, rect, buffer.data(), buffer.size(), Image::PPF_RGB24), size);
    // The red square fills the lower left corner; the top right is white.
    const BYTE* lowerLeft = &buffer[12 * 76];
    EXPECT_GT(lowerLeft[0], 200);
    EXPECT_LT(lowerLeft[1], 60);
    // Byte 72 is the red value of pixel 24, the last of the 25 in the top row. The byte after the
    // row's pixels, number 75, is padding and is not checked.
    EXPECT_EQ(buffer[24 * 3], 255);
}

// The main program's file check and the layout library's image services are
// one object created by one name, each interface with its own slots.
TEST(ImageServices, OneNameServesThePdfCheckAndTheImageServices) {
    CScratchFolder folder;
    const std::string good = folder.File("good.pdf");
    WritePdf(good, {{72, 72, "", false}});
    // Holds the start of a GIF under a PDF's name, so a check by the name's ending would give the
    // wrong answer.
    std::ofstream(folder.File("picture.pdf")) << "GIF89a";
    // Has the right header but breaks off in its first object, so the header is not enough either.
    std::ofstream(folder.File("damaged.pdf")) << "%PDF-1.4\n1 0 obj\n<< /Type";
    // An encrypted file still counts as a PDF, although the check has no password to give.
    ASSERT_TRUE(EncryptPdf(good, folder.File("locked.pdf"), "secret", "owner"));

    auto check = OxObj::CreateObject<Image::IImageFormatServices>(u"Image.ImageServices");
    Image::IImageFormatRegistry* formats = check->GetFormats();
    EXPECT_EQ(formats->GetCount(), 1);
    // The argument is a format's code and not a place in the list: 0 gives null even though the
    // registry holds one format.
    EXPECT_TRUE(formats->GetFormat(0).IsNull());
    OxObj::CPtr<Image::IImageFormat> pdf = formats->GetFormat(Image::IF_PDF);
    ASSERT_FALSE(pdf.IsNull());
    EXPECT_EQ(pdf->GetFormat(), Image::IF_PDF);
    const struct {
        std::string file;
        bool isPdf;
    } cases[] = {{"good.pdf", true},
                 {"locked.pdf", true},
                 {"picture.pdf", false},
                 {"damaged.pdf", false},
                 {"missing.pdf", false}};
    // Files that are damaged or missing have to give a plain false here, not an error.
    for (const auto& test : cases) {
        EXPECT_EQ(pdf->IsFileOfFormat(Wide(folder.File(test.file))), test.isPdf) << test.file;
    }

    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateBWDocument(document, 40, 30, 300);
    EXPECT_EQ(document->GetWidth(), 40);
    EXPECT_EQ(document->GetHeight(), 30);
    // Two interfaces were asked for by one name. Both objects have to report that name as their
    // class, whichever interface they were reached through.
    EXPECT_TRUE(OxObj::IsObjectOfClass(check.Get(), u"Image.ImageServices"));
    EXPECT_TRUE(OxObj::IsObjectOfClass(services.Get(), u"Image.ImageServices"));
}

TEST(Batch, RemovePagesRenumbersTheRest) {
    CScratchFolder folder;
    const std::string path = folder.File("four.pdf");
    WritePdf(path, {{72, 72, "", false}, {72, 72, "", false}, {72, 72, "", false}, {72, 72, "", false}});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CRecordingCallback> callback(new CRecordingCallback);
    AddFiles(batch.Get(), {path}, callback.Get());
    OxObj::CArray<OxObj::CPtr<IBatchPage>> removed;
    // This pointer keeps the removed page alive, so that its state can still be read after the
    // batch has let go of it.
    OxObj::CPtr<IBatchPage> second(batch->GetPages()->GetAt(1));
    removed.Add(second);
    batch->GetPages()->Remove(removed);
    ASSERT_EQ(batch->GetPages()->GetCount(), 3);
    EXPECT_TRUE(second->IsDeleted());
    EXPECT_EQ(second->GetOwner(), nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(batch->GetPages()->GetAt(i)->GetPageNumber(), i + 1);
    }
    // The place in the batch changes and the place in the file does not: the page now second was
    // the file's third, so its source index is still 2. Were it renumbered as well, the wrong page
    // would be read from the file.
    EXPECT_EQ(batch->GetPages()->GetAt(1)->GetSource()->GetIndex(), 2);
}

// Binding to a folder empties it, and so does closing, so the test puts things in the way that
// must outlive this: links that lead to a file and to a folder outside.
TEST(Batch, WorkingFolderIsPrivateAndCleanedWithoutFollowingLinks) {
    CScratchFolder scratch;
    const std::string outside = scratch.File("outside.txt");
    std::ofstream(outside) << "keep me";
    const std::string work = scratch.File("work0");
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    std::ofstream(work + "/leftover.tmp") << "old";
    ASSERT_EQ(symlink(outside.c_str(), (work + "/link").c_str()), 0);
    // Leads back to the scratch folder, which holds outside.txt and the working folder itself. A
    // cleaning that went through the link would delete them, while one that removes the link
    // leaves them be.
    ASSERT_EQ(symlink(scratch.Path().c_str(), (work + "/dirlink").c_str()), 0);
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    batch->Bind(Wide(work), 0);
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_TRUE(std::filesystem::exists(outside));
    OxObj::CUnicodeString bound;
    batch->GetFolder(bound);
    EXPECT_EQ(bound.ToUtf8(), work);
    // A file made while the batch is bound has to be gone after Close, which also makes the batch
    // forget its folder.
    std::ofstream(work + "/page.tmp") << "x";
    batch->Close();
    EXPECT_TRUE(std::filesystem::is_empty(work));
    batch->GetFolder(bound);
    EXPECT_TRUE(bound.IsEmpty());

    // A fresh folder is made 0700; a link or a folder others may write is refused.
    const std::string fresh = scratch.File("fresh/work1");
    auto second = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    // The parent folder does not exist yet either, so Bind has to make both levels.
    second->Bind(Wide(fresh), 0);
    // The word struct is needed because stat is the name of a function too.
    struct stat info {};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder of ours that others may only read is closed to them.
    const std::string readable = scratch.File("readable");
    ASSERT_EQ(mkdir(readable.c_str(), 0700), 0);
    // The mode given to mkdir is cut down by the process's umask, whereas chmod sets exactly the
    // mode that the test needs.
    ASSERT_EQ(chmod(readable.c_str(), 0755), 0);
    OxObj::CreateObject<IBatch>(u"Engine:Batch")->Bind(Wide(readable), 0);
    ASSERT_EQ(stat(readable.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string linked = scratch.File("linked");
    // The link points to a folder that was accepted above, so the refusal can only come from its
    // being a link.
    ASSERT_EQ(symlink(work.c_str(), linked.c_str()), 0);
    const std::string open = scratch.File("open");
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    for (const std::string& refused : {linked, open}) {
        auto third = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        EXPECT_EQ(CheckErrorOf([&] { third->Bind(Wide(refused), 0); }), u"ERR_ENGINE_UNSAFE_FOLDER") << refused;
    }
}

// A language is a file with the ending .traineddata, named by what stands before it. The script
// detection data, osd, has that ending too but is no language, so two of the four files count.
TEST(LanguageDatabase, NamesOfTheRecognitionData) {
    CScratchFolder folder;
    for (const char* file : {"eng.traineddata", "deu.traineddata", "osd.traineddata", "readme.txt"}) {
        std::ofstream(folder.File(file)) << "x";
    }
    Engine::SetLanguageDataFolder(folder.Path());
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    ILanguageDatabase* database = batch->GetLanguageDatabase();
    IDatabaseLanguageList* list = database->GetLanguages();
    ASSERT_EQ(list->GetCount(), 2);
    // The list is sorted by name and not by the order in which the files were made, so deu is at 0
    // and eng at 1. Find gives that position, or -1.
    EXPECT_EQ(list->GetAt(0)->GetName().ToUtf8(), "deu");
    EXPECT_EQ(list->GetAt(1)->GetDisplayName().ToUtf8(), "English");
    EXPECT_EQ(list->Find(u"eng"), 1);
    EXPECT_EQ(list->Find(u"osd"), -1);
    // The default language set is valid exactly when English is installed.
    EXPECT_TRUE(batch->GetOptions()->GetLanguages()->IsValid(database));

    Engine::SetLanguageDataFolder(folder.File("none"));
    // The folder is a setting of the whole process, and this database object was filled from the
    // former one, so it is told to read again. A folder that does not exist gives an empty list
    // and no error.
    database->Reload();
    EXPECT_EQ(database->GetLanguages()->GetCount(), 0);
    EXPECT_FALSE(batch->GetOptions()->GetLanguages()->IsValid(database));
    // Takes the setting back, so that later tests in this process do not look into the scratch
    // folder.
    Engine::SetLanguageDataFolder("");
}

// Programs create these objects by a string, which no compiler checks: a name that is changed or
// no longer registered shows only when the object is created. This list catches that.
TEST(Registration, EveryEngineNameCreates) {
    for (const WCHAR* name : {u"UserSession", u"Engine:Batch", u"Engine:BatchOptionsLanguage", u"Engine:BatchSupport",
                              u"Image.ImageServices", u"Image.ImageModification", u"Image.PdfReader", u"UndoStack",
                              u"ShellLayoutSupport", u"DataObjectSupport", u"SendToSupport", u"InstallSupportClass"}) {
        EXPECT_FALSE(OxObj::DoCreateObject(name).IsNull()) << OxObj::CUnicodeString(name).ToUtf8();
    }
}

TEST(InstallSupport, FontCacheWrittenAndRemoved) {
    CScratchFolder folder;
    // The root does not exist yet, so Install has to make it before it writes. It also keeps the
    // test out of the real user's folder, and the last line of the test takes it back.
    Engine::SetUserFolderRoot(folder.File("user"));
    auto install = OxObj::CreateObject<IInstallSupport>(u"InstallSupportClass");
    ASSERT_TRUE(install->Install());
    // The path is taken once and used for both checks, so they look at the same file before and
    // after Uninstall.
    const std::string cache = install->GetFontCachePath().ToUtf8();
    EXPECT_TRUE(std::filesystem::exists(cache));
    install->Uninstall();
    EXPECT_FALSE(std::filesystem::exists(cache));
    Engine::SetUserFolderRoot("");
}

} // namespace EngineTesting
