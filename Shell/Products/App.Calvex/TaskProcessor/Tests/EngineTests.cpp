/*
 * Runs the real engine over small PDFs written to a scratch folder, from taking a working folder
 * through adding, recognising, selecting and exporting pages. A test usually makes an engine,
 * starts a process context, runs one stage under it, then compares the page count, the context's
 * attribute bits and the log lines. A stage needs a context that has not been stopped, so tests
 * start a new one for the next stage. Failures arrive in three ways that the tests keep apart: a
 * named error raised to the caller, an internal error for misuse, and a line in the log.
 */
#include "TaskProcessor/Engine/EngineImpl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "TaskProcessor/Engine/AddImagesCallback.h"
#include "TaskProcessor/Engine/EngineProcessLock.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"
#include "ScopedEnvironment.h"
#include "TestPdf.h"

namespace {

using TaskProcessorTest::CheckErrorName;
using TaskProcessorTest::RaisesInternalError;
namespace fs = std::filesystem;

// Each test has its own temporary and runtime folders, so its working
// folders start at 0.
class EngineTest : public TaskProcessorTest::CWindowTest {
protected:
    // XDG_RUNTIME_DIR is meant to be a folder only its owner can enter, so the scratch folder gets
    // owner-only rights before it takes that role. The path is made canonical because tests
    // compare it with the parent of the engine's user folder.
    void SetUp() override {
        TaskProcessorTest::CWindowTest::SetUp();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString::FromUtf8(scratch.Path()));
        fs::permissions(scratch.Path(), fs::perms::owner_all);
        runtime = std::make_unique<CScopedEnvironment>("XDG_RUNTIME_DIR", fs::canonical(scratch.Path()).string());
    }
    // Runs before the fixture's members are destroyed, so neither the environment nor the
    // temporary folder setting still names the scratch folder when that object goes.
    void TearDown() override {
        runtime.reset();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString());
        TaskProcessorTest::CWindowTest::TearDown();
    }

    // Creates the engine through its registered class name, as the program does, then casts down
    // to the implementation so that tests can reach the working folder and the batch. The
    // exception's text is recorded before it is thrown on, since it is thrown as a pointer and the
    // test framework could not print its message.
    OxObj::CPtr<CEngine> MakeEngine() {
        OxObj::CPtr<IEngine> engine;
        try {
            engine = OxObj::CreateObject<IEngine>(EngineClassName);
        } catch (OxObj::CException* exception) {
            ADD_FAILURE() << exception->GetErrorText().ToUtf8();
            throw;
        }
        return OxObj::CPtr<CEngine>(dynamic_cast<CEngine*>(engine.Get()));
    }

    // Writes a PDF of the given number of blank pages into the scratch folder and gives its full
    // path.
    std::string Pdf(const std::string& name, int pages) {
        const std::string path = scratch.File(name);
        EngineTesting::WritePdf(path, std::vector<EngineTesting::CTestPage>(pages));
        return path;
    }

    static OxObj::CArray<OxObj::CUnicodeString> Files(std::initializer_list<std::string> paths) {
        OxObj::CArray<OxObj::CUnicodeString> files;
        for (const std::string& path : paths) {
            files.Add(OxObj::CUnicodeString::FromUtf8(path));
        }
        return files;
    }

    // Every line of the log, depth first.
    std::vector<std::u16string> LogLines(CProcessContext& context) {
        std::vector<std::u16string> lines;
        const OxObj::CUnicodeString text = context.GetDialogObject().GetLogText(false);
        std::u16string all(text.Ptr());
        size_t start = 0;
        // The search starts at the first line break, so the log's first line is never collected.
        // Each round steps over a break and takes the text up to the next one, or to the end; the
        // next search then finds that same break again. "Top\r\n\tA\r\n\t\tB" gives "A" and "B",
        // the tabs of the nesting being cut off.
        while ((start = all.find(u"\r\n", start)) != std::u16string::npos) {
            start += 2;
            size_t end = all.find(u"\r\n", start);
            std::u16string line = all.substr(start, end == std::u16string::npos ? end : end - start);
            lines.push_back(line.substr(line.find_first_not_of(u'\t')));
        }
        return lines;
    }

    // Declared before runtime, so that the folder outlives the variable naming it.
    EngineTesting::CScratchFolder scratch;
    std::unique_ptr<CScopedEnvironment> runtime;
};

