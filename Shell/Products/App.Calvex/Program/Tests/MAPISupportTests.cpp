// Mail sending through the Simple MAPI module with a sendmail stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/MAPISupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace {

class MAPISupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        attachment = folder.Path() + "/result.pdf";
        std::ofstream(attachment) << "%PDF-1.4";
        standIn = folder.Path() + "/sendmail";
        capture = folder.Path() + "/sent.eml";
        SetStandIn("cat > \"" + capture + "\"\n");
        setenv("CALVEX_SENDMAIL", standIn.c_str(), 1);
        // A message nothing takes is kept in the documents folder: the test's own.
        setenv("XDG_DOCUMENTS_DIR", (folder.Path() + "/Documents").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("CALVEX_SENDMAIL");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void SetStandIn(const std::string& body) {
        std::ofstream(standIn) << "#!/bin/sh\n" << body;
        chmod(standIn.c_str(), 0700);
    }
    CMailRequest Request() const {
        CMailRequest request;
        request.Subject = u"Résumé";
        request.Paths.Add(OxObj::CUnicodeString::FromUtf8(attachment));
        request.DisplayNames.Add(OxObj::CUnicodeString(u"C:\\Ordner\\Lebenslauf_Müller.pdf"));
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
    EXPECT_NE(text.str().find("filename*=UTF-8''Lebenslauf_M%C3%BCller.pdf"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Subject: =?UTF-8?B?"), std::string::npos);
}

TEST_F(MAPISupportTest, AFailedSendingAnswersFailedOrRaisesTheNamedError) {
    SetStandIn("exit 1\n");
    CMAPISupport quiet(false);
    EXPECT_EQ(quiet.SendFiles(Request()), CMAPISupport::SR_Failed);
    CMAPISupport loud(true);
    std::u16string raised;
    try {
        loud.SendFiles(Request());
    } catch (OxObj::CCheckException* exception) {
        raised = exception->GetError().GetName();
        exception->Delete();
    }
    EXPECT_EQ(raised, u"ERR_FAILED_MAPI_SEND");
    CMailRequest unequal = Request();
    unequal.DisplayNames.Empty();
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { quiet.SendFiles(unequal); }));
}

} // namespace
