// The batch's page-image stage: pages turned a quarter turn in their source
// file through the callback, rendered again from it, their areas dropped.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Engine.h"
#include "PagePixels.h"
#include "Pdf/TakeAllPagesCallback.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// The pages' /Rotate in the file, as qpdf reads it.
std::vector<int> RotationsOf(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<int> rotations;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        rotations.push_back(rotate.isInteger() ? rotate.getIntValueAsInt() : 0);
    }
    return rotations;
}

// Turns a page of the file a quarter turn with qpdf and writes the file anew.
void TurnInFile(const std::string& path, int index, bool clockwise) {
    const std::string turned = path + ".turned";
    {
        QPDF pdf;
        pdf.processFile(path.c_str());
        QPDFPageDocumentHelper(pdf).getAllPages().at(static_cast<size_t>(index)).rotatePage(clockwise ? 90 : -90, true);
        QPDFWriter writer(pdf, turned.c_str());
        writer.write();
    }
    std::rename(turned.c_str(), path.c_str());
}

// The half of a page image the centre of its dark pixels lies in: (0 left,
// 1 right; 0 upper, 1 lower).
std::pair<int, int> DarkCentre(IBatchPage* page) {
    Image::IImageDocument* document = page->GetPageImage()->GetDocument();
    const std::vector<uint8_t> pixels = PixelsOf(document);
    const long width = document->GetWidth();
    const long height = document->GetHeight();
    const long channels = static_cast<long>(pixels.size()) / (width * height);
    long sumX = 0, sumY = 0, count = 0;
    for (long i = 0; i < width * height; i++) {
        if (pixels[static_cast<size_t>(i * channels)] < 60) {
            sumX += i % width;
            sumY += i / width;
            count++;
        }
    }
    if (count == 0) {
        return {-1, -1};
    }
    return {static_cast<int>(sumX * 2 / count / width), static_cast<int>(sumY * 2 / count / height)};
}

// Records what the stage tells and turns the source pages it is asked to
// (up to turnsAllowed of them) in the file with qpdf.
class CTurningCallback : public IBatchProcessCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return continues-- > 0; }
    void Reserved() override {}
    void Wake() override {}
    void OnPageCounts(int done, int left) override { counts.emplace_back(done, left); }
    int ShowMessageBox(int, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) override { return 1; }
    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int) override {
        messages.push_back(std::to_string(page->GetPageNumber()) + ": " + text.ToUtf8());
        severities.push_back(severity);
    }
    void OnPageStarted(IBatchPage*) override {}
    bool OnPageFinished(IBatchPage*) override { return false; }
    void OnPageAreaChanged(IBatchPage*, int, int) override {}
    void OnPagePercent(IBatchPage*, int percent) override { percents.push_back(percent); }
    bool RotateSourcePage(IBatchPage* page, const OxObj::CUnicodeString& path, const OxObj::CString&,
                          bool counterClockwise) override {
        asked.emplace_back(page->GetSource()->GetIndex(), counterClockwise);
        if (turnsAllowed-- <= 0) {
            return false;
        }
        TurnInFile(path.ToUtf8(), page->GetSource()->GetIndex(), !counterClockwise);
        page->ReloadFromSource();
        return true;
    }

    int continues = 1000;
    int turnsAllowed = 1000;
    std::vector<std::pair<int, int>> counts;
    std::vector<int> percents;
    std::vector<std::string> messages;
    std::vector<int> severities;
    std::vector<std::pair<int, bool>> asked; // source page index, counter-clockwise
};

struct PageImageStageTest : ::testing::Test {
    void SetUp() override {
        // Three wide pages, each with a black square in its lower left corner
        // and a grey word.
        CTestPage page{144, 72, "", false};
        page.content = "0 g 0 0 24 24 re f\n0.5 g BT /F1 14 Tf 50 30 Td (Words) Tj ET\n";
        WritePdf(path, {page, page, page});
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(OxObj::CUnicodeString::FromUtf8(path));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
        ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
        ASSERT_EQ(batch->GetPages()->GetCount(), 3);
    }
    IBatchPage* Page(int index) { return batch->GetPages()->GetAt(index); }
    OxObj::CArray<OxObj::CPtr<IBatchPage>> Pages(std::initializer_list<int> indexes) {
        OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
        for (int index : indexes) {
            pages.Add(OxObj::CPtr<IBatchPage>(Page(index)));
        }
        return pages;
    }