TEST_F(EngineTest, TwoEnginesTakeTheirOwnWorkingFoldersInAPrivateUserFolder) {
    OxObj::CPtr<CEngine> first = MakeEngine();
    OxObj::CPtr<CEngine> second = MakeEngine();
    EXPECT_EQ(first->GetWorkingFolder().GetIndex(), 0);
    EXPECT_EQ(second->GetWorkingFolder().GetIndex(), 1);
    const std::string user = CWorkingFolder::GetUserFolder();
    EXPECT_EQ(fs::path(user).parent_path(), fs::canonical(scratch.Path()));
    struct stat info {};
    // lstat describes the entry itself, so a link in the folder's place would not pass with its
    // target's rights.
    ASSERT_EQ(lstat(user.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    OxObj::CUnicodeString bound;
    first->GetBatch()->GetFolder(bound);
    EXPECT_EQ(bound, first->GetWorkingFolder().GetPath());
    EXPECT_TRUE(fs::exists(user + "/CVB0.lock"));
    // Content is put into the folder so that the release has to remove a whole tree and not just
    // an empty folder.
    fs::create_directories(user + "/CVB0/pages");
    std::ofstream(user + "/CVB0/pages/page.tmp") << "left";
    // The test holds the only reference, so this destroys the engine at once.
    first.Release();
    // The engine's end takes its folder, with what it left, and the lock.
    EXPECT_FALSE(fs::exists(user + "/CVB0.lock"));
    EXPECT_FALSE(fs::exists(user + "/CVB0"));
    EXPECT_TRUE(fs::exists(user + "/CVB1.lock"));
    // The freed index is taken again.
    OxObj::CPtr<CEngine> third = MakeEngine();
    EXPECT_EQ(third->GetWorkingFolder().GetIndex(), 0);
}

TEST_F(EngineTest, LeftoverFolderIsEmptiedWithoutFollowingLinks) {
    const std::string user = CWorkingFolder::GetUserFolder();
    const std::string outside = scratch.File("outside");
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "mine";
    fs::create_directories(user + "/CVB0/sub");
    // create_directories makes folders with the rights the umask leaves, often readable by others;
    // the user's folder is brought back to the 0700 that the engine gives it.
    fs::permissions(user, fs::perms::owner_all);
    std::ofstream(user + "/CVB0/sub/page.tmp") << "left";
    fs::create_directory_symlink(outside, user + "/CVB0/linked");
    fs::create_symlink(outside + "/keep.txt", user + "/CVB0/file-link");

    OxObj::CPtr<CEngine> engine = MakeEngine();
    EXPECT_EQ(engine->GetWorkingFolder().GetIndex(), 0);
    // Empty means that both links are gone as well as the real subfolder; the next check shows
    // that what they pointed to was left alone.
    EXPECT_TRUE(fs::is_empty(user + "/CVB0"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST_F(EngineTest, FoldersOfEndedRunsAreRemovedWhateverTheirIndexAndHeldOnesStay) {
    const std::string user = CWorkingFolder::GetUserFolder();
    OxObj::CPtr<CEngine> live = MakeEngine(); // holds index 0
    ASSERT_EQ(live->GetWorkingFolder().GetIndex(), 0);
    fs::create_directories(user + "/CVB0/pages");
    std::ofstream(user + "/CVB0/pages/page.tmp") << "in work";
    // Runs killed at the same moment left their folders and locks behind, a
    // lock alone, and a link in place of a folder.
    for (const std::string index : {"1", "2", "5"}) {
        // The indexes have gaps on purpose: the clean-up has to find 5 although 3 and 4 do not
        // exist, so counting up to the first missing one would not do.
        fs::create_directories(user + "/CVB" + index + "/pages");
        std::ofstream(user + "/CVB" + index + "/pages/page.tmp") << "left";
        // The file is created and closed again, so the lock exists but nobody holds it. That is
        // what tells an ended run from the live engine at index 0.
        std::ofstream(user + "/CVB" + index + ".lock");
    }
    std::ofstream(user + "/CVB7.lock");
    const std::string outside = scratch.File("outside");
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "mine";
    fs::create_directory_symlink(outside, user + "/CVB9");
    // Names of no index are not the working folders'.
    std::ofstream(user + "/CVB03") << "other";
    std::ofstream(user + "/notes") << "other";

    OxObj::CPtr<CEngine> next = MakeEngine();
    // Index 0 is held, so the lowest one left is 1, whose old content has been cleared away.
    EXPECT_EQ(next->GetWorkingFolder().GetIndex(), 1);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(user)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives entries in no fixed order.
    std::sort(names.begin(), names.end());
    // Of the leftovers 2, 5, 7 and 9 nothing remains; CVB1 and its lock are the new engine's own.
    // CVB03 stays because an index is not written with a leading zero.
    EXPECT_EQ(names, (std::vector<std::string>{"CVB0", "CVB0.lock", "CVB03", "CVB1", "CVB1.lock", "notes"}));
    EXPECT_TRUE(fs::exists(user + "/CVB0/pages/page.tmp"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    // Both runs end as usual, and nothing of theirs stays.
    next.Release();
    live.Release();
    EXPECT_FALSE(fs::exists(user + "/CVB0"));
    EXPECT_FALSE(fs::exists(user + "/CVB0.lock"));
    EXPECT_FALSE(fs::exists(user + "/CVB1.lock"));
}

TEST_F(EngineTest, UserFolderOfAnotherKindIsRefused) {
    // A link in place of the user's folder is not followed.
    const std::string user = fs::canonical(scratch.Path()).string() + "/Calvex";
    fs::create_directories(scratch.File("elsewhere"));
    fs::create_directory_symlink(scratch.File("elsewhere"), user);
    EXPECT_EQ(CheckErrorName([&] { OxObj::CreateObject<IEngine>(EngineClassName); }), u"ERR_CV_UNSAFE_WORKING_FOLDER");
    // The refusal came before anything was written through the link.
    EXPECT_TRUE(fs::is_empty(scratch.File("elsewhere")));
}

TEST_F(EngineTest, WithoutARuntimeFolderTheUserFolderIsNoFixedNameAnotherUserCouldTakeFirst) {
    // Both overrides are local, so they end before TearDown drops the fixture's own value for the
    // runtime folder.
    const CScopedEnvironment noRuntime("XDG_RUNTIME_DIR", "");
    const CScopedEnvironment cache("XDG_CACHE_HOME", scratch.File("cache"));
    // The old fixed name in /tmp, made first and open to everybody (when no
    // program of the user made it already).
    const std::string fixed = "/tmp/Calvex-" + std::to_string(geteuid());
    // mkdir fails when the name exists, and the flag then keeps the clean-up below from removing a
    // folder this test did not make. The separate chmod is needed because the umask would cut the
    // mode given to mkdir.
    const bool madeFixed = mkdir(fixed.c_str(), 0700) == 0 && chmod(fixed.c_str(), 0777) == 0;
    OxObj::CPtr<CEngine> engine = MakeEngine();
    const std::string user = CWorkingFolder::GetUserFolder();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(user.rfind("/tmp/Calvex-", 0), 0u);
    EXPECT_NE(user, fixed);
    struct stat info {};
    ASSERT_EQ(lstat(user.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(engine->GetWorkingFolder().GetPath().ToUtf8(), user + "/CVB0");
    engine.Release();
    if (madeFixed) {
        rmdir(fixed.c_str());
    }
    // This user folder lies directly in /tmp, outside the scratch folder, so the test has to
    // remove it itself.
    fs::remove_all(user);
}

TEST_F(EngineTest, AddImagesRefusesANonPdfByItsName) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    const std::string text = scratch.File("notes.txt");
    std::ofstream(text) << "not a PDF";
    auto context = StartContext();
    // The good file stands first, and still no page is added: one bad file refuses the whole call.
    // The log names the file without its folder.
    EXPECT_FALSE(engine->AddImages(Files({Pdf("a.pdf", 1), text}), context.get(), nullptr));
    EXPECT_EQ(LogLines(*context), std::vector<std::u16string>{u"notes.txt is not a valid PDF file."});
    EXPECT_EQ(context->GetAttributes()->GetAttributes() & PA_ErrorLogged, DWORD(PA_ErrorLogged));
    EXPECT_FALSE(engine->HasPages());
}

TEST_F(EngineTest, AddImagesAddsEveryPage) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    EXPECT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 2), Pdf("b.pdf", 1)}), context.get(), nullptr));
    EXPECT_EQ(engine->GetPages()->GetCount(), 3);
    EXPECT_TRUE(LogLines(*context).empty());
    EXPECT_EQ(context->GetDialogObject().GetPosition(), 100);
    EXPECT_FALSE(engine->IsProcessing());
}

TEST_F(EngineTest, StagesOnAnEmptyBatchRaiseTheNoPagesError) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    bool synthesize = false;
    // An empty batch raises a named error here instead of giving false, unlike a selection that
    // matches no page, where Export just gives false.
    EXPECT_EQ(CheckErrorName([&] { engine->Recognize(context.get()); }), u"ERR_CV_NO_PAGES_IN_BATCH");
    EXPECT_EQ(CheckErrorName([&] { engine->RecognizeForConversion(context.get(), -1, synthesize, nullptr); }),
              u"ERR_CV_NO_PAGES_IN_BATCH");
    EXPECT_EQ(CheckErrorName([&] { engine->Synthesize(context.get()); }), u"ERR_CV_NO_PAGES_IN_BATCH");
    EXPECT_EQ(CheckErrorName([&] { engine->Export(1, OxObj::CUnicodeString(u"/tmp/x"), context.get()); }),
              u"ERR_CV_NO_PAGES_IN_BATCH");
    EXPECT_EQ(CheckErrorName([&] { engine->ProcessPageImage(0, context.get()); }), u"ERR_CV_NO_PAGES_IN_BATCH");
    EXPECT_EQ(std::u16string(ERR_CV_NO_PAGES_IN_BATCH.GetText().Ptr()), u"There are no pages in the document.");
    // None of the refused stages left the engine marked as processing.
    EXPECT_FALSE(engine->IsProcessing());
}

TEST_F(EngineTest, SecondStageWhileOneRunsIsAUserError) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto running = StartContext(false);
    // Takes the place of a running stage. The lock is given only a context and not the engine, yet
    // the engine reports that it is processing: the state is shared and does not belong to one
    // engine.
    CEngineProcessLock lock(running.get());
    EXPECT_TRUE(engine->IsProcessing());
    auto context = StartContext();
    EXPECT_EQ(CheckErrorName([&] { engine->AddImages(Files({Pdf("a.pdf", 1)}), context.get(), nullptr); }),
              u"ERR_CV_BATCH_ALREADY_IN_PROCESS");
    // The running stage keeps its lock, and a stop request reaches its context.
    EXPECT_TRUE(engine->IsProcessing());
    engine->RequestStop();
    // Comparing the whole value shows that a stop request sets this one bit and does not mark the
    // context as failed or cancelled.
    EXPECT_EQ(running->GetAttributes()->GetAttributes(), DWORD(PA_StopRequested));
}

