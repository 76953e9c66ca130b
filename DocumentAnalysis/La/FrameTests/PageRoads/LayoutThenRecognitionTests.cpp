// A page analysed and recognised in one call (AnalyzeLayoutAndRecognize, which
// copies the page's objects from the layout's extraction for the recognition)
// gives the blocks, texts and separators of the layout call followed by the
// recognition call, each extracting on its own: on a black-and-white page,
// whose blocks take their objects from the copy, and on a grey one, whose
// separators do. A copy that a stage of the layout changed, or that held other
// objects than the recognition's own extraction, reads other lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Host/Text.h"

namespace {

using OxObj::CPtr;

// Two paragraphs under a heading, a solid rule between them and a dotted
// leader line below, at 300 dpi: grey, or cut to black and white.
std::string DrawPage(bool blackAndWhite) {
    EnsureDrawingApplication();
    QImage image(1700, 1500, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QFont heading("DejaVu Serif");
        heading.setPixelSize(70);
        painter.setFont(heading);
        painter.drawText(200, 220, "Quarterly Report");
        QFont body("DejaVu Serif");
        body.setPixelSize(42);
        painter.setFont(body);
        const char* const first[] = {"The harbour was quiet in the early", "morning when the fishing boats came",
                                     "back with their nets full of silver"};
        const char* const second[] = {"Prices at the market rose again this", "week as the weather kept most of",
                                      "the smaller boats at their moorings"};
        for (int i = 0; i < 3; i++) {
            painter.drawText(200, 380 + 60 * i, first[i]);
            painter.drawText(200, 820 + 60 * i, second[i]);
        }
        painter.fillRect(200, 640, 1300, 6, Qt::black);
        painter.drawText(200, 1150, "Total");
        for (int x = 340; x < 1360; x += 24) {
            painter.fillRect(x, 1140, 7, 7, Qt::black);
        }
        painter.drawText(1380, 1150, "1042");
    }
    if (blackAndWhite) {
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const std::string path =
            (std::filesystem::temp_directory_path() / (blackAndWhite ? "one-call-bw.png" : "one-call-grey.png"))
                    .string();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

// What a page's layout holds after the recognition: every block's kind,
// rectangle and text, and every separator, one line each.
std::vector<std::string> LayoutLines(IAnalysisPage* page) {
    std::vector<std::string> lines;
    const auto rectText = [](const OxObj::CRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        std::string line =
                "block " + std::to_string(block->GetKind()) + " " + rectText(block->GetRegion()->GetBoundingRect());
        if (auto* text = dynamic_cast<ILATextBlock*>(block); text != nullptr && text->GetText() != nullptr) {
            line += " " + text->GetText()->GetPlainText().ToUtf8();
        }
        lines.push_back(line);
    }
    ISeparatorCollection* separators = page->GetLayout()->GetSeparators();
    for (int i = 0; i < separators->GetCount(); i++) {
        ILayoutSeparator* separator = separators->GetItem(i);
        lines.push_back("separator " + std::to_string(separator->IsDotted()) + " " + rectText(separator->GetRect()));
    }
    return lines;
}

// The page read in one call, or in the layout call and then the recognition call.
std::vector<std::string> ReadPage(const std::string& path, bool oneCall, int& flags) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    // Tables and pictures are searched for, as a conversion does.
    CPtr<IPageProcessingParams> processing = EnglishPageParams(0x18);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    CRecordingCallback callback;
    flags = 0;
    if (oneCall) {
        analyzer->AnalyzeLayoutAndRecognize(page.Get(), processing.Get(), synthesis.Get(), &flags, &callback,
                                            &callback);
    } else {
        analyzer->AnalyzeLayout(page.Get(), processing.Get(), &flags, &callback);
        analyzer->AnalyzeLayoutWithRecognition(page.Get(), synthesis.Get(), &flags, &callback);
    }
    return LayoutLines(page.Get());
}

TEST(LayoutThenRecognition, OneCallReadsThePageAsTheTwoCalls) {
    for (const bool blackAndWhite : {true, false}) {
        SCOPED_TRACE(blackAndWhite ? "black and white" : "grey");
        const std::string path = DrawPage(blackAndWhite);
        int twoCallFlags = -1, oneCallFlags = -1;
        const std::vector<std::string> twoCalls = ReadPage(path, false, twoCallFlags);
        const std::vector<std::string> oneCall = ReadPage(path, true, oneCallFlags);
        EXPECT_EQ(oneCall, twoCalls);
        EXPECT_EQ(oneCallFlags, twoCallFlags);
        // The page was read: its words, its rule and its leader are there.
        std::string all;
        int separators = 0;
        for (const std::string& line : oneCall) {
            all += line + "\n";
            separators += line.rfind("separator", 0) == 0 ? 1 : 0;
        }
        EXPECT_NE(all.find("harbour"), std::string::npos) << all;
        EXPECT_NE(all.find("moorings"), std::string::npos) << all;
        EXPECT_GE(separators, 1) << all;
    }
}

// A page on which the layout finds no block is not recognised: the one call
// ends after the layout, as a caller of the two calls would stop.
TEST(LayoutThenRecognition, ABlankPageEndsAfterTheLayout) {
    QImage image(600, 600, QImage::Format_Grayscale8);
    image.fill(255);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const std::string path = (std::filesystem::temp_directory_path() / "one-call-blank.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CPtr<IPageProcessingParams> processing = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    int flags = 0;
    analyzer->AnalyzeLayoutAndRecognize(page.Get(), processing.Get(), synthesis.Get(), &flags, nullptr, nullptr);
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 0);
    // One operation of the library ran on the page: the layout's.
    EXPECT_EQ(page->GetLayout()->GetRunCount(), 1);
}

} // namespace
