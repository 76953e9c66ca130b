// What an export never does: lose the previous result, leave a half-written
// file under the result's name, or claim success without the work.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "FileSizeLimit.h"

namespace EngineTesting {

namespace {

const CTestPage blankPage{300, 200, "", false};

// The names in the folder other than the source PDF.
std::vector<std::string> OtherFiles(const CExportFixture& fixture) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fixture.Folder())) {
        const std::string name = entry.path().filename().string();
        if (name != "source.pdf") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Sets PATH for the life of the object.
class CPathSetting {
public:
    explicit CPathSetting(const std::string& value) : saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", value.c_str(), 1);
    }
    ~CPathSetting() { setenv("PATH", saved.c_str(), 1); }

private:
    std::string saved;
};

} // namespace

TEST(ExportSafety, StopKeepsThePreviousResultAndLeavesNoFile) {
    CExportFixture fixture({blankPage, blankPage});
    fixture.AddTwoColumnPageWithTable(0);
    const std::string path = fixture.File("result.docx");
    WriteText(path, "previous");
    for (int format : {0, 3, 5, 6, 10, 14, 21}) {
        SCOPED_TRACE(format);
        OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
        recorder->continues = 0; // stop at the first page
        EXPECT_EQ(fixture.Export(format, path, recorder.Get()), static_cast<DWORD>(BR_Failed | BR_Incomplete));
        EXPECT_EQ(ReadFile(path), "previous");
        EXPECT_EQ(OtherFiles(fixture), std::vector<std::string>{"result.docx"});
    }
}

TEST(ExportSafety, ReplacesOnlyWhenAllowed) {
    CExportFixture fixture({blankPage});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Fresh"}});
    const std::string path = fixture.File("result.txt");
    WriteText(path, "previous");
    OxObj::CPtr<CExportRecorder> refusing(new CExportRecorder);
    refusing->overwrite = false;
    std::u16string error;
    fixture.Export(10, path, refusing.Get(), &error);
    EXPECT_EQ(error, u"ERR_ENGINE_EXPORT_NOT_REPLACED");
    EXPECT_EQ(ReadFile(path), "previous");
    EXPECT_EQ(fixture.Export(10, path), 0u);
    EXPECT_EQ(ReadFile(path), "Fresh\n");
    EXPECT_EQ(OtherFiles(fixture), std::vector<std::string>{"result.txt"});
}

