// The barcode text and its writing into the host's barcode block, against
// the engine host's real blocks, texts and regions.
#include "Page/Results/FoundBarcodeBlock.h"
#include "FrameTests/FrameTestSupport.h"
#include "Core/Session/LAHeapManager.h"

namespace {

using Barcodes::CBarcodeCharRecord;
using Barcodes::CBarcodeText;

// Spreads the rectangle over the record's four separate edges and narrows the confidence to 16
// bits, so test values must fit that range.
CBarcodeCharRecord Char(WORD code, int confidence, OxObj::CRect rect, DWORD flags) {
    return CBarcodeCharRecord{code, static_cast<int16_t>(confidence), rect.left, rect.top, rect.right, rect.bottom,
                              flags};
}

OxObj::CPtr<ILABarcodeBlock> NewBarcodeBlock() { return OxObj::CreateObject<ILABarcodeBlock>(u"LABarcodeBlock"); }

// A block whose text already holds two paragraphs of an earlier reading.
OxObj::CPtr<ILABarcodeBlock> BlockWithOldText() {
    // Each round adds a paragraph with the line "x" and a second line "y", so the block starts
    // with four lines. A writer that cleared only one line or one paragraph would leave some
    // behind.
    OxObj::CPtr<ILABarcodeBlock> block = NewBarcodeBlock();
    OxObj::CPtr<ICharParams> params = OxObj::CreateObject<ICharParams>(u"CharParams");
    IHostText* text = block->GetText();
    for (int paragraph = 0; paragraph < 2; paragraph++) {
        text->AppendParagraph();
        text->GetLine(text->GetLineCount() - 1)->AddChar(u'x', params.Get(), 0);
        text->InsertEmptyLine({text->GetLineCount(), 0});
        text->GetLine(text->GetLineCount() - 1)->AddChar(u'y', params.Get(), 0);
    }
    return block;
}

} // namespace

// A code of 0 stands for a character that was not read: it still counts and keeps its rectangle,
// but is given out as 0xFFFD. The values are numbered from 1, and 0 means that a value was not
// set.
TEST(BarcodeText, CodesValuesAndRectangles) {
    CBarcodeText text(OxObj::CRect(10, 20, 110, 60));
    text.AppendChar(Char(u'7', 90, OxObj::CRect(12, 22, 20, 58), 0));
    text.AppendChar(Char(0, 90, OxObj::CRect(21, 22, 30, 58), 0));
    EXPECT_EQ(text.GetCharCount(), 2);
    EXPECT_EQ(text.GetCharCode(0), u'7');
    EXPECT_EQ(text.GetCharCode(1), 0xFFFD);
    EXPECT_EQ(text.GetPageRect(), OxObj::CRect(10, 20, 110, 60));
    EXPECT_EQ(text.GetPageRect(1), OxObj::CRect(21, 22, 30, 58));
    EXPECT_EQ(text.GetValue(2), 0);
    text.SetValue2(17);
    EXPECT_EQ(text.GetValue(2), 17);
}

// Zero already means "not set", so setting it is refused like a second setting. Both raise an
// internal error and leave the stored value as it was.
TEST(BarcodeText, EachValueIsSetOnceAndNeverToZero) {
    CBarcodeText text(OxObj::CRect(0, 0, 10, 10));
    text.SetValue1(5);
    EXPECT_EQ(InternalErrorSourceOf([&] { text.SetValue1(6); }), "BarcodeText");
    EXPECT_EQ(InternalErrorSourceOf([&] { text.SetValue3(0); }), "BarcodeText");
    EXPECT_EQ(text.GetValue(1), 5);
    EXPECT_EQ(text.GetValue(3), 0);
}

