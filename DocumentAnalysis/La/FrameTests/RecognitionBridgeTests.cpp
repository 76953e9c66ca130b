// The recogniser bridge end to end: text blocks of a drawn page are cut into
// lines, handed to the host's recognition session in one call and their text
// lands in the text tree line by line; plus the thresholds by text type and
// the bookkeeping of descriptions and recognised lines.
#include <gtest/gtest.h>

#include "EngineHostTesting/ScriptedSessions.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "Lingotab/Languages.h"
#include "Manager/Recognizer/TextRecognizer.h"
#include "RecognitionTestSupport.h"
#include "Src/Session/LASession.h"

namespace {

using EngineHost::Testing::DrawTextPage;
using EngineHost::Testing::ParamsOf;
using OxObj::CPtr;
using OxObj::CRect;

class CAnalyzerStandIn : public OxObj::IObject {};

CPtr<IBlockPreprocessingParams> BlockParams() {
    return OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
}

std::u16string TextOf(IRecognizerText* text) {
    const OxObj::CUnicodeString value = text->GetText();
    return std::u16string(value.Ptr(), value.Length());
}

class RecognitionBridgeTest : public ::testing::Test {
protected:
    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CLASession session{analyzer.Get()};
    CRecognitionTestPreparerScope preparer;
    CRecordingCallback callback;

    CProgressRange Range() {
        CProgressRange range;
        range.Callback = &callback;
        range.Silent = false;
        return range;
    }
};

// Two blocks of three and two lines, 42-pixel text at 300 dpi.
CPtr<Image::IImageDocument> TwoBlockPage() {
    EngineHost::Testing::CTextDrawing first;
    first.Lines = {"Recognition blocks", "reach the session", "in one call"};
    first.Top = 20;
    EngineHost::Testing::CTextDrawing second;
    second.Lines = {"Second block here", "with two lines"};
    second.Top = 320;
    return DrawTextPage(900, 480, {first, second});
}

const CRect firstBlock(20, 10, 880, 260);
const CRect secondBlock(20, 310, 880, 470);

} // namespace

TEST(TextTypeParamsTest, CandidatesMatchByTypeAndLanguage) {
    struct Case {
        const char* name;
        int code;
        DWORD mask;
        std::initializer_list<const char*> languages;
        int p0, p1, p4;
        OxObj::rational r0, r2;
    };
    const Case cases[] = {
            {"plain", 0, 0, {"English"}, 100, 90, 75, OxObj::rational(1, 30), OxObj::rational(1, 2)},
            {"mixed 0 and 4", 9, 0x11, {"English"}, 200, 150, 75, OxObj::rational(1, 12), OxObj::rational(1, 2)},
            {"mixed 0 and 2", 9, 0x5, {"English"}, 100, 90, 75, OxObj::rational(1, 20), OxObj::rational(1, 2)},
            {"Thai", 0, 0, {"Thai"}, 160, 130, 75, OxObj::rational(1, 30), OxObj::rational(1)},
            {"Thai and Arabic", 0, 0, {"Thai", "Arabic"}, 235, 160, 150, OxObj::rational(1, 30), OxObj::rational(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IRecognizerParams> params = ParamsOf(c.languages);
        params->SetTextType(c.code);
        params->SetTextTypeMask(c.mask);
        CTextTypeParams values;
        values.Fill(*params);
        EXPECT_EQ(values.P[0], c.p0);
        EXPECT_EQ(values.P[1], c.p1);
        EXPECT_EQ(values.P[4], c.p4);
        EXPECT_EQ(values.R[0], c.r0);
        EXPECT_EQ(values.R[2], c.r2);
    }
}

TEST_F(RecognitionBridgeTest, ScriptedTextLandsInTheTreeLineByLine) {
    EngineHost::CScriptedSessionsScope scripted;
    EngineHost::SetRecognizerScript({{CRect(40, 20, 800, 70), u"Recognition blocks"},
                                     {CRect(40, 83, 800, 133), u"reach the session"},
                                     {CRect(40, 146, 800, 196), u"in one call"},
                                     {CRect(40, 320, 800, 370), u"Second block here"},
                                     {CRect(40, 383, 800, 433), u"with two lines"}});
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    {
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(firstBlock));
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(secondBlock));
        recognizer.Recognize();
    }
    ASSERT_EQ(root.GetChildCount(), 2);
    auto* first = static_cast<CLATextBlock*>(root.First());
    auto* second = static_cast<CLATextBlock*>(first->Next());
    EXPECT_EQ(TextOf(first->GetRecognizedText()), u"Recognition blocks\nreach the session\nin one call");
    EXPECT_EQ(TextOf(second->GetRecognizedText()), u"Second block here\nwith two lines");
    EXPECT_EQ(first->GetLineStatistics().Size(), 3);
    EXPECT_EQ(flags, 0);
}