TEST_F(EngineTest, StoppedContextOrNoStageAreInternalErrors) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    // The first argument holds the bits to clear, the second the bits to set.
    context->GetAttributes()->ModifyAttributes(0, PA_Cancelled);
    EXPECT_TRUE(RaisesInternalError([&] { engine->AddImages(Files({}), context.get(), nullptr); }));
    EXPECT_TRUE(RaisesInternalError([&] { engine->AddImages(Files({}), nullptr, nullptr); }));
    // With no stage running there is no context for the request to reach.
    EXPECT_TRUE(RaisesInternalError([&] { engine->RequestStop(); }));
    OxObj::CArray<OxObj::CString> passwords;
    passwords.Add(OxObj::CString("one"));
    auto fresh = StartContext();
    // When a password list is given it must have one entry per file; here one password meets two
    // files. Callers without passwords pass null instead.
    EXPECT_TRUE(RaisesInternalError([&] { engine->AddImages(Files({"a.pdf", "b.pdf"}), fresh.get(), &passwords); }));
}

TEST_F(EngineTest, StopBitEndsTheStageAtTheNextQuestion) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    // The user presses Cancel: the press arrives at the stage's first pump.
    CProcessDialog& dialog = context->GetDialogObject();
    // Posted, not sent: the press waits in the queue and is handled only when the stage pumps
    // messages, as a real click would be.
    dialog.PostMessage(WM_COMMAND, MAKEWPARAM(CProcessDialog::IDC_CANCEL_CLOSE, BN_CLICKED), 0);
    // A stopped stage still gives true, so a caller has to ask the context whether it was stopped.
    EXPECT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 3), Pdf("b.pdf", 1)}), context.get(), nullptr));
    EXPECT_TRUE(context->IsStopped());
    // Fewer than the 3 + 1 pages of both files. The exact number is left open, as it depends on
    // when the stop is noticed.
    EXPECT_LT(engine->GetPages()->GetCount(), 4);
    // A stopped run shows no incomplete-run box and writes no line.
    EXPECT_TRUE(LogLines(*context).empty());
}

