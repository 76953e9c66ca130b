// The message handlers: answers of the button kinds, the console forms, the
// event log, the box flags, the default choice and the per-thread switch.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "ResourceTestSupport.h"
#include "Win/EventLog.h"
#include "Win/Registry.h"

using namespace OxObj;

namespace {

// Runs each message handler against an output the test can read back: a temporary file or pipe for
// the console, a hook for the event log, and recorded boxes for the message box. The flag tables
// follow the Win32 message box layout, where the low four bits select the buttons, the next four
// the icon and the next four the default button. Handlers without a user return the answer of the
// default button. The last tests route messages through switchers, whose scopes decide which
// handler is current.
class MessageHandlersTest : public ResourceTest::CResourceTest {};

// For 0x124 the buttons are Yes and No with the second as default, so the answer is 7, No. An icon
// outranks the button kind for the event type: 0x0 gives 4, information, while 0x30 has the same
// button but gives 2, warning.
TEST_F(MessageHandlersTest, DefaultAnswer_AndEventTypeByFlags) {
    struct Case {
        UINT flags;
        int answer;
        WORD eventType;
    };
    const Case cases[] = {
            {0x0, 1, 4},   {0x1, 1, 2},    {0x101, 2, 2}, {0x4, 6, 4},  {0x124, 7, 4}, {0x3, 6, 4},
            {0x203, 2, 4}, {0x5, 4, 1},    {0x105, 2, 1}, {0x2, 3, 1},  {0x102, 4, 1}, {0x202, 5, 1},
            {0x6, 3, 4},   {0x1010, 1, 1}, {0x30, 1, 2},  {0x44, 6, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << std::hex << c.flags;
        EXPECT_EQ(EventTypeOfFlags(c.flags), c.eventType) << std::hex << c.flags;
    }
}

// A recognised name wins over the kind of output, in any of the letter cases tried here. An empty
// or unknown name leaves the choice to the output: a file or pipe selects the console, an unknown
// output the message box.
TEST_F(MessageHandlersTest, DefaultHandler_ChosenByVersionStringThenOutput) {
    using K = CConsoleMessageHandler;
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"eventlog", K::OK_Pipe), &GetEventLogMessageHandler());
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"MessageBox", K::OK_Disk), &GetMessageBoxHandler());
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"CONSOLE", K::OK_Unknown), &GetConsoleMessageHandler());
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"", K::OK_Disk), &GetConsoleMessageHandler());
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"other", K::OK_Pipe), &GetConsoleMessageHandler());
    EXPECT_EQ(&ChooseDefaultMessageHandler(u"", K::OK_Unknown), &GetMessageBoxHandler());
}

