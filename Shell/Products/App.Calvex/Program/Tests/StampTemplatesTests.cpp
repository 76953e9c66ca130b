// The stamp and Bates templates: their settings with every field, the text
// fields, the Bates number on a page and its place there, and the counter
// that hands out numbers across runs without a repeat.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Stamps/StampTemplates.h"
#include "Base/Application/StartupMessages.h"
#include "FileSizeLimit.h"
#include "PdfTestFiles.h"
#include "RenameCounter.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"

using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

std::string Utf8(const CUnicodeString& text) { return text.ToUtf8(); }

// The current year as the %Y field shows it.
std::string ThisYear() {
    char year[8];
    const std::time_t now = std::time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    std::strftime(year, sizeof year, "%Y", &today);
    return year;
}

class StampTemplatesTest : public ::testing::Test {
protected:
    void TearDown() override {
        OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(StampsSection, u"StampNames").Set({});
        OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(BatesSection, u"BatesNames").Set({});
    }
};

TEST_F(StampTemplatesTest, TemplatesRoundTripThroughTheSettingsWithEveryField) {
    CPtr<CStampTemplate> stamp(new CStampTemplate(u"Approved"));
    EXPECT_EQ(stamp->GetFontName(), CUnicodeString(u"Times New Roman"));
    EXPECT_EQ(stamp->GetSize(), 16);
    EXPECT_EQ(stamp->GetAttributes(), DWORD(SA_Border));
    EXPECT_EQ(stamp->GetColor(), DWORD(0x00907001));
    stamp->SetText(u"Approved\r\n<date %Y/>");
    stamp->SetFontName(u"Arial");
    stamp->SetSize(22);
    stamp->SetAttributes(SA_Bold | SA_Underline);
    stamp->SetColor(0x00123456);
    CStampTemplates stamps;
    stamps.Add(CPtr<IStampTemplate>(stamp.Get()));
    StoreStampTemplates(stamps, StampsSection);

    // A name typed with blanks at its ends keeps its settings after a restart.
    CPtr<CBatesTemplate> bates(new CBatesTemplate(u"  Case 12 "));
    EXPECT_EQ(bates->GetPosition(), int(BP_TopCenter));
    EXPECT_EQ(bates->GetDigitCount(), 4);
    EXPECT_TRUE(bates->GetIncrementOnEachPage());
    EXPECT_TRUE(bates->GetIdentificator().IsEmpty());
    bates->SetText(u"Case <n/>");
    bates->SetFontName(u"Courier");
    bates->SetSize(9);
    bates->SetAttributes(SA_Italic);
    bates->SetColor(0x00FF0000);
    bates->SetPosition(BP_BottomRight);
    bates->SetIncrementOnEachPage(false);
    bates->SetDigitCount(6);
    bates->CreateIdentificator();
    CBatesTemplates batesList;
    batesList.Add(bates);
    StoreBatesTemplates(batesList, BatesSection);

    CStampTemplates loadedStamps;
    LoadStampTemplates(loadedStamps, StampsSection);
    ASSERT_EQ(loadedStamps.Size(), 1);
    const IStampTemplate& s = *loadedStamps[0];
    EXPECT_EQ(Utf8(s.GetName()), "Approved");
    EXPECT_EQ(Utf8(s.GetText()), "Approved\r\n<date %Y/>");
    EXPECT_EQ(Utf8(s.GetFontName()), "Arial");
    EXPECT_EQ(s.GetSize(), 22);
    EXPECT_EQ(s.GetAttributes(), DWORD(SA_Bold | SA_Underline));
    EXPECT_EQ(s.GetColor(), DWORD(0x00123456));

    CBatesTemplates loaded;
    LoadBatesTemplates(loaded, BatesSection);
    ASSERT_EQ(loaded.Size(), 1);
    const CBatesTemplate& b = *loaded[0];
    EXPECT_EQ(Utf8(b.GetName()), "Case 12");
    EXPECT_EQ(Utf8(b.GetText()), "Case <n/>");
    EXPECT_EQ(Utf8(b.GetFontName()), "Courier");
    EXPECT_EQ(b.GetSize(), 9);
    EXPECT_EQ(b.GetAttributes(), DWORD(SA_Italic));
    EXPECT_EQ(b.GetColor(), DWORD(0x00FF0000));
    EXPECT_EQ(b.GetPosition(), int(BP_BottomRight));
    EXPECT_FALSE(b.GetIncrementOnEachPage());
    EXPECT_EQ(b.GetDigitCount(), 6);
    EXPECT_EQ(b.GetIdentificator(), bates->GetIdentificator());
    EXPECT_EQ(b.GetIdentificator().GetLength(), 38);
}

