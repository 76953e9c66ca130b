// What stands out of the text flow keeps its place on the page: pictures are
// anchored where they stand, captions and side notes are put in frames where
// they stand (DOCX, RTF, HTML with the layout kept); a caption stays with its
// picture in the reading order also when the text flows. And the text keeps
// its face and size: a recognised page of Times, Helvetica and Courier
// paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <vector>

#include "BatchPage.h"
#include "Export/Model/PageInk.h"
#include "ExportFixture.h"
#include "Host/Blocks.h"
#include "ResultRenderer.h"

namespace EngineTesting {

namespace {

constexpr int resolution = 300;

struct CPlace {
    double x;
    double y;
};

// Body text from 300 to 1800 pixels, a side note beside it that starts
// lower, two pictures side by side (the first with a caption the layout
// marks, the second with a short line below it that comes last in the
// layout's order), and body text below them across the page.
const CPlace notePlace{1950, 900};
const std::vector<CPlace> picturePlaces = {{300, 1300}, {1350, 1300}};
const std::vector<CPlace> captionPlaces = {{300, 1930}, {1350, 1930}};

std::vector<CFixtureLine> Lines(int left, int right, int top, int count, int pitch, const std::string& first) {
    std::vector<CFixtureLine> lines;
    for (int i = 0; i < count; i++) {
        const std::string text = i == 0 ? first : "line " + std::to_string(i + 1) + " of the text goes on here";
        lines.push_back({{left, top + i * pitch, right, top + i * pitch + 48}, text});
    }
    return lines;
}

void AddPageWithPlacedItems(CExportFixture& fixture) {
    fixture.AddTextBlock(0, Lines(300, 1800, 450, 8, 75, "Body above begins"));
    fixture.AddTextBlock(0, Lines(1950, 2250, 900, 3, 60, "Side note"));
    fixture.AddPicture(0, {300, 1300, 1200, 1900});
    fixture.AddTextBlock(0, {{{300, 1930, 1200, 1980}, "Figure one"}}, 2);
    fixture.AddPicture(0, {1350, 1300, 2250, 1900});
    fixture.AddTextBlock(0, Lines(300, 2250, 2100, 4, 75, "Body below begins"));
    fixture.AddTextBlock(0, {{{1350, 1930, 2250, 1980}, "Figure two"}});
}

// How a format writes a place: the expression of an anchored picture's and
// of a frame's left and top edges, and the units of their numbers per pixel
// at 300 dpi.
struct CFormatCase {
    int Format;
    const char* Name;
    const char* Picture;
    double PictureUnits;
    const char* Frame;
    double FrameUnits;
};

const CFormatCase formatCases[] = {
        {3, "placed.docx",
         "<wp:positionH relativeFrom=\"page\"><wp:posOffset>([0-9]+)</wp:posOffset></wp:positionH><wp:positionV "
         "relativeFrom=\"page\"><wp:posOffset>([0-9]+)</wp:posOffset>",
         914400.0 / resolution, "<w:framePr [^>]*w:x=\"([0-9]+)\" w:y=\"([0-9]+)\"", 1440.0 / resolution},
        {0, "placed.rtf", "\\\\phpg\\\\pvpg\\\\posx([0-9]+)\\\\posy([0-9]+)\\\\absw[0-9]+\\\\absh-",
         1440.0 / resolution, "\\\\phpg\\\\pvpg\\\\posx([0-9]+)\\\\posy([0-9]+)(?:\\\\absw[0-9]+)?\\\\dxfrtext",
         1440.0 / resolution},
        {14, "placed.html", "<p class=\"frame\" style=\"left:([0-9.]+)pt;top:([0-9.]+)pt", 72.0 / resolution,
         "<div class=\"frame\" style=\"left:([0-9.]+)pt;top:([0-9.]+)pt", 72.0 / resolution},
};

std::vector<CPlace> PlacesOf(const std::string& text, const char* pattern, double unitsPerPixel) {
    std::vector<CPlace> places;
    const std::regex expression(pattern);
    for (std::sregex_iterator match(text.begin(), text.end(), expression), end; match != end; ++match) {
        places.push_back({std::stod((*match)[1].str()) / unitsPerPixel, std::stod((*match)[2].str()) / unitsPerPixel});
    }
    return places;
}

// Every expected place is among the places found and every place found is
// one of the expected, within a tenth of an inch.
void ExpectPlaces(const std::vector<CPlace>& found, const std::vector<CPlace>& expected) {
    const double tolerance = resolution / 10.0;
    auto near = [&](const CPlace& a, const CPlace& b) {
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
    };
    for (const CPlace& place : expected) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const CPlace& each) { return near(each, place); }))
                << "nothing placed at " << place.x << ", " << place.y;
    }
    for (const CPlace& place : found) {
        EXPECT_TRUE(
                std::any_of(expected.begin(), expected.end(), [&](const CPlace& each) { return near(each, place); }))
                << "something placed at " << place.x << ", " << place.y;
    }
}

std::string DocumentText(const std::string& path, int format) {
    return format == 3 ? ReadPackage(path).at("word/document.xml") : ReadFile(path);
}

} // namespace

TEST(PlacedItems, PicturesAnchoredAndCaptionsAndSideNotesFramedWhereTheyStand) {
    for (const CFormatCase& each : formatCases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        AddPageWithPlacedItems(fixture);
        const std::string path = fixture.File(each.Name);
        ASSERT_EQ(fixture.Export(each.Format, path), 0u);
        const std::string text = DocumentText(path, each.Format);
        ExpectPlaces(PlacesOf(text, each.Picture, each.PictureUnits), picturePlaces);
        std::vector<CPlace> frames = captionPlaces;
        frames.push_back(notePlace);
        ExpectPlaces(PlacesOf(text, each.Frame, each.FrameUnits), frames);
        // The captions follow their pictures, before the text below them.
        ExpectInOrder(text, {"Body above begins", "Side note", "Figure one", "Figure two", "Body below begins"});
    }
}

// How a format starts a paragraph, marks it with the caption style and
// defines that style.
struct CCaptionStyleCase {
    int Format;
    const char* Name;
    const char* ParagraphStart;
    const char* Marker;
    const char* Definition;
};

const CCaptionStyleCase captionStyleCases[] = {
        {3, "styled.docx", "<w:p>", "<w:pStyle w:val=\"Caption\"/>",
         "w:styleId=\"Caption\"><w:name w:val=\"caption\"/>"},
        {0, "styled.rtf", "\\pard", "\\s1", "{\\s1\\sbasedon0\\snext0 caption;}"},
        {14, "styled.html", "<p", "class=\"caption\"", ""},
};

