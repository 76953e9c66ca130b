// Tests of the English language module Res.Calvex0 and of its generator.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/Version.h"

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace so that it
// names the C library's variable, which RunGenerator passes on to the child.
extern char** environ;

namespace {

using TGetResourceID = int (*)(const char16_t*);
using TNumberOfMessages = int (*)();
using TGetMessageName = const char16_t* (*)(int);
using TGetString = const char16_t* (*)(unsigned);

std::string ModulePath() { return Win::GetProgramFolder() + "/Res.Calvex0.so"; }

// Loads the module once and keeps its handle and exports in static members for all tests of the
// suite. SetUp guards each test, so test bodies call the exports without checking them again.
class EnglishModuleTest : public ::testing::Test {
protected:
    static HMODULE module;
    static TGetResourceID getResourceID;
    static TNumberOfMessages numberOfMessages;
    static TGetMessageName getMessageName;
    static TGetString getString;

    static void SetUpTestSuite() {
        module = Win::LoadLibraryPath(ModulePath());
        // A fatal failure here leaves the function pointers null, and SetUp then fails each test
        // before its body could call through them.
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        getResourceID = reinterpret_cast<TGetResourceID>(Win::GetProcAddress(module, "GetResourceID"));
        numberOfMessages = reinterpret_cast<TNumberOfMessages>(Win::GetProcAddress(module, "NumberOfMessages"));
        getMessageName = reinterpret_cast<TGetMessageName>(Win::GetProcAddress(module, "GetMessageName"));
        getString = reinterpret_cast<TGetString>(Win::GetProcAddress(module, "OxGetStringResource"));
    }

    static void TearDownTestSuite() { Win::FreeLibrary(module); }

    // Google Test skips a test's body when SetUp fails fatally, which is what makes the unchecked
    // calls in the bodies possible.
    void SetUp() override {
        ASSERT_NE(getResourceID, nullptr);
        ASSERT_NE(numberOfMessages, nullptr);
        ASSERT_NE(getMessageName, nullptr);
        ASSERT_NE(getString, nullptr);
    }

    // Chains the two lookups: name to id, then id to text. An unknown name gives id 0, for which
    // getString returns null, and the marker then shows up in the failure message instead of a
    // null pointer being turned into a string.
    std::u16string TextOf(const char16_t* name) {
        const char16_t* text = getString(static_cast<unsigned>(getResourceID(name)));
        return text ? text : u"<absent>";
    }
};

HMODULE EnglishModuleTest::module = nullptr;
TGetResourceID EnglishModuleTest::getResourceID = nullptr;
TNumberOfMessages EnglishModuleTest::numberOfMessages = nullptr;
TGetMessageName EnglishModuleTest::getMessageName = nullptr;
TGetString EnglishModuleTest::getString = nullptr;

} // namespace

TEST_F(EnglishModuleTest, NamedMessagesHaveTheirIdsAndEnglishTexts) {
    // A sample spread over the table, from the first id to the one just after the last row. Texts
    // are compared exactly, so line breaks, parameter places and the trailing blank of the Visio
    // text count as well.
    struct Case {
        const char16_t* name;
        int id;
        const char16_t* text;
    } cases[] = {
            {u"ERR_CANT_ACCEESS_BATCH_HEADER", 4096, u"Cannot access conversion data. Operation canceled."},
            {u"ERR_CV_CANT_PRINT", 4104, u"Cannot print the document.\n\n%0"},
            {u"ERR_CV_NOT_RIGHTS_ENOUGH", 4119,
             u"You must have local administrator rights. Please obtain local administrator rights and try again or "
             u"contact your system administrator.\r\n\r\n%0"},
            {u"MSG_CV_BATES_SAMPLE", 4153, u"number <n/> \r\n from <d/>"},
            {u"MSG_CV_PROCESS_DIALOG_CAPTION", 4249, u"%1 %0% complete"},
            {u"MSG_CV_SDK_DPro_ERR_INVARG", 4282, u"Invalid argument"},
            {u"MSG_CV_VISIO_TOOLTIP_APPEND", 4433,
             u"Create a PDF document from the active Visio document and append it to another PDF document "},
            {u"MSG_SH_DONT_SHOW_AGAIN", 4454, u"&Don't show this message next time."},
            {u"CURRENT_LANGUAGE_NAME", 4455, u"English"}, // after the catalogue
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getResourceID(c.name), c.id);
        EXPECT_EQ(TextOf(c.name), c.text);
    }
}

