// The real barcode reader on symbols the tests write with ZXing.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPtr;
using OxObj::CRect;

// A barcode block over a drawn symbol: black pixels where the matrix is set,
// the symbol placed at (offset, offset) of an image whose block rectangle is
// the whole image shifted by origin.
class CSymbolBlock : public Barcodes::IBarcodeBlock {
public:
    // Draws the matrix into a white bitmap with a border, turned clockwise if asked; quarterTurns
    // is 0 or 1.
    CSymbolBlock(const ZXing::BitMatrix& matrix, DWORD mask, int quarterTurns) {
        params = Create<IBarcodeParameters>(u"BarcodeParameters");
        params->SetTypeMask(mask);
        const int w = matrix.width(), h = matrix.height();
        const bool swap = quarterTurns % 2 == 1;
        // A quarter turn swaps the sides: a 300 by 100 matrix becomes 124 wide and 324 high with
        // the border.
        width = (swap ? h : w) + 2 * margin;
        height = (swap ? w : h) + 2 * margin;
        black.assign(size_t(width) * height, false);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                int tx = x, ty = y;
                if (quarterTurns == 1) { // clockwise
                    // The top row becomes the right column: with h = 100, pixel (0, 0) goes to
                    // (99, 0).
                    tx = h - 1 - y;
                    ty = x;
                }
                black[size_t(ty + margin) * width + tx + margin] = matrix.get(x, y);
            }
        }
    }
    IBarcodeParameters* GetParameters() override { return params.Get(); }
    CRect GetRect() const override { return CRect(origin, origin, origin + width, origin + height); }
    int GetResolution() const override { return 300; }
    // Counts black pixels and, if a buffer is given, lists each row's runs as start and end, the
    // end exclusive and both relative to rect.left. With left 100, black at 112 to 114 adds 3 to
    // the count and gives the pair 12, 15. The rectangle is in image coordinates and must lie
    // inside the block, because IsBlack checks no bounds.
    int GetBlackCount(const CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer) override {
        int count = 0;
        if (buffer != nullptr) {
            buffer->DeleteAll();
        }
        for (int y = rect.top; y < rect.bottom; y++) {
            // The loop has no step of its own: x moves by one over white and by a whole run over
            // black.
            for (int x = rect.left; x < rect.right;) {
                if (!IsBlack(x, y)) {
                    x++;
                    continue;
                }
                const int start = x;
                while (x < rect.right && IsBlack(x, y)) {
                    x++;
                }
                count += x - start;
                if (buffer != nullptr) {
                    buffer->Add(Image::CRLEPair{int16_t(start - rect.left), int16_t(x - rect.left)});
                }
            }
            // Each row gets its terminator, blank rows included, so a reader of the buffer can
            // count rows by it.
            if (buffer != nullptr) {
                buffer->Add(Image::RLETerminator);
            }
        }
        return count;
    }
    int GetBlackCount() override { return GetBlackCount(GetRect(), nullptr); }

    static const int origin = 100; // the block lies at (100, 100) of its image
    // This border is the symbol's only quiet zone, as Encode asks the writer for a margin of 0.
    static const int margin = 12;
    int width = 0, height = 0;

private:
    // Takes image coordinates: (112, 112) is the symbol's first pixel, at row 12 and column 12 of
    // the bitmap.
    bool IsBlack(int x, int y) const { return black[size_t(y - origin) * width + (x - origin)]; }
    CPtr<IBarcodeParameters> params;
    std::vector<bool> black;
};

class CReadingText : public Barcodes::IBarcodeText {
public:
    // The text holds a reference to its block, so a block created in the call lives as long as the
    // text.
    explicit CReadingText(CSymbolBlock* block) : block(block) {}
    Barcodes::IBarcodeBlock* GetBlock() override { return block.Get(); }
    void AppendChar(const Barcodes::CBarcodeCharRecord& record) override { records.push_back(record); }
    void SetValue1(int value) override { Set(0, value); }
    void SetValue2(int value) override { Set(1, value); }
    void SetValue3(int value) override { Set(2, value); }
    void Ignore(int) override {}
    void SetFlag(DWORD) override {}
    // Each record holds one UTF-16 unit; the joined text is turned into UTF-8 to compare with the
    // expected std::string.
    std::string Text() const {
        std::u16string text;
        for (const auto& record : records) {
            text += char16_t(record.Code);
        }
        return OxObj::CUnicodeString(text.c_str()).ToUtf8();
    }
    CPtr<CSymbolBlock> block;
    std::vector<Barcodes::CBarcodeCharRecord> records;
    // Zero stands for "not reported yet", which is how Set notices a second report.
    int values[3] = {0, 0, 0};

private:
    // Each value is reported once and never as 0.
    void Set(int which, int value) {
        EXPECT_EQ(values[which], 0);
        EXPECT_NE(value, 0);
        values[which] = value;
    }
};

ZXing::BitMatrix Encode(ZXing::BarcodeFormat format, const std::string& text, int width, int height) {
    return ZXing::MultiFormatWriter(format).setMargin(0).encode(text, width, height);
}

// Runs a fresh session on one text with no callback, so nothing can stop the run. The result
// outlives the session and keeps its block for checks on the rectangle.
CPtr<CReadingText> Read(const ZXing::BitMatrix& matrix, DWORD mask, int quarterTurns = 0) {
    CPtr<CReadingText> text(new CReadingText(new CSymbolBlock(matrix, mask, quarterTurns)));
    Barcodes::IBarcodeText* texts[] = {text.Get()};
    Create<Barcodes::IBarcodeRecognizerSession>(u"BarcodeRecognizerSession")->Run(texts, 1, nullptr);
    return text;
}

