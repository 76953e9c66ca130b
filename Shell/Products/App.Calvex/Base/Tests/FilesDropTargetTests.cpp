// The files drop target, driven through Qt's drop events on a window of the
// window library: files and folders from the file manager, virtual files
// offered only as contents, and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/FilesDropTarget.h"
#include "OxObj/Module.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// Each hand-over adds one list to drops, while contents runs on in path order across all
// hand-overs, so a test that drops twice finds both texts there.
class CRecordingTarget : public CFilesDropTarget {
public:
    // The one extension the target asks for, in lower case and without a dot. The tests expect
    // Report.PDF to match it and notes.txt not to.
    void GetDropExtensions(OxObj::CArray<OxObj::CUnicodeString>& extensions) override { extensions.Add(u"pdf"); }
    void OnFilesDropped(const OxObj::CArray<OxObj::CUnicodeString>& paths) override {
        std::vector<std::string> drop;
        for (int i = 0; i < paths.Size(); i++) {
            drop.push_back(paths[i].ToUtf8());
            // The paths can be read while they are handed over.
            std::ifstream file(drop.back());
            // A file that cannot be opened gives an empty text here, so contents still gets one
            // entry per path and stays in step with the paths.
            std::stringstream text;
            text << file.rdbuf();
            contents.push_back(text.str());
        }
        drops.push_back(drop);
    }
    std::vector<std::vector<std::string>> drops;
    std::vector<std::string> contents;
};

// A wide file-group descriptor of the names.
QByteArray WideDescriptor(const std::vector<std::u16string>& names) {
    // The layout is a 4-byte count followed by one fixed-size record per name: 72 bytes of fields,
    // then 260 two-byte characters, which makes 592 bytes. Two names therefore take 4 + 2 * 592 =
    // 1188 bytes.
    constexpr size_t headerBytes = 72, nameCharacters = 260;
    // The zero fill matters: it leaves the record fields that are not written here at zero and
    // ends each name.
    QByteArray bytes(static_cast<int>(4 + names.size() * (headerBytes + nameCharacters * 2)), '\0');
    const uint32_t count = static_cast<uint32_t>(names.size());
    std::memcpy(bytes.data(), &count, sizeof(count));
    for (size_t i = 0; i < names.size(); i++) {
        char* name = bytes.data() + 4 + i * (headerBytes + nameCharacters * 2) + headerBytes;
        // At most 259 characters are copied, so the last one of the record stays zero and a long
        // name is still terminated.
        std::memcpy(name, names[i].data(), std::min(names[i].size(), nameCharacters - 1) * 2);
    }
    return bytes;
}

// Gives each test a visible window with the target registered on it. The tests send Qt events
// straight to the widget and then pump the messages, since the target hands paths over only from
// the message loop.
class FilesDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tesk::EnsureApplication();
        // A fatal failure in here skips the test body, but TearDown still runs.
        ASSERT_TRUE(window.Create(u"DropTest", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}));
        // The target refuses drops while no main window is set, so this belongs to the ready state
        // that the tests start from.
        OxObj::SetMainWindow(window.GetSafeHwnd());
        ASSERT_TRUE(target.Register(window.GetSafeHwnd()));
    }
    void TearDown() override {
        // The target lets go of the window while the window still exists, and the main window is
        // cleared before its handle becomes invalid.
        target.Revoke();
        OxObj::SetMainWindow(nullptr);
        window.DestroyWindow();
        // Works off what is still queued, so that a hand-over posted by this test is not left for
        // the next one.
        Tesk::PumpMessages();
    }

    // The name may contain folders, which are made as needed. The returned path is the plain text
    // that the tests later compare with the paths handed over.
    std::string MakeFile(const std::string& name, const std::string& text = "%PDF-1.4") const {
        const std::string path = folder.Path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }

    // Sends the drop to the window as the window system does; whether it was taken.
    bool Drop(QMimeData& data) {
        QWidget* widget = Tesk::GetWidget(window.GetSafeHwnd());
        // The enter event comes first because its answer decides whether a drop follows at all.
        // sendEvent delivers at once, so the accepted flag can be read on the next line.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        // True only says that the target took the drop; the paths arrive with the next
        // PumpMessages.
        return drop.isAccepted();
    }
    bool DropPaths(const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths) {
            // File managers offer files as local-file addresses, so the plain paths are converted
            // to that form.
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        data.setUrls(urls);
        return Drop(data);
    }

    // Members are destroyed in reverse order: the target first, then the window, and the folder
    // with the files last.
    AppTest::CTempFolder folder;
    Tesk::CWindow window;
    CRecordingTarget target;
};