TEST_F(StampTemplatesTest, EachIdentificatorNamesItsOwnCounter) {
    CBatesTemplate first(u"First");
    CBatesTemplate second(u"Second");
    first.CreateIdentificator();
    second.CreateIdentificator();
    EXPECT_NE(first.GetIdentificator(), second.GetIdentificator());
    EXPECT_EQ(first.ReadNextNumber(), 1);
    first.WriteNextNumber(5);
    EXPECT_EQ(first.TakeNumbers(10), 5);
    EXPECT_EQ(first.ReadNextNumber(), 15);
    EXPECT_EQ(second.ReadNextNumber(), 1);
    second.SetIncrementOnEachPage(false);
    second.WriteNextNumber(5);
    EXPECT_EQ(second.TakeNumbers(10), 5);
    EXPECT_EQ(second.ReadNextNumber(), 6);
    // A copy keeping its identificator shares the counter, the other copy
    // gets a counter of its own once saved.
    CBatesTemplate copy(u"Copy");
    copy.CopyFrom(first);
    EXPECT_EQ(copy.ReadNextNumber(), 15);
    CBatesTemplate fresh(u"Fresh");
    fresh.CopyKeepingIdentificator(first);
    EXPECT_TRUE(fresh.GetIdentificator().IsEmpty());
}

TEST_F(StampTemplatesTest, RunsThatTakeNumbersTogetherNeverGetTheSameOne) {
    CBatesTemplate shared(u"Shared");
    shared.CreateIdentificator();
    shared.WriteNextNumber(100);
    constexpr int Runs = 3;
    constexpr int Takes = 30;
    int pipes[Runs][2];
    std::vector<pid_t> children;
    for (int run = 0; run < Runs; run++) {
        ASSERT_EQ(pipe(pipes[run]), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[run][0]);
            CBatesTemplate mine(u"Shared");
            mine.CopyFrom(shared);
            for (int i = 0; i < Takes; i++) {
                const int64_t first = mine.TakeNumbers(2);
                if (write(pipes[run][1], &first, sizeof first) != sizeof first) {
                    _exit(2);
                }
            }
            _exit(0);
        }
        close(pipes[run][1]);
        children.push_back(child);
    }
    std::set<int64_t> seen;
    for (int run = 0; run < Runs; run++) {
        int64_t first = 0;
        while (read(pipes[run][0], &first, sizeof first) == sizeof first) {
            EXPECT_TRUE(seen.insert(first).second) << first;
            EXPECT_TRUE(seen.insert(first + 1).second) << first + 1;
        }
        close(pipes[run][0]);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(seen.size(), size_t(Runs * Takes * 2));
    EXPECT_EQ(*seen.begin(), 100);
    EXPECT_EQ(*seen.rbegin(), 100 + Runs * Takes * 2 - 1);
    EXPECT_EQ(shared.ReadNextNumber(), 100 + Runs * Takes * 2);
}

