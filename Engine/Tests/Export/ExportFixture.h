// Pages for the export tests: a batch page from a small PDF, its layout
// filled with host blocks of known text, and the callbacks of the stages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "Host/Blocks.h"
#include "TestPdf.h"

namespace EngineTesting {

// One line of a text block: its text spread evenly over the rectangle.
struct CFixtureLine {
    OxObj::CRect Rect;
    std::string Text;
};

// A table of rows x columns on the edges, with the cells' texts row by row
// (a '\n' between the lines of a cell of several lines).
struct CFixtureTable {
    std::vector<int> RowEdges;
    std::vector<int> ColumnEdges;
    std::vector<std::string> Texts;
};

// Records what an export tells; PumpAndContinue answers true `continues` times.
class CExportRecorder : public IBatchExportCallback, public OxObj::CObject {
public:
    int Query() override { return 0; }
    bool PumpAndContinue() override;
    void Reserved2() override {}
    void OnProgress(int percent) override { lastPercent = percent; }
    void Reserved4() override {}
    void OnMessage(const OxObj::CUnicodeString& text, bool) override { messages.push_back(text.ToUtf8()); }
    bool MayOverwrite() override { return overwrite; }
    void Reserved7() override {}
    void Reserved8() override {}

    int continues = 1 << 30;
    bool overwrite = true;
    int lastPercent = -1;
    std::vector<std::string> messages;
    // When set, PumpAndContinue writes a byte to this descriptor and then
    // waits for ever (the kill test's child).
    int blockingPipe = -1;
};

// A recognise-stage callback that lets every page run and records the pages' messages.
class CSilentRecognizeCallback : public IBatchProcessCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return true; }
    void Reserved() override {}
    void Wake() override {}
    void OnPageCounts(int, int) override {}
    int ShowMessageBox(int, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) override { return 1; }
    void OnPageMessage(IBatchPage*, const OxObj::CUnicodeString& text, int, int) override {
        messages.push_back(text.ToUtf8());
    }
    void OnPageStarted(IBatchPage*) override {}
    bool OnPageFinished(IBatchPage*) override { return true; }
    void OnPageAreaChanged(IBatchPage*, int, int) override {}
    void OnPagePercent(IBatchPage*, int) override {}
    bool RotateSourcePage(IBatchPage*, const OxObj::CUnicodeString&, const OxObj::CString&, bool) override {
        return false;
    }
    // Whether a message holds the part.
    bool Holds(const std::string& part) const {
        for (const std::string& message : messages) {
            if (message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> messages;
};

class CExportFixture {
public:
    // A batch with the pages of the PDF written from pages.
    explicit CExportFixture(const std::vector<CTestPage>& pages);
    // A batch with the pages of a PDF made elsewhere (copied into the folder).
    explicit CExportFixture(const std::string& pdf);

    IBatch* Batch() { return batch.Get(); }
    IBatchPage* Page(int index) { return batch->GetPages()->GetAt(index); }
    OxObj::CArray<OxObj::CPtr<IBatchPage>> AllPages();
    const std::string& SourcePdf() const { return sourcePdf; }
    std::string File(const std::string& name) const { return folder.File(name); }
    const std::string& Folder() const { return folder.Path(); }

    // Host blocks appended to the page's layout (a text block of the
    // layout's text type: 0 body, 1-4 a caption above, below, left and right,
    // 7 a line inside a picture, 8 the line numbers of pleading paper; its
    // lines each a paragraph of the host text, or all of them one; its region the
    // union of the rectangles given, or the lines' bounds).
    void AddTextBlock(int page, const std::vector<CFixtureLine>& lines, int textType = 0, bool oneParagraph = false,
                      const std::vector<OxObj::CRect>& region = {});
    void AddTable(int page, const CFixtureTable& table);
    void AddPicture(int page, const OxObj::CRect& rect);

    // The page of the export tests: a title across the page, two columns of
    // two paragraphs each, then a 2 x 2 table across the page.
    void AddTwoColumnPageWithTable(int page);

    // Recognises all pages in English through the batch, with a callback that lets it
    // run to the end (the one given, or one of its own); the stage's result.
    DWORD RecognizeInEnglish(CSilentRecognizeCallback* callback = nullptr);

    // Exports the pages; the check error's name when one was raised.
    DWORD Export(int format, const std::string& path, CExportRecorder* recorder = nullptr,
                 std::u16string* error = nullptr);

private:
    // Adds the pages of the source PDF to a new batch.
    void AddSource();

    CScratchFolder folder;
    std::string sourcePdf;
    OxObj::CPtr<IBatch> batch;
};

// A letter-size page: a paragraph line, a ruled table of three rows and
// three columns with a word in each cell ("Region", "Sales", "Profit" on the
// first row), and a paragraph line below.
CTestPage RuledTablePage();

// The text of a text file in UTF-8.
std::string ReadFile(const std::string& path);
// The page drawn as a PDF, scanned to a grey JPEG at 300 dpi, recognised in
// English and converted to DOCX; the document part.
std::string ConvertedScan(const CTestPage& page);
// Runs a program with arguments (no shell); its standard output, and its
// exit status in status.
std::string RunProgram(const std::vector<std::string>& arguments, int& status);
// Whether a program is on PATH.
bool HasProgram(const std::string& name);

// Each part appears in the text, in the given order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts);
// The parts of a ZIP package by name.
std::map<std::string, std::string> ReadPackage(const std::string& path);
// The paragraphs (<w:p> elements) of a DOCX's document part in order.
std::vector<std::string> DocumentParagraphs(const std::string& document);
// The texts of the elements named tag, joined by '|'.
std::string TextsOf(const std::string& xml, const std::string& tag);
// The words of texts (as TextsOf joins them), one space between each two.
std::string WordsOf(const std::string& texts);

// The PDF recognised in English and exported to DOCX: the document's XML and
// its one table (from "<w:tbl>" to its end, at Start in Xml); Table is empty
// when the conversion failed or the document has no table or several.
struct CDocxTable {
    std::string Xml;
    size_t Start = 0;
    std::string Table;
};
CDocxTable ConvertedDocxTable(const std::string& pdf);
// The texts of a DOCX document's paragraphs, their runs joined by '|'.
std::vector<std::string> ParagraphTexts(const std::string& document);
// How often the part occurs in the text.
int Count(const std::string& text, const std::string& part);

// A word of a PDF file as pdftotext places it.
struct CPdfWord {
    std::string Text;
    double Left, Top, Right, Bottom; // points, from the top left
};

// The words of a PDF file, page after page.
std::vector<CPdfWord> PdfWords(const std::string& pdf);

// The first of the words whose text is text, or null.
const CPdfWord* FindPdfWord(const std::vector<CPdfWord>& words, const std::string& text);

} // namespace EngineTesting
