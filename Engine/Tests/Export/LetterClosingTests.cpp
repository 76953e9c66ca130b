// A business letter's head and close in the DOCX: the logo with the sender's
// lines beside it at their width, and under the body the closing line, the
// signature under it and the signer's name and title under the signature as
// plain paragraphs (a signature has no caption), none of them beside it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// The index of the first paragraph whose run starts with the text, or -1.
int IndexOf(const std::vector<std::string>& paragraphs, const std::string& text) {
    for (size_t i = 0; i < paragraphs.size(); i++) {
        if (paragraphs[i].find(">" + text) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index of the paragraph holding the n-th picture (0 the first), or -1.
int PictureIndex(const std::vector<std::string>& paragraphs, int n) {
    for (size_t i = 0; i < paragraphs.size(); i++) {
        if (paragraphs[i].find("<w:drawing>") != std::string::npos && n-- == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct CLetter {
    const char* Name;
    OxObj::CRect Signature;
    std::string Closing;
    std::string Signer;
    std::string Title;
    // From the signature's foot to the top of the name (in pixels); below 0 the
    // signature's image reaches over the name's top.
    int SignerGap = 25;
};

// A letter at 300 dpi: a logo at the top left with the sender's name and
// address in three blocks beside it, the date, the recipient, three body
// paragraphs, then the closing, the signature picture, the name and title,
// and a footer line.
std::string LetterDocument(const CLetter& letter, const OxObj::CRect& signature) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddPicture(0, {280, 280, 540, 540});
    fixture.AddTextBlock(0, {{{1240, 300, 1930, 380}, "Estuary Power Ltd"}});
    fixture.AddTextBlock(0, {{{1240, 385, 1850, 428}, "4 Quay Street Harwick HW3 9QT"}});
    fixture.AddTextBlock(0, {{{1240, 430, 1710, 470}, "Telephone 01632 960 417"}});
    fixture.AddTextBlock(0, {{{1840, 650, 2230, 692}, "18 November 2026"}});
    fixture.AddTextBlock(0, {{{258, 755, 590, 799}, "Ms Ruth Ferrers"},
                             {{258, 804, 570, 848}, "Harbour Office"},
                             {{258, 852, 460, 896}, "Pier Road"}});
    fixture.AddTextBlock(0, {{{256, 1026, 575, 1074}, "Dear Ms Ferrers,"}});
    std::vector<CFixtureLine> body;
    for (int i = 0; i < 12; i++) {
        const int top = 1111 + i * 58;
        body.push_back({{256, top, 2224, top + 46}, "the drift during the tide and the stations measured along it"});
    }
    fixture.AddTextBlock(0, body);
    const int closingTop = signature.top - 140;
    fixture.AddTextBlock(0, {{{256, closingTop, 560, closingTop + 52}, letter.Closing}});
    fixture.AddPicture(0, signature);
    const int signerTop = signature.bottom + letter.SignerGap;
    fixture.AddTextBlock(0, {{{252, signerTop, 470, signerTop + 50}, letter.Signer}});
    fixture.AddTextBlock(0, {{{258, signerTop + 50, 730, signerTop + 100}, letter.Title}});
    fixture.AddTextBlock(0, {{{292, 3180, 2190, 3225}, "Estuary Power Ltd is registered in England and Wales"}});
    const std::string path = fixture.File("letter.docx");
    EXPECT_EQ(fixture.Export(3, path), 0u);
    return ReadPackage(path).at("word/document.xml");
}

} // namespace

// The close of letters whose signatures differ in shape: a low scribble, a
// script name with a flourish twice a line high. Whatever the white beside
// the signature, no text of the letter stands there: the closing comes
// before it, the name and title after it, as paragraphs of the text.
TEST(LetterClosing, TheSignatureStandsUnderTheClosingWithTheNameAndTitleAsPlainTextUnderIt) {
    const CLetter letters[] = {
            {"scribble on its line",
             {276, 2054, 752, 2117},
             "Yours sincerely,",
             "Jonah Pell",
             "Director of Operations"},
            {"script name with a flourish", {270, 1940, 850, 2056}, "Kind regards,", "Ruth Ferrers", "Harbour Master"},
            {"signature image whose white reaches the name's top",
             {258, 1888, 922, 2078},
             "Kind regards,",
             "Alma Okafor",
             "Head of Finance",
             -1},
    };
    for (const CLetter& letter : letters) {
        SCOPED_TRACE(letter.Name);
        const std::string document = LetterDocument(letter, letter.Signature);
        const std::vector<std::string> paragraphs = DocumentParagraphs(document);
        const int closing = IndexOf(paragraphs, letter.Closing);
        const int signature = PictureIndex(paragraphs, 1);
        const int signer = IndexOf(paragraphs, letter.Signer);
        const int title = IndexOf(paragraphs, letter.Title);
        ASSERT_GE(closing, 0);
        ASSERT_GE(signature, 0);
        ASSERT_GE(signer, 0);
        ASSERT_GE(title, 0);
        EXPECT_LT(closing, signature);
        EXPECT_LT(signature, signer);
        EXPECT_LT(signer, title);
        for (int text : {closing, signer, title}) {
            EXPECT_EQ(paragraphs[text].find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos)
                    << "a caption: " << paragraphs[text];
            EXPECT_EQ(paragraphs[text].find("<w:framePr"), std::string::npos) << "framed: " << paragraphs[text];
        }
        // No text passes beside the signature; its description is no name.
        EXPECT_EQ(paragraphs[signature].find("wrapSquare"), std::string::npos);
        // The name goes on close under the signature, not a closing's height
        // lower (its white above it counted from the closing line).
        std::smatch before;
        static const std::regex spacing("w:before=\"([0-9]+)\"");
        ASSERT_TRUE(std::regex_search(paragraphs[signer], before, spacing)) << paragraphs[signer];
        EXPECT_LT(std::stoi(before[1].str()), 300) << paragraphs[signer];
        EXPECT_EQ(paragraphs[signature].find("descr=\"" + letter.Signer), std::string::npos);
    }
}

// The sender's lines in frames beside the logo have each a width of their
// own, at least that of their text on the page: without one a reader
// squeezes a frame into the room the picture leaves it, breaking the
// sender's name over three lines across the address under it.
TEST(LetterClosing, AFrameBesideTheLogoHasTheWidthOfItsText) {
    const CLetter letter{"letter", {276, 2054, 752, 2117}, "Yours sincerely,", "Jonah Pell", "Director"};
    const std::string document = LetterDocument(letter, letter.Signature);
    static const std::regex framePr("<w:framePr ([^>]*)/>");
    static const std::regex width("w:w=\"(-?[0-9]+)\"");
    int beside = 0;
    for (std::sregex_iterator it(document.begin(), document.end(), framePr), end; it != end; ++it) {
        const std::string properties = (*it)[1].str();
        std::smatch match;
        if (std::regex_search(properties, match, width)) {
            EXPECT_GT(std::stoi(match[1].str()), 0) << properties;
        }
    }
    const std::vector<std::string> paragraphs = DocumentParagraphs(document);
    // Each line's text and its width on the page in twips (pixels at 300 dpi times 4.8).
    const std::pair<std::string, int> lines[] = {
            {"Estuary Power Ltd", 690 * 24 / 5}, {"4 Quay Street", 610 * 24 / 5}, {"Telephone", 470 * 24 / 5}};
    for (const auto& [line, onPage] : lines) {
        const int index = IndexOf(paragraphs, line);
        ASSERT_GE(index, 0) << line;
        std::smatch match;
        if (!std::regex_search(paragraphs[index], match, framePr)) {
            continue; // in the text flow beside the logo: the column gives it its width
        }
        beside++;
        const std::string properties = match[1].str();
        ASSERT_TRUE(std::regex_search(properties, match, width)) << line << ": a frame without a width";
        EXPECT_GE(std::stoi(match[1].str()), onPage) << line;
    }
    EXPECT_GT(beside, 0) << "the sender's lines are no frames: the case is not shown";
}

} // namespace EngineTesting