TEST(ExportSafety, FailuresAreNamedErrorsAndWriteNothing) {
    CExportFixture fixture({blankPage});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Text"}});
    struct Case {
        const char* name;
        int format;
        std::string path;
        std::u16string error;
    };
    const std::string missingFolder = fixture.File("missing/result.txt");
    const Case cases[] = {
            {"unknown format", 7, fixture.File("result.bin"), u"ERR_ENGINE_EXPORT_FORMAT_UNKNOWN"},
            {"folder missing", 10, missingFolder, u"ERR_ENGINE_EXPORT_WRITE_FAILED"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::u16string error;
        fixture.Export(test.format, test.path, nullptr, &error);
        EXPECT_EQ(error, test.error);
        EXPECT_TRUE(OtherFiles(fixture).empty());
    }
}

TEST(ExportSafety, OfficeFormatsWithoutTheConverterAreTheNamedError) {
    CExportFixture fixture({blankPage});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Text"}});
    const CPathSetting noConverter(fixture.Folder()); // a PATH that holds no soffice
    for (const auto& [format, name] : {std::pair{1, "r.doc"}, {4, "r.xls"}, {16, "r.ppt"}, {17, "r.pptx"}}) {
        SCOPED_TRACE(name);
        std::u16string error;
        fixture.Export(format, fixture.File(name), nullptr, &error);
        EXPECT_EQ(error, u"ERR_ENGINE_EXPORT_CONVERTER_MISSING");
        EXPECT_TRUE(OtherFiles(fixture).empty());
    }
}

namespace {

// What the stand-in converter leaves as its result.
enum EConverterResult {
    ECR_Whole, // a compound file's signature, then the source
    ECR_Empty, // an empty file
    ECR_Cut,   // the signature alone
};

// A stand-in for the converter that speaks its command line: it writes its
// result into the output folder under the target extension and ends well, or
// fails with the given status. Started to be kept (without --convert-to) it
// ends at once, as a converter that cannot be kept: each document is then
// converted by a start of its own. What LibreOffice makes of a file is not
// tested here.
void WriteConverterScript(const std::string& folder, int failWith, EConverterResult result = ECR_Whole) {
    const std::string path = folder + "/soffice";
    std::string script = "#!/bin/sh\ncase \" $* \" in *\" --convert-to \"*) ;; *) exit 0;; esac\n";
    if (failWith != 0) {
        script += "exit " + std::to_string(failWith) + "\n";
    } else {
        const char* const writers[] = {
                "printf '\\320\\317\\021\\340\\241\\261\\032\\341' > \"$result\"\ncat \"$src\" >> \"$result\"\n",
                ": > \"$result\"\n",
                "printf '\\320\\317\\021\\340\\241\\261\\032\\341' > \"$result\"\n",
        };
        script += "while [ $# -gt 0 ]; do\n"
                  "  case \"$1\" in\n"
                  "    --convert-to) ext=\"$2\"; shift;;\n"
                  "    --outdir) out=\"$2\"; shift;;\n"
                  "    -*) ;;\n"
                  "    *) src=\"$1\";;\n"
                  "  esac\n"
                  "  shift\n"
                  "done\n"
                  "name=$(basename \"$src\")\n"
                  "result=\"$out/${name%.*}.$ext\"\n";
        script += writers[result];
    }
    WriteText(path, script);
    chmod(path.c_str(), 0755);
}

} // namespace

TEST(ExportSafety, ConverterGetsItsArgumentsUnchangedAndFailuresAreNamed) {
    CExportFixture fixture({blankPage});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Text"}});
    const std::string tools = fixture.File("tools");
    std::filesystem::create_directory(tools);
    const CPathSetting path(tools + ":/usr/bin:/bin"); // the stand-in first; the script needs cp

    WriteConverterScript(tools, 0);
    // A name a shell would split or run: the converter receives it as one argument.
    const std::string awkward = fixture.File("a b;$(touch x).doc");
    ASSERT_EQ(fixture.Export(1, awkward), 0u);
    EXPECT_EQ(ReadFile(awkward).substr(8, 2), "PK"); // the DOCX the converter was given
    EXPECT_FALSE(std::filesystem::exists(fixture.File("x")));

    WriteConverterScript(tools, 3);
    const std::string failed = fixture.File("failed.xls");
    std::u16string error;
    fixture.Export(4, failed, nullptr, &error);
    EXPECT_EQ(error, u"ERR_ENGINE_EXPORT_CONVERTER_FAILED");
    EXPECT_FALSE(std::filesystem::exists(failed));
    std::vector<std::string> left = OtherFiles(fixture);
    EXPECT_EQ(left, (std::vector<std::string>{"a b;$(touch x).doc", "tools"}));

    // A converter that ends well after an empty or cut result (as on a full
    // disk) has failed: the previous file stays.
    for (EConverterResult result : {ECR_Empty, ECR_Cut}) {
        SCOPED_TRACE(result);
        WriteConverterScript(tools, 0, result);
        const std::string previous = ReadFile(awkward);
        error.clear();
        fixture.Export(1, awkward, nullptr, &error);
        EXPECT_EQ(error, u"ERR_ENGINE_EXPORT_CONVERTER_FAILED");
        EXPECT_EQ(ReadFile(awkward), previous);
        EXPECT_EQ(OtherFiles(fixture), left);
    }
}

TEST(ExportSafety, TheLongestNameAFolderTakesIsWrittenInEveryWay) {
    CExportFixture fixture({blankPage});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Text"}});
    const std::string tools = fixture.File("tools");
    std::filesystem::create_directory(tools);
    const CPathSetting path(tools + ":/usr/bin:/bin");
    WriteConverterScript(tools, 0);
    // 255 bytes with the extension, two-byte characters at the cut for the temporary names.
    std::string stem;
    while (stem.size() + 2 <= 255 - 4) {
        stem += "\xC3\xA9";
    }
    stem += std::string(255 - 4 - stem.size(), 'x');
    for (const auto& [format, extension] : {std::pair{10, ".txt"}, {1, ".doc"}}) {
        SCOPED_TRACE(extension);
        const std::string name = stem + extension;
        ASSERT_EQ(name.size(), 255u);
        std::u16string error;
        EXPECT_EQ(fixture.Export(format, fixture.File(name), nullptr, &error), 0u)
                << std::string(error.begin(), error.end());
        EXPECT_FALSE(ReadFile(fixture.File(name)).empty());
    }
    EXPECT_EQ(OtherFiles(fixture), (std::vector<std::string>{"tools", stem + ".doc", stem + ".txt"}));
}

TEST(ExportSafety, AFullDiskIsTheNamedErrorAndKeepsThePreviousResult) {
    // A file-size limit fails a write past it as a full disk does.
    constexpr rlim_t smallerThanAnyResult = 16;
    CExportFixture fixture({blankPage, blankPage});
    fixture.AddTwoColumnPageWithTable(0);
    struct Case {
        int format;
        const char* name;
    };
    const Case cases[] = {{0, "r.rtf"}, {3, "r.docx"}, {6, "r.pdf"}, {10, "r.txt"}, {20, "r.pdf"}, {21, "r.pdf"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.format);
        const std::string path = fixture.File(test.name);
        WriteText(path, "previous");
        std::u16string error;
        DWORD result = 0;
        {
            const CFileSizeLimit limit(smallerThanAnyResult);
            result = fixture.Export(test.format, path, nullptr, &error);
        }
        EXPECT_NE(result, 0u);
        EXPECT_EQ(error, u"ERR_ENGINE_EXPORT_WRITE_FAILED");
        EXPECT_EQ(ReadFile(path), "previous");
        EXPECT_EQ(OtherFiles(fixture), std::vector<std::string>{test.name});
        std::filesystem::remove(path);
    }
}

TEST(ExportSafety, KilledInTheMiddleLeavesThePreviousResult) {
    CExportFixture fixture({blankPage, blankPage});
    fixture.AddTwoColumnPageWithTable(0);
    const std::string path = fixture.File("result.docx");
    WriteText(path, "previous");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child exports and waits inside the export after its first page.
        close(ready[0]);
        OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
        recorder->blockingPipe = ready[1];
        fixture.Export(3, path, recorder.Get());
        _exit(0);
    }
    close(ready[1]);
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1); // the export is under way
    close(ready[0]);
    bool temporaryExists = false;
    for (const std::string& name : OtherFiles(fixture)) {
        temporaryExists = temporaryExists || name.find(".result.docx.") == 0;
    }
    EXPECT_TRUE(temporaryExists);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(path), "previous");
}

} // namespace EngineTesting