TEST_F(EngineTest, ConvertedPagesTakeTheirStagesInsideTheRecognitionAndAStopThereEndsBoth) {
    // A file's pages are exported as soon as the recognition hands its last
    // one over, while the later pages are still in work: the export is a
    // stage of its own inside the recognition's. A stop pressed during it
    // ends the export and the recognition: no later page is handed over, and
    // the engine takes a new stage afterwards.
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto adding = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 1), Pdf("b.pdf", 2)}), adding.get(), nullptr));
    adding.reset();
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "through");
        auto context = StartContext();
        std::vector<int> handed;
        std::vector<std::string> written;
        // Exports pages first to last, counted from 1, as one file. The export works on the
        // engine's selection, whose bits count from 0, so page 3 is bit 2. The selection is
        // cleared afterwards, because the recognition around this call is still going on.
        const auto exportPages = [&](int first, int last, const std::string& name) {
            OxObj::CDynamicBitSet pages;
            for (int page = first; page <= last; page++) {
                pages.Set(page - 1);
            }
            engine->SetPageSelection(pages);
            const std::string path = scratch.File(name);
            // Both passes use the same names; a file left by the first would make the existence
            // check below pass without an export.
            fs::remove(path);
            if (stop) {
                CProcessDialog& dialog = context->GetDialogObject();
                // Posted just before the export, so the export's own pump is the first to meet it
                // while the recognition is still open around it.
                dialog.PostMessage(WM_COMMAND, MAKEWPARAM(CProcessDialog::IDC_CANCEL_CLOSE, BN_CLICKED), 0);
            }
            if (engine->Export(OF_Txt, OxObj::CUnicodeString::FromUtf8(path), context.get()) && fs::exists(path)) {
                written.push_back(name);
            }
            engine->SetPageSelection(OxObj::CDynamicBitSet());
        };
        // Starts as true so that the false expected below must have been set by the call.
        bool synthesize = true;
        engine->RecognizeForConversion(context.get(), OF_Txt, synthesize,
                                       [&](IBatchPage* page, bool hasBlocks, const std::function<void()>&) {
                                           EXPECT_FALSE(hasBlocks);
                                           handed.push_back(page->GetPageNumber());
                                           // Page 1 is all of a.pdf, and pages 2 and 3 are b.pdf.
                                           // Each file is exported when its last page arrives, so
                                           // nothing is written at page 2.
                                           if (page->GetPageNumber() == 1) {
                                               exportPages(1, 1, "a.txt");
                                           } else if (page->GetPageNumber() == 3) {
                                               exportPages(2, 3, "b.txt");
                                           }
                                       });
        EXPECT_FALSE(synthesize);
        EXPECT_FALSE(engine->IsProcessing());
        if (stop) {
            EXPECT_TRUE(context->IsStopped());
            // The stop came during the export made for page 1, so pages 2 and 3 were never handed
            // over.
            EXPECT_EQ(handed, std::vector<int>{1});
        } else {
            EXPECT_FALSE(context->IsStopped());
            EXPECT_EQ(handed, (std::vector<int>{1, 2, 3}));
            EXPECT_EQ(written, (std::vector<std::string>{"a.txt", "b.txt"}));
        }
        // A new context is needed, since a stage refuses one that is already stopped. That it runs
        // shows the nested stages gave back their hold on the engine.
        auto next = StartContext();
        EXPECT_TRUE(engine->Recognize(next.get()));
    }
}