TEST_F(EnglishModuleTest, NamesAreSortedAndIdsRunFrom4096WithoutGaps) {
    int count = numberOfMessages();
    // The 359 rows of the catalogue's table and the 10 messages after it.
    ASSERT_EQ(count, 369);
    // One mark per possible id. As there are as many names as ids, and each id lies in range and
    // occurs once, no id can be left out.
    std::vector<bool> idTaken(static_cast<size_t>(count), false);
    for (int i = 0; i < count; i++) {
        const char16_t* name = getMessageName(i);
        ASSERT_NE(name, nullptr);
        int id = getResourceID(name);
        // The two range checks are fatal because id - 4096 is used as an index into idTaken right
        // after them.
        ASSERT_GE(id, 4096);
        ASSERT_LT(id, 4096 + count);
        EXPECT_FALSE(idTaken[static_cast<size_t>(id - 4096)]) << id;
        idTaken[static_cast<size_t>(id - 4096)] = true;
        const char16_t* text = getString(static_cast<unsigned>(id));
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text[0], 0) << i;
        if (i > 0) {
            // Strictly less, so the check rules out duplicate names as well as wrong order. The
            // order is by name, not by id: a message after the catalogue can stand between two
            // rows with much lower ids.
            EXPECT_LT(std::u16string(getMessageName(i - 1)), std::u16string(name)) << i;
        }
    }
    // Checks the ids just outside both ends, 4095 and 4096 + 369 = 4465, and 0, the value an
    // unknown name gives.
    EXPECT_EQ(getString(4095), nullptr);
    EXPECT_EQ(getString(static_cast<unsigned>(4096 + count)), nullptr);
    EXPECT_EQ(getString(0), nullptr);
    // Fetched here and not in the fixture, since no other test of this suite calls it.
    auto version = reinterpret_cast<int (*)()>(Win::GetProcAddress(module, "GetMessageSystemVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 200);
}

TEST_F(EnglishModuleTest, AbsentNamesGiveZero) {
    // Near misses of real names: wrong case, a trailing blank, a bare prefix, one changed last
    // letter. "A" sorts before the first name and "zzz" after the last, so a search also has to
    // end properly at both ends of the table.
    for (const char16_t* name : {u"", u"msg_cv_caption_create", u"MSG_CV_CAPTION_CREATE ", u"MSG_CV_PRODUCT_NAME",
                                 u"MSG_CV", u"A", u"zzz", u"ERR_CANT_ACCEESS_BATCH_HEADEr"}) {
        // Ids start at 4096, so 0 cannot be mistaken for a message.
        EXPECT_EQ(getResourceID(name), 0);
    }
}

TEST_F(EnglishModuleTest, StringLoadingCopiesAndTruncates) {
    WCHAR buffer[10];
    // The size counts the terminator, so a buffer of 10 receives 9 characters and a zero: "Cannot
    // ac".
    EXPECT_EQ(LoadStringW(module, 4096, buffer, 10), 9);
    EXPECT_EQ(std::u16string(buffer), u"Cannot ac");
    const WCHAR* direct = nullptr;
    // With a size of 0, LoadStringW copies nothing: it stores a pointer to the text itself in the
    // variable passed as the buffer and returns the length, here the 50 characters of the whole
    // message.
    EXPECT_EQ(LoadStringW(module, 4096, reinterpret_cast<LPWSTR>(&direct), 0), 50);
    // Takes a stated length, because on Windows a text reached this way need not end with a zero.
    EXPECT_EQ(std::u16string(direct, 6), u"Cannot");
    EXPECT_EQ(LoadStringW(module, 1, buffer, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST(EnglishModuleFile, VersionBlockIsReadFromTheFile) {
    std::map<std::u16string, std::u16string> strings;
    // Works on the file's path and needs no loaded module, so these tests do without the fixture.
    // A string absent from the block would come out of the map as empty and fail its comparison.
    ASSERT_TRUE(Win::GetFileVersionStrings(ModulePath(), strings));
    EXPECT_EQ(strings[u"FileDescription"], u"Resource DLL");
    EXPECT_EQ(strings[u"InternalName"], u"Calvex0");
    EXPECT_EQ(strings[u"OriginalFilename"], u"Res.Calvex0.so");
    Win::TFileVersion version;
    ASSERT_TRUE(Win::GetFileVersionNumber(ModulePath(), version));
    EXPECT_EQ(version.major, 9);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.build, 102);
    EXPECT_EQ(version.revision, 46);
}

namespace {

// The libraries a module file names as needed (its DT_NEEDED entries).
int NeededLibraries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives no bytes and ends here too. The result -1 keeps such a
    // file from passing as one with 0 needed libraries.
    if (bytes.size() < sizeof(Elf64_Ehdr)) {
        return -1;
    }
    Elf64_Ehdr header;
    // The structures are copied out of the byte buffer, since its offsets need not be aligned for
    // direct access through a struct pointer.
    std::memcpy(&header, bytes.data(), sizeof header);
    int needed = 0;
    // Walks the section headers, which start at e_shoff and follow one another; entries are then
    // read only from sections of the dynamic type.
    for (int i = 0; i < header.e_shnum; i++) {
        Elf64_Shdr section;
        std::memcpy(&section, bytes.data() + header.e_shoff + i * sizeof section, sizeof section);
        if (section.sh_type != SHT_DYNAMIC) {
            continue;
        }
        // Steps over whole entries up to the section's size, so a partial entry at the end is not
        // read.
        for (size_t at = 0; at + sizeof(Elf64_Dyn) <= section.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, bytes.data() + section.sh_offset + at, sizeof entry);
            // The comparison adds 1 for each library named and 0 for any other tag.
            needed += entry.d_tag == DT_NEEDED;
        }
    }
    return needed;
}

} // namespace

TEST(EnglishModuleFile, NeedsNoOtherLibrary) {
    // Data only: neither the base library nor the run time.
    EXPECT_EQ(NeededLibraries(ModulePath()), 0);
    EXPECT_EQ(NeededLibraries(Win::GetProgramFolder() + "/Res.Shared.Calvex.so"), 0);
}

namespace {

// Runs the generator on a catalogue; its exit code, with its error output in errors.
int RunGenerator(const std::vector<std::string>& arguments, std::string& errors) {
    // mkstemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char errorFile[] = "/tmp/calvex-resgen-XXXXXX";
    int fd = mkstemp(errorFile);
    if (fd < 0) {
        return -1;
    }
    // Just the name is needed from here on: the child opens the file itself through the file
    // action below.
    close(fd);
    std::vector<std::string> all = {CALVEX_RESGEN_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings held by all, so all must not change or go out of scope until
    // the child has been started.
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard error, descriptor 2, into the temporary file. The file exists
    // already, so the mode would apply only if it had to be created again.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile, O_WRONLY | O_TRUNC, 0600);
    pid_t child;
    // Stays -1 if the child cannot be started. The low seven bits of -1 are all set, so WIFEXITED
    // is false for it and the function returns -1.
    int status = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        // The wait also ensures that the child has finished writing its errors before the file is
        // read.
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(errorFile);
    std::stringstream text;
    text << in.rdbuf();
    errors = text.str();
    unlink(errorFile);
    // A child ended by a signal gives -1 as well, so a crash is told apart from the exit code 1
    // that the tests expect for a refused input.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Creates a file with a unique name and returns its path; the caller has to unlink it.
std::string WriteTemporary(const std::string& text) {
    char path[] = "/tmp/calvex-catalogue-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) {
        ssize_t written = write(fd, text.data(), text.size());
        (void)written;
        close(fd);
    }
    return path;
}

// A file that cannot be opened gives an empty string, so later searches in it find nothing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ResourceGenerator, RefusesFaultyCatalogues) {
    // The expected text starts with the line number where one is known, as it follows the file's
    // name in the message. Backslashes are doubled for C++, so "\\q" reaches the generator as \q.
    struct Case {
        const char* catalogue;
        const char* expectedError;
    } cases[] = {
            {"A \"one\"\nB \"two\"\nA \"three\"\n", ":3: duplicate message name 'A' (first stated on line 1)"},
            {"A \"bad \\q escape\"\n", ":1: bad escape '\\q'"},
            {"A \"\\uD800\"\n", ":1: bad escape: a high surrogate without its low surrogate"},
            {"A \"open\n", ":1: the text has no closing double quote"},
            {"A \"\"\n", ":1: the text is empty"},
            {"A-B \"text\"\n", ":1: the name must be followed by a blank"},
            {"# only a comment\n", "the catalogue holds no message"},
            {"A \"one\"\n[after all]\nB \"two\"\n", ":2: unknown heading (known: [after the catalogue])"},
            {"[after the catalogue]\nA \"one\"\n[after the catalogue]\n",
             ":3: a second heading (the first is on line 1)"},
    };
    for (const Case& c : cases) {
        std::string catalogue = WriteTemporary(c.catalogue);
        // The name is derived from a freshly made unique one, so the output file should not exist
        // before the run, and its absence afterwards shows that nothing was written.
        std::string output = catalogue + ".cpp";
        std::string errors;
        // Exactly 1 is the generator's refusal; a crash or a failed start would give -1.
        EXPECT_EQ(RunGenerator({"--messages", catalogue, "--module", "Res.Test0", "--version", "1.2.3.4", "--output",
                                output},
                               errors),
                  1)
                << c.catalogue;
        EXPECT_NE(errors.find(c.expectedError), std::string::npos) << errors;
        EXPECT_NE(access(output.c_str(), F_OK), 0) << "no output after an error";
        unlink(catalogue.c_str());
    }
}

TEST(ResourceGenerator, SortsByCodeUnitsAndTakesTranslations) {
    // Deliberately unsorted. By code units the order is B, B1, _x, b, which gives the ids 4096 to
    // 4099; a name that is the beginning of another comes first.
    std::string catalogue = WriteTemporary("b \"small\"\n_x \"low line\"\nB \"capital\"\nB1 \"digit\"\n");
    std::string output = catalogue + ".cpp";
    std::string errors;
    ASSERT_EQ(
            RunGenerator({"--messages", catalogue, "--module", "Res.Test0", "--version", "1.2.3.4", "--output", output},
                         errors),
            0)
            << errors;
    std::string source = ReadAll(output);
    size_t capital = source.find("{4096, u\"B\"}");
    size_t digit = source.find("{4097, u\"B1\"}");
    size_t lowLine = source.find("{4098, u\"_x\"}");
    size_t small = source.find("{4099, u\"b\"}");
    EXPECT_NE(capital, std::string::npos) << source;
    EXPECT_TRUE(capital < digit && digit < lowLine && lowLine < small) << source;
    EXPECT_NE(source.find("\"FileDescription=Resource DLL\""), std::string::npos);

    // The translation lists its texts in another order than the catalogue, so they have to be
    // matched by name. The escape for the sharp s is expected to come out as an escape again.
    std::string complete = WriteTemporary("B \"Gro\\u00DF\"\nB1 \"z\"\n_x \"y\"\nb \"x\"\n");
    ASSERT_EQ(RunGenerator({"--messages", catalogue, "--texts", complete, "--module", "Res.Test2", "--language-id",
                            "0x0407", "--version", "1.2.3.4", "--output", output},
                           errors),
              0)
            << errors;
    // The second run wrote to the same path, so the source has to be read anew.
    source = ReadAll(output);
    EXPECT_NE(source.find("u\"Gro\\u00DF\", // B\n"), std::string::npos) << source;
    // The first four digits are the language id passed as 0x0407.
    EXPECT_NE(source.find("\"Translation=040704b0\""), std::string::npos);

    std::string incomplete = WriteTemporary("B \"x\"\nunknown \"y\"\n");
    // A name the catalogue does not know is refused with exit code 1, even though "B" before it is
    // a valid one.
    EXPECT_EQ(RunGenerator({"--messages", catalogue, "--texts", incomplete, "--module", "Res.Test2", "--version",
                            "1.2.3.4", "--output", output},
                           errors),
              1);
    EXPECT_NE(errors.find("'unknown' is not a message of the catalogue"), std::string::npos) << errors;
    // The output file is listed too, because it was written by the successful runs.
    for (const std::string& path : {catalogue, output, complete, incomplete}) {
        unlink(path.c_str());
    }
}

TEST(ResourceGenerator, MessagesAfterTheCatalogueTakeTheNextIds) {
    // "A_LATE" sorts first but is numbered after the catalogue; the texts
    // follow the ids, so each id still loads its own message's text.
    std::string catalogue =
            WriteTemporary("M \"em\"\nB \"bee\"\n[after the catalogue]\nZ_LATE \"zed\"\nA_LATE \"ay\"\n");
    std::string output = catalogue + ".cpp";
    std::string errors;
    ASSERT_EQ(
            RunGenerator({"--messages", catalogue, "--module", "Res.Test0", "--version", "1.2.3.4", "--output", output},
                         errors),
            0)
            << errors;
    std::string source = ReadAll(output);
    // The places are listed in name order: A_LATE, B, M, Z_LATE. Their ids run 4098, 4096, 4097,
    // 4099, since the two catalogue rows are numbered before the two later names.
    std::vector<size_t> places = {source.find("{4098, u\"A_LATE\"}"), source.find("{4096, u\"B\"}"),
                                  source.find("{4097, u\"M\"}"), source.find("{4099, u\"Z_LATE\"}")};
    for (size_t i = 0; i < places.size(); i++) {
        // Checked before the order, because npos is the largest size_t value and would pass as a
        // position after any other.
        ASSERT_NE(places[i], std::string::npos) << i << source;
        EXPECT_TRUE(i == 0 || places[i - 1] < places[i]) << "the name table stays sorted\n" << source;
    }
    // The searches below start at the text table, so they cannot match anything that stands before
    // it.
    size_t texts = source.find("messageTexts[]");
    ASSERT_NE(texts, std::string::npos);
    // Listed in id order, bee, em, ay, zed, which differs from the order of the name table above.
    std::vector<size_t> textPlaces = {source.find("u\"bee\", // B", texts), source.find("u\"em\", // M", texts),
                                      source.find("u\"ay\", // A_LATE", texts),
                                      source.find("u\"zed\", // Z_LATE", texts)};
    for (size_t i = 0; i < textPlaces.size(); i++) {
        ASSERT_NE(textPlaces[i], std::string::npos) << i << source;
        EXPECT_TRUE(i == 0 || textPlaces[i - 1] < textPlaces[i]) << "texts in id order\n" << source;
    }
    unlink(catalogue.c_str());
    unlink(output.c_str());
}

TEST(ResourceGenerator, RefusesFaultyTemplates) {
    // The option says which kind of template file the text is passed as; each option has its own
    // syntax and its own errors.
    struct Case {
        const char* option;
        const char* text;
        const char* expectedError;
    } cases[] = {
            {"--dialogs", "dialog D popup 10x10 \"D\"\n    slider 5 1,1 2x2\nend\n",
             ":2: unknown control kind 'slider' (known: text icon"},
            {"--dialogs", "dialog D pane 10x10\n    button 5 \"A\" 1,1 2x2\n    edit 5 1,1 2x2\nend\n",
             ":3: duplicate control id 5 in D (first on line 2)"},
            {"--dialogs", "dialog D pane 10x10\n    text - \"bad \\x\" 1,1 2x2\nend\n", ":2: bad escape '\\x'"},
            {"--dialogs", "dialog D pane 10x10\n    text - 1,1\nend\n", ":2: the control's rectangle"},
            {"--dialogs", "dialog D pane 10x10\n    edit 3 1,1 2x2 sorted\nend\n",
             ":2: flag 'sorted' does not apply to a control of kind edit"},
            {"--dialogs", "dialog D pane 10x10\nend\ndialog D pane 5x5\nend\n", ":3: duplicate dialog name 'D'"},
            {"--dialogs", "dialog D pane 10x10\n    text 1 1,1 2x2\n", ": the dialog D (line 1) has no \"end\""},
            {"--menus", "menu 5\n    popup \"P\"\n        item 7 \"\\q\"\n    end\nend\n", ":3: bad escape '\\q'"},
            {"--menus", "menu 5\n    popup \"P\"\n    end\n", ": the menu 5 is not closed"},
            {"--commands", "40000 \"a\"\n40000 \"b\"\n", ":2: duplicate string id 40000 (first stated on line 1)"},
            {"--commands", "4096 \"a\"\n", ":1: the string id 4096 is taken by a message"},
            {"--accelerators", "accelerators T\n    Ctrl+Pause 5\nend\n", ":2: unknown key 'Pause'"},
            {"--resources", "bitmap B 4x1 8\n    row ab\nend\n", ":3: line 2: a row must be 4 characters"},
            {"--resources", "bitmap B 2x2 7\nend\n", ":1: bits per pixel must be"},
    };
    // Its single message receives id 4096, which is why the command text with the number 4096 in
    // the table above is refused as taken.
    std::string catalogue = WriteTemporary("A \"one\"\n");
    for (const Case& c : cases) {
        std::string input = WriteTemporary(c.text);
        std::string output = input + ".cpp";
        std::string errors;
        EXPECT_EQ(RunGenerator({"--messages", catalogue, c.option, input, "--module", "Res.Test0", "--version",
                                "1.2.3.4", "--output", output},
                               errors),
                  1)
                << c.text;
        EXPECT_NE(errors.find(input + c.expectedError), std::string::npos) << errors;
        EXPECT_NE(access(output.c_str(), F_OK), 0) << "no output after an error";
        unlink(input.c_str());
    }
    unlink(catalogue.c_str());
}