// Holds a temporary file that stands in for the console output. The name contains just the process
// id, so two objects alive at once in one process would share a file.
class CConsoleFile {
public:
    explicit CConsoleFile(const std::string& initial) {
        path = (std::filesystem::temp_directory_path() / ("oxobj-console-" + std::to_string(getpid()))).string();
        // The temporary stream closes at the end of this statement, so the initial bytes are in
        // the file before it is opened again. O_APPEND then makes the handler write after them.
        std::ofstream(path, std::ios::binary) << initial;
        descriptor = open(path.c_str(), O_WRONLY | O_APPEND);
    }
    ~CConsoleFile() {
        close(descriptor);
        std::remove(path.c_str());
    }
    // Opens the file anew by its path, in binary mode, so line ends are compared as written.
    std::string Bytes() const {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    int descriptor;

private:
    std::string path;
};

TEST_F(MessageHandlersTest, Console_WritesUtf8LinesWhateverTheOutput) {
    // Every output gets UTF-8 lines ending in a line feed: a new file, one that
    // holds other text, one that begins with a UTF-16 mark, and a pipe.
    const std::string initials[] = {"", "xy", std::string("\xFF\xFE", 2)};
    for (const std::string& initial : initials) {
        CConsoleFile file(initial);
        CConsoleMessageHandler handler(file.descriptor);
        EXPECT_EQ(handler.OutputKind(), CConsoleMessageHandler::OK_Disk);
        // The caption is left out of the output, and 0x124 answers 7 without waiting for input.
        EXPECT_EQ(handler.DoMessage(nullptr, u"a\nb \u00e9\u4e2d", u"caption not written", 0x124), 7);
        EXPECT_EQ(file.Bytes(), initial + "a\nb \xC3\xA9\xE4\xB8\xAD\n") << initial;
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    {
        CConsoleMessageHandler handler(pipeEnds[1]);
        EXPECT_EQ(handler.OutputKind(), CConsoleMessageHandler::OK_Pipe);
        // The carriage return is dropped and a final line feed added, which makes four bytes: x,
        // line feed, y, line feed. The answer 4 is Retry, the default button of kind 0x5.
        EXPECT_EQ(handler.DoMessage(nullptr, u"x\r\ny", u"", 0x5), 4);
    }
    // Zero filled, so the four bytes read are followed by a terminator when the buffer is turned
    // into a string.
    char buffer[16] = {};
    EXPECT_EQ(read(pipeEnds[0], buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "x\ny\n");
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(CConsoleMessageHandler::KindOfDescriptor(-1), CConsoleMessageHandler::OK_Unknown);
}

struct CEvent {
    std::string source;
    int priority;
    std::string line;
};
// A static list lets the hook, which captures nothing, and the test body share the events. It
// outlives a single test, so the test clears it first.
std::vector<CEvent>& Events() {
    static std::vector<CEvent> events;
    return events;
}

TEST_F(MessageHandlersTest, EventLog_OneEventPerMessageWithTypeFromFlags) {
    std::string registry =
            (std::filesystem::temp_directory_path() / ("oxobj-registry-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(registry);
    const char* oldRegistry = std::getenv("CALVEX_REGISTRY_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned. Later the old
    // pointer is only tested for null.
    std::string savedRegistry = oldRegistry ? oldRegistry : "";
    setenv("CALVEX_REGISTRY_DIR", registry.c_str(), 1);
    // The registry is reset after each change of the variable, here and again once the old value
    // is back.
    Win::ResetRegistryForTests();
    Events().clear();
    Win::SetEventLogHook([](const std::string& source, int priority, const std::string& line) {
        Events().push_back({source, priority, line});
    });
    SetApplicationName(u"Calvex Test");
    {
        CEventLogMessageHandler handler;
        EXPECT_EQ(handler.DoMessage(nullptr, u"the text", u"the caption", 0x124), 7);
        EXPECT_EQ(handler.DoMessage(nullptr, u"stop", u"c", 0x10), 1);
        CCheckException error(ERR_BAD_INI_FILE, u"x.ini", u"3", {});
        handler.DoWarning(&error);
    }
    // Removed before the ASSERT below, which leaves the test on failure and would otherwise keep
    // the hook installed.
    Win::SetEventLogHook(nullptr);
    ASSERT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events()[0].source, "Calvex Test");
    EXPECT_EQ(Events()[0].priority, Win::EventPriority(EVENTLOG_INFORMATION_TYPE));
    EXPECT_NE(Events()[0].line.find("the caption: the text"), std::string::npos) << Events()[0].line;
    EXPECT_EQ(Events()[1].priority, Win::EventPriority(EVENTLOG_ERROR_TYPE));
    EXPECT_EQ(Events()[2].priority, Win::EventPriority(EVENTLOG_ERROR_TYPE));
    EXPECT_NE(Events()[2].line.find("Calvex Test: ERR_BAD_INI_FILE x.ini 3"), std::string::npos) << Events()[2].line;

    std::u16string messageFile;
    // The handler has also registered its event source, under a key that ends in the application
    // name.
    EXPECT_TRUE(Win::RegGetString(HKEY_LOCAL_MACHINE,
                                  u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Calvex Test",
                                  u"EventMessageFile", messageFile));
    EXPECT_NE(CUnicodeString(messageFile.c_str()).Find(u"/OxObjEventSrc.so"), -1);

    // A variable that was not set is removed again, because setting it to an empty string would be
    // a different state.
    if (oldRegistry) {
        setenv("CALVEX_REGISTRY_DIR", savedRegistry.c_str(), 1);
    } else {
        unsetenv("CALVEX_REGISTRY_DIR");
    }
    Win::ResetRegistryForTests();
    std::filesystem::remove_all(registry);
}

// Without an owner, 0x50000 is added, which is MB_TOPMOST with MB_SETFOREGROUND. A plain OK or
// Yes/No box without an icon gets the exclamation icon 0x30, so 0x4 becomes 0x34. Kind 0x5 gets no
// icon, and an icon already given is kept.
TEST_F(MessageHandlersTest, Box_AddsExclamationAndForegroundFlags) {
    struct Case {
        bool owner;
        UINT flags;
        UINT shown;
    };
    const Case cases[] = {
            {false, 0x0, 0x50030}, {false, 0x5, 0x50005}, {false, 0x14, 0x50014},
            {true, 0x0, 0x30},     {true, 0x4, 0x34},     {true, 0x1010, 0x1010},
    };
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
    for (const Case& c : cases) {
        // Cleared for each case, so that entry 0 is the box of this case.
        CoreTest::Boxes().clear();
        GetMessageBoxHandler().DoMessage(c.owner ? owner : nullptr, u"t", u"c", c.flags);
        ASSERT_EQ(CoreTest::Boxes().size(), 1u);
        EXPECT_EQ(CoreTest::Boxes()[0].flags, c.shown) << std::hex << c.flags;
    }
    // No module holds an icon group: an internal error.
    CException* caught = nullptr;
    try {
        GetMessageBoxHandler().DoMessageWithIcon(nullptr, u"t", u"c", 0, 101);
    } catch (CException* exception) {
        caught = exception;
    }
    EXPECT_NE(dynamic_cast<CInternalError*>(caught), nullptr);
    CException::Delete(caught);
}

// Appends each call to one string as caption, colon, text and a bar, so a single comparison checks
// content, order and number of calls. The answer is always 6, whatever the flags.
class CRecordingHandler : public CMessageHandler {
public:
    int DoMessage(HWND, const CUnicodeString& text, const CUnicodeString& caption, UINT) override {
        texts += std::u16string(caption.View()) + u":" + std::u16string(text.View()) + u"|";
        return 6;
    }
    void DoWarning(CException* exception) override {
        texts += u"warning:" + std::u16string(exception->GetErrorText().View()) + u"|";
    }
    std::u16string texts;
};

TEST_F(MessageHandlersTest, Switcher_ThreadHandlerThenProcessHandlerThenDefault) {
    CRecordingHandler mine;
    CRecordingHandler process;
    SetApplicationName(u"App");
    {
        CMessageHandlerSwitcher switcher(&mine);
        EXPECT_EQ(GetCurrentMessageHandler(), &mine);
        EXPECT_EQ(MessageBoxW(CUnicodeString(u"hello"), 0x4), 6);
        CCheckException error(ERR_NO_TLS, {}, {}, {});
        Warning(&error);
        {
            CMessageHandlerSwitcher processWide(&process, true);
            // The handler of the thread comes before the one set for the whole process.
            EXPECT_EQ(GetCurrentMessageHandler(), &mine);
            CMessageHandler* other = nullptr;
            // A new thread has no handler of its own and so gets the process-wide one. The join
            // must come before other is read, since the thread writes to it by reference.
            std::thread([&other] { other = GetCurrentMessageHandler(); }).join();
            EXPECT_EQ(other, &process);
        }
        CMessageHandler* other = nullptr;
        std::thread([&other] { other = GetCurrentMessageHandler(); }).join();
        // The process-wide handler is gone with its switcher, although the outer switcher of this
        // thread is still active.
        EXPECT_NE(other, &process);
    }
    EXPECT_EQ(mine.texts, u"App:hello|warning:ERR_NO_TLS|");
    EXPECT_EQ(GetCurrentMessageHandler(), &GetMessageBoxHandler());
}

TEST_F(MessageHandlersTest, DoMessage_WritesMessageLogWhenAsked) {
    std::string log = GetMessageLogPath().ToUtf8();
    // A log left by an earlier run would make the check that no file exists fail.
    std::remove(log.c_str());
    CRecordingHandler handler;
    CMessageHandlerSwitcher switcher(&handler);
    CMessageHandlerSwitcher::DoMessage(nullptr, u"not logged", u"c", 0);
    EXPECT_FALSE(std::ifstream(log).good());
    {
        CoreTest::CScopedDebugValue writeLog("WriteMessageLog", "true");
        CMessageHandlerSwitcher::DoMessage(nullptr, u"logged line", u"c", 0);
    }
    std::ifstream file(log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ProcessID:"), std::string::npos);
    EXPECT_NE(text.find(" logged line\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("not logged"), std::string::npos);
    // The handler receives both messages; the debug value only decides whether a log entry is
    // written as well.
    EXPECT_EQ(handler.texts, u"c:not logged|c:logged line|");
    file.close();
    std::remove(log.c_str());
}

} // namespace
