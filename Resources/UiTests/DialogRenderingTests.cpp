// The English module's dialogs made into windows by the window library:
// every template builds, the library sees the kinds and default buttons the
// templates state, and two dialogs are rendered offscreen to PNG files kept
// in the test's temporary folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Tesk/App.h"
#include "Tesk/Dialog.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

namespace {

// Loads the English resource module once for the suite, registers its template set by hand and
// builds dialogs from it by name. Both tests read the expected controls from the set and compare
// them with what the library makes of them: the first walks every template, the second draws two
// dialogs and reads the files back. The set pointer comes from the module, so the module must stay
// loaded until the set is removed and the last messages are handled.
class EnglishDialogsTest : public ::testing::Test {
protected:
    static HMODULE module;
    static const Tesk::CTemplateSet* set;

    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1); // tests never show windows
        // Qt reads the platform name when its application object is made, so the variable has to
        // be set before this call.
        Tesk::EnsureApplication();
        module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Calvex0.so");
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        auto getSet =
                reinterpret_cast<const Tesk::CTemplateSet* (*)()>(Win::GetProcAddress(module, "OxGetTemplateSet"));
        ASSERT_NE(getSet, nullptr);
        set = getSet();
        Tesk::AddTemplateSet(set);
    }

    static void TearDownTestSuite() {
        // The set is taken out while its module is still loaded; after FreeLibrary the pointer
        // would lead into unmapped memory.
        Tesk::RemoveTemplateSet(set);
        Tesk::PumpMessages();
        Tesk::ResetMessageQueue();
        Win::FreeLibrary(module);
    }

    // A fatal failure here keeps the test body from running, and the first body reads through set
    // without a check of its own.
    void SetUp() override { ASSERT_NE(set, nullptr); }
};

HMODULE EnglishDialogsTest::module = nullptr;
const Tesk::CTemplateSet* EnglishDialogsTest::set = nullptr;

} // namespace

TEST_F(EnglishDialogsTest, EveryTemplateBuildsWithKnownKinds) {
    for (int i = 0; i < set->DialogCount; i++) {
        const Tesk::CDialogTemplate& dialogTemplate = set->Dialogs[i];
        SCOPED_TRACE(QString::fromStdU16String(dialogTemplate.Name).toStdString());
        // The kinds are checked before the child style is looked at, so panes are covered too
        // although no window is made for them.
        for (int k = 0; k < dialogTemplate.ControlCount; k++) {
            EXPECT_NE(Tesk::GetControlKind(dialogTemplate.Controls[k]), Tesk::CK_Unknown) << k;
        }
        // Panes need a parent window; the top-level dialogs stand alone.
        if ((dialogTemplate.Style & WS_CHILD) != 0) {
            continue;
        }
        Tesk::CDialog dialog(std::u16string(dialogTemplate.Name));
        ASSERT_TRUE(dialog.Create(nullptr));
        // Comparing addresses shows that the lookup by name reached this very entry and not
        // another template of the same name.
        EXPECT_EQ(dialog.GetTemplate(), &dialogTemplate);
        for (int k = 0; k < dialogTemplate.ControlCount; k++) {
            // Only a positive id is looked up; controls with an id of zero or below are left out.
            if (dialogTemplate.Controls[k].Id > 0) {
                EXPECT_NE(GetDlgItem(dialog.GetSafeHwnd(), dialogTemplate.Controls[k].Id), nullptr);
            }
        }
        dialog.DestroyWindow();
    }
}

TEST_F(EnglishDialogsTest, AboutAndProcessDialogsRenderToPictures) {
    struct Case {
        const char16_t* name;
        const char* file;
        int defaultId;
        // One kind per control in template order, so the list must cover ControlCount. The process
        // dialog names four and leaves the last two zero.
        Tesk::TControlKind kinds[6];
        int width, height;
    } cases[] = {
            {u"IDD_CV_ABOUT",
             "IDD_CV_ABOUT.png",
             1,
             {Tesk::CK_Icon, Tesk::CK_Text, Tesk::CK_Text, Tesk::CK_Text, Tesk::CK_DefaultPushButton,
              Tesk::CK_PushButton},
             261,
             135},
            {u"IDD_CV_PROCESS_DIALOG",
             "IDD_CV_PROCESS_DIALOG.png",
             1007,
             {Tesk::CK_Text, Tesk::CK_ProgressBar, Tesk::CK_DefaultPushButton, Tesk::CK_TreeView},
             339,
             114},
    };
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "CalvexDialogPictures";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        Tesk::CDialog dialog{std::u16string(c.name)};
        ASSERT_TRUE(dialog.Create(nullptr));
        const Tesk::CDialogTemplate* dialogTemplate = dialog.GetTemplate();
        ASSERT_NE(dialogTemplate, nullptr);
        for (int k = 0; k < dialogTemplate->ControlCount; k++) {
            EXPECT_EQ(Tesk::GetControlKind(dialogTemplate->Controls[k]), c.kinds[k]) << k;
        }
        EXPECT_EQ(dialog.GetDefID(), c.defaultId);
        // These texts only fill the pictures; no check reads them back.
        dialog.SetDlgItemText(1179, u"Zentu PDF Calvex 3.0");
        dialog.SetDlgItemText(1005, u"Converting page 1 of 3");
        dialog.ShowWindow(SW_SHOW);
        // Messages queued by showing the dialog are handled before its widget is drawn.
        Tesk::PumpMessages();
        QWidget* widget = Tesk::GetWidget(dialog.GetSafeHwnd());
        ASSERT_NE(widget, nullptr);
        const std::filesystem::path file = folder / c.file;
        ASSERT_TRUE(widget->grab().save(QString::fromStdString(file.string()), "PNG"));

        std::ifstream stream(file, std::ios::binary);
        // Zeroed first, so a file shorter than eight bytes fails the comparison instead of
        // comparing leftover memory.
        char signature[8] = {};
        stream.read(signature, sizeof signature);
        EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        const QImage image(QString::fromStdString(file.string()));
        // The case sizes are dialog units, which depend on the dialog's font, so they are mapped
        // to pixels. The rectangle starts at 0,0, which makes right and bottom the width and
        // height.
        const RECT size = dialog.MapDialogRect(RECT{0, 0, c.width, c.height});
        EXPECT_EQ(image.width(), size.right);
        EXPECT_EQ(image.height(), size.bottom);
        dialog.DestroyWindow();
    }
    std::printf("dialog pictures in %s\n", folder.string().c_str());
}