TEST(BarcodeReader, SymbolsAreReadWithTheirRecordFields) {
    struct Case {
        const char* name;
        ZXing::BarcodeFormat format;
        std::string text;
        int width, height;
        // The bit that asks for the symbology is also expected back as the first value.
        DWORD maskBit;
        bool linear;
    } cases[] = {
            {"Code 128", ZXing::BarcodeFormat::Code128, "CALVEX-128", 400, 120, 0x4, true},
            {"EAN-13", ZXing::BarcodeFormat::EAN13, "4006381333931", 380, 120, 0x10, true},
            {"QR Code", ZXing::BarcodeFormat::QRCode, "https://calvex.example/q?id=42", 200, 200, 0x8000, false},
            {"PDF417", ZXing::BarcodeFormat::PDF417, "PDF417 reading test", 400, 160, 0x20, false},
    };
    // The parts join to 0x3ffff, so all eighteen low bits are set and the reader has to tell by
    // itself which symbology it found.
    const DWORD everything = 0x7fdf | 0x20 | 0x8000 | 0x10000 | 0x20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<CReadingText> text = Read(Encode(c.format, c.text, c.width, c.height), everything);
        EXPECT_EQ(text->Text(), c.text);
        EXPECT_EQ(text->values[0], int(c.maskBit));
        EXPECT_EQ(text->values[1], 0x1); // upright
        // The third value must be positive for linear symbols and stay unreported for the others.
        EXPECT_EQ(text->values[2] > 0, c.linear);
        const CRect block = text->block->GetRect();
        for (const auto& record : text->records) {
            EXPECT_EQ(record.Quality, 100);
            // Records are in the image's coordinates, like the block's rectangle, so they start
            // from 100 and not from 0.
            EXPECT_GE(record.Left, block.left);
            EXPECT_LE(record.Right, block.right);
            EXPECT_LT(record.Left, record.Right);
            EXPECT_LT(record.Top, record.Bottom);
        }
        if (c.linear) {
            // The characters share the symbol's length, left to right.
            EXPECT_LT(text->records.front().Right, text->records.back().Right);
        }
    }
}

TEST(BarcodeReader, TurnedSymbolReportsItsTurn) {
    CPtr<CReadingText> text = Read(Encode(ZXing::BarcodeFormat::Code128, "TURNED", 300, 100), 0x4, 1);
    EXPECT_EQ(text->Text(), "TURNED");
    // 0xA joins 0x2 and 0x8, so the test does not fix which of the two turns is reported.
    EXPECT_NE(text->values[1] & 0xA, 0); // a quarter turn one way or the other
}

TEST(BarcodeReader, OnlyTheRequestedSymbologiesAreRead) {
    const ZXing::BitMatrix qr = Encode(ZXing::BarcodeFormat::QRCode, "not asked for", 160, 160);
    EXPECT_TRUE(Read(qr, 0x4 | 0x20).Get()->records.empty());
    // Postal and patch codes are not read here: such a mask reads nothing.
    EXPECT_TRUE(Read(Encode(ZXing::BarcodeFormat::Code128, "X1", 200, 80), 0x1000 | 0x4000)->records.empty());
    // The same matrix is read once its own bit is set, so the empty result above came from the
    // mask and not from an unreadable symbol.
    EXPECT_FALSE(Read(qr, 0x8000)->records.empty());
}

// Records what it is told and refuses to go on at the first symbol.
class CStopAtFirst : public Barcodes::IBarcodeRecognizerCallback {
public:
    int Query() override { return 1; }
    bool OnBarcode(int index, const CRect& rect, int) override {
        indexes.push_back(index);
        rects.push_back(rect);
        return false;
    }
    std::vector<int> indexes;
    std::vector<CRect> rects;
};

TEST(BarcodeReader, CallbackGetsEachSymbolAndMayStop) {
    const ZXing::BitMatrix code = Encode(ZXing::BarcodeFormat::Code128, "FIRST", 300, 100);
    CPtr<CReadingText> first(new CReadingText(new CSymbolBlock(code, 0x4, 0)));
    // The second block holds the same readable symbol, so its text can stay empty only because the
    // run stopped.
    CPtr<CReadingText> second(new CReadingText(new CSymbolBlock(code, 0x4, 0)));
    Barcodes::IBarcodeText* texts[] = {first.Get(), second.Get()};
    CPtr<CStopAtFirst> callback(new CStopAtFirst);
    Create<Barcodes::IBarcodeRecognizerSession>(u"BarcodeRecognizerSession")->Run(texts, 2, callback.Get());
    // One index shows that no callback followed the refusal, and the first text keeps the
    // characters it was given.
    EXPECT_EQ(callback->indexes, std::vector<int>{0});
    EXPECT_EQ(first->Text(), "FIRST");
    EXPECT_TRUE(second->records.empty());
    // The rectangle reported is the symbol's, inside the block.
    const CRect block = first->block->GetRect();
    // The symbol starts at 100 + 12 = 112; two pixels of slack allow 110, which still rules out a
    // report of the block's own left edge.
    EXPECT_GE(callback->rects[0].left, block.left + CSymbolBlock::margin - 2);
    EXPECT_LE(callback->rects[0].right, block.right);
}

} // namespace
} // namespace EngineHost::Testing
