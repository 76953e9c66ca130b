// The synthesis block over text blocks and table cells of the text tree, and the
// guard that installs recognition parameters in the recognition session.
#include "FrameTests/FrameTestSupport.h"
#include "Host/Recognition.h"
#include "Page/Results/LAText.h"
#include "Page/Results/RecognizerSessionParamsGuard.h"
#include "Page/Results/SynthesisBlockImpl.h"

namespace {

OxObj::CPtr<IBlockPreprocessingParams> BlockParams() {
    return OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
}

OxObj::CPtr<IRecognizerParams> TextParams() { return OxObj::CreateObject<IRecognizerParams>(u"RecognizerParams"); }

// A session that counts what it is asked; its release may fail.
class CCountingSession : public CBinaryAttributesImpl<IRecognizerSession> {
public:
    // A refused install still counts as installed and answers handle 0. An accepted one answers 7,
    // a nonzero handle the guard test can recognise.
    DWORD Install(IRecognizerParams* params) override {
        installed++;
        return refuse ? 0 : 7;
    }
    // The count and the handle are recorded before the error is raised, so the tests can see that
    // a release was attempted even when it fails.
    void ReleaseParams(DWORD handle, int count) override {
        released++;
        releasedHandle = handle;
        if (failRelease) {
            OX_INTERNAL_ERROR_AT("CountingSession", 1);
        }
    }
    DWORD Recognize(IRecognizerBlock**, int, IRecognizerCallback*, HWND, IPageObjectSource*) override { return 0; }
    void RecognizeLetter(Image::IImage*, DWORD, OxObj::CArray<CLetterVariant>&) override {}
    DWORD TranslateValue(DWORD value) override { return value; }
    // The balance of both counters, so it stays right only while installs and releases come in
    // pairs.
    int GetInstalledCount() const override { return installed - released; }
    // The handle is ignored: what counts is whether more installs than releases were seen.
    bool IsInstalled(DWORD) const override { return installed > released; }
    void Flush() override {}

    int installed = 0;
    int released = 0;
    DWORD releasedHandle = 0;
    bool refuse = false;
    bool failRelease = false;
};

} // namespace

TEST(SynthesisBlock, TextBlockAnswersItsBlockAndNoCell) {
    CLATextBlock node;
    OxObj::CPtr<ILATextBlock> host = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    node.SetRecognitionHostBlock(host);
    OxObj::CPtr<CSynthesisBlock> block(new CSynthesisBlock(&node));
    EXPECT_EQ(block->GetTextBlock(), host.Get());
    EXPECT_EQ(block->GetTableBlock(), nullptr);
    EXPECT_EQ(block->GetCell(), nullptr);
    EXPECT_EQ(block->GetRegion(), host->GetRegion());
    EXPECT_EQ(block->GetText(), node.GetRecognizedText());
    EXPECT_FALSE(block->IsProcessed());
    // The processed state is written through to the tree node, which then reports itself as
    // synthesized.
    block->SetProcessed();
    EXPECT_TRUE(node.IsSynthesized());

    // Inversion must show in two places at once, the attribute bit of the block and the parameters
    // of the host block. Setting and then clearing it checks that neither keeps a stale value.
    block->SetInverted(true);
    EXPECT_EQ(block->GetAttributes() & SynthesisBlockInvertedAttribute, SynthesisBlockInvertedAttribute);
    EXPECT_EQ(host->GetBlockParams()->GetInversion(), 1);
    block->SetInverted(false);
    EXPECT_EQ(block->GetAttributes() & SynthesisBlockInvertedAttribute, 0u);
    EXPECT_EQ(host->GetBlockParams()->GetInversion(), 0);
}