    CScratchFolder folder;
    std::string path = folder.File("three.pdf");
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CTurningCallback> callback{new CTurningCallback};
};

TEST_F(PageImageStageTest, EachPageTurnsInItsFileAndItsImageAndAreasFollow) {
    const OxObj::CSize wide = Page(0)->GetSize();
    ASSERT_GT(wide.cx, wide.cy);
    ASSERT_EQ(DarkCentre(Page(0)), std::make_pair(0, 1)); // lower left
    // An area found on the old image does not stay on the turned one.
    OxObj::CPtr<IBatchProcessCallback> recognizing(new CTurningCallback);
    batch->GetOptions()->GetLanguages()->SetLanguages([] {
        OxObj::CArray<OxObj::CUnicodeString> list;
        list.Add(u"eng");
        return list;
    }());
    batch->Recognize(Pages({0}), recognizing.Get());
    ASSERT_GT(Page(0)->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);

    // Mode 2: a quarter turn counter-clockwise, pages 1 and 3.
    EXPECT_EQ(batch->ProcessPageImages(2, Pages({0, 2}), callback.Get()), 0u);
    EXPECT_EQ(callback->asked, (std::vector<std::pair<int, bool>>{{0, true}, {2, true}}));
    EXPECT_EQ(callback->counts, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 0}}));
    EXPECT_EQ(callback->percents, (std::vector<int>{0, 100, 0, 100}));
    EXPECT_EQ(RotationsOf(path), (std::vector<int>{270, 0, 270}));
    EXPECT_EQ(Page(0)->GetSize(), OxObj::CSize(wide.cy, wide.cx));
    EXPECT_EQ(Page(1)->GetSize(), wide);
    EXPECT_EQ(DarkCentre(Page(0)), std::make_pair(1, 1)); // the lower left corner went right
    EXPECT_EQ(DarkCentre(Page(1)), std::make_pair(0, 1));
    EXPECT_EQ(Page(0)->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);

    // Mode 0: clockwise, page 2; page 3 back to where it was.
    callback->asked.clear();
    EXPECT_EQ(batch->ProcessPageImages(0, Pages({1, 2}), callback.Get()), 0u);
    EXPECT_EQ(callback->asked, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    EXPECT_EQ(RotationsOf(path), (std::vector<int>{270, 90, 0}));
    EXPECT_EQ(DarkCentre(Page(1)), std::make_pair(0, 0)); // the lower left corner went up
    EXPECT_EQ(DarkCentre(Page(2)), std::make_pair(0, 1));
    EXPECT_TRUE(callback->messages.empty());
}

TEST_F(PageImageStageTest, APageThatIsNotTurnedOrAStopEndsTheStageThere) {
    // The file refuses the second page: the stage says so and stops, the
    // third page is not asked.
    callback->turnsAllowed = 1;
    EXPECT_EQ(batch->ProcessPageImages(2, Pages({0, 1, 2}), callback.Get()), DWORD(BR_Failed | BR_Incomplete));
    EXPECT_EQ(callback->asked.size(), 2u);
    ASSERT_EQ(callback->messages.size(), 1u);
    EXPECT_EQ(callback->messages[0], "2: Page 2 of the file 'three.pdf' could not be turned.");
    EXPECT_EQ(callback->severities, std::vector<int>{2});
    EXPECT_EQ(RotationsOf(path), (std::vector<int>{270, 0, 0}));

    // A stop before the first page turns nothing.
    OxObj::CPtr<CTurningCallback> stopped(new CTurningCallback);
    stopped->continues = 0;
    EXPECT_EQ(batch->ProcessPageImages(0, Pages({1}), stopped.Get()), DWORD(BR_Incomplete));
    EXPECT_TRUE(stopped->asked.empty());
    EXPECT_EQ(RotationsOf(path), (std::vector<int>{270, 0, 0}));
}

} // namespace

} // namespace EngineTesting