TEST_F(StampTemplatesTest, BatesNumberOnAPage) {
    struct Case {
        int64_t number;
        int digits;
        bool increment;
        int page;
        const char* shown;
    } cases[] = {
            {7, 4, true, 1, "No. 0007 p1"},
            {7, 4, true, 3, "No. 0009 p3"},
            {7, 4, false, 3, "No. 0007 p3"},
            {123456, 4, true, 1, "No. 123456 p1"},
            {GetMaxBatesNumber(), 4, true, 2, "No. 0000 p2"},
            {5, 0, true, 1, "No. 5 p1"},
    };
    for (const Case& c : cases) {
        CBatesTemplate bates(u"Page");
        bates.SetText(u"No. <n/> p<p/>");
        bates.SetDigitCount(c.digits);
        bates.SetIncrementOnEachPage(c.increment);
        CStampBlock block;
        block.PageWidth = 612;
        block.PageHeight = 792;
        block.Resolution = 72;
        bates.ApplyToPage(block, c.page, c.number);
        EXPECT_EQ(Utf8(block.Text), c.shown) << c.number << " page " << c.page;
        EXPECT_NE(block.Attributes & SA_Bates, 0u);
    }
    EXPECT_EQ(GetMaxBatesDigits(), 18);
    EXPECT_EQ(GetMaxBatesNumber(), 999999999999999999LL);
}

TEST_F(StampTemplatesTest, PlacementKeepsTheMarginOfTheSetting) {
    const CStampRect stamp{0, 0, 200, 50};
    struct Case {
        int position;
        int margins;
        CStampRect placed;
    } cases[] = {
            {BP_TopLeft, 3, {90, 90, 290, 140}},
            {BP_TopCenter, 3, {1175, 90, 1375, 140}},
            {BP_BottomRight, 3, {2260, 3160, 2460, 3210}},
            {BP_CenterLeft, 3, {90, 1625, 290, 1675}},
            {BP_CenterRight, -4, {2350, 1625, 2550, 1675}},
            {BP_BottomLeft, 100, {637, 2613, 837, 2663}},
            // Billions of tenths of an inch are cut to the quarter page too.
            {BP_BottomLeft, INT_MAX, {637, 2613, 837, 2663}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceBatesRect(stamp, c.position, 2550, 3300, 300, c.margins), c.placed)
                << c.position << " " << c.margins;
    }
    // A stamp wider than the area is cut to it and starts at its edge.
    EXPECT_EQ(PlaceBatesRect({0, 0, 3000, 50}, BP_TopRight, 2550, 3300, 300, 3), (CStampRect{90, 90, 2460, 140}));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { PlaceBatesRect(stamp, 8, 2550, 3300, 300, 3); }));
}

TEST_F(StampTemplatesTest, FieldsOfTheStampText) {
    struct Case {
        const char* text;
        const char* name;
        int length;
        const char* format;
        const char* locale;
    } cases[] = {
            {"a <date/> b", "date", 7, "", ""},
            {"<date %d.%m.%Y/>", "date", 16, "%d.%m.%Y", ""},
            {"<time=de_DE %X/>", "time", 16, "%X", "de_DE"},
            {"<time=de_DE/>", "time", 13, "", "de_DE"},
            {"<dateX/>", "date", -8, "", ""},
            {"<date", "date", 0, "", ""},
            {"plain", "n", 0, "", ""},
    };
    for (const Case& c : cases) {
        int start = -1;
        CUnicodeString format;
        CUnicodeString locale;
        EXPECT_EQ(FindStampField(CUnicodeString::FromUtf8(c.text), CUnicodeString::FromUtf8(c.name), start, format,
                                 locale),
                  c.length)
                << c.text;
        EXPECT_EQ(Utf8(format), c.format) << c.text;
        EXPECT_EQ(Utf8(locale), c.locale) << c.text;
    }
}

