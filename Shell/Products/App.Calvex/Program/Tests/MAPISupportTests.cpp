// Mail sending through the Simple MAPI module with a sendmail stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/MAPISupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace {

// The real sendmail is never run: each test gets a folder with a shell script in its place, and
// CALVEX_SENDMAIL points the code under test to it. A test reads the outcome from what the script
// left in the capture file, and may swap the script before it sends.
class MAPISupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        attachment = folder.Path() + "/result.pdf";
        std::ofstream(attachment) << "%PDF-1.4";
        standIn = folder.Path() + "/sendmail";
        capture = folder.Path() + "/sent.eml";
        // The script copies its standard input to sent.eml, so the file holds the message just as
        // it was piped out.
        SetStandIn("cat > \"" + capture + "\"\n");
        setenv("CALVEX_SENDMAIL", standIn.c_str(), 1);
        // A message nothing takes is kept in the documents folder: the test's own.
        setenv("XDG_DOCUMENTS_DIR", (folder.Path() + "/Documents").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("CALVEX_SENDMAIL");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    // Replaces the whole script, so a test can change it after SetUp. The temporary stream closes
    // at the end of its statement, which matters because Linux refuses to execute a file that is
    // still open for writing.
    void SetStandIn(const std::string& body) {
        std::ofstream(standIn) << "#!/bin/sh\n" << body;
        chmod(standIn.c_str(), 0700);
    }
    CMailRequest Request() const {
        CMailRequest request;
        request.Subject = u"Résumé";
        request.Paths.Add(OxObj::CUnicodeString::FromUtf8(attachment));
        // DisplayNames runs parallel to Paths. The name differs from the file on disk, has a
        // Windows folder and an umlaut, so the sent name shows which of the two was used and how
        // it was encoded.
        request.DisplayNames.Add(OxObj::CUnicodeString(u"C:\\Ordner\\Lebenslauf_Müller.pdf"));
        request.RecipientAddress = u" ann@example.org; bob@example.org ,";
        return request;
    }

    AppTest::CTempFolder folder;
    std::string attachment;
    std::string standIn;
    std::string capture;
};

TEST_F(MAPISupportTest, TheAttachmentGoesOutUnderItsDisplayNameInUtf8) {
    CMAPISupport mail(false);
    EXPECT_EQ(mail.SendFiles(Request()), CMAPISupport::SR_Sent);
    std::ifstream in(capture);
    std::ostringstream text;
    text << in.rdbuf();
    // The folder part is gone and ü (U+00FC) appears as its two UTF-8 bytes, C3 BC,
    // percent-encoded.
    EXPECT_NE(text.str().find("filename*=UTF-8''Lebenslauf_M%C3%BCller.pdf"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Subject: =?UTF-8?B?"), std::string::npos);
    // The line ends on both sides pin the complete header: the blank, the semicolon and the
    // trailing comma of the request leave nothing behind.
    EXPECT_NE(text.str().find("\r\nTo: ann@example.org, bob@example.org\r\n"), std::string::npos) << text.str();
}

TEST_F(MAPISupportTest, AddressListsSplitAtCommasAndSemicolonsAndRefuseWhatIsNoAddress) {
    struct Case {
        const char16_t* list;
        std::vector<std::u16string> addresses;
        const char16_t* wrong;
    } cases[] = {{u"", {}, u""},
                 {u"  ", {}, u""},
                 {u"ann@example.org", {u"ann@example.org"}, u""},
                 {u" ann@example.org ;bob@b.example,, ", {u"ann@example.org", u"bob@b.example"}, u""},
                 {u"ann@example.org, bob", {}, u"bob"},
                 {u"ann smith@example.org", {}, u"ann smith@example.org"},
                 {u"@example.org", {}, u"@example.org"},
                 {u"ann@", {}, u"ann@"},
                 {u"a@b@c", {}, u"a@b@c"},
                 {u"Ann <ann@example.org>", {}, u"Ann <ann@example.org>"},
                 {u"ann@example.org\r\nBcc: eve@example.org", {}, u"ann@example.org\r\nBcc: eve@example.org"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(OxObj::CUnicodeString(each.list).ToUtf8());
        OxObj::CArray<OxObj::CUnicodeString> addresses;
        OxObj::CUnicodeString wrong;
        EXPECT_EQ(CMAPISupport::SplitAddresses(each.list, addresses, wrong), *each.wrong == 0);
        std::vector<std::u16string> got;
        for (int i = 0; i < addresses.Size(); i++) {
            got.emplace_back(addresses[i].Ptr());
        }
        EXPECT_EQ(got, each.addresses);
        EXPECT_EQ(std::u16string(wrong.Ptr()), each.wrong);
    }
}

TEST_F(MAPISupportTest, AMessageWithoutRecipientIsKeptAndNamedWhenOnlySendmailIsLeft) {
    // This script creates the capture file without reading anything, so the mere existence of the
    // file would show that sendmail was started.
    SetStandIn("touch \"" + capture + "\"\n");
    CMailRequest request = Request();
    request.RecipientAddress.Empty();
    CMAPISupport mail(false);
    EXPECT_EQ(mail.SendFiles(request), CMAPISupport::SR_NoRecipient);
    EXPECT_FALSE(std::filesystem::exists(capture));
    const std::string kept = mail.GetKeptMessage().ToUtf8();
    // SetUp only names the Documents folder and does not create it, so keeping the message has to
    // work without it.
    EXPECT_EQ(std::filesystem::path(kept).parent_path(), std::filesystem::path(folder.Path() + "/Documents"));
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

TEST_F(MAPISupportTest, AFailedSendingAnswersFailedOrRaisesTheNamedError) {
    SetStandIn("exit 1\n");
    // The constructor argument decides how a failure is told: false returns a result code, true
    // raises the check error.
    CMAPISupport quiet(false);
    EXPECT_EQ(quiet.SendFiles(Request()), CMAPISupport::SR_Failed);
    CMAPISupport loud(true);
    std::u16string raised;
    try {
        loud.SendFiles(Request());
    } catch (OxObj::CCheckException* exception) {
        // The name is copied before Delete releases the exception. If nothing is raised, the text
        // stays empty and the comparison below fails.
        raised = exception->GetError().GetName();
        exception->Delete();
    }
    EXPECT_EQ(raised, u"ERR_FAILED_MAPI_SEND");
    // One path with no display name breaks the pairing of the two lists, which is an internal
    // error even for the object that otherwise returns codes.
    CMailRequest unequal = Request();
    unequal.DisplayNames.Empty();
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { quiet.SendFiles(unequal); }));
}

} // namespace