// Whether a paragraph that holds the text carries the marker (a caption's
// text is its picture's description too, before or after it).
bool IsMarked(const std::string& document, const std::string& text, const CCaptionStyleCase& format) {
    if (document.find(text) == std::string::npos) {
        ADD_FAILURE() << text << " is not in the document";
        return false;
    }
    for (size_t at = document.find(text); at != std::string::npos; at = document.find(text, at + 1)) {
        const size_t start = document.rfind(format.ParagraphStart, at);
        if (start != std::string::npos && document.substr(start, at - start).find(format.Marker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The captions of pictures, the one the layout marks and the short line
// close under its picture that it does not, are set in the caption style of
// each format; the body and the side note are not.
TEST(PlacedItems, CaptionsOfPicturesAreInTheCaptionStyle) {
    for (const CCaptionStyleCase& each : captionStyleCases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        AddPageWithPlacedItems(fixture);
        const std::string path = fixture.File(each.Name);
        ASSERT_EQ(fixture.Export(each.Format, path), 0u);
        const std::string document = DocumentText(path, each.Format);
        for (const char* caption : {"Figure one", "Figure two"}) {
            EXPECT_TRUE(IsMarked(document, caption, each)) << caption;
        }
        for (const char* text : {"Body above begins", "Side note", "Body below begins"}) {
            EXPECT_FALSE(IsMarked(document, text, each)) << text;
        }
        const std::string styles = each.Format == 3 ? ReadPackage(path).at("word/styles.xml") : document;
        EXPECT_NE(styles.find(each.Definition), std::string::npos) << "the caption style is not defined";
    }
}

// A short block in smaller type than the body, set in the white beside its
// picture (in a margin or in a column's empty part, across the gutter) or
// close under it, is its caption: in the caption style of each format and
// next to the picture in the reading order. A block in the body's size, one
// with text between it and the picture, or one across the page from it is
// none.
TEST(PlacedItems, AShortBlockInTheWhiteBesideOrUnderItsPictureIsItsCaption) {
    struct Case {
        const char* name;
        std::vector<CFixtureLine> block;
        bool between; // a body line stands between the block and the picture
        bool caption;
    };
    // Small type (lines 34 pixels high) against the body's 48.
    auto small = [](int left, int top, const char* first) {
        return std::vector<CFixtureLine>{{{left, top, left + 330, top + 34}, first},
                                         {{left, top + 42, left + 330, top + 76}, "on the old path above"},
                                         {{left, top + 84, left + 300, top + 118}, "seen from the ridge"}};
    };
    const Case cases[] = {
            {"left of the picture across the white", small(400, 1500, "Walkers rest"), false, true},
            {"close under the picture", small(1100, 1835, "Walkers rest"), false, true},
            {"in the body's size beside the picture", Lines(400, 730, 1500, 2, 75, "Walkers rest"), false, false},
            {"with body text between it and the picture", small(400, 1500, "Walkers rest"), true, false},
            {"across the page from the picture", small(40, 1500, "Walkers rest"), false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, Lines(300, 2250, 450, 8, 75, "Body above begins"));
        fixture.AddPicture(0, {1100, 1200, 2250, 1800});
        fixture.AddTextBlock(0, each.block);
        if (each.between) {
            fixture.AddTextBlock(0, {{{700, 1520, 1050, 1568}, "Lead in"}});
        }
        fixture.AddTextBlock(0, Lines(300, 2250, 2100, 4, 75, "Body below begins"));
        for (const CCaptionStyleCase& format : captionStyleCases) {
            SCOPED_TRACE(format.Name);
            const std::string path = fixture.File(format.Name);
            ASSERT_EQ(fixture.Export(format.Format, path), 0u);
            const std::string document = DocumentText(path, format.Format);
            EXPECT_EQ(IsMarked(document, "Walkers rest", format), each.caption);
            EXPECT_FALSE(IsMarked(document, "Body below begins", format));
        }
        if (!each.caption) {
            continue;
        }
        // The caption stands next to its picture in the document: no body text between them.
        const std::string docx = fixture.File("order.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        const size_t block = document.find("Walkers rest");
        const size_t picture = document.find("<w:drawing");
        ASSERT_NE(block, std::string::npos);
        ASSERT_NE(picture, std::string::npos);
        const size_t from = std::min(block, picture);
        EXPECT_EQ(document.substr(from, std::max(block, picture) - from).find("of the text goes on"),
                  std::string::npos);
    }
}

// Text passes beside an anchored picture only where its column leaves room
// for it there (DOCX and RTF): beside a picture as wide as the column a line
// that a face sets a little lower would wrap a word a line. A picture as
// wide as its column stands in the flow, in its own paragraph at its place:
// anchored with the text above and below it, LibreOffice sets the line after
// it in the white above it, where that line fits (the rendered pages of
// ACaptionInTheBlockUnderItsPictureStaysUnderItAndDescribesIt and
// TheColumnGoesOnBelowACaptionThatLeavesNoRoomBesideIt check the places).
// Where the page sets no text in the room beside the picture (a signature
// under a letter's closing line), it stands in the flow as well.
TEST(PlacedItems, TextWrapsBesideAnAnchoredPictureOnlyWhereThereIsRoom) {
    struct Case {
        const char* name;
        OxObj::CRect picture;
        bool textBeside; // the page sets lines in the room beside the picture
        bool inFlow;
    };
    const Case cases[] = {
            {"a picture across the column", {300, 1200, 2250, 1800}, false, true},
            {"a picture with text in the room beside it", {300, 1200, 900, 1800}, true, false},
            {"a picture with white beside it", {300, 1200, 900, 1800}, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({{612, 792, "", false}});
        // The text beside the picture goes on from the paragraph above it.
        std::vector<CFixtureLine> above = Lines(300, 2250, 450, each.textBeside ? 10 : 8, 75, "Body above begins");
        if (each.textBeside) {
            const std::vector<CFixtureLine> beside = Lines(1000, 2250, 1200, 8, 75, "beside the picture");
            above.insert(above.end(), beside.begin(), beside.end());
        }
        fixture.AddTextBlock(0, above, 0, true);
        fixture.AddPicture(0, each.picture);
        fixture.AddTextBlock(0, Lines(300, 2250, 1900, 4, 75, "Body below begins"), 0, true);
        const std::string path = fixture.File("wrap.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        EXPECT_EQ(Count(document, "<wp:inline"), each.inFlow ? 1 : 0);
        EXPECT_EQ(Count(document, "<wp:anchor"), each.inFlow ? 0 : 1);
        EXPECT_EQ(Count(document, "<wp:wrapSquare"), each.inFlow ? 0 : 1);
        const std::string rtf = fixture.File("wrap.rtf");
        ASSERT_EQ(fixture.Export(0, rtf), 0u);
        EXPECT_EQ(Count(ReadFile(rtf), "\\absw"), each.inFlow ? 0 : 1);
    }
}

// Pictures side by side with no text beside them (two charts, one of them with its caption under
// it; a row of a catalogue's photographs) keep their row in every format: each is anchored at its
// place, none is set in the flow under the one before it.
TEST(PlacedItems, PicturesSideBySideStayInTheirRow) {
    struct Case {
        const char* name;
        std::vector<OxObj::CRect> pictures;
        bool captionUnderFirst;
    };
    const Case cases[] = {
            {"two charts", {{300, 1200, 1200, 1750}, {1350, 1200, 2250, 1750}}, false},
            {"two charts, the first captioned", {{300, 1200, 1200, 1750}, {1350, 1200, 2250, 1750}}, true},
            {"a row of three photographs",
             {{300, 1200, 900, 1700}, {975, 1200, 1575, 1700}, {1650, 1200, 2250, 1700}},
             false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (const CFormatCase& format : formatCases) {
            SCOPED_TRACE(format.Name);
            CExportFixture fixture({{612, 792, "", false}});
            fixture.AddTextBlock(0, Lines(300, 2250, 450, 8, 75, "Body above begins"), 0, true);
            std::vector<CPlace> places;
            for (const OxObj::CRect& picture : each.pictures) {
                fixture.AddPicture(0, picture);
                places.push_back({static_cast<double>(picture.left), static_cast<double>(picture.top)});
            }
            if (each.captionUnderFirst) {
                fixture.AddTextBlock(0, {{{300, 1780, 1000, 1830}, "Figure one"}}, 2);
            }
            fixture.AddTextBlock(0, Lines(300, 2250, 1950, 4, 75, "Body below begins"), 0, true);
            const std::string path = fixture.File(format.Name);
            ASSERT_EQ(fixture.Export(format.Format, path), 0u);
            const std::string text = DocumentText(path, format.Format);
            ExpectPlaces(PlacesOf(text, format.Picture, format.PictureUnits), places);
            if (format.Format == 3) {
                EXPECT_EQ(Count(text, "<wp:inline"), 0);
            }
        }
    }
}

// A caption that the document's face sets wider than the page did (by about
// a sixth, as Times sets a narrow scanned face) stays one line under its
// picture in LibreOffice, at its place: the frame takes the width of its
// line. A frame of the page's width wraps it onto a second line.
TEST(PlacedItems, ACaptionStaysOneLineWhereTheDocumentSetsItWider) {
    const std::string caption = "Figure 1. The gauge station at the north bank.";
    const OxObj::CRect captionRect(300, 1930, 1190, 1980);
    for (const char* name : {"caption.docx", "caption.rtf"}) {
        SCOPED_TRACE(name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, Lines(300, 2250, 450, 8, 75, "Body above begins"));
        fixture.AddPicture(0, {300, 1300, 1200, 1900});
        fixture.AddTextBlock(0, {{captionRect, caption}}, 2);
        fixture.AddTextBlock(0, Lines(300, 2250, 2100, 4, 75, "Body below begins"));
        const std::string path = fixture.File(name);
        ASSERT_EQ(fixture.Export(std::string(name).ends_with(".rtf") ? 0 : 3, path), 0u);
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(rendered.Error, "");
        const std::vector<CPdfWord> words = PdfWords(rendered.Pdf);
        const auto first =
                std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.Text == "Figure"; });
        const auto last = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.Text == "bank."; });
        ASSERT_NE(first, words.end());
        ASSERT_NE(last, words.end());
        const double points = 72.0 / resolution;
        EXPECT_NEAR(first->Left, captionRect.left * points, 6);
        EXPECT_NEAR(first->Top, captionRect.top * points, 6);
        EXPECT_NEAR(last->Top, first->Top, 2) << "the caption wrapped";
    }
}

// A picture as wide as its column, lower than the top of the text beside
// it, and its caption close under it that the layout found with the column's
// text below as one block: the caption is a paragraph of its own after the
// picture, and in the DOCX rendered by LibreOffice a line at its place under
// the picture, not in the white above the picture, with the text under it
// following it; the caption's text is the picture's description (DOCX, RTF,
// HTML).
TEST(PlacedItems, ACaptionInTheBlockUnderItsPictureStaysUnderItAndDescribesIt) {
    const std::string caption = "Figure 5. The mill at dawn.";
    const OxObj::CRect picture(1350, 700, 2250, 1300);
    const OxObj::CRect captionRect(1350, 1340, 2000, 1390);
    for (const char* name : {"under.docx", "under.rtf", "under.html"}) {
        SCOPED_TRACE(name);
        const std::string file = name;
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
        fixture.AddPicture(0, picture);
        std::vector<CFixtureLine> right = {{captionRect, caption}};
        for (const CFixtureLine& line : Lines(1350, 2250, 1520, 8, 75, "Right column goes on")) {
            right.push_back(line);
        }
        fixture.AddTextBlock(0, right);
        const std::string path = fixture.File(name);
        const int format = file.ends_with(".rtf") ? 0 : file.ends_with(".html") ? 14 : 3;
        ASSERT_EQ(fixture.Export(format, path), 0u);
        const std::string text = DocumentText(path, format);
        const std::string description = format == 3    ? "descr=\"" + caption + "\""
                                        : format == 14 ? "alt=\"" + caption + "\""
                                                       : "{\\sv " + caption + "}";
        EXPECT_NE(text.find(description), std::string::npos) << "no description " << description;
        ExpectInOrder(text, {"Left column begins", caption, "Right column goes on"});
        if (format != 3) {
            continue;
        }
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(rendered.Error, "");
        const std::vector<CPdfWord> words = PdfWords(rendered.Pdf);
        const CPdfWord* figure = FindPdfWord(words, "Figure");
        const CPdfWord* below = FindPdfWord(words, "Right");
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(below, nullptr);
        const double points = 72.0 / resolution;
        EXPECT_GE(figure->Top, picture.bottom * points - 2) << "the caption stands above its picture's foot";
        EXPECT_NEAR(figure->Top, captionRect.top * points, 8);
        EXPECT_NEAR(figure->Left, captionRect.left * points, 6);
        EXPECT_GT(below->Top, figure->Bottom);
    }
}

// A chart's figures read as text blocks at its edges (the years under it,
// the values left of it) are its description, not paragraphs of the body;
// its caption below them and the column's text stay text.
TEST(PlacedItems, TheFiguresAtAChartsEdgesDescribeItAndStayOutOfTheText) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
    fixture.AddPicture(0, {1450, 700, 2250, 1300});
    fixture.AddTextBlock(0, {{{1360, 700, 1430, 740}, "250"}, {{1360, 990, 1430, 1030}, "100"}});
    fixture.AddTextBlock(0, {{{1480, 1305, 2200, 1345}, "2000 2001 2002 2003"}});
    fixture.AddTextBlock(0, {{{1450, 1480, 2100, 1530}, "Figure 4. Sales by year."}});
    fixture.AddTextBlock(0, Lines(1350, 2250, 1650, 6, 75, "Right column goes on"));
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = TextsOf(document, "w:t");
    for (const char* figure : {"250", "100", "2001"}) {
        EXPECT_EQ(text.find(figure), std::string::npos) << figure << " in the text";
    }
    ExpectInOrder(text, {"Left column begins", "Figure 4. Sales by year.", "Right column goes on"});
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    const std::string described = document.substr(description, document.find('"', description + 7) - description);
    EXPECT_NE(described.find("2000 2001 2002 2003"), std::string::npos) << described;
    EXPECT_NE(described.find("250"), std::string::npos) << described;
}

// A chart's own words beyond its figures: the names of its key beside it,
// and its years and its axis's title at the head of the column's block under
// it (the layout found them with the column's text), are its description,
// never paragraphs; its caption and the column stay text. A photograph with
// a short line of words under it and no figures at its edge is no chart: the
// line stays text.
TEST(PlacedItems, AChartsKeyAndAxisWordsDescribeItButAPhotographsShortLineStaysText) {
    CExportFixture fixture({{612, 792, "", false}, {612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
    fixture.AddTextBlock(0, {{{1360, 700, 1430, 740}, "100"}, {{1360, 990, 1430, 1030}, "50"}});
    fixture.AddPicture(0, {1450, 700, 2250, 1300});
    fixture.AddTextBlock(
            0, {{{2280, 760, 2400, 800}, "wool"}, {{2280, 830, 2420, 870}, "grain"}, {{2280, 900, 2390, 940}, "salt"}});
    std::vector<CFixtureLine> under = {{{1480, 1310, 2200, 1350}, "1900 1920 1940 1960"},
                                       {{1790, 1370, 1900, 1410}, "year"},
                                       {{1450, 1520, 2100, 1570}, "Figure 1. Tonnes by year."}};
    for (const CFixtureLine& line : Lines(1350, 2250, 1680, 6, 75, "Right column goes on")) {
        under.push_back(line);
    }
    fixture.AddTextBlock(0, under);
    fixture.AddTextBlock(1, Lines(300, 2250, 300, 4, 75, "Second page begins"));
    fixture.AddPicture(1, {300, 700, 1200, 1300});
    fixture.AddTextBlock(1, {{{300, 1330, 700, 1370}, "The mill."}});
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = "|" + TextsOf(document, "w:t") + "|";
    for (const char* label : {"|wool|", "|grain|", "|salt|", "1920", "|year|", "|100|"}) {
        EXPECT_EQ(text.find(label), std::string::npos) << label << " in the text";
    }
    ExpectInOrder(text, {"Left column begins", "Figure 1. Tonnes by year.", "Right column goes on",
                         "Second page begins", "The mill."});
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    const std::string described = document.substr(description, document.find('"', description + 7) - description);
    for (const char* label : {"wool", "salt", "1900 1920", "year", "100"}) {
        EXPECT_NE(described.find(label), std::string::npos) << label << " not in " << described;
    }
}

// A row of short labels set apart along a picture's edge, within a label's
// height of it and across most of it, is the picture's text whatever its
// letters: the months under a bar chart, a table of colours' heads over it
// that the layout found as two blocks, a misread axis of years, a column of
// a heat map's row heads beside it. A caption, a heading under a photograph
// and a row of labels under a third of the edge stay text.
TEST(PlacedItems, ARowOfLabelsAlongAPicturesEdgeDescribesItButACaptionStaysText) {
    const OxObj::CRect picture(1450, 700, 2250, 1300);
    struct CCase {
        const char* Name;
        std::vector<std::vector<CFixtureLine>> Blocks; // each a block, of the layout's caption type below
        std::vector<std::string> Labels;               // in the description, not in the text
        std::vector<std::string> Text;                 // in the text
    };
    const std::string months = "Jan     Feb     Mar     Apr     May     Jun";
    const CCase cases[] = {
            {"months under", {{{{1450, 1310, 2250, 1346}, months}}}, {"Feb", "Jun"}, {}},
            {"heads over in two blocks",
             {{{{1460, 650, 1580, 690}, "M1     M2"}}, {{{1660, 650, 2240, 690}, "M3     M4     M5     M6     M10"}}},
             {"M1", "M2", "M3", "M10"},
             {}},
            {"misread years under", {{{{1450, 1300, 2240, 1340}, "£V17     4yvZu     4Vva4     £ULZ"}}}, {"4yvZu"}, {}},
            {"row heads left",
             {{{{1300, 720, 1430, 760}, "Route 1"},
               {{1300, 900, 1430, 940}, "Route 2"},
               {{1300, 1080, 1430, 1120}, "Route 3"},
               {{1300, 1240, 1430, 1280}, "Route 4"}}},
             {"Route 1", "Route 4"},
             {}},
            {"caption under",
             {{{{1450, 1310, 2200, 1346}, "Figure 2: Wait at the lock by month."}}},
             {},
             {"Figure 2:"}},
            {"heading under", {{{{1450, 1310, 2000, 1370}, "Harbour Lights Return"}}}, {}, {"Harbour Lights"}},
            {"labels under a third", {{{{1450, 1310, 1700, 1346}, "Jan     Feb     Mar"}}}, {}, {"Feb"}},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
        fixture.AddPicture(0, picture);
        for (const std::vector<CFixtureLine>& block : each.Blocks) {
            fixture.AddTextBlock(0, block, 2);
        }
        fixture.AddTextBlock(0, Lines(1350, 2250, 1650, 6, 75, "Right column goes on"));
        const std::string path = fixture.File("labels.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string text = TextsOf(document, "w:t");
        const size_t description = document.find("descr=\"");
        ASSERT_NE(description, std::string::npos);
        const std::string described = document.substr(description, document.find('"', description + 7) - description);
        for (const std::string& label : each.Labels) {
            EXPECT_EQ(text.find(label), std::string::npos) << label << " in the text " << text;
            EXPECT_NE(described.find(label), std::string::npos) << label << " not in " << described;
        }
        for (const std::string& words : each.Text) {
            EXPECT_NE(text.find(words), std::string::npos) << words << " not in the text " << text;
        }
        ExpectInOrder(text, {"Left column begins", "Right column goes on"});
    }
}

// A catalogue's photograph with its caption under it: the product's name
// and size, its number and price, a line of description. A name with a
// figure in it is a caption's words, not a chart's figures: the photograph
// stays a photograph and every line of its caption stays text.
TEST(PlacedItems, AProductsNameWithItsSizeUnderAPhotographStaysText) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 2250, 300, 3, 75, "Spring catalogue begins"));
    fixture.AddPicture(0, {300, 700, 1100, 1500});
    fixture.AddTextBlock(0, {{{305, 1540, 600, 1582}, "Vase, 30 cm"}});
    fixture.AddTextBlock(0, {{{305, 1600, 560, 1630}, "No. 314 20.50"}});
    fixture.AddTextBlock(0, Lines(305, 1100, 1670, 3, 50, "Glazed by hand in the harbour"));
    const std::string path = fixture.File("catalogue.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = TextsOf(document, "w:t");
    ExpectInOrder(text, {"Spring catalogue begins", "Vase, 30 cm", "No. 314 20.50", "Glazed by hand"});
    // The picture keeps its own square: it grows over no line of its caption.
    const size_t extent = document.find("<wp:extent ");
    ASSERT_NE(extent, std::string::npos);
    const std::string size = document.substr(extent, document.find("/>", extent) - extent);
    EXPECT_NE(size.find("cx=\"2438400\" cy=\"2438400\""), std::string::npos) << size;
}

// A chart as a scan's reading hands it over: each figure of its scale a block
// of its own, the axis's title (turned, read as a short line with the scale's
// middle figure) standing over the scale's column, the years under the chart,
// and the axis's title under them read as one paragraph with the caption far
// below it. The title beside the scale, the years and the title under the
// chart describe it; the caption (not in the description) and the columns
// stay text.
TEST(PlacedItems, AnAxisTitleBesideItsScaleAndLabelsReadWithTheCaptionDescribeTheChart) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(254, 1204, 396, 20, 75, "Left column begins"));
    fixture.AddTextBlock(0, {{{1317, 452, 1367, 475}, "100"}});
    fixture.AddTextBlock(0, {{{1272, 708, 1368, 748}, "tonnes 50"}});
    fixture.AddTextBlock(0, {{{1334, 840, 1368, 863}, "25"}});
    fixture.AddPicture(0, {1380, 476, 2184, 977});
    fixture.AddTextBlock(0, {{{1366, 1003, 2010, 1027}, "1900 1920 1940 1960"}});
    fixture.AddTextBlock(
            0, {{{1618, 1051, 1997, 1090}, "year fe"}, {{1261, 1204, 2068, 1241}, "Figure 1. Tonnes of wool by year."}},
            0, true);
    fixture.AddTextBlock(0, Lines(1260, 2160, 1386, 6, 75, "Right column goes on"));
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = "|" + TextsOf(document, "w:t") + "|";
    for (const char* label : {"tonnes 50", "1920", "year fe", "|100|"}) {
        EXPECT_EQ(text.find(label), std::string::npos) << label << " in the text " << text;
    }
    ExpectInOrder(text, {"Left column begins", "Figure 1. Tonnes of wool by year.", "Right column goes on"});
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    const std::string described = document.substr(description, document.find('"', description + 7) - description);
    for (const char* label : {"tonnes 50", "1900 1920", "year", "100"}) {
        EXPECT_NE(described.find(label), std::string::npos) << label << " not in " << described;
    }
    EXPECT_EQ(described.find("Figure 1"), std::string::npos) << described;
}

// The words of the DOCX rendered by LibreOffice, or none when it cannot render.
std::vector<CPdfWord> RenderedWords(CExportFixture& fixture, const std::string& path) {
    if (!CResultRenderer::CanRender(path)) {
        return {};
    }
    const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
    EXPECT_EQ(rendered.Error, "");
    return PdfWords(rendered.Pdf);
}

const CPdfWord* FirstWord(const std::vector<CPdfWord>& words, const std::string& text) {
    const auto at = std::find_if(words.begin(), words.end(), [&text](const CPdfWord& w) { return w.Text == text; });
    return at == words.end() ? nullptr : &*at;
}

// The first word of each of the texts, in their order (null for one not found).
std::vector<const CPdfWord*> FirstWords(const std::vector<CPdfWord>& words, const std::vector<std::string>& texts) {
    std::vector<const CPdfWord*> found;
    for (const std::string& text : texts) {
        found.push_back(FirstWord(words, text));
    }
    return found;
}

// A picture as wide as its column with the column's text above and below it,
// rendered by LibreOffice: the text below starts under the picture's foot
// at its place, the text above stays above the picture.
TEST(PlacedItems, TheTextUnderAPictureAsWideAsItsColumnRendersUnderIt) {
    const OxObj::CRect picture(1350, 760, 2250, 1300);
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
    fixture.AddTextBlock(0, Lines(1350, 2250, 450, 3, 75, "Right column starts"));
    fixture.AddPicture(0, picture);
    fixture.AddTextBlock(0, Lines(1350, 2250, 1380, 8, 75, "Under the picture"));
    const std::string path = fixture.File("under.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::vector<CPdfWord> words = RenderedWords(fixture, path);
    if (words.empty()) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    const CPdfWord* above = FirstWord(words, "Right");
    const CPdfWord* below = FirstWord(words, "Under");
    ASSERT_NE(above, nullptr);
    ASSERT_NE(below, nullptr);
    const double points = 72.0 / resolution;
    EXPECT_LT(above->Bottom, picture.top * points);
    EXPECT_GE(below->Top, picture.bottom * points - 2) << "the text below stands above the picture's foot";
    EXPECT_NEAR(below->Top, 1380 * points, 8);
    EXPECT_NEAR(below->Left, 1350 * points, 6);
}

// The places of the images on the first page of a rendered PDF, in points
// from the top left (as pdftohtml reads them), as left, top, right, bottom.
std::vector<OxObj::CRect> RenderedImages(CExportFixture& fixture, const std::string& pdf) {
    int status = 0;
    const std::string xml = fixture.File("images");
    CResultRenderer::Run({"pdftohtml", "-xml", "-q", "-zoom", "1", "-f", "1", "-l", "1", pdf, xml}, status);
    const std::string text = ReadFile(xml + ".xml");
    const std::regex image("<image top=\"([0-9-]+)\" left=\"([0-9-]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\"");
    std::vector<OxObj::CRect> images;
    for (std::sregex_iterator match(text.begin(), text.end(), image), end; match != end; ++match) {
        const int top = std::stoi((*match)[1].str());
        const int left = std::stoi((*match)[2].str());
        images.emplace_back(left, top, left + std::stoi((*match)[3].str()), top + std::stoi((*match)[4].str()));
    }
    return images;
}

// A picture in the flow of the DOCX (as wide as its column) at the top of
// the page, the text under it, rendered by LibreOffice: the picture stands
// whole at its place, not shifted up off the page with its top cut, and the
// text goes on under its foot.
TEST(PlacedItems, APictureInTheFlowRendersWholeAtItsPlace) {
    const OxObj::CRect picture(300, 150, 2250, 1000);
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddPicture(0, picture);
    fixture.AddTextBlock(0, Lines(300, 2250, 1100, 4, 75, "Body below begins"));
    const std::string path = fixture.File("flow.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    ASSERT_EQ(Count(ReadPackage(path).at("word/document.xml"), "<wp:inline"), 1);
    if (!CResultRenderer::CanRender(path) || !CResultRenderer::HasProgram("pdftohtml")) {
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    }
    const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
    ASSERT_EQ(rendered.Error, "");
    const std::vector<OxObj::CRect> images = RenderedImages(fixture, rendered.Pdf);
    ASSERT_EQ(images.size(), 1u);
    const double points = 72.0 / resolution;
    EXPECT_NEAR(images[0].top, picture.top * points, 6);
    EXPECT_NEAR(images[0].left, picture.left * points, 6);
    EXPECT_NEAR(images[0].Height(), picture.Height() * points, 3);
    const CPdfWord* below = FirstWord(PdfWords(rendered.Pdf), "Body");
    ASSERT_NE(below, nullptr);
    EXPECT_GE(below->Top, images[0].bottom - 2) << "the text below stands above the picture's foot";
}

// A chart as wide as its column, the figures of its scale at its left as a
// block of one number a line (its "0" shorter, so farther from the chart
// than the rest) and its caption under it: the figures all describe the
// chart and none is text or placed on the page; rendered by LibreOffice the
// caption stands under the chart at its place, not in the white above it.
TEST(PlacedItems, AChartsScaleDescribesItAndItsCaptionRendersUnderIt) {
    const OxObj::CRect chart(1460, 760, 2250, 1300);
    const OxObj::CRect captionRect(1350, 1420, 2000, 1470);
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
    std::vector<CFixtureLine> scale;
    for (int i = 0; i < 6; i++) {
        const int top = 760 + i * 100;
        scale.push_back(i < 5 ? CFixtureLine{{1355, top, 1425, top + 40}, std::to_string(250 - 50 * i)}
                              : CFixtureLine{{1352, top, 1375, top + 40}, "0"});
    }
    fixture.AddTextBlock(0, scale);
    fixture.AddPicture(0, chart);
    fixture.AddTextBlock(0, {{captionRect, "Figure 8. Prices by month."}});
    fixture.AddTextBlock(0, Lines(1350, 2250, 1560, 6, 75, "Right column goes on"));
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = TextsOf(document, "w:t");
    for (const char* figure : {"250", "100", "0|"}) {
        EXPECT_EQ(("|" + text).find(std::string("|") + figure), std::string::npos) << figure << " in the text";
    }
    EXPECT_EQ(Count(document, "<w:framePr"), 0);
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    const std::string described = document.substr(description, document.find('"', description + 7) - description);
    EXPECT_NE(described.find("50 0"), std::string::npos) << described;
    const std::vector<CPdfWord> words = RenderedWords(fixture, path);
    if (words.empty()) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    const CPdfWord* figure = FirstWord(words, "Figure");
    const CPdfWord* below = FirstWord(words, "Right");
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(below, nullptr);
    const double points = 72.0 / resolution;
    EXPECT_GE(figure->Top, chart.bottom * points - 2) << "the caption stands above the chart's foot";
    EXPECT_NEAR(figure->Top, captionRect.top * points, 8);
    EXPECT_GT(below->Top, figure->Bottom);
}

TEST(PlacedItems, FlowingTextKeepsACaptionWithItsPictureAndPlacesNothing) {
    CExportFixture fixture({{612, 792, "", false}});
    AddPageWithPlacedItems(fixture);
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
    const std::string path = fixture.File("flowing.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<wp:anchor"), 0);
    EXPECT_EQ(Count(document, "<w:framePr"), 0);
    ASSERT_EQ(Count(document, "<wp:inline"), 2);
    // The line below the second picture comes right after it, not at the end.
    const size_t second = document.find("<wp:inline", document.find("<wp:inline") + 1);
    const size_t caption = document.find("Figure two");
    EXPECT_GT(caption, second);
    EXPECT_LT(caption, document.find("Body below begins"));
}

namespace {

// Three paragraphs of 12-point prose, each of three lines, one in each face.
CTestPage ThreeFacesPage() {
    static const char* const lines[] = {"The river rose through the night and by morning",
                                        "the lower fields of the valley were under water,",
                                        "while the mill on the hill stayed dry and busy."};
    CTestPage page{612, 792, "", false};
    const char* const fonts[] = {"/F2", "/F1", "/F3"};
    for (int f = 0; f < 3; f++) {
        for (int l = 0; l < 3; l++) {
            page.content += std::string("BT ") + fonts[f] + " 12 Tf 72 " + std::to_string(700 - f * 160 - l * 16) +
                            " Td (" + lines[l] + ") Tj ET\n";
        }
    }
    return page;
}

// The face of the document paragraph that holds the text: its run's fonts, or
// "default" when it keeps the document's.
std::string FaceOf(const std::string& document, const std::string& text) {
    const size_t at = document.rfind(text);
    if (at == std::string::npos) {
        return "missing";
    }
    const size_t paragraph = document.rfind("<w:p>", at);
    const std::string head = document.substr(paragraph, at - paragraph);
    const std::smatch match = [&] {
        std::smatch found;
        std::regex_search(head, found, std::regex("<w:rFonts w:ascii=\"([^\"]+)\""));
        return found;
    }();
    return match.empty() ? "default" : match[1].str();
}

} // namespace

TEST(PlacedItems, RecognisedTextKeepsItsFace) {
    CExportFixture fixture({ThreeFacesPage()});
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("faces.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    // Each paragraph holds the same words: the n-th "river" is paragraph n's.
    std::vector<std::string> faces;
    for (size_t at = document.find("river"); at != std::string::npos; at = document.find("river", at + 1)) {
        faces.push_back(FaceOf(document.substr(0, at + 5), "river"));
    }
    EXPECT_EQ(faces, (std::vector<std::string>{"default", "Arial", "Courier New"}));
    // And its size: each face was set at 12 points (half points in the document).
    const std::regex size("<w:sz w:val=\"([0-9]+)\"/></w:rPr><w:t xml:space=\"preserve\">The river");
    std::vector<int> sizes;
    for (std::sregex_iterator match(document.begin(), document.end(), size), end; match != end; ++match) {
        sizes.push_back(std::stoi((*match)[1].str()));
    }
    ASSERT_EQ(sizes.size(), 3u);
    for (size_t f = 0; f < sizes.size(); f++) {
        EXPECT_NEAR(sizes[f], 24, 1) << "face " << f;
    }
}

// A book page scanned in grey at 150 dpi, lying a quarter turn: a paragraph
// set ragged beside a photograph comes as one paragraph a line, and one of
// those lines ("and was the record river and and the the the") falls at one
// pitch by chance. It keeps the face and size of the lines around it, so that
// it neither turns monospace nor runs on to the photograph's edge.
TEST(PlacedItems, ALineBesideAPictureKeepsTheFaceOfTheLinesAroundIt) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) + "/layout/book-page-photograph-beside-text-grey-scan.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("book.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(document.find("Courier New"), std::string::npos);
    // The sizes of the runs of the page's text (the page's table, set in a
    // size of its own, aside), and the size of the line that fell at one pitch.
    std::string text = document;
    for (size_t at = text.find("<w:tbl>"); at != std::string::npos; at = text.find("<w:tbl>", at)) {
        const size_t end = text.find("</w:tbl>", at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 8 - at);
    }
    const std::regex run("<w:sz w:val=\"([0-9]+)\"/></w:rPr><w:t xml:space=\"preserve\">([^<]*)");
    std::map<int, int> sizes;
    int line = 0;
    for (std::sregex_iterator match(text.begin(), text.end(), run), end; match != end; ++match) {
        const int size = std::stoi((*match)[1].str());
        sizes[size]++;
        line = (*match)[2].str().find("record river") != std::string::npos ? size : line;
    }
    ASSERT_NE(line, 0) << "the line is not in the document";
    const auto most = std::max_element(sizes.begin(), sizes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(line, most->first);
}

} // namespace EngineTesting

namespace EngineTesting {

namespace {

// The paragraph of the DOCX that holds the text, whole.
std::string ParagraphHolding(const std::string& document, const std::string& text) {
    const size_t at = document.find(text);
    if (at == std::string::npos) {
        return {};
    }
    size_t start = 0;
    for (const char* open : {"<w:p>", "<w:p "}) {
        const size_t found = document.rfind(open, at);
        start = found == std::string::npos ? start : std::max(start, found);
    }
    const size_t end = document.find("</w:p>", at);
    return document.substr(start, end - start);
}

// A paragraph's lines, 48 pixels high every 75, named by their number: the first indented, the last
// ending at lastRight.
std::vector<CFixtureLine> NumberedLines(const std::string& name, int left, int right, int top, int count, int indent,
                                        int lastRight) {
    std::vector<CFixtureLine> result;
    for (int k = 0; k < count; k++) {
        result.push_back(
                {{left + (k == 0 ? indent : 0), top + 75 * k, k + 1 == count ? lastRight : right, top + 75 * k + 48},
                 name + std::to_string(k + 1) + " goes on and on"});
    }
    return result;
}

// The paragraph of the DOCX that starts with `first` holds the texts in this order, in the flow (in no
// frame); it is returned, empty where there is none.
std::string ExpectParagraphHolds(const std::string& document, const char* first,
                                 const std::vector<const char*>& holds) {
    SCOPED_TRACE(first);
    const std::string paragraph = ParagraphHolding(document, first);
    EXPECT_FALSE(paragraph.empty());
    size_t at = paragraph.find(first);
    for (const char* text : holds) {
        const size_t found = paragraph.find(text);
        EXPECT_NE(found, std::string::npos) << text << " is not in the paragraph";
        if (found == std::string::npos) {
            break;
        }
        EXPECT_GT(found, at) << text << " out of order";
        at = found;
    }
    EXPECT_EQ(paragraph.find("<w:framePr"), std::string::npos);
    return paragraph;
}

} // namespace

// A book page's paragraph wrapped round a picture set in its column, as the layout reads it: a block a
// line beside the picture, in a reading order that puts the first line after the picture's caption and
// the last two lines after the paragraph under the picture, and the paragraph's end under the picture.
// The lines beside the picture and those under it are one paragraph, in their order, in the flow (no
// frame a line), its indents those of the text beside the picture; the picture is anchored with the text
// wrapped beside it as far from it as on the page, its caption under it, and the next paragraph stays a
// paragraph of its own. With the
// picture set right the lines stand left of it. On a page of two columns a column beside a picture in
// the other is no text wrapped round it: its lines stay apart from the paragraph under the picture.
TEST(PlacedItems, AParagraphWrappedRoundAPictureIsOneParagraphInItsOrder) {
    struct Case {
        const char* name;
        OxObj::CRect picture;
        int besideLeft;
        int besideRight;
        int aboveRight; // the right edge of the paragraph above and of the one under the picture
        bool joined;
    };
    const Case cases[] = {
            {"a picture set left", {300, 1000, 1100, 1430}, 1160, 2250, 2250, true},
            {"a picture set right", {1450, 1000, 2250, 1430}, 300, 1390, 2250, true},
            {"a picture in the left column of two", {300, 1000, 1100, 1430}, 1200, 2250, 1100, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const int columnLeft = 300;
        CExportFixture fixture({{612, 792, "", false}});
        std::vector<CFixtureLine> above;
        for (int k = 0; k < 6; k++) {
            above.push_back({{columnLeft, 450 + 75 * k, each.aboveRight, 498 + 75 * k}, "above the picture"});
        }
        fixture.AddTextBlock(0, above, 0, true);
        fixture.AddPicture(0, each.picture);
        fixture.AddTextBlock(0, {{{each.picture.left + 50, 1450, each.picture.right - 50, 1495}, "Caption here"}}, 2);
        // Seven lines beside the picture, the first indented, the last full.
        const auto beside = [&](int k) {
            const int indent = k == 0 ? 60 : 0;
            return std::vector<CFixtureLine>{{{each.besideLeft + indent, 980 + 75 * k, each.besideRight, 1028 + 75 * k},
                                              "beside" + std::to_string(k + 1) + " goes on"}};
        };
        fixture.AddTextBlock(0, beside(0));
        for (int k = 1; k < 5; k++) {
            fixture.AddTextBlock(0, beside(k));
        }
        std::vector<CFixtureLine> under;
        for (int k = 0; k < 3; k++) {
            const int end = k == 2 ? 1200 : each.aboveRight;
            under.push_back(
                    {{columnLeft, 1505 + 75 * k, end, 1553 + 75 * k}, "under" + std::to_string(k + 1) + " goes on"});
        }
        fixture.AddTextBlock(0, under, 0, true);
        std::vector<CFixtureLine> next;
        for (int k = 0; k < 3; k++) {
            next.push_back({{columnLeft + (k == 0 ? 60 : 0), 1730 + 75 * k, each.aboveRight, 1778 + 75 * k},
                            "next paragraph"});
        }
        fixture.AddTextBlock(0, next, 0, true);
        fixture.AddTextBlock(0, beside(5));
        fixture.AddTextBlock(0, beside(6));
        const std::string path = fixture.File("wrapped.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string paragraph = ParagraphHolding(document, "beside1");
        ASSERT_FALSE(paragraph.empty());
        std::vector<size_t> places;
        for (const char* text : {"beside1", "beside2", "beside5", "beside6", "beside7", "under1", "under3"}) {
            places.push_back(paragraph.find(text));
        }
        if (!each.joined) {
            EXPECT_EQ(places[1], std::string::npos) << "the lines of the column beside were joined";
            EXPECT_EQ(places[5], std::string::npos) << "the column beside went on into the other's text";
            continue;
        }
        EXPECT_EQ(Count(document, "<wp:anchor"), 1);
        EXPECT_EQ(Count(document, "<wp:wrapSquare"), 1);
        for (size_t k = 0; k < places.size(); k++) {
            ASSERT_NE(places[k], std::string::npos) << "line " << k << " is not in the paragraph";
            EXPECT_TRUE(k == 0 || places[k] > places[k - 1]) << "line " << k << " out of order";
        }
        // The text keeps off the picture by the page's white beside it (the first line's indent aside),
        // on the side the text passes; the other side, at the column's edge, has none.
        const std::string gap = std::to_string(60 * 914400 / resolution);
        const bool setLeft = each.besideLeft > each.picture.right;
        const size_t anchor = document.find("<wp:anchor ");
        ASSERT_NE(anchor, std::string::npos);
        const std::string anchorTag = document.substr(anchor, document.find('>', anchor) - anchor);
        EXPECT_NE(anchorTag.find(std::string(setLeft ? "distR" : "distL") + "=\"" + gap + "\""), std::string::npos)
                << anchorTag;
        EXPECT_NE(anchorTag.find(std::string(setLeft ? "distL" : "distR") + "=\"0\""), std::string::npos) << anchorTag;
        EXPECT_EQ(paragraph.find("<w:framePr"), std::string::npos);
        EXPECT_EQ(paragraph.find("next paragraph"), std::string::npos);
        EXPECT_EQ(paragraph.find("Caption here"), std::string::npos);
        // Its indents are the text's own beside the picture: a first line's indent of 60 pixels at most.
        const std::regex indent("w:(left|firstLine|hanging)=\"([0-9]+)\"");
        for (std::sregex_iterator match(paragraph.begin(), paragraph.end(), indent), end; match != end; ++match) {
            EXPECT_LE(std::stoi((*match)[2].str()), 60 * 1440 / resolution + 20) << (*match)[0].str();
        }
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// Ragged lines beside a picture set right, each a paragraph of its own (a book page's photograph with
// the text set ragged beside it): an indented first line keeps its indent and its left alignment, not
// centred as a line that the room beside the picture would widen to the column's edge.
TEST(PlacedItems, ALoneIndentedLineBesideAPictureSetRightStaysLeftAligned) {
    CExportFixture fixture({{612, 792, "", false}});
    std::vector<CFixtureLine> above;
    for (int k = 0; k < 4; k++) {
        above.push_back({{300, 450 + 75 * k, 2250, 498 + 75 * k}, "above the picture"});
    }
    fixture.AddTextBlock(0, above, 0, true);
    fixture.AddPicture(0, {1500, 800, 2250, 1400});
    const int rights[] = {1380, 1250, 1400, 1180, 1330};
    for (int k = 0; k < 5; k++) {
        fixture.AddTextBlock(0, {{{k == 0 ? 360 : 300, 820 + 75 * k, rights[k], 868 + 75 * k},
                                  "ragged" + std::to_string(k + 1) + " line"}});
    }
    const std::string path = fixture.File("ragged.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string first = ParagraphHolding(document, "ragged1");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find("w:val=\"center\""), std::string::npos) << first;
    EXPECT_EQ(first.find("w:val=\"right\""), std::string::npos) << first;
}

// A photograph set on the gutter of two columns, the text of both wrapped round it, as the layout
// reads the left column: its paragraph over the photograph, whose last line is full, runs on into
// the lines beside it, which come a block a line and end with a short line far from the photograph;
// an indented line beside it starts the next paragraph, which goes on under the photograph at the
// column's full width. The right column's paragraph runs on beside the photograph in one block. The
// text on both sides is the page's paragraphs, justified as the page sets them, the photograph
// anchored once; RTF anchors it as a shape the text wraps, and HTML writes its caption after it.
TEST(PlacedItems, TheTextOnBothSidesOfAPhotographOnTheGutterKeepsThePagesParagraphs) {
    CExportFixture fixture({{612, 792, "", false}});
    const auto lines = NumberedLines;
    fixture.AddTextBlock(0, lines("above", 300, 1200, 600, 4, 60, 1200), 0, true);
    fixture.AddTextBlock(0, lines("right", 1350, 2250, 600, 4, 60, 2250), 0, true);
    fixture.AddPicture(0, {900, 900, 1650, 1380});
    fixture.AddTextBlock(0, {{{950, 1395, 1600, 1430}, "Photograph caption"}}, 2);
    // Beside the photograph on the left: five full lines and a short one, a block each, then the
    // next paragraph's indented first line and its second.
    for (int k = 0; k < 6; k++) {
        fixture.AddTextBlock(0, {{{300, 900 + 75 * k, k == 5 ? 420 : 840, 948 + 75 * k},
                                  "beside" + std::to_string(k + 1) + (k == 5 ? " end." : " goes on")}});
    }
    fixture.AddTextBlock(0, lines("second", 300, 840, 1350, 2, 60, 840), 0, true);
    fixture.AddTextBlock(0, lines("wrapped", 1710, 2250, 900, 8, 0, 2250), 0, true);
    fixture.AddTextBlock(0, lines("under", 300, 1200, 1500, 3, 0, 700), 0, true);
    fixture.AddTextBlock(0, lines("closing", 1350, 2250, 1500, 3, 60, 1800), 0, true);
    const std::string path = fixture.File("gutter.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<wp:anchor"), 1);
    struct Paragraph {
        const char* first;
        std::vector<const char*> holds; // in this order
        const char* notHeld;
    };
    const Paragraph paragraphs[] = {
            {"above1", {"above4", "beside1", "beside3", "beside5", "beside6 end."}, "second1"},
            {"second1", {"second2", "under1", "under3"}, "closing1"},
            {"right1", {"right4", "wrapped1", "wrapped8"}, "closing1"},
    };
    for (const Paragraph& each : paragraphs) {
        const std::string paragraph = ExpectParagraphHolds(document, each.first, each.holds);
        EXPECT_EQ(paragraph.find(each.notHeld), std::string::npos) << each.notHeld;
        EXPECT_NE(paragraph.find("<w:jc w:val=\"both\"/>"), std::string::npos) << paragraph;
    }
    // The RTF anchors the photograph as a shape in the left column after the paragraph it interrupts,
    // the text of both columns wrapped round it on both sides, instead of a frame in that column.
    const std::string rtfPath = fixture.File("gutter.rtf");
    ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
    const std::string rtf = ReadFile(rtfPath);
    EXPECT_EQ(Count(rtf, "{\\shp{"), 1);
    EXPECT_EQ(Count(rtf, "\\pict"), 1);
    const size_t shape = rtf.find("{\\shp{");
    ASSERT_NE(shape, std::string::npos);
    EXPECT_NE(rtf.find("\\shpwr2\\shpwrk0", shape), std::string::npos);
    EXPECT_LT(shape, rtf.find("\\column")) << "the photograph is anchored after the first column";
    ExpectInOrder(rtf, {"above1", "beside6 end.", "{\\shp{", "second1"});
    EXPECT_EQ(rtf.find("\\absh-"), std::string::npos) << "the photograph stands in a frame";
    // The HTML has the photograph's caption right after it, once.
    const std::string htmlPath = fixture.File("gutter.html");
    ASSERT_EQ(fixture.Export(14, htmlPath), 0u);
    const std::string html = ReadFile(htmlPath);
    EXPECT_EQ(Count(html, "<p class=\"caption\""), 1);
    const size_t image = html.find("<img ");
    ASSERT_NE(image, std::string::npos);
    const size_t caption = html.find("<p class=\"caption\"");
    EXPECT_GT(caption, image);
    EXPECT_EQ(html.find("<p", image + 1), caption) << "text between them";
    EXPECT_NE(html.find("Photograph caption", caption), std::string::npos);
}

// A photograph on the gutter of the second and third of three columns, its caption under it in the
// layout's body type, as a 200 dpi newspaper page reads. Left of it the second column's narrow lines,
// a block each, end where their words do: a lone long word ends short wherever the next line's first
// word would not have fitted after it, so that most of them stop short of the justified edge. Right
// of it the layout reads the third column's text beside and under the photograph as one block, under
// the paragraph above whose last line is full. Each column runs on from above the photograph, beside
// it and its caption, to under it in one justified paragraph, as the page sets it.
TEST(PlacedItems, AColumnRunsOnRoundAPhotographOnTheGutterInOneParagraph) {
    CExportFixture fixture({{612, 792, "", false}});
    const auto lines = NumberedLines;
    fixture.AddTextBlock(0, lines("first", 300, 1000, 300, 30, 60, 700), 0, true);
    fixture.AddPicture(0, {1400, 1000, 2150, 1500});
    fixture.AddTextBlock(0, {{{1450, 1515, 2000, 1550}, "Tea in the room"}});
    // The second column, one block: above the photograph, beside it on the left full lines of two
    // words and lone long words that end short, and under it.
    std::vector<CFixtureLine> second = lines("above", 1050, 1750, 300, 9, 60, 1750);
    for (int k = 0; k < 9; k++) {
        const bool lone = k % 2 == 1 && k < 8;
        const std::string text = lone ? "marked" + std::to_string(k + 1) : "wide" + std::to_string(k + 1) + " was";
        second.push_back({{1050, 975 + 75 * k, lone ? 1285 : 1340, 1023 + 75 * k}, text});
    }
    for (const CFixtureLine& line : lines("under", 1050, 1750, 1650, 12, 0, 1400)) {
        second.push_back(line);
    }
    fixture.AddTextBlock(0, second, 0, true);
    // The third column, one block: the paragraph above ends with a full line, the next runs on
    // beside the photograph and under it.
    std::vector<CFixtureLine> third = lines("high", 1800, 2500, 300, 9, 60, 2500);
    for (const auto& part :
         {lines("flow", 2210, 2500, 975, 9, 0, 2500), lines("tail", 1800, 2500, 1650, 12, 0, 2200)}) {
        third.insert(third.end(), part.begin(), part.end());
    }
    fixture.AddTextBlock(0, third, 0, true);
    const std::string path = fixture.File("gutter3.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    struct Paragraph {
        const char* first;
        std::vector<const char*> holds; // in this order
    };
    const Paragraph paragraphs[] = {
            {"above1", {"above9", "wide1", "marked2", "wide5", "marked8", "wide9", "under1", "under12"}},
            {"high1", {"high9", "flow1", "flow9", "tail1", "tail12"}},
    };
    for (const Paragraph& each : paragraphs) {
        const std::string paragraph = ExpectParagraphHolds(document, each.first, each.holds);
        EXPECT_EQ(paragraph.find("Tea in the room"), std::string::npos);
    }
}

// A two-column magazine page scanned in colour at 150 dpi, a photograph on the
// gutter and the text wrapped round it on both sides: the lines beside the
// photograph come one a paragraph, and on the blur of the scan the few stems of
// a line may lose their serifs. Every line of the body's size keeps the body's
// face: a line set in a wider face would not fit beside the photograph, which
// the text flow would then carry onto a page of its own.
TEST(PlacedItems, LinesBesideAPictureOnASoftScanKeepTheBodyFace) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) +
                           "/layout/two-columns-with-a-photograph-on-the-gutter-colour-150-dpi-scan.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("magazine.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    // Each run's face (empty: the document's serif face) and size.
    const std::regex run("<w:rPr>(<w:rFonts w:ascii=\"([^\"]+)\"[^>]*/>)?(<w:[bi]/>)*<w:sz w:val=\"([0-9]+)\"/></w:rPr>"
                         "<w:t xml:space=\"preserve\">([^<]*)");
    std::map<int, int> sizes;
    std::vector<std::pair<int, std::string>> sans;
    for (std::sregex_iterator match(document.begin(), document.end(), run), end; match != end; ++match) {
        const int size = std::stoi((*match)[4].str());
        sizes[size]++;
        if ((*match)[2].str() == "Arial") {
            sans.emplace_back(size, (*match)[5].str());
        }
    }
    ASSERT_FALSE(sizes.empty()) << "no text in the document";
    const int body = std::max_element(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                     })->first;
    for (const auto& [size, text] : sans) {
        EXPECT_NE(size, body) << "a line of the body is set in another face: " << text;
    }
}

// The words the recognition read inside a chart (its shares inside the
// drawing, its scale's title up the axis, turned) describe it with its
// labels, once each; the piece of the turned title that the layout read as a
// label's word (its "o" as "2") is left out. None of them reaches the text.
TEST(PlacedItems, TheWordsReadInsideAChartDescribeItWithoutThePiecesOfTurnedLetters) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1200, 450, 20, 75, "Left column begins"));
    fixture.AddPicture(0, {1370, 700, 2250, 1300});
    fixture.AddTextBlock(0, {{{1375, 990, 1445, 1030}, "2 50"}});
    fixture.AddTextBlock(0, {{{1480, 1305, 2200, 1345}, "2000 2001 2002"}});
    fixture.AddTextBlock(0, {{{1450, 1480, 2100, 1530}, "Figure 4. Sales by year."}});
    fixture.AddTextBlock(0, Lines(1350, 2250, 1650, 6, 75, "Right column goes on"));
    auto* page = dynamic_cast<Engine::CBatchPage*>(fixture.Page(0));
    ASSERT_NE(page, nullptr);
    auto kept = std::make_shared<Engine::Export::CWordMeasures>();
    kept->SetPictureWords({{{1376, 880, 1394, 1140}, u"Tonnes", true},
                           {{1410, 990, 1445, 1030}, u"50", false},
                           {{1800, 1000, 1880, 1040}, u"36%", false},
                           {{1900, 1100, 1990, 1140}, u"hay", false}});
    page->KeepWordMeasures(page->GetLayoutPage(), kept);
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const std::string text = TextsOf(document, "w:t");
    for (const char* word : {"Tonnes", "36%", "hay", "2001"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in the text";
    }
    ExpectInOrder(text, {"Left column begins", "Figure 4. Sales by year.", "Right column goes on"});
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    const std::string described = document.substr(description, document.find('"', description + 7) - description);
    for (const char* word : {"Tonnes", "36%", "hay", "2000 2001 2002", "50"}) {
        EXPECT_NE(described.find(word), std::string::npos) << word << " not in " << described;
    }
    EXPECT_EQ((" " + described.substr(7) + " ").find(" 2 "), std::string::npos) << described;
    EXPECT_EQ(described.find("50"), described.rfind("50")) << described;
}

} // namespace EngineTesting