TEST_F(RecognitionBridgeTest, ExtractedLinesAreHandedToTheRecogniser) {
    // The block's descriptions: one per drawn line, top to bottom, bodies inside the block.
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CRecognitionTestPreparer prepare(page.Get());
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), firstBlock));
    prepare.Prepare(Rgn::CRegion(firstBlock), nullptr, *store);
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    CPtr<CRecognizerBlock> block(new CRecognizerBlock(nullptr, BlockParams().Get(), store, params.Get(), text.Get(),
                                                      OxObj::CArray<int>(), false));
    EngineHost::CScriptedSessionsScope scripted;
    CPtr<IRecognizerSession> recognizerSession = GetSessionRecognizer();
    block->Prepare(recognizerSession.Get());
    IArray<ITextLineDescription>* lines = block->GetTextLines();
    ASSERT_EQ(lines->GetCount(), 3);
    int previousBottom = firstBlock.top;
    for (int i = 0; i < 3; i++) {
        ITextLineDescription* line = lines->GetItem(i);
        EXPECT_GE(line->GetTop(), previousBottom);
        EXPECT_LT(line->GetTop(), line->GetBottom());
        EXPECT_LE(line->GetBottom(), firstBlock.bottom);
        previousBottom = line->GetBottom();
    }
    EXPECT_NE(block->GetSessionParamsHandle(), 0u);
    // The host reads the arrays with an index it chose: outside them the answer is null.
    EXPECT_EQ(lines->GetItem(3), nullptr);
    EXPECT_EQ(lines->GetItem(-1), nullptr);
    EXPECT_EQ(block->GetDropCaps()->GetItem(0), nullptr);
}

TEST_F(RecognitionBridgeTest, TesseractReadsEveryBlockInOneRun) {
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    {
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(firstBlock));
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(secondBlock));
        recognizer.Recognize();
    }
    auto* first = static_cast<CLATextBlock*>(root.First());
    auto* second = static_cast<CLATextBlock*>(first->Next());
    EXPECT_EQ(first->GetRecognizedText()->GetLineCount(), 3);
    EXPECT_EQ(second->GetRecognizedText()->GetLineCount(), 2);
    const std::u16string text = TextOf(first->GetRecognizedText());
    EXPECT_NE(text.find(u"session"), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(flags & 0x2, 0);
}

TEST_F(RecognitionBridgeTest, CancelledRecognitionStopsAndReportsTheStop) {
    callback.StopAtReport = 1;
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    {
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(firstBlock));
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(secondBlock));
        recognizer.Recognize();
    }
    EXPECT_NE(flags & 0x2, 0);
    auto* second = static_cast<CLATextBlock*>(root.First()->Next());
    EXPECT_EQ(second->GetRecognizedText()->GetLineCount(), 0);
}

TEST_F(RecognitionBridgeTest, LineDataWalksTheSmallerCount) {
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    for (int i = 0; i < 3; i++) {
        text->InsertLine(text->GetLineCount())->SetHeight(99);
    }
    CIArrayImpl<ITextLineDescription> lines;
    OxObj::CPtr<CTextLineImpl> piece(new CTextLineImpl);
    piece->Top = 10;
    piece->Bottom = 30;
    piece->ModifyAttributes(0, 0x2);
    lines.Add(piece.Get());
    CRecognizerBlock::TransferLineData(text.Get(), lines);
    EXPECT_EQ(text->GetLine(0)->GetHeight(), 20);
    EXPECT_EQ(text->GetLine(0)->GetAttributes() & 0x1, 0x1u);
    EXPECT_EQ(text->GetLine(1)->GetHeight(), 99);
    EXPECT_EQ(text->GetLine(2)->GetHeight(), 99);
}

TEST(RecognizerBlockTest, LineStartsFollowTheRemovedDescriptions) {
    CIArrayImpl<ITextLineDescription> lines;
    const int bodies[][2] = {{0, 10}, {20, 20}, {30, 40}, {50, 45}, {60, 70}};
    for (const auto& body : bodies) {
        OxObj::CPtr<CTextLineImpl> line(new CTextLineImpl);
        line->Top = body[0];
        line->Bottom = body[1];
        lines.Add(line.Get());
    }
    OxObj::CArray<int> starts;
    for (int start : {0, 1, 2, 3, 4}) {
        starts.Add(start);
    }
    CRecognizerBlock::RemoveEmptyDescriptions(lines, starts);
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.At(1)->GetTop(), 30);
    const int expected[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(starts[i], expected[i]) << i;
    }
}
