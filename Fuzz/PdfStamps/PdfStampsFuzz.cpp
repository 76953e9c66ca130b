// A PDF file stamped by the program's stamp writer, as a Bates run or placed
// stamps stamp any file the user picked: its page sizes read, a stamp drawn on
// each of its first pages, the file rewritten in place and its sizes read
// again.
//
// Faults: a crash or sanitizer report; a stamped file whose pages read back
// other in number or size, or cannot be read; a failed stamping that changed
// the file or gave no reason.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "OxObj/Module.h"
#include "Options/Stamps/PdfStamps.h"

using OxObj::CUnicodeString;

namespace {

// The pages the harness stamps: the writer's faults show on a few.
const int pagesStamped = 4;
// The looks of the stamps, one a page in turn: every standard face the writer draws with.
const DWORD stampAttributes[] = {0, SA_Bold | SA_Underline, SA_Italic | SA_Border, SA_Bold | SA_Italic};
const char16_t* const stampFonts[] = {u"Arial", u"Times New Roman"};

std::string BytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A stamp of two lines in the page's lower right quarter.
CPageStamp StampOf(int page, const CStampRect& size) {
    CPageStamp stamp;
    stamp.Page = page;
    stamp.Block.Text = u"CALVEX-000042\r\nPage \u00e9t\u00e9 \u4e2d";
    stamp.Block.FontName = stampFonts[page % 2];
    stamp.Block.Size = 8 + page;
    stamp.Block.Color = 0x2040c0;
    stamp.Block.Attributes = stampAttributes[page % 4];
    stamp.Block.PageWidth = size.Width();
    stamp.Block.PageHeight = size.Height();
    stamp.Block.Resolution = 72;
    stamp.Block.Rects.Add(CStampRect{size.Width() / 2, size.Height() / 2, size.Width(), size.Height()});
    return stamp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        // The program's own thread, past its start-up: errors are thrown.
        OxObj::EndStaticPart();
        return true;
    }();
    (void)started;
    const std::string path = WriteFuzzInput("stamped.pdf", data, size);
    const CUnicodeString name = CUnicodeString::FromUtf8(path);
    IPdfStampWriter& writer = GetPdfStampWriter();
    OxObj::CArray<CStampRect> sizes;
    CUnicodeString error;
    if (!writer.ReadPageSizes(name, sizes, error)) {
        return 0;
    }
    OxObj::CArray<CPageStamp> stamps;
    for (int page = 1; page <= std::min(sizes.Size(), pagesStamped); page++) {
        stamps.Add(StampOf(page, sizes[page - 1]));
    }
    const std::string before = BytesOf(path);
    if (!writer.DrawStamps(name, stamps, error)) {
        FUZZ_CHECK(!error.IsEmpty(), "a failed stamping gave no reason");
        FUZZ_CHECK(BytesOf(path) == before, "a failed stamping changed the file");
        return 0;
    }
    OxObj::CArray<CStampRect> stampedSizes;
    FUZZ_CHECK(writer.ReadPageSizes(name, stampedSizes, error), "a stamped file cannot be read");
    FUZZ_CHECK(stampedSizes.Size() == sizes.Size(), "a stamped file has another page count");
    for (int i = 0; i < sizes.Size(); i++) {
        FUZZ_CHECK(stampedSizes[i] == sizes[i], "a stamped page has another size");
    }
    return 0;
}
