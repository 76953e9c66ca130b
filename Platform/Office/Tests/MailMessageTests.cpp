// Reading a stored mail message: its attachments, and the limits that keep
// a hostile message from taking the machine's memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Com/Com.h"
#include "Com/ErrorInfo.h"
#include "Office/MailMessage.h"
#include "TestFolder.h"
#include "Win/CodePages.h"

namespace {

// A message whose parts nest the given number of multipart levels deep,
// with one attachment in the innermost one.
std::string NestedMessage(int levels) {
    // The head is built from the outside in and the tail from the inside out, so the innermost
    // boundary closes first. With two levels the head opens b0x and then b1x, and the tail closes
    // b1x and then b0x.
    std::string head = "From: a@example.org\r\nSubject: nested\r\n";
    std::string tail;
    for (int level = 0; level < levels; level++) {
        // Without the closing x, b1 would be the start of b10, and a line for level 10 could pass
        // for one of level 1.
        const std::string boundary = "b" + std::to_string(level) + "x"; // none is the start of another
        // Each header block ends with an empty line and the opening boundary line. The next
        // level's Content-Type therefore stands directly under that boundary and becomes the
        // header of the nested part; at level 0 it joins the From and Subject lines.
        head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
        tail = "\r\n--" + boundary + "--\r\n" + tail;
    }
    return head + "Content-Type: text/plain; name=\"deep.txt\"\r\n\r\ndeep text" + tail;
}

// Binary mode keeps the line ends exactly as the test wrote them. The stream is a temporary,
// closed at the end of its statement, so the file is complete when the path is returned. A second
// call in the same folder overwrites the first message.
std::string Write(const CTestFolder& folder, const std::string& text) {
    const std::string path = folder / "message.eml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Gives -1 when either property cannot be read, so that a failed call differs from a message with
// 0 attachments.
LONG AttachmentCount(IDispatch* message) {
    const auto property = [](IDispatch* object, const char16_t* name, VARIANT& value) {
        DISPID id = 0;
        auto* text = const_cast<LPOLESTR>(name);
        DISPPARAMS none{};
        // The value starts out empty, so the type check on it is meaningful whatever the call
        // does.
        VariantInit(&value);
        return SUCCEEDED(object->GetIDsOfNames(IID_NULL, &text, 1, 0, &id)) &&
               SUCCEEDED(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
    };
    VARIANT attachments;
    if (!property(message, u"Attachments", attachments) || attachments.vt != VT_DISPATCH) {
        return -1;
    }
    VARIANT count;
    const bool read = property(attachments.pdispVal, u"Count", count);
    // The count is a plain number and outlives the collection, whose reference is given up here.
    VariantClear(&attachments);
    return read ? count.lVal : -1;
}

// COM is started and ended around each test body. Interface pointers that are locals of a body are
// released before TearDown ends COM, and they have to stay locals for that order to hold.
class MailMessage : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    CTestFolder folder;
};

} // namespace

TEST_F(MailMessage, PartsAreReadUpToTheNestingLimit) {
    struct Case {
        int levels;
        bool read;
    };
    // 100 is the last depth accepted and 101 the first refused, so a limit moved by one level in
    // either direction fails the test.
    for (const Case test : {Case{1, true}, Case{100, true}, Case{101, false}}) {
        SCOPED_TRACE(test.levels);
        const std::string path = Write(folder, NestedMessage(test.levels));
        Com::CComPtr<IDispatch> message;
        const HRESULT result = Office::OpenMailMessage(Win::Utf8ToUtf16(path), message);
        if (test.read) {
            ASSERT_EQ(result, S_OK);
            // The only named part lies in the innermost level, so a count of 1 shows that the
            // parse went all the way down.
            EXPECT_EQ(AttachmentCount(message.Get()), 1);
        } else {
            EXPECT_EQ(result, E_INVALIDARG);
            EXPECT_EQ(Win::Utf16ToUtf8(Com::TakeErrorDescription()),
                      "The message nests its parts more than 100 levels deep; no mail program writes such a "
                      "message: " +
                              path);
        }
    }
}

TEST_F(MailMessage, ADeeplyNestedMessageIsRefusedWithinAMemoryLimit) {
    // 20,000 levels (1.5 MB); a parse that copied the rest of the message at
    // every level would need gigabytes. The child runs the parse with its
    // address space held to what it has now and 256 MB more.
    const std::string path = Write(folder, NestedMessage(20000));
    // The address space limit holds for a whole process, so it is set in a child; the test program
    // itself goes on without it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the size of the whole address space, counted in pages;
        // multiplied by the page size it gives bytes.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_AS, &limit);
        Com::CComPtr<IDispatch> message;
        const HRESULT result = Office::OpenMailMessage(Win::Utf8ToUtf16(path), message);
        // Leaves at once, without running the test framework's exit work a second time in the
        // child. Only the exit code reaches the parent: 0 for the expected refusal, 1 for another
        // result.
        _exit(result == E_INVALIDARG ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal, as after an uncaught failed allocation, has no exit code and
    // fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(MailMessage, AFileLargerThanAnyMessageIsRefusedUnread) {
    const std::string path = folder / "huge.eml";
    { std::ofstream(path) << "From: a@example.org\r\n"; }
    // 257 << 20 is 269,484,032 bytes, one megabyte over the limit. The stream above is closed by
    // its block first, so its text is in the file before the length is set.
    ASSERT_EQ(truncate(path.c_str(), (257 << 20)), 0); // sparse: no disk space taken
    Com::CComPtr<IDispatch> message;
    EXPECT_EQ(Office::OpenMailMessage(Win::Utf8ToUtf16(path), message), E_INVALIDARG);
    EXPECT_EQ(Win::Utf16ToUtf8(Com::TakeErrorDescription()),
              "The message file is larger than 256 MB, more than a mail message holds: " + path);
}

// Four parts give three attachments, since the first has neither a name nor a disposition and is
// the message's text. AP9h decodes to 00 FF 61 and YmM= to 62 63, together five bytes. The last
// part ends its lines with a bare line feed, which has to work as well.
TEST_F(MailMessage, EachAttachmentIsDecodedToItsOwnBytes) {
    // The line end before a boundary line belongs to the boundary, not to
    // the part; base64 ignores line ends, quoted-printable joins soft breaks.
    const std::string text = "From: a@example.org\r\nSubject: parts\r\n"
                             "Content-Type: multipart/mixed; boundary=\"sep\"\r\n\r\n"
                             "--sep\r\nContent-Type: text/plain\r\n\r\nThe message's own text\r\n"
                             "--sep\r\nContent-Type: application/octet-stream; name=\"b.bin\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\nAP9h\r\nYmM=\r\n"
                             "--sep\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; "
                             "filename*=utf-8''%C3%A4.txt\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                             "a=3Db long=\r\n line\r\n"
                             "--sep\r\nContent-Type: text/plain; name=\"plain.txt\"\n\nas it is\n"
                             "--sep--\r\n";
    const std::string path = Write(folder, text);
    Com::CComPtr<IDispatch> message;
    ASSERT_EQ(Office::OpenMailMessage(Win::Utf8ToUtf16(path), message), S_OK);
    Com::CVariant attachments;
    ASSERT_EQ(Com::InvokeByName(message.Get(), u"Attachments", DISPATCH_PROPERTYGET, {}, &attachments), S_OK);
    struct Expected {
        std::string name;
        std::string bytes;
    };
    // The length 5 is given because the bytes begin with a zero, at which a plain string
    // constructor would stop. The literal is split after \xff because a, b and c are hex digits
    // and would be read as part of the escape.
    const Expected expected[] = {
            {"b.bin", std::string("\0\xff"
                                  "abc",
                                  5)},
            {"\xc3\xa4.txt", "a=b long line"},
            {"plain.txt", "as it is"},
    };
    ASSERT_EQ(AttachmentCount(message.Get()), 3);
    // The collection counts from 1, the array of expected values from 0.
    for (LONG i = 1; i <= 3; i++) {
        const Expected& item = expected[i - 1];
        SCOPED_TRACE(item.name);
        Com::CVariant attachment;
        ASSERT_EQ(
                Com::InvokeByName(attachments.pdispVal, u"Item", DISPATCH_METHOD, {Com::MakeVariantI4(i)}, &attachment),
                S_OK);
        Com::CVariant name;
        ASSERT_EQ(Com::InvokeByName(attachment.pdispVal, u"FileName", DISPATCH_PROPERTYGET, {}, &name), S_OK);
        EXPECT_EQ(Win::Utf16ToUtf8(name.bstrVal), item.name);
        const std::string saved = folder / ("saved" + std::to_string(i));
        Com::CVariant target(Com::MakeVariantBStr(Win::Utf8ToUtf16(saved)));
        ASSERT_EQ(Com::InvokeByName(attachment.pdispVal, u"SaveAsFile", DISPATCH_METHOD, {target}, nullptr), S_OK);
        std::ifstream in(saved, std::ios::binary);
        // Compares the whole file, so a line end left over from before the boundary would show as
        // an extra byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), item.bytes);
    }
}
