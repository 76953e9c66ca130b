// Japanese pages drawn with Qt at 300 dpi in Noto Sans CJK JP, analysed and
// recognised by the layout module with Tesseract's Japanese data: the columns of a
// page set vertically are read from right to left, each column one line of text,
// and a page set horizontally still reads from left to right.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Exception.h"
#include "Frame/Analysis/ModelSearchStage.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "RecognitionTestSupport.h"
#include "Stages/CJK/CJKSimpleImageObjectClassifier.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Stages/Orientation/CJKTools.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Core/Session/LASession.h"

namespace {

using OxObj::CPtr;

const char* const columns[] = {"日本語の文章を読みます", "今日は天気が良いです", "東京の空は青いでした",
                               "山と川と海が見えます"};

const char* const heading = "新しい本の紹介";

// Four lines of 12-point letters (50 pixels), one letter at a time: columns from
// right to left with letters from top to bottom, or lines from top to bottom; with
// a heading, a horizontal line above the columns.
std::string DrawPage(bool vertical, bool withHeading = false) {
    EnsureDrawingApplication();
    QImage image(1400, 1400, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter painter(&image);
        QFont font("Noto Sans CJK JP");
        font.setPixelSize(50);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int top = withHeading ? 450 : 200;
        if (withHeading) {
            const QString text = QString::fromUtf8(heading);
            for (int k = 0; k < text.size(); k++) {
                painter.drawText(300 + 56 * k, 200, QString(text[k]));
            }
        }
        for (int i = 0; i < 4; i++) {
            const QString text = QString::fromUtf8(columns[i]);
            for (int k = 0; k < text.size(); k++) {
                const int x = vertical ? 1100 - 110 * i : 200 + 56 * k;
                const int y = vertical ? top + 56 * k : top + 110 * i;
                painter.drawText(x, y, QString(text[k]));
            }
        }
    }
    // 300 dpi.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const std::string path = (std::filesystem::temp_directory_path() / (withHeading ? "cjk-mixed.png"
                                                                        : vertical  ? "cjk-vertical.png"
                                                                                    : "cjk-horizontal.png"))
                                     .string();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

class CSilentCallback : public IAnalysisProgressCallback, public OxObj::CObject {
public:
    bool OnStep(int, int) override { return true; }
    bool OnProgress(int) override { return true; }
    void OnMessage(int, const OxObj::CUnicodeString&, int) override {}
};

struct CReadLine {
    OxObj::CRect rect;
    std::string text;
};

// The page analysed and recognised as Japanese whose vertical text is found per
// block; the lines of its text blocks in order, spaces left out.
std::vector<CReadLine> ReadPage(const std::string& path, bool recognise = true) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CPtr<IPageProcessingParams> processing = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    const WORD japanese = EngineHost::LanguageIdOfRecognitionData("jpn");
    processing->GetRecognizerParams()->GetLanguages()->Add(japanese, 0, Languages::GetAlphabet(japanese));
    processing->GetRecognizerParams()->SetVerticalTextMode(2);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    CPtr<CSilentCallback> callback(new CSilentCallback);
    int flags = 0;
    analyzer->AnalyzeLayout(page.Get(), processing.Get(), &flags, callback.Get());
    std::vector<CReadLine> lines;
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    if (!recognise) {
        // The blocks themselves.
        for (int i = 0; i < blocks->GetCount(); i++) {
            lines.push_back({blocks->GetItem(i)->GetRegion()->GetBoundingRect(), ""});
        }
        return lines;
    }
    analyzer->AnalyzeLayoutWithRecognition(page.Get(), synthesis.Get(), &flags, callback.Get());
    for (int i = 0; i < blocks->GetCount(); i++) {
        auto* block = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
        if (block == nullptr) {
            continue;
        }
        IHostText* text = block->GetText();
        std::string all = text->GetPlainText().ToUtf8();
        std::vector<std::string> texts(1);
        for (const char c : all) {
            if (c == '\n') {
                texts.emplace_back();
            } else if (c != ' ') {
                texts.back() += c;
            }
        }
        for (int k = 0; k < text->GetLineCount() && k < static_cast<int>(texts.size()); k++) {
            // Where the line's characters lie on the page.
            IHostTextLine* line = text->GetLine(k);
            OxObj::CRect bounds;
            for (int c = 0; c < line->GetItemCount(); c++) {
                const OxObj::CRect item = line->GetItemRect(c);
                if (bounds.IsEmpty()) {
                    bounds = item;
                } else {
                    bounds.Union(OxObj::CRect(bounds), item);
                }
            }
            lines.push_back({bounds, texts[k]});
        }
    }
    return lines;
}

TEST(CJKPage, VerticalColumnsAreReadFromRightToLeft) {
    const std::vector<CReadLine> lines = ReadPage(DrawPage(true));
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(lines[i].text, columns[i]) << i;
        // Each line is one column, standing upright, right of the next one.
        EXPECT_GT(lines[i].rect.Height(), 3 * lines[i].rect.Width()) << i;
        if (i > 0) {
            EXPECT_LT(lines[i].rect.right, lines[i - 1].rect.left) << i;
        }
    }
}