TEST_F(StampTemplatesTest, DateAndTimeFieldsExpand) {
    struct tm afternoon {};
    afternoon.tm_year = 126;
    afternoon.tm_mon = 11;
    afternoon.tm_mday = 6;
    afternoon.tm_hour = 14;
    afternoon.tm_min = 5;
    afternoon.tm_wday = 0;
    EXPECT_EQ(Utf8(FormatTime(u"%#I:%M %p", afternoon, u"C")), "2:05 PM");
    EXPECT_EQ(Utf8(FormatTime(u"%#H:%M", afternoon, u"C")), "14:05");
    EXPECT_EQ(Utf8(FormatTime(u"%d.%m.%Y", afternoon, u"C")), "06.12.2026");
    EXPECT_EQ(Utf8(FormatTime(u"%#x", afternoon, u"C")), "Sunday, December 6, 2026");
    // Formats without a conversion or with one the fields do not offer give nothing.
    EXPECT_EQ(Utf8(FormatTime(u"abc", afternoon, u"C")), "");
    EXPECT_EQ(Utf8(FormatTime(u"%Y%n", afternoon, u"C")), "");
    EXPECT_EQ(Utf8(FormatTime(u"%", afternoon, u"C")), "");

    const std::string year = ThisYear();
    const std::string invalid = Utf8(MSG_CV_STAMP_INVALID_FORMAT.UnicodeStr());
    EXPECT_EQ(Utf8(ExpandDateFields(u"<date %Y/>", true)), year);
    // The short-date field ignores a format, an unknown locale is passed over.
    EXPECT_NE(Utf8(ExpandDateFields(u"<d %Y/>", true)), year);
    EXPECT_EQ(Utf8(ExpandDateFields(u"<date=Klingon %Y/>", true)), year);
    EXPECT_EQ(Utf8(ExpandDateFields(u"<date abc/>", true)), invalid);
    EXPECT_EQ(Utf8(ExpandDateFields(u"<dateX/>", true)), "<dateX/>");
    EXPECT_EQ(Utf8(ExpandDateFields(u"<dateX/>", false)), invalid);
    // Formatting in another locale leaves the program's own locale alone.
    const std::string before = std::setlocale(LC_TIME, nullptr);
    ExpandDateFields(u"<time=de_DE %X/>", true);
    EXPECT_EQ(std::setlocale(LC_TIME, nullptr), before);
}

TEST_F(StampTemplatesTest, ManyDateFieldsAllExpandAndATagAValueMakesIsExpandedToo) {
    const std::string year = ThisYear();
    const std::string invalid = Utf8(MSG_CV_STAMP_INVALID_FORMAT.UnicodeStr());
    const std::string shortDate = Utf8(ExpandDateFields(u"<d/>", true));
    ASSERT_EQ(shortDate.find('<'), std::string::npos);
    // A hundred thousand fields of two names, each value after the one before.
    constexpr int fieldCount = 100000;
    std::u16string text;
    for (int i = 0; i < fieldCount / 2; i++) {
        text += u"<d/>|<date %Y/>|";
    }
    const std::string expanded =
            Utf8(ExpandDateFields(CUnicodeString(text.data(), static_cast<int>(text.size())), true));
    EXPECT_EQ(expanded.find('<'), std::string::npos);
    EXPECT_EQ(static_cast<int>(std::count(expanded.begin(), expanded.end(), '|')), fieldCount);
    EXPECT_EQ(expanded.size(), static_cast<size_t>(fieldCount / 2) * (shortDate.size() + year.size() + 2));
    EXPECT_EQ(expanded.substr(0, shortDate.size() + year.size() + 2), shortDate + "|" + year + "|");
    struct Case {
        const char16_t* text;
        std::string expanded;
    } cases[] = {
            // The value "te <year>" makes "<date <year> end/>" with the text around it.
            {u"<da<date te %Y/> end/>", invalid},
            {u"x<da<date te %Y/> %Y/>y", "x" + year + " " + year + "y"},
            // A value right at the start, and tags that make tags twice over.
            {u"<date %Y/>", year},
            {u"<d<da<date te %Y/> ate %Y/>/>", "<d" + year + " ate " + year + "/>"},
            // A malformed tag stops its name; the next name still expands.
            {u"<dateX/> <date %Y/> <time %Y/>", "<dateX/> <date %Y/> " + year},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(Utf8(ExpandDateFields(c.text, true)), c.expanded);
    }
}