TEST_F(EngineTest, PageWithoutTextBecomesAWarningLine) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto adding = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 1)}), adding.get(), nullptr));
    adding.reset();
    auto context = StartContext();
    // A blank page: the recognise stage finds no text and says so in the log.
    engine->Recognize(context.get());
    const std::vector<std::u16string> lines = LogLines(*context);
    bool noText = false;
    for (const std::u16string& line : lines) {
        noText = noText || line.find(u"No text") != std::u16string::npos;
        // Finding no text is an ordinary outcome and must not reach the log as an internal error.
        EXPECT_EQ(line.find(u"Internal Program Error"), std::u16string::npos);
    }
    EXPECT_TRUE(noText);
    EXPECT_FALSE(engine->IsProcessing());
}

TEST_F(EngineTest, SelectionAndResultName) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    const std::string a = Pdf("a.pdf", 2);
    auto context = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({a}), context.get(), nullptr));
    // While the batch holds a single source file, that file's path is the result name. Once b.pdf
    // is added at the end of this test no single source is left, and the name is empty.
    EXPECT_EQ(engine->GetResultName(), OxObj::CUnicodeString::FromUtf8(a));

    // Words all zero select every page; a set bit selects its page.
    OxObj::CDynamicBitSet selection;
    selection.SetLength(2);
    engine->SetPageSelection(selection);
    EXPECT_EQ(engine->GetSelectedPages().Size(), 2);
    // Bit 1 is the second page, whose page number is 2.
    selection.Set(1);
    engine->SetPageSelection(selection);
    ASSERT_EQ(engine->GetSelectedPages().Size(), 1);
    EXPECT_EQ(engine->GetSelectedPages()[0]->GetPageNumber(), 2);
    // A selection that matches no page exports nothing and leaves the context alone.
    OxObj::CDynamicBitSet beyond;
    // The batch has two pages, so bit 40 stands for none. The selection is not all zero, however,
    // and so does not fall back to every page.
    beyond.Set(40);
    engine->SetPageSelection(beyond);
    auto exporting = StartContext();
    EXPECT_FALSE(engine->Export(1, OxObj::CUnicodeString::FromUtf8(scratch.File("out.rtf")), exporting.get()));
    EXPECT_EQ(exporting->GetAttributes()->GetAttributes(), 0u);
    EXPECT_TRUE(LogLines(*exporting).empty());

    engine->SetPageSelection(OxObj::CDynamicBitSet());
    auto more = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({Pdf("b.pdf", 1)}), more.get(), nullptr));
    EXPECT_TRUE(engine->GetResultName().IsEmpty());
}