TEST(CJKPage, HorizontalLinesStillReadFromLeftToRight) {
    const std::vector<CReadLine> lines = ReadPage(DrawPage(false));
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(lines[i].text, columns[i]) << i;
        EXPECT_GT(lines[i].rect.Width(), 3 * lines[i].rect.Height()) << i;
        if (i > 0) {
            EXPECT_LT(lines[i - 1].rect.bottom, lines[i].rect.top) << i;
        }
    }
}

TEST(CJKPage, AHeadingAboveColumnsIsABlockOfItsOwn) {
    // The layout alone: the heading is horizontal text, the columns vertical text.
    const std::vector<CReadLine> blocks = ReadPage(DrawPage(true, true), false);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_LT(blocks[0].rect.bottom, 300);
    EXPECT_GT(blocks[0].rect.Width(), 3 * blocks[0].rect.Height());
    EXPECT_GT(blocks[1].rect.top, 350);
    EXPECT_GT(blocks[1].rect.Height(), blocks[1].rect.Width());
}

class CAnalyzerStandIn : public OxObj::IObject {};

// The extraction stages as the test found them, and the CJK classifiers taken off at
// its end: the other tests of the program extract without them.
class CCJKStagesKept {
public:
    CCJKStagesKept() = default;
    ~CCJKStagesKept() {
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_CJK, nullptr);
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_CJKForLA8, nullptr);
    }
    CCJKStagesKept(const CCJKStagesKept&) = delete;
    CCJKStagesKept& operator=(const CCJKStagesKept&) = delete;

private:
    CExtractionStagesKept stages;
};

TEST(CJKPage, BlockParametersTurnAQuarterFurther) {
    // 0 = 0 degrees, 1 = 90, 2 = -90, 3 = 180: a further turn of -90 degrees.
    const int turned[] = {2, 0, 3, 1};
    for (int code = 0; code < 4; code++) {
        CPtr<IBlockPreprocessingParams> params =
                OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        params->SetRotation(code);
        params->SetInversion(1);
        CPtr<IBlockPreprocessingParams> copy = CTextRecognizer::TurnBlockParams(params.Get());
        EXPECT_EQ(copy->GetRotation(), turned[code]) << code;
        EXPECT_EQ(copy->GetInversion(), 1);
        EXPECT_EQ(params->GetRotation(), code);
    }
}

TEST(CJKPage, RequestPageIsTurnedAQuarterAndPrepared) {
    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CLASession session{analyzer.Get()};
    CCJKStagesKept stages;
    RegisterGeneralImageObjectClassifiers();
    RegisterCJKImageObjectClassifiers();
    ConnectSeparatorStages();
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"A page wider than high"};
    text.Left = 40;
    text.Top = 40;
    CPtr<Image::IImageDocument> document = EngineHost::Testing::DrawTextPage(700, 200, {text});
    CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 700, 200)));
    CTurnedRequestPage turnedPage;
    try {
        PrepareRequestImagesAndObjects(*store, Rgn::CRegion(OxObj::CRect(0, 0, 700, 200)), nullptr, false, false,
                                       turnedPage);
    } catch (OxObj::CException* error) {
        ADD_FAILURE() << error->GetErrorText().ToUtf8();
        error->Delete();
        return;
    }
    ASSERT_FALSE(turnedPage.Document.IsNull());
    EXPECT_EQ(turnedPage.Document->GetWidth(), 200);
    EXPECT_EQ(turnedPage.Document->GetHeight(), 700);
    EXPECT_EQ(turnedPage.Store->PageRect, OxObj::CRect(0, 0, 200, 700));
    EXPECT_EQ(turnedPage.Region.GetBoundingRect(), OxObj::CRect(0, 0, 200, 700));
    ASSERT_FALSE(turnedPage.PreprocessingData.IsNull());
    // The line of text stands upright on the turned page: its letters are taller than wide.
    CExtractedImageObjects& objects = turnedPage.Store->GetExtractedObjects();
    CRectangularArea bounds;
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        bounds.Union(bounds, object->Rect());
    }
    EXPECT_GT(bounds.Height(), 3 * bounds.Width());
    // An analysed rectangle outside the page image is a programming error.
    CTurnedRequestPage outside;
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  PrepareRequestImagesAndObjects(*store, Rgn::CRegion(OxObj::CRect(600, 0, 800, 100)), nullptr, false,
                                                 false, outside);
              }),
              "CJKTools");
    // The document models' request prepares the same turned page on first use and
    // hands out that store after.
    CPtr<Image::IRegion> area = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    area->SetRect(OxObj::CRect(0, 0, 700, 200));
    CPtr<CDocumentAnalyzerRequest> request(
            new CDocumentAnalyzerRequest(document.Get(), area.Get(), nullptr, nullptr, nullptr, false, false));
    CPtr<CAnalyzerModelRequest> models(new CAnalyzerModelRequest(request.Get()));
    CImagesAndObjectsStore* turned = models->GetPreparedObjects();
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->PageRect, OxObj::CRect(0, 0, 200, 700));
    EXPECT_FALSE(turned->ExtractedObjects.IsNull());
    // Later calls hand out the same store.
    EXPECT_EQ(models->GetPreparedObjects(), turned);
}

} // namespace