TEST_F(FilesDropTest, AFileAndAFolderReachTheWindowAsPathsAfterTheDropReturns) {
    const std::string file = MakeFile("single.pdf");
    const std::string inFolder = MakeFile("dropped/Report.PDF");
    const std::string inSubFolder = MakeFile("dropped/inner/scan.pdf");
    // Must be left out of the hand-over, since the target asks for pdf alone.
    MakeFile("dropped/notes.txt", "text");
    ASSERT_TRUE(DropPaths({file, folder.Path() + "/dropped"}));
    // Nothing is handed over while the drop is still with its source.
    EXPECT_TRUE(target.drops.empty());
    Tesk::PumpMessages();
    ASSERT_EQ(target.drops.size(), 1u);
    const std::vector<std::string>& paths = target.drops[0];
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], file);
    // The order in which a folder is listed is not fixed, so both orders of its two files pass.
    // The file that was dropped by itself must still come first.
    EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.end()) ==
                              std::vector<std::string>({inFolder, inSubFolder}) ||
                      std::vector<std::string>(paths.begin() + 1, paths.end()) ==
                              std::vector<std::string>({inSubFolder, inFolder}),
              true);
}

// Each refusal must show at the drop itself, so that the source learns that nothing was taken.
TEST_F(FilesDropTest, DropsThatYieldNothingOrReachAnUnreadyWindowAreRefused) {
    MakeFile("nothing/notes.txt", "text");
    EXPECT_FALSE(DropPaths({folder.Path() + "/nothing"}));
    EXPECT_FALSE(DropPaths({folder.Path() + "/missing.pdf"}));
    const std::string file = MakeFile("a.pdf");
    // A disabled window refuses even a file that it would otherwise take. It is enabled again so
    // that the next refusal can come only from the missing main window.
    EnableWindow(window.GetSafeHwnd(), FALSE);
    EXPECT_FALSE(DropPaths({file}));
    EnableWindow(window.GetSafeHwnd(), TRUE);
    OxObj::SetMainWindow(nullptr);
    EXPECT_FALSE(DropPaths({file}));
    // Without pumping, an empty list would prove nothing, because accepted drops are also handed
    // over only here.
    Tesk::PumpMessages();
    EXPECT_TRUE(target.drops.empty());
}

TEST_F(FilesDropTest, VirtualFilesAreCopiedUnderTheirBareNamesIntoAPrivateFolder) {
    QMimeData data;
    // Five names are offered: a duplicate, one that climbs out of its folder, and two that are
    // only dots. The dots leave no usable name, so three files remain.
    data.setData(QString::fromStdString(Tesk::DropFormatMimeType(u"FileGroupDescriptorW")),
                 WideDescriptor({u"invoice.pdf", u"invoice.pdf", u"../../outside.pdf", u"..", u"."}));
    for (int i = 0; i < 5; i++) {
        // The index ties each content to the descriptor record at the same place, counted from 0.
        data.setData(QString::fromStdString(Tesk::DropFormatMimeType(u"FileContents", i)),
                     QByteArray::fromStdString("contents " + std::to_string(i)));
    }
    ASSERT_TRUE(Drop(data));
    Tesk::PumpMessages();
    ASSERT_EQ(target.drops.size(), 1u);
    const std::vector<std::string> paths = target.drops[0];
    ASSERT_EQ(paths.size(), 3u);
    const std::filesystem::path privateFolder = std::filesystem::path(paths[0]).parent_path();
    EXPECT_EQ(std::filesystem::path(paths[0]).filename(), "invoice.pdf");
    // The second file of the same name gets a number before its extension, so it does not
    // overwrite the first.
    EXPECT_EQ(std::filesystem::path(paths[1]).filename(), "invoice(0).pdf");
    EXPECT_EQ(std::filesystem::path(paths[2]).filename(), "outside.pdf");
    for (const std::string& path : paths) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), privateFolder);
    }
    const std::vector<std::string> contents{"contents 0", "contents 1", "contents 2"};
    EXPECT_EQ(target.contents, contents);
    struct stat status {};
    ASSERT_EQ(stat(privateFolder.c_str(), &status), 0);
    // The mask keeps the permission bits alone; 0700 means that other users can neither list nor
    // enter the folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // The copies stay for the window until the next drop is handed over.
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    ASSERT_TRUE(DropPaths({MakeFile("next.pdf")}));
    Tesk::PumpMessages();
    // The earlier copies are removed once the next drop has been handed over, so a window that
    // needs them longer must take its own copy.
    EXPECT_FALSE(std::filesystem::exists(paths[0]));
    EXPECT_FALSE(std::filesystem::exists(paths[1]));
}

// What follows the last slash or backslash is the name: x\..\b.pdf gives b.pdf, and dir/ gives
// nothing. A remaining "." or ".." also becomes empty, which callers must treat as no file.
TEST(FilesDropNames, OnlyTheBareNameOfAVirtualFileIsKept) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"a.pdf", u"a.pdf"},
                                                                 {u"../a.pdf", u"a.pdf"},
                                                                 {u"x\\..\\b.pdf", u"b.pdf"},
                                                                 {u"/etc/passwd", u"passwd"},
                                                                 {u"..", u""},
                                                                 {u".", u""},
                                                                 {u"dir/", u""},
                                                                 {u"", u""}};
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(std::u16string(CFilesDropTarget::SafeVirtualFileName(name).Ptr()), std::u16string(safe));
    }
}

} // namespace