TEST(WriteBarcodeTextToBlock, WritesOneParagraphWithTheCharacterAttributes) {
    struct Case {
        int confidence;
        DWORD flags;
        DWORD attributes;
    };
    // Confidence up to 50 adds 0x100, reading flag 0x1 becomes 0x1 and reading flag 0x4 becomes
    // 0x2. The row with confidence 10 and flags 0x5 combines all three: 0x100 + 0x1 + 0x2 = 0x103.
    const Case cases[] = {
            {50, 0x0, 0x100}, // 50 is still uncertain
            {51, 0x0, 0x0},   {90, 0x1, 0x1}, {90, 0x4, 0x2},
            {10, 0x5, 0x103}, {90, 0x2, 0x0}, // bit 1 of the reading is not handed over
    };
    OxObj::CPtr<CBarcodeText> barcode(new CBarcodeText(OxObj::CRect(100, 200, 300, 260)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); i++) {
        // Characters stand 10 apart and are 8 wide, so the third one, "C", covers 120 to 128.
        const int left = 100 + 10 * i;
        barcode->AppendChar(Char(static_cast<WORD>(u'A' + i), cases[i].confidence,
                                 OxObj::CRect(left, 205, left + 8, 255), cases[i].flags));
    }
    OxObj::CPtr<ILABarcodeBlock> block = BlockWithOldText();
    WriteBarcodeTextToBlock(barcode.Get(), block.Get());

    IHostText* text = block->GetText();
    // The four old lines must be gone, with one new line in their place.
    ASSERT_EQ(text->GetLineCount(), 1);
    EXPECT_EQ(text->GetParagraphCount(), 1);
    IHostTextLine* line = text->GetLine(0);
    EXPECT_EQ(line->GetText(), OxObj::CUnicodeString(u"ABCDEF"));
    // The line takes the rectangle of the whole barcode, not the union of its characters, which
    // would end at 158 instead of 300.
    EXPECT_EQ(line->GetRect(), OxObj::CRect(100, 200, 300, 260));
    for (int i = 0; i < static_cast<int>(std::size(cases)); i++) {
        EXPECT_EQ(line->GetItemAttributes(i), cases[i].attributes) << "character " << i;
        EXPECT_EQ(line->GetItemRect(i), OxObj::CRect(100 + 10 * i, 205, 108 + 10 * i, 255));
    }
    EXPECT_EQ(block->GetRegion()->GetBoundingRect(), OxObj::CRect(100, 200, 300, 260));
    EXPECT_TRUE(block->GetRegion()->IsRectangle());
    EXPECT_EQ(block->GetStatus(), 2);
}

// The replacement keeps its place in the line, so the characters after it still match their
// positions in the reading.
TEST(WriteBarcodeTextToBlock, UnknownCodesBecomeTheReplacementCharacter) {
    OxObj::CPtr<CBarcodeText> barcode(new CBarcodeText(OxObj::CRect(0, 0, 40, 20)));
    barcode->AppendChar(Char(0, 80, OxObj::CRect(0, 0, 10, 20), 0));
    barcode->AppendChar(Char(u'9', 80, OxObj::CRect(10, 0, 20, 20), 0));
    OxObj::CPtr<ILABarcodeBlock> block = NewBarcodeBlock();
    WriteBarcodeTextToBlock(barcode.Get(), block.Get());
    EXPECT_EQ(block->GetText()->GetLine(0)->GetChar(0), 0xFFFD);
    EXPECT_EQ(block->GetText()->GetLine(0)->GetChar(1), u'9');
}

TEST(WriteBarcodeTextToBlock, OnlyReportedValuesReachTheBlock) {
    OxObj::CPtr<CBarcodeText> barcode(new CBarcodeText(OxObj::CRect(0, 0, 40, 20)));
    barcode->SetValue1(11);
    barcode->SetValue3(33);
    OxObj::CPtr<ILABarcodeBlock> block = NewBarcodeBlock();
    // The reading never sets value 2, so this earlier value must survive; writing the unset 0 over
    // it would lose it.
    block->SetValue2(22);
    WriteBarcodeTextToBlock(barcode.Get(), block.Get());
    EXPECT_EQ(block->GetValue(1), 11);
    EXPECT_EQ(block->GetValue(2), 22);
    EXPECT_EQ(block->GetValue(3), 33);
    // A reading of no characters still gets its paragraph, rectangle and region.
    ASSERT_EQ(block->GetText()->GetLineCount(), 1);
    EXPECT_EQ(block->GetText()->GetLine(0)->GetItemCount(), 0);
    EXPECT_EQ(block->GetText()->GetLine(0)->GetRect(), OxObj::CRect(0, 0, 40, 20));
    EXPECT_EQ(block->GetRegion()->GetBoundingRect(), OxObj::CRect(0, 0, 40, 20));
    EXPECT_EQ(block->GetStatus(), 2);
}