TEST_F(StampTemplatesTest, DatesWithoutALocaleSpeakTheInterfaceLanguage) {
    const CUnicodeString folder = CUnicodeString::FromUtf8(Win::GetProgramFolder());
    OxObj::AddResourceModule(folder + u"/" + CUnicodeString::FromUtf8(Win::ModuleFileName("Res.Shared.Calvex")));
    OxObj::AddResourcePrefix(folder.Ptr(), u"Res.Calvex");
    struct tm afternoon {};
    afternoon.tm_year = 126;
    afternoon.tm_mon = 11;
    afternoon.tm_mday = 6;
    afternoon.tm_hour = 14;
    afternoon.tm_min = 5;
    afternoon.tm_wday = 0;
    struct Case {
        int language;
        const WCHAR* locale;
        const char* longDate;
    } cases[] = {
            {2, u"", "Sonntag, Dezember 6, 2026"}, // German
            {2, u"C", "Sunday, December 6, 2026"}, // a named locale wins
            {2, u"fr_FR", "dimanche, décembre 6, 2026"},
            {0, u"", "Sunday, December 6, 2026"}, // English
    };
    for (const Case& c : cases) {
        OxObj::SetCurrentLanguageCode(c.language);
        EXPECT_EQ(Utf8(FormatTime(u"%#x", afternoon, c.locale)), c.longDate) << c.language;
    }
    OxObj::SetCurrentLanguageCode(2);
    EXPECT_EQ(Utf8(FormatTime(u"%B %Y", afternoon, u"")), "Dezember 2026");
    OxObj::SetCurrentLanguageCode(0);
}

} // namespace

TEST_F(StampTemplatesTest, AThousandProfilesAreStoredInOneWriteAndUnchangedOnesInNone) {
    constexpr int profileCount = 1000;
    CBatesTemplates profiles;
    for (int i = 0; i < profileCount; i++) {
        CPtr<CBatesTemplate> profile(new CBatesTemplate(CUnicodeString::FromUtf8("Profile " + std::to_string(i))));
        profile->CreateIdentificator();
        profile->SetDigitCount(i % 10);
        profiles.Add(profile);
    }
    CRenameCounter renames(Win::RegistryHivePath(HKEY_CURRENT_USER));
    ASSERT_TRUE(renames.Watching());
    StoreBatesTemplates(profiles, BatesSection);
    EXPECT_EQ(renames.Count(), 1);
    // A run that stores the same profiles again writes nothing.
    StoreBatesTemplates(profiles, BatesSection);
    EXPECT_EQ(renames.Count(), 1);
    profiles[profileCount - 1]->SetSize(12);
    StoreBatesTemplates(profiles, BatesSection);
    EXPECT_EQ(renames.Count(), 2);

    CBatesTemplates loaded;
    LoadBatesTemplates(loaded, BatesSection);
    ASSERT_EQ(loaded.Size(), profileCount);
    EXPECT_EQ(Utf8(loaded[500]->GetName()), "Profile 500");
    EXPECT_EQ(loaded[profileCount - 1]->GetSize(), 12);
    EXPECT_EQ(loaded[7]->GetIdentificator(), profiles[7]->GetIdentificator());
}

