// The silent Bates run through the program itself: a profile made and saved
// as a user makes it numbers every page of a PDF at its place, counting up
// from its start number, and a second run goes on where the first stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "OxObj/Setup.h"
#include "Program/Tests/ProgramRun.h"
#include "Options/Stamps/StampTemplates.h"
#include "TestPdfWriter.h"

namespace fs = std::filesystem;
using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A word pdftotext found, with its box in points from the page's top left.
struct CFoundWord {
    int Page = 0;
    std::string Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

std::vector<CFoundWord> WordsOf(const std::string& pdf) {
    const ProgramTest::CProgramResult run = ProgramTest::RunProgram("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    std::vector<CFoundWord> words;
    int page = 0;
    const std::regex pageTag("<page ");
    const std::regex wordTag(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::istringstream lines(run.Output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, pageTag)) {
            page++;
        } else if (std::regex_search(line, match, wordTag)) {
            words.push_back({page, match[5], std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                             std::stod(match[4])});
        }
    }
    return words;
}

class BatesRunTest : public ::testing::Test {
protected:
    void TearDown() override { OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(BatesSection, u"BatesNames").Set({}); }
    std::vector<std::string> Environment() const {
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + home.Path() + "/config",
                "XDG_DATA_HOME=" + home.Path() + "/data", "XDG_CACHE_HOME=" + home.Path() + "/cache",
                "OMP_THREAD_LIMIT=1"};
    }
    // The PDF files of the folder other than the source.
    std::vector<std::string> Results(const std::string& source) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (entry.path().extension() == ".pdf" && entry.path().string() != source) {
                names.push_back(entry.path().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    AppTest::CTempFolder folder;
    AppTest::CTempFolder home;
};

TEST_F(BatesRunTest, AProfileNumbersEveryPageAtItsPlaceAndASecondRunGoesOn) {
    // The profiles as the manager leaves them: one made, one copied from it
    // and one deleted again.
    CPtr<CBatesTemplate> made(new CBatesTemplate(u"Exhibit"));
    made->SetText(u"EX-<n/>");
    made->SetFontName(u"Arial");
    made->SetSize(10);
    made->SetDigitCount(6);
    made->SetPosition(BP_BottomRight);
    made->SetIncrementOnEachPage(true);
    made->CreateIdentificator();
    made->WriteNextNumber(41);
    CPtr<CBatesTemplate> copy(new CBatesTemplate(u"Exhibit copy"));
    copy->CopyKeepingIdentificator(*made);
    copy->SetName(u"Exhibit copy");
    copy->CreateIdentificator();
    CBatesTemplates profiles;
    profiles.Add(made);
    profiles.Add(copy);
    StoreBatesTemplates(profiles, BatesSection);
    profiles.DeleteAt(1);
    StoreBatesTemplates(profiles, BatesSection);

    const std::string source = folder.Path() + "/brief.pdf";
    std::vector<EngineTesting::CTestPage> pages(3);
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i].width = 612;
        pages[i].height = 792;
        pages[i].text = "Page body " + std::to_string(i + 1);
    }

    int expected = 41;
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        EngineTesting::WritePdf(source, pages);
        const std::string original = ReadBytes(source);
        const ProgramTest::CProgramResult result =
                ProgramTest::RunCalvex({source, "-S", "Exhibit"}, Environment(), {folder.Path(), {}});
        ASSERT_EQ(result.ExitCode, 0) << result.Errors;
        // The stamped PDF goes beside its source under a numbered name; the source stays as it was.
        const std::string stamped = folder.Path() + "/brief(" + std::to_string(run + 1) + ").pdf";
        EXPECT_EQ(ReadBytes(source), original);
        EXPECT_EQ(result.Output, stamped + "\n");
        ASSERT_EQ(Results(source).size(), static_cast<size_t>(run + 1)) << result.Output;
        std::vector<CFoundWord> numbers;
        for (const CFoundWord& word : WordsOf(stamped)) {
            if (word.Text.rfind("EX-", 0) == 0) {
                numbers.push_back(word);
            }
        }
        ASSERT_EQ(numbers.size(), 3u);
        for (int page = 1; page <= 3; page++) {
            const CFoundWord& number = numbers[page - 1];
            char shown[16];
            std::snprintf(shown, sizeof shown, "EX-%06d", expected++);
            EXPECT_EQ(number.Page, page);
            EXPECT_EQ(number.Text, shown);
            // Bottom right, inside the margin of 0.3 inch (21.6 points).
            EXPECT_GT(number.Left, 612 / 2);
            EXPECT_LE(number.Right, 612 - 21.6 + 1);
            EXPECT_GT(number.Right, 612 - 21.6 - 20);
            EXPECT_LE(number.Bottom, 792 - 21.6 + 1);
            EXPECT_GT(number.Top, 792 - 21.6 - 30);
        }
    }
    // A name no profile has is a named error and leaves the file as it was.
    EngineTesting::WritePdf(source, pages);
    const uintmax_t size = fs::file_size(source);
    const ProgramTest::CProgramResult missing =
            ProgramTest::RunCalvex({source, "-S", "Exhibit copy"}, Environment(), {folder.Path(), {}});
    EXPECT_NE(missing.ExitCode, 0);
    EXPECT_EQ(fs::file_size(source), size);
    EXPECT_EQ(Results(source).size(), 2u);
}

TEST_F(BatesRunTest, AFileTheProfileCannotNumberLeavesNoCopyWithoutNumbers) {
    CPtr<CBatesTemplate> profile(new CBatesTemplate(u"Exhibit"));
    profile->SetText(u"EX-<n/>");
    profile->SetFontName(u"Arial");
    profile->SetSize(10);
    profile->CreateIdentificator();
    CBatesTemplates profiles;
    profiles.Add(profile);
    const std::string source = folder.Path() + "/brief.pdf";
    // A full counter, a counter below zero and a size out of range each stop
    // the numbering after the file was written.
    const struct {
        int64_t next;
        int size;
    } cases[] = {{std::numeric_limits<int64_t>::max(), 10}, {-3, 10}, {41, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.next) + " " + std::to_string(c.size));
        profile->SetSize(c.size);
        StoreBatesTemplates(profiles, BatesSection);
        profile->WriteNextNumber(c.next);
        EngineTesting::WritePdf(source, std::vector<EngineTesting::CTestPage>(2, {612, 792, "Page body"}));
        const std::string original = ReadBytes(source);
        const ProgramTest::CProgramResult result =
                ProgramTest::RunCalvex({source, "-S", "Exhibit"}, Environment(), {folder.Path(), {}});
        EXPECT_NE(result.ExitCode, 0);
        EXPECT_EQ(Results(source), std::vector<std::string>{}) << result.Output;
        EXPECT_EQ(ReadBytes(source), original);
        EXPECT_EQ(profile->ReadNextNumber(), c.next);
    }
}

} // namespace
