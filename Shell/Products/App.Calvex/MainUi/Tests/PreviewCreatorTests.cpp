// Page pictures of PDF files for the open dialog's preview, read through the
// engine's PDF reader: fitting into the largest size, turned pages, and the
// texts of files that cannot be previewed (a protected file is never asked
// about).
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "MainUi/OpenDialog/ImagePreviewCreator.h"
#include "OxObj/Module.h"
#include "PdfTestFiles.h"
#include "TestSupport/ProgramResourceModules.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"

namespace {

using OxObj::CUnicodeString;

class PreviewCreatorTest : public AppTest::CProgramResourceModulesTest {
protected:
    static void SetUpTestSuite() {
        OxObj::LoadModule(CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    }
    AppTest::CTempFolder folder;
};

TEST_F(PreviewCreatorTest, PagesFitTheLargestSizeTurnedOrNot) {
    const CUnicodeString path = folder.File("pages.pdf");
    // A landscape page, a portrait page shown turned by a quarter, and a square page.
    EngineTesting::WritePdf(path.ToUtf8(), {{200, 100, "wide"}, {100, 200, "turned", false, 90}, {150, 150, "sq"}});
    CImagePreviewCreator creator;
    CUnicodeString error;
    ASSERT_TRUE(creator.Open(path, error)) << error.ToUtf8();
    EXPECT_EQ(creator.GetPageCount(), 3);
    EXPECT_EQ(creator.GetFileName(), path);

    const OxObj::CSize box(100, 100);
    EXPECT_EQ(creator.GetPreviewSize(0, box), OxObj::CSize(100, 50));
    // The turned page comes out wider than high and still fits.
    EXPECT_EQ(creator.GetPreviewSize(1, box), OxObj::CSize(100, 50));
    EXPECT_EQ(creator.GetPreviewSize(2, box), OxObj::CSize(100, 100));
    EXPECT_EQ(creator.GetPreviewSize(0, OxObj::CSize(300, 80)), OxObj::CSize(160, 80));

    const CPreviewPicture picture = creator.CreatePreviewBitmap(0, box);
    ASSERT_EQ(picture.Size, OxObj::CSize(100, 50));
    ASSERT_GE(picture.Pixels.size(), size_t(picture.RowBytes()) * 50);
    // A blank page renders white; the text leaves dark pixels somewhere.
    int dark = 0;
    for (unsigned char byte : picture.Pixels) {
        dark += byte < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 0);
    EXPECT_EQ(picture.Pixels[0], 255);

    creator.Close();
    EXPECT_TRUE(creator.GetFileName().IsEmpty());
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { creator.GetPageCount(); }));
}

TEST_F(PreviewCreatorTest, FilesThatCannotBePreviewedSayWhy) {
    const CUnicodeString plain = folder.File("plain.pdf");
    EngineTesting::WritePdf(plain.ToUtf8(), {{72, 72, "secret"}});
    const CUnicodeString locked = folder.File("Locked File.pdf");
    ASSERT_EQ(
            PdfTestFiles::Run({"qpdf", "--encrypt", "pässwörd", "owner", "256", "--", plain.ToUtf8(), locked.ToUtf8()}),
            0);
    const CUnicodeString damaged = folder.File("damaged.pdf");
    ToolsetTest::WriteBytes(damaged, "not a PDF at all");

    CImagePreviewCreator creator;
    CUnicodeString error;
    EXPECT_FALSE(creator.Open(locked, error));
    EXPECT_EQ(error.ToUtf8(), "The file 'Locked File.pdf' is password-protected.");
    EXPECT_TRUE(creator.GetFileName().IsEmpty());

    error.Empty();
    EXPECT_FALSE(creator.Open(damaged, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(error.ToUtf8().find("password"), std::string::npos) << error.ToUtf8();

    error.Empty();
    EXPECT_FALSE(creator.Open(folder.File("missing.pdf"), error));
    EXPECT_FALSE(error.IsEmpty());
}

// The program's password answers reach the reader as the UTF-8 text they hold.
TEST(PasswordCallbackTest, AnswersKeepEveryCharacter) {
    struct CFixedAnswer : CPdfPasswordCallbackBase {
        bool QueryPassword(OxObj::CString& password, bool, int) override {
            password = OxObj::CString("p\xC3\xA4ssw\xC3\xB6rd\xE2\x82\xAC\xD0\xB6");
            return true;
        }
    };
    OxObj::CPtr<CFixedAnswer> callback(new CFixedAnswer);
    CUnicodeString password;
    EXPECT_TRUE(callback->GetPassword(password, false, 0));
    EXPECT_EQ(password, CUnicodeString(u"pässwörd€ж"));

    OxObj::CPtr<CHasPasswordCallback> refusing(new CHasPasswordCallback);
    EXPECT_FALSE(refusing->WasAsked());
    EXPECT_FALSE(refusing->GetPassword(password, false, 0));
    EXPECT_TRUE(refusing->WasAsked());
    EXPECT_TRUE(password.IsEmpty());
}

} // namespace