TEST_F(EngineTest, ExportWarningNamesTheMarksOfTheSelectedPages) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 2)}), context.get(), nullptr));
    EXPECT_TRUE(engine->GetExportWarning().IsEmpty());
    engine->GetPages()->GetAt(0)->ModifyMarks(0, PM_Redaction);
    EXPECT_EQ(engine->GetExportWarning(), MSG_CV_EXPORT_REDACTION.UnicodeStr());
    // The marks of the pages are joined: redaction on the first and stamps on the second together
    // give the message for both.
    engine->GetPages()->GetAt(1)->ModifyMarks(0, PM_Stamps);
    EXPECT_EQ(engine->GetExportWarning(), MSG_CV_EXPORT_BOTH.UnicodeStr());
}

TEST_F(EngineTest, RecreateBatchKeepsTheFolderAndSetsTheDefaults) {
    OxObj::CPtr<CEngine> engine = MakeEngine();
    auto context = StartContext();
    ASSERT_TRUE(engine->AddImages(Files({Pdf("a.pdf", 1)}), context.get(), nullptr));
    engine->RecreateBatch();
    EXPECT_FALSE(engine->HasPages());
    OxObj::CUnicodeString bound;
    // The batch is asked for again, because RecreateBatch replaces it; the new one must be bound
    // to the same working folder.
    engine->GetBatch()->GetFolder(bound);
    EXPECT_EQ(bound, engine->GetWorkingFolder().GetPath());
    IBatchOptions* options = engine->GetBatchOptions();
    // The two masks share no bit, so the expected value is 0x20082 itself: the cleared bits 0x100,
    // 0x40 and 0x1 must be absent.
    EXPECT_EQ(options->GetImageOptions()->GetAttributes(), 0x20082u & ~0x141u);
    EXPECT_EQ(options->GetImageOptions()->GetValue5(), 60);
    EXPECT_EQ(options->GetExportOptions()->GetAttributes(), 0x40u);
    EXPECT_EQ(options->GetExportOptions()->GetValue7(), 2);
    EXPECT_EQ(options->GetExportOptions()->GetValue4(), 60);
    EXPECT_EQ(options->GetLayoutOptions()->GetAttributes(), 0x18u);
    EXPECT_EQ(options->GetSynthesisOptions()->GetAttributes(), 0x8u);
}

