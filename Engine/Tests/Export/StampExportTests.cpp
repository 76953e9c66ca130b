// A stamp the user placed on a page reaches every output: its text, in
// Latin and Cyrillic letters, at its place and in its colour where the
// format keeps such things. Each file is read back by its own kind of reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ExportFixture.h"
#include "Host/MarkedAreas.h"
#include "PageScan.h"

namespace EngineTesting {

namespace {

// The page: 300 x 200 points, 1250 x 833 pixels at 300 dpi; the stamp in
// its lower right corner, clear of the text and the table.
const CTestPage blankPage{300, 200, "", false};
const OxObj::CRect stampRect(800, 620, 1200, 780);
const char* const latinLine = "RECEIVED";
const char* const cyrillicLine = "Получено 17.12.2026";
// Dark red, as 0x00BBGGRR.
constexpr DWORD stampColour = 0x000000B0;

class StampExport : public testing::Test {
protected:
    StampExport() : fixture({blankPage}) {
        fixture.AddTwoColumnPageWithTable(0);
        CMarkedArea stamp;
        stamp.Kind = MAK_Stamp;
        stamp.Rect = stampRect;
        stamp.Text = OxObj::CUnicodeString::FromUtf8(std::string(latinLine) + "\n" + cyrillicLine);
        stamp.FontName = u"Arial";
        stamp.Size = 14;
        stamp.Color = stampColour;
        stamp.Attributes = MSA_Bold | MSA_Border;
        MarkedAreasOf(fixture.Page(0)->GetLayoutPage()->GetLayout())->push_back(stamp);
    }

    std::string Exported(int format, const std::string& name) {
        const std::string path = fixture.File(name);
        EXPECT_EQ(fixture.Export(format, path), 0u);
        return path;
    }

    CExportFixture fixture;
};

// Every part of a package joined.
std::string AllParts(const std::string& path) {
    std::string all;
    for (const auto& [name, data] : ReadPackage(path)) {
        all += data;
    }
    return all;
}

std::string PdfText(const std::string& path) {
    int status = 0;
    return RunProgram({"pdftotext", "-enc", "UTF-8", path, "-"}, status);
}

struct CFormatCase {
    int Format;
    const char* Name;
    std::function<std::string(const std::string&)> Read;
    // What the output holds besides the text: the stamp's place or look.
    std::vector<std::string> Look;
};

} // namespace

TEST_F(StampExport, TheStampIsInEveryOutputWithItsLook) {
    const bool hasPdfText = HasProgram("pdftotext");
    const std::vector<CFormatCase> cases = {
            {10, "stamp.txt", ReadFile, {}},
            {3,
             "stamp.docx",
             [](const std::string& path) { return ReadPackage(path).at("word/document.xml"); },
             // A frame at the stamp's place (800 pixels at 300 dpi: 3840
             // twips), bold, in its colour, with a border.
             {"<w:framePr", "w:x=\"3840\"", "<w:b/>", "<w:color w:val=\"B00000\"/>", "<w:pBdr>"}},
            {0, "stamp.rtf", ReadFile, {"\\posx3840", "\\red176\\green0\\blue0;", "\\cf1", "\\box"}},
            {14, "stamp.html", ReadFile, {"color:#B00000", "border:"}},
            {5, "stamp.xlsx", AllParts, {}},
            {6, "stamp.pdf", PdfText, {}},
    };
    for (const CFormatCase& format : cases) {
        SCOPED_TRACE(format.Name);
        if (format.Format == 6 && !hasPdfText) {
            continue;
        }
        const std::string content = format.Read(Exported(format.Format, format.Name));
        EXPECT_NE(content.find(latinLine), std::string::npos);
        if (format.Format == 0) {
            // RTF spells letters beyond its code page as their Unicode numbers:
            // "П" (U+041F) is \u1055.
            EXPECT_NE(content.find("\\u1055"), std::string::npos);
        } else {
            EXPECT_NE(content.find(cyrillicLine), std::string::npos);
        }
        for (const std::string& look : format.Look) {
            EXPECT_NE(content.find(look), std::string::npos) << look;
        }
    }
}

// The image PDFs show the stamp on the page image: its text in its colour
// inside its rectangle, the Cyrillic line as well as the Latin one (the
// text layer holds both, as the table above shows for the searchable PDF).
TEST_F(StampExport, TheImagePdfsShowTheStampInItsColour) {
    if (!HasProgram("pdftoppm")) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    for (const int format : {6, 20}) {
        SCOPED_TRACE(format);
        const std::string pdf = Exported(format, "shown" + std::to_string(format) + ".pdf");
        int status = 0;
        const std::string png = fixture.File("shown" + std::to_string(format));
        RunProgram({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf, png}, status);
        ASSERT_EQ(status, 0);
        CPix page(pixRead((png + ".png").c_str()));
        ASSERT_TRUE(page);
        // Dark red pixels (the stamp's colour) in the upper and the lower
        // half of the stamp's rectangle: both lines are drawn.
        for (const int half : {0, 1}) {
            int red = 0;
            const int top = stampRect.top + half * stampRect.Height() / 2;
            for (int y = top; y < top + stampRect.Height() / 2; y++) {
                for (int x = stampRect.left; x < stampRect.right; x++) {
                    l_int32 r = 0, g = 0, b = 0;
                    pixGetRGBPixel(page.get(), x, y, &r, &g, &b);
                    red += r > 120 && g < 80 && b < 80 ? 1 : 0;
                }
            }
            EXPECT_GT(red, 200) << "half " << half;
        }
    }
}

// A word-processor document of the older format is made from the RTF by
// the office converter: the stamp's text comes through it (read back as the
// office's own document, whose text frames keep the stamp).
TEST_F(StampExport, TheStampIsInTheOlderWordFormat) {
    if (!HasProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    const std::string doc = Exported(1, "stamp.doc");
    int status = 0;
    // A profile of its own, so that a LibreOffice the user runs neither takes the conversion over nor refuses it.
    RunProgram({"soffice", "-env:UserInstallation=file://" + fixture.File("profile"), "--headless", "--norestore",
                "--convert-to", "odt", "--outdir", fixture.Folder(), doc},
               status);
    ASSERT_EQ(status, 0);
    const std::string content = ReadPackage(fixture.File("stamp.odt"))["content.xml"];
    EXPECT_NE(content.find(latinLine), std::string::npos);
    EXPECT_NE(content.find(cyrillicLine), std::string::npos);
}

} // namespace EngineTesting