// Clearing the text comes first and happens even without a reading. Region, status and values are
// then left alone: the status stays 0, where a written block has 2.
TEST(WriteBarcodeTextToBlock, WithoutBarcodeTextTheBlockOnlyLosesItsText) {
    OxObj::CPtr<ILABarcodeBlock> block = BlockWithOldText();
    block->SetValue1(4);
    WriteBarcodeTextToBlock(nullptr, block.Get());
    EXPECT_EQ(block->GetText()->GetLineCount(), 0);
    EXPECT_TRUE(block->GetRegion()->IsEmpty());
    EXPECT_EQ(block->GetStatus(), 0);
    EXPECT_EQ(block->GetValue(1), 4);
}

// The block belongs to the caller and is used after the private heap has gone. The writer
// therefore has to allocate what the block keeps from the caller's manager and then switch back to
// the private heap.
TEST(WriteBarcodeTextToBlock, WhatTheHostKeepsOutlivesThePrivateMemory) {
    CCountingManager caller;
    OxObj::CMemoryManagerSwitcher callerSwitch(&caller);
    OxObj::CPtr<CBarcodeText> barcode(new CBarcodeText(OxObj::CRect(0, 0, 40, 20)));
    barcode->AppendChar(Char(u'1', 80, OxObj::CRect(0, 0, 10, 20), 0));
    OxObj::CPtr<ILABarcodeBlock> block = NewBarcodeBlock();
    {
        CLAHeapManager privateMemory;
        OxObj::CMemoryManagerSwitcher privateHeap(&GetLAPrivateHeap());
        // Both counts are taken just before the call: the caller's must grow, while the private
        // one must end where it began, so nothing stays behind there.
        const int callerAllocations = caller.Allocations();
        const int privateBlocks = GetLAPrivateHeap().BlockCount();
        WriteBarcodeTextToBlock(barcode.Get(), block.Get());
        EXPECT_GT(caller.Allocations(), callerAllocations);
        EXPECT_EQ(GetLAPrivateHeap().BlockCount(), privateBlocks);
        EXPECT_EQ(OxObj::CMemoryManagerSwitcher::CurrentManager(), &GetLAPrivateHeap());
    }
    // Read only after the private heap's scope has closed; text or region still lying in that heap
    // would no longer be valid here.
    EXPECT_EQ(block->GetText()->GetPlainText(), OxObj::CUnicodeString(u"1"));
    EXPECT_EQ(block->GetRegion()->GetBoundingRect(), OxObj::CRect(0, 0, 40, 20));
}

// The two failures are told apart by their source: a null block is reported by the writer itself,
// a block of another type under "Errors".
TEST(WriteBarcodeTextToBlock, ANullOrForeignBlockIsAnInternalErrorAndLosesNothing) {
    OxObj::CPtr<CBarcodeText> barcode(new CBarcodeText(OxObj::CRect(0, 0, 40, 20)));
    EXPECT_EQ(InternalErrorSourceOf([&] { WriteBarcodeTextToBlock(barcode.Get(), nullptr); }), "FoundBarcodeBlock");
    OxObj::CPtr<ILATextBlock> textBlock = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    // Gives the foreign block something to lose. Its line must still be there afterwards, so the
    // type has to be checked before any text is cleared.
    textBlock->GetText()->AppendParagraph();
    EXPECT_EQ(InternalErrorSourceOf([&] { WriteBarcodeTextToBlock(barcode.Get(), textBlock.Get()); }), "Errors");
    EXPECT_EQ(textBlock->GetText()->GetLineCount(), 1);
}