// A wrong stored password is given once; the next question is answered with
// the prompt's cancel and an error line, and the file is not added.
TEST_F(EngineTest, WrongStoredPasswordIsGivenOnlyOnce) {
    const std::string plain = Pdf("plain.pdf", 1);
    const std::string locked = scratch.File("locked.pdf");
    // "secret" is the password that opens the file, "owner" the separate owner password, which no
    // case uses.
    ASSERT_TRUE(EngineTesting::EncryptPdf(plain, locked, "secret", "owner"));
    struct Case {
        const char* password;
        int pages;
        bool wrongLine;
    } cases[] = {{"secret", 1, false}, {"wrong", 0, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.password);
        OxObj::CPtr<CEngine> engine = MakeEngine();
        OxObj::CArray<OxObj::CString> passwords;
        passwords.Add(OxObj::CString(test.password));
        auto context = StartContext();
        // True for the wrong password too: a file that could not be opened is left out without
        // failing the call, so the page count is what tells the cases apart.
        EXPECT_TRUE(engine->AddImages(Files({locked}), context.get(), &passwords));
        EXPECT_EQ(engine->GetPages()->GetCount(), test.pages);
        const std::vector<std::u16string> lines = LogLines(*context);
        const std::u16string wrong(ERR_CV_WRONG_STORED_PASSWORD.GetText(OxObj::CUnicodeString(u"locked.pdf")).Ptr());
        // Exactly one line for the wrong password, so the file is not asked about over and over,
        // and none for the right one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), wrong), test.wrongLine ? 1 : 0);
    }
}

} // namespace