namespace EngineTesting {

// Two columns under a title, broken by a pull quote across both in the middle of the page that the
// layout reads after the first column's text above it, then the first column's text below it, then
// the second column, top and bottom; a running head and foot with the page number. The DOCX keeps
// the quote in the columns' section, between the first column's text above and below it, in the flow
// at its width on the page: rendered by LibreOffice it fills one page, the second column starts at
// its top and the quote and the text under it stand at their height.
TEST(PlacedItems, APullQuoteAcrossTwoColumnsStaysBetweenThemOnOnePage) {
    // A column's lines of body text, each as wide as the column.
    const auto column = [](int left, int top, int count, const std::string& first) {
        std::vector<CFixtureLine> lines;
        for (int i = 0; i < count; i++) {
            const std::string text = i == 0 ? first : "and the line goes on with words of the text";
            lines.push_back({{left, top + i * 55, left + 947, top + i * 55 + 34}, text});
        }
        return lines;
    };
    const std::string quote = "Quoted: the buses will run for the early trains.";
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{270, 141, 717, 171}, "THE HARBOUR QUARTERLY"}});
    fixture.AddTextBlock(0, {{{2264, 142, 2280, 165}, "3"}});
    fixture.AddTextBlock(0, {{{270, 276, 1854, 377}, "Winter Work on the Gorge Line"}});
    fixture.AddTextBlock(0, {{{271, 428, 691, 476}, "Report by Owen Pryce"}});
    fixture.AddTextBlock(0, column(268, 548, 17, "Above the quote on the left we read"), 0, true);
    fixture.AddTextBlock(0, {{{510, 1561, 2046, 1616}, quote}});
    fixture.AddTextBlock(0, column(268, 1824, 22, "Below the quote on the left we read"), 0, true);
    fixture.AddTextBlock(0, column(1334, 548, 17, "Right column above the quote we read"), 0, true);
    fixture.AddTextBlock(0, column(1334, 1816, 22, "Right column below the quote we read"), 0, true);
    fixture.AddTextBlock(0, {{{269, 3141, 625, 3172}, "The Harbour Quarterly"}});
    fixture.AddTextBlock(0, {{{2263, 3143, 2279, 3166}, "3"}});
    const std::string path = fixture.File("quote.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const size_t above = document.find("Above the quote");
    const size_t at = document.find(quote);
    const size_t below = document.find("Below the quote");
    const size_t columnBreak = document.find("<w:br w:type=\"column\"/>");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(columnBreak, std::string::npos);
    EXPECT_TRUE(above < at && at < below && below < columnBreak) << "the quote is not read in the first column";
    // No section ends between the first column's text above the quote and the column break.
    EXPECT_EQ(document.find("<w:sectPr", above), document.find("<w:sectPr", columnBreak));
    const std::string quoteParagraph = document.substr(document.rfind("<w:p>", at), at - document.rfind("<w:p>", at));
    EXPECT_EQ(quoteParagraph.find("<w:framePr"), std::string::npos) << quoteParagraph;

    if (!CResultRenderer::CanRender(path)) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
    ASSERT_EQ(rendered.Error, "");
    EXPECT_EQ(rendered.PageCount, 1);
    const std::vector<CPdfWord> words = PdfWords(rendered.Pdf);
    const double points = 72.0 / resolution;
    const std::vector<const CPdfWord*> found = FirstWords(words, {"Right", "Quoted:", "Below"});
    ASSERT_EQ(std::count(found.begin(), found.end(), nullptr), 0);
    const CPdfWord* right = found[0];
    const CPdfWord* quoted = found[1];
    const CPdfWord* under = found[2];
    EXPECT_NEAR(right->Top, 548 * points, 8) << "the second column does not start at its top";
    EXPECT_NEAR(quoted->Top, 1561 * points, 10);
    EXPECT_GE(under->Top, quoted->Bottom) << "the text under the quote is set over it";
    EXPECT_NEAR(under->Top, 1824 * points, 12);
}