TEST_F(StampTemplatesTest, TheCounterAddsThePagesAndAFullCounterIsAnErrorThatKeepsIt) {
    CBatesTemplate bates(u"Far");
    bates.CreateIdentificator();
    // Past the largest printed number the counter goes on; only the print wraps.
    bates.WriteNextNumber(GetMaxBatesNumber());
    EXPECT_EQ(bates.TakeNumbers(10), GetMaxBatesNumber());
    EXPECT_EQ(bates.ReadNextNumber(), GetMaxBatesNumber() + 10);
    // Numbers that would not fit the counter stop the task and leave it as it was.
    const int64_t nearlyFull = std::numeric_limits<int64_t>::max() - 5;
    bates.WriteNextNumber(nearlyFull);
    bool refused = false;
    try {
        bates.TakeNumbers(10);
    } catch (OxObj::CException* exception) {
        refused = Utf8(exception->GetErrorText()).find("9223372036854775807") != std::string::npos;
        exception->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(bates.ReadNextNumber(), nearlyFull);
    // One number for the whole document still fits.
    bates.SetIncrementOnEachPage(false);
    EXPECT_EQ(bates.TakeNumbers(10), nearlyFull);
    EXPECT_EQ(bates.ReadNextNumber(), nearlyFull + 1);
}

TEST_F(StampTemplatesTest, ManyNumberFieldsAllExpand) {
    // Each field is found after the one before: a hundred thousand of them
    // expand in one pass.
    constexpr int fieldCount = 100000;
    std::u16string text;
    for (int i = 0; i < fieldCount; i++) {
        text += u"<n/>-";
    }
    const std::string expanded =
            Utf8(ExpandBatesNumberField(CUnicodeString(text.data(), static_cast<int>(text.size())), 42, 3));
    EXPECT_EQ(std::count(expanded.begin(), expanded.end(), '-'), fieldCount);
    EXPECT_EQ(expanded.find("<n"), std::string::npos);
    EXPECT_EQ(expanded.size(), static_cast<size_t>(fieldCount) * 4);
    EXPECT_EQ(expanded.substr(0, 8), "042-042-");
    // A field that is not the number and text around the fields stay.
    EXPECT_EQ(Utf8(ExpandBatesNumberField(u"a<n/>b<p/>c<n/>", 5, 0)), "a5b<p/>c5");
}

TEST_F(StampTemplatesTest, AFontSizeOutOfRangeIsAnErrorAtTheProfile) {
    for (const int size : {INT_MAX, INT_MIN, 0, -16, 1001}) {
        SCOPED_TRACE(size);
        CBatesTemplate bates(u"Huge");
        bates.CreateIdentificator();
        bates.SetSize(size);
        const int64_t before = bates.ReadNextNumber();
        CUnicodeString error;
        EXPECT_FALSE(StampBatesPdf(u"/nonexistent/never-read.pdf", bates, error));
        EXPECT_NE(Utf8(error).find("Huge"), std::string::npos) << Utf8(error);
        EXPECT_NE(Utf8(error).find(std::to_string(size)), std::string::npos) << Utf8(error);
        EXPECT_EQ(bates.ReadNextNumber(), before) << "no numbers taken";
    }
}

TEST_F(StampTemplatesTest, AStampFarWiderThanThePageStartsOnIt) {
    // Texts whose width in thousandths of the size runs past the integers.
    for (const auto& [text, size] : std::vector<std::pair<std::u16string, int>>{{std::u16string(5000, u'W'), 1000},
                                                                                {std::u16string(600000, u'0'), 10}}) {
        SCOPED_TRACE(size);
        CStampBlock block;
        block.Text = CUnicodeString(text.data(), static_cast<int>(text.size()));
        block.FontName = u"Arial";
        block.Size = size;
        int width = 0;
        int height = 0;
        MeasureStampText(block, width, height);
        EXPECT_GT(width, 612);
        EXPECT_GT(height, 0);
        const CStampRect placed = PlaceBatesRect({0, 0, width, height}, BP_BottomRight, 612, 792, 72, 3);
        EXPECT_EQ(placed.Left, 21);
        EXPECT_EQ(placed.Right, 612 - 21);
        EXPECT_GE(placed.Top, 21);
        EXPECT_LE(placed.Bottom, 792 - 21);
    }
}

namespace {

// A writer of three letter-size pages that draws nothing; its drawing
// fails when asked to, and may let another run take numbers meanwhile.
class CThreePageWriter : public IPdfStampWriter {
public:
    bool fails = false;
    CBatesTemplate* otherRun = nullptr;
    int drawn = 0;

    bool ReadPageSizes(const CUnicodeString&, OxObj::CArray<CStampRect>& sizes, CUnicodeString&) override {
        for (int page = 0; page < 3; page++) {
            sizes.Add(CStampRect{0, 0, 612, 792});
        }
        return true;
    }
    bool DrawStamps(const CUnicodeString&, const OxObj::CArray<CPageStamp>& stamps, CUnicodeString& error) override {
        if (otherRun != nullptr) {
            otherRun->TakeNumbers(5);
        }
        if (fails) {
            error = u"cannot be written";
            return false;
        }
        drawn += stamps.Size();
        return true;
    }
};

} // namespace

TEST_F(StampTemplatesTest, TheCounterMovesOnOnlyForStampsWritten) {
    CBatesTemplate bates(u"Counted");
    bates.CreateIdentificator();
    bates.WriteNextNumber(40);
    CThreePageWriter writer;
    CUnicodeString error;
    CTakenBatesNumbers taken;
    ASSERT_TRUE(StampBatesPdf(u"three.pdf", bates, error, writer, &taken));
    EXPECT_EQ(writer.drawn, 3);
    EXPECT_EQ(taken.first, 40);
    EXPECT_EQ(taken.pageCount, 3);
    EXPECT_EQ(bates.ReadNextNumber(), 43);
    // A failed write gives its numbers back: the next file gets them.
    writer.fails = true;
    EXPECT_FALSE(StampBatesPdf(u"three.pdf", bates, error, writer));
    EXPECT_EQ(bates.ReadNextNumber(), 43);
    // A caller that drops a stamped file gives its numbers back too.
    writer.fails = false;
    ASSERT_TRUE(StampBatesPdf(u"three.pdf", bates, error, writer, &taken));
    bates.ReturnNumbers(taken.first, taken.pageCount);
    EXPECT_EQ(bates.ReadNextNumber(), 43);
    // Numbers another run took after a failed file's stay taken: the count
    // skips the failed file's numbers rather than repeat the other run's.
    CBatesTemplate other(u"Counted");
    other.CopyFrom(bates);
    writer.fails = true;
    writer.otherRun = &other;
    EXPECT_FALSE(StampBatesPdf(u"three.pdf", bates, error, writer));
    EXPECT_EQ(bates.ReadNextNumber(), 43 + 3 + 5);
}

TEST_F(StampTemplatesTest, ACounterBelowZeroOrPastTheIntegersFailsTheFileAndStaysAsItWas) {
    CBatesTemplate bates(u"Edited");
    bates.CreateIdentificator();
    OxObj::CSetup<CUnicodeString> counter(BatesNumbersSection, u"_" + bates.GetIdentificator(), u"");
    struct Case {
        const char16_t* stored;
        const char* named;
    } cases[] = {
            {u"-5", "-5"},
            {u"-1", "-1"},
            {u"-9223372036854775808", "-9223372036854775808"},
            {u"-99999999999999999999", "-9223372036854775808"},
            // A number past the integers is a full counter, not a count started again.
            {u"99999999999999999999", "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.stored));
        counter.Set(c.stored);
        CThreePageWriter writer;
        CUnicodeString error;
        EXPECT_FALSE(StampBatesPdf(u"three.pdf", bates, error, writer));
        EXPECT_EQ(writer.drawn, 0);
        EXPECT_NE(Utf8(error).find(c.named), std::string::npos) << Utf8(error);
        EXPECT_EQ(Utf8(counter.Get()), Utf8(c.stored));
    }
    // Text that is no number still reads as the first number.
    counter.Set(u"twelve");
    CThreePageWriter writer;
    CUnicodeString error;
    EXPECT_TRUE(StampBatesPdf(u"three.pdf", bates, error, writer)) << Utf8(error);
    EXPECT_EQ(bates.ReadNextNumber(), 4);
}

// The stamp writer on a full disk: the stamped copy cannot be written, the
// reason is named and the file stays as it was, with no temporary beside it.
namespace {

// One stamp of the text in 10-point Arial in the rectangle of the page.
OxObj::CArray<CPageStamp> OneStamp(int page, const char16_t* text, const CStampRect& rect) {
    OxObj::CArray<CPageStamp> stamps;
    CPageStamp stamp;
    stamp.Page = page;
    stamp.Block.Text = text;
    stamp.Block.FontName = u"Arial";
    stamp.Block.Size = 10;
    stamp.Block.Rects.Add(rect);
    stamps.Add(stamp);
    return stamps;
}

} // namespace

TEST_F(StampTemplatesTest, TheStampWriterOnAFullDiskNamesTheReasonAndKeepsTheFile) {
    const AppTest::CTempFolder folder;
    const std::string path = folder.Path() + "/brief.pdf";
    EngineTesting::WritePdf(path, std::vector<EngineTesting::CTestPage>(2, {612, 792, "Page body"}));
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string original = bytesOf(path);
    const OxObj::CArray<CPageStamp> stamps = OneStamp(2, u"EX-000041", CStampRect{500, 750, 590, 770});
    CUnicodeString error;
    {
        const CFileSizeLimit limit(original.size() / 2);
        EXPECT_FALSE(GetPdfStampWriter().DrawStamps(CUnicodeString::FromUtf8(path), stamps, error));
    }
    EXPECT_EQ(Utf8(error), path + " cannot be written: File too large");
    EXPECT_EQ(bytesOf(path), original);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"brief.pdf"});
    // With room on the disk the same stamps are written.
    error.Empty();
    EXPECT_TRUE(GetPdfStampWriter().DrawStamps(CUnicodeString::FromUtf8(path), stamps, error)) << Utf8(error);
    EXPECT_GT(bytesOf(path).size(), original.size());
}