TEST(SynthesisBlock, CellAnswersItsTableAndNoTextBlock) {
    CLATextTable* table = new CLATextTable;
    CTextTree root;
    root.AddLast(table);
    OxObj::CPtr<ILATableBlock> hostTable = OxObj::CreateObject<ILATableBlock>(u"LATableBlock");
    table->SetRecognitionHostTable(hostTable);
    // Three column boundaries and two row boundaries give two columns, 0 to 100 and 100 to 200,
    // and one row, 0 to 50.
    for (int x : {0, 100, 200}) {
        table->AddColumnBoundary(x);
    }
    for (int y : {0, 50}) {
        table->AddRowBoundary(y);
    }
    OxObj::CPtr<IBlockPreprocessingParams> params = BlockParams();
    params->SetInversion(1);
    // The cell rectangle is in grid steps, not pixels: left 1 and right 2 select the second
    // column, top 0 and bottom 1 the first row.
    CLATextTableCell* cell = new CLATextTableCell(OxObj::CRect(1, 0, 2, 1), params, TextParams());
    table->AddLast(cell);
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    for (int y : {0, 50}) {
        rows.Add(y);
    }
    for (int x : {0, 100, 200}) {
        columns.Add(x);
    }
    // The host table gets the same boundaries as the tree table, rows first, and a cell at the
    // same grid place, so that both sides describe one cell.
    hostTable->SetGrid(rows, columns);
    const int index = hostTable->GetCells()->AddCell(OxObj::CRect(1, 0, 2, 1));
    ITableCell* hostCell = hostTable->GetCells()->GetItem(index);
    cell->SetRecognitionHostCell(hostCell);
    hostCell->GetBlockParams()->SetInversion(1);

    OxObj::CPtr<CSynthesisBlock> block(new CSynthesisBlock(cell));
    EXPECT_EQ(block->GetTextBlock(), nullptr);
    EXPECT_EQ(block->GetTableBlock(), hostTable.Get());
    EXPECT_EQ(block->GetCell(), hostCell);
    // Decided from the host cell's parameters: inverted.
    EXPECT_EQ(block->GetAttributes() & SynthesisBlockInvertedAttribute, SynthesisBlockInvertedAttribute);
    OxObj::CArray<OxObj::CRect> rects;
    block->GetRegion()->GetRects(rects);
    ASSERT_EQ(rects.Size(), 1);
    // Grid columns 1 to 2 become the boundaries 100 and 200, and grid rows 0 to 1 become 0 and 50.
    EXPECT_EQ(rects[0], OxObj::CRect(100, 0, 200, 50));
}

// The constructor itself must fail when a text block or a cell has no host link, so each block is
// created inside the lambda that catches the error.
TEST(SynthesisBlock, NodesWithoutHostLinksAreInternalErrors) {
    CLATextBlock unlinked;
    EXPECT_EQ(InternalErrorSourceOf([&] { OxObj::CPtr<CSynthesisBlock> b(new CSynthesisBlock(&unlinked)); }), "LAText");
    CLATextTableCell cell(OxObj::CRect(0, 0, 1, 1), BlockParams(), TextParams());
    EXPECT_EQ(InternalErrorSourceOf([&] { OxObj::CPtr<CSynthesisBlock> b(new CSynthesisBlock(&cell)); }), "LAText");
}

TEST(RecognizerSessionParamsGuard, InstallsForItsLifetimeAndSwallowsAFailedRelease) {
    OxObj::CPtr<CCountingSession> session(new CCountingSession);
    OxObj::CPtr<IRecognizerParams> params = TextParams();
    {
        // The inner scope ends the guard. Its release is checked just after the brace, with the
        // handle that the install returned.
        CRecognizerSessionParamsGuard guard(session.Get(), params.Get());
        EXPECT_EQ(guard.Handle(), 7u);
        EXPECT_EQ(session->installed, 1);
        EXPECT_EQ(session->released, 0);
    }
    EXPECT_EQ(session->released, 1);
    EXPECT_EQ(session->releasedHandle, 7u);

    // The release now raises inside the guard's destructor, and the error must not leave it. The
    // count still reaches 2 because the session counts before it raises.
    session->failRelease = true;
    EXPECT_EQ(InternalErrorSourceOf([&] { CRecognizerSessionParamsGuard guard(session.Get(), params.Get()); }), "");
    EXPECT_EQ(session->released, 2);

    // Handle 0 from the session means that nothing was installed, and the guard's constructor
    // reports this as its own internal error.
    session->refuse = true;
    EXPECT_EQ(InternalErrorSourceOf([&] { CRecognizerSessionParamsGuard guard(session.Get(), params.Get()); }),
              "RecognizerSessionParamsGuard");
    // A null session is refused with the same error source as a refused install.
    EXPECT_EQ(InternalErrorSourceOf([&] { CRecognizerSessionParamsGuard guard(nullptr, params.Get()); }),
              "RecognizerSessionParamsGuard");
}