// A product sheet: its title over a photograph with a ruled table of the product's details beside
// it, the text under both, the table read first. The title comes first in every format, over both,
// and in the DOCX rendered by LibreOffice the title stands over the photograph at its place and the
// table beside it at its place.
TEST(PlacedItems, ATitleOverAPhotographAndTheTableBesideItStaysOverBoth) {
    const OxObj::CRect photo(158, 379, 1428, 1387);
    const OxObj::CRect title(171, 156, 1256, 261);
    const CFixtureTable table{{391, 483, 575, 667, 759, 850},
                              {1490, 1880, 2376},
                              {"Size", "A2 framed", "Paper", "cotton rag", "Edition", "forty", "Price", "120 each",
                               "Ships", "five days"}};
    const auto addSheet = [&](CExportFixture& fixture) {
        fixture.AddTable(0, table);
        fixture.AddTextBlock(0, {{title, "Wildlife Print No. 14"}});
        fixture.AddPicture(0, photo);
        fixture.AddTextBlock(0, Lines(174, 2383, 1501, 18, 75, "Text under both begins"), 0, true);
    };
    {
        SCOPED_TRACE("flowing text");
        CExportFixture fixture({{612, 792, "", false}});
        addSheet(fixture);
        fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
        const std::string path = fixture.File("flowing.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        ExpectInOrder(ReadPackage(path).at("word/document.xml"),
                      {"Wildlife Print No. 14", "<wp:inline", "Size", "Text under both begins"});
    }
    for (const CFormatCase& format : formatCases) {
        SCOPED_TRACE(format.Name);
        CExportFixture fixture({{612, 792, "", false}});
        addSheet(fixture);
        const std::string path = fixture.File(format.Name);
        ASSERT_EQ(fixture.Export(format.Format, path), 0u);
        ExpectInOrder(DocumentText(path, format.Format),
                      {"Wildlife Print No. 14", "Size", "five days", "Text under both begins"});
        if (format.Format != 3) {
            continue;
        }
        if (!CResultRenderer::CanRender(path) || !CResultRenderer::HasProgram("pdftohtml")) {
            GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
        }
        const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(rendered.Error, "");
        EXPECT_EQ(rendered.PageCount, 1);
        const std::vector<CPdfWord> words = PdfWords(rendered.Pdf);
        const double points = 72.0 / resolution;
        const std::vector<const CPdfWord*> found = FirstWords(words, {"Wildlife", "Size", "Text"});
        ASSERT_EQ(std::count(found.begin(), found.end(), nullptr), 0);
        const CPdfWord* head = found[0];
        const CPdfWord* cell = found[1];
        const CPdfWord* under = found[2];
        EXPECT_NEAR(head->Top, title.top * points, 8);
        EXPECT_LT(head->Bottom, photo.top * points);
        EXPECT_NEAR(cell->Top, table.RowEdges.front() * points, 12) << "the table is not beside the photograph";
        EXPECT_GE(cell->Left, photo.right * points);
        EXPECT_NEAR(under->Top, 1501 * points, 12) << "the text under both is not at its place";
        const std::vector<OxObj::CRect> images = RenderedImages(fixture, rendered.Pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NEAR(images[0].top, photo.top * points, 12);
        EXPECT_NEAR(images[0].left, photo.left * points, 6);
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// Three columns under a title across the page, the middle one broken by a boxed pull quote centred
// in it, under a paragraph whose last line holds one short word ("a."), which the paragraphs'
// finder sets apart. The DOCX keeps the three columns side by side in one section, the quote read
// in the middle column between its text above and below it: rendered by LibreOffice, one page.
TEST(PlacedItems, APullQuoteInTheMiddleColumnUnderAShortLineKeepsTheColumnsSideBySide) {
    const auto column = [](int left, int right, int top, int count, const std::string& first) {
        std::vector<CFixtureLine> lines;
        for (int i = 0; i < count; i++) {
            const std::string text = i == 0 ? first : "and the line goes on with words of the text";
            lines.push_back({{left, top + i * 44, right, top + i * 44 + 30}, text});
        }
        return lines;
    };
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{278, 192, 2297, 325}, "Readers return to the reading rooms"}});
    fixture.AddTextBlock(0, column(205, 884, 360, 32, "First column we read"), 0, true);
    std::vector<CFixtureLine> middle = column(946, 1621, 362, 14, "Middle column above the quote");
    middle.push_back({{950, 978, 990, 1008}, "a."});
    fixture.AddTextBlock(0, middle, 0, true);
    fixture.AddTextBlock(0, {{{1085, 1115, 1470, 1170}, "Quoted: we open every"},
                             {{1030, 1180, 1520, 1235}, "morning, even in the"},
                             {{980, 1240, 1575, 1290}, "coldest weeks of winter."}});
    fixture.AddTextBlock(0, column(936, 1612, 1361, 20, "Middle column below the quote"), 0, true);
    fixture.AddTextBlock(0, column(1670, 2355, 367, 44, "Last column we read"), 0, true);
    const std::string path = fixture.File("quote.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const size_t first = document.find("First column");
    const size_t above = document.find("Middle column above");
    const size_t quote = document.find("Quoted:");
    const size_t below = document.find("Middle column below");
    const size_t last = document.find("Last column");
    ASSERT_NE(last, std::string::npos);
    EXPECT_TRUE(first < above && above < quote && quote < below && below < last) << "the columns are read out of order";
    // One section ends after the title and the next after the last column: the columns share it.
    const size_t columnsSection = document.find("<w:sectPr", first);
    EXPECT_GT(columnsSection, last) << "a section ends inside the columns";
    EXPECT_NE(document.find("<w:cols w:num=\"3\"", columnsSection), std::string::npos);

    if (!CResultRenderer::CanRender(path)) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
    ASSERT_EQ(rendered.Error, "");
    EXPECT_EQ(rendered.PageCount, 1);
}

} // namespace EngineTesting