// A file whose trailer was rebuilt on reading (its /Size key damaged) is
// stamped into a sound file: it reads without repair.
TEST_F(StampTemplatesTest, AFileWithADamagedTrailerIsStampedIntoASoundFile) {
    const AppTest::CTempFolder folder;
    const std::string path = folder.Path() + "/damaged.pdf";
    PdfTestFiles::WritePdfWithDamagedSizeKey(path);
    ASSERT_FALSE(PdfTestFiles::PassesCheck(path));
    const OxObj::CArray<CPageStamp> stamps = OneStamp(1, u"EX-000042", CStampRect{100, 170, 190, 190});
    CUnicodeString error;
    ASSERT_TRUE(GetPdfStampWriter().DrawStamps(CUnicodeString::FromUtf8(path), stamps, error)) << Utf8(error);
    EXPECT_TRUE(PdfTestFiles::PassesCheck(path));
    EXPECT_NE(PdfTestFiles::TextOf(path).find("EX-000042"), std::string::npos);
}

// A page whose box no whole number of points measures (a corner billions of
// points away) is a damaged file: its sizes are not read, with a reason; a
// box of an ordinary size beside it reads as it is.
TEST_F(StampTemplatesTest, APageBoxPastEveryWholeSizeIsADamagedFile) {
    const AppTest::CTempFolder folder;
    struct Case {
        const char* box;
        bool reads;
    };
    for (const Case& c :
         {Case{"[0 08888880000 72 36]", false}, Case{"[0 0 -4000000000000 36]", false}, Case{"[0 0 72 36]", true}}) {
        SCOPED_TRACE(c.box);
        const std::string path = folder.Path() + "/page.pdf";
        PdfTestFiles::WriteObjectsPdf(path,
                                      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + c.box + " >>"});
        OxObj::CArray<CStampRect> sizes;
        CUnicodeString error;
        EXPECT_EQ(GetPdfStampWriter().ReadPageSizes(CUnicodeString::FromUtf8(path), sizes, error), c.reads);
        if (c.reads) {
            ASSERT_EQ(sizes.Size(), 1);
            EXPECT_EQ(sizes[0].Right, 72);
            EXPECT_EQ(sizes[0].Bottom, 36);
        } else {
            EXPECT_EQ(Utf8(error), "A page of the file has a size out of range.");
        }
    }
}
