// The window library finds the templates and pictures of the resource
// modules the process has loaded, without being told about them: the module
// loaded last (the current language's) answers first, an unloaded module no
// longer answers, and the program's own resources (here the test program's
// icon 101, which the About box names) come last.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Tesk/App.h"
#include "Tesk/Dialog.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

namespace {

// The program's own icon 101: one 48-pixel image (number 1) in PNG form.
struct TProgramIcon {
    // The directory that lists the icon's images; the picture data itself is in image.
    QByteArray group;
    QByteArray image;
};

// Built on the first call and kept until the program ends, so the data pointers OxFindResource
// hands out stay valid between calls.
const TProgramIcon& ProgramIcon() {
    static const TProgramIcon icon = [] {
        TProgramIcon made;
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(Qt::darkBlue);
        QBuffer buffer(&made.image);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Taken after the save, when the buffer has filled made.image; the group below has to
        // state the final length.
        const auto size = static_cast<unsigned>(made.image.size());
        // The length is stored low byte first in three bytes with a fixed zero above them, which
        // holds for pictures under 16 MB. A length of 300 would be stored as 44, 1, 0, 0.
        const unsigned char group[20] = {0,
                                         0,
                                         1,
                                         0,
                                         1,
                                         0,
                                         48,
                                         48,
                                         0,
                                         0,
                                         1,
                                         0,
                                         32,
                                         0,
                                         static_cast<unsigned char>(size),
                                         static_cast<unsigned char>(size >> 8),
                                         static_cast<unsigned char>(size >> 16),
                                         0,
                                         1,
                                         0};
        made.group = QByteArray(reinterpret_cast<const char*>(group), sizeof group);
        return made;
    }();
    return icon;
}

} // namespace

// The program's own resources, as the main program carries its icon.
extern "C" __attribute__((visibility("default"))) const void* OxFindResource(const char16_t* type, const char16_t* name,
                                                                             unsigned* size) {
    // A resource type arrives as a number in the pointer's place, so it is compared as a number
    // and never read as a string.
    const auto typeNumber = reinterpret_cast<std::uintptr_t>(type);
    // Values below 0x10000 are numbers too and must not be dereferenced. They become the empty
    // string, which matches neither branch; the icon is found only under names written as text,
    // "#101" and "#1".
    const std::u16string wanted = reinterpret_cast<std::uintptr_t>(name) < 0x10000 ? u"" : name;
    const QByteArray* found = nullptr;
    if (typeNumber == RT_GROUP_ICON && wanted == u"#101") {
        found = &ProgramIcon().group;
    } else if (typeNumber == RT_ICON && wanted == u"#1") {
        found = &ProgramIcon().image;
    }
    *size = found != nullptr ? static_cast<unsigned>(found->size()) : 0;
    // The bytes belong to the static icon, so the caller must not free them. A request that
    // matches nothing returns null, with the size set to 0.
    return found != nullptr ? found->constData() : nullptr;
}

namespace {

// ASSERT_NE cannot be used in a function that returns a value, so a failed load is recorded here
// and the caller still has to test the handle before going on.
HMODULE Load(const std::string& name) {
    HMODULE module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + name);
    EXPECT_NE(module, nullptr) << Win::LastLoadErrorText();
    return module;
}

std::u16string CaptionOf(const char16_t* dialog) {
    const Tesk::CDialogTemplate* found = Tesk::FindDialogTemplate(dialog);
    return found != nullptr && found->Caption != nullptr ? found->Caption : u"<none>";
}

class ModuleResourcesTest : public ::testing::Test {
protected:
    // No module is loaded here. Each test loads and frees its own, because the tests depend on
    // exactly which modules are present and in what order they came.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1); // tests never show windows
        Tesk::EnsureApplication();
    }
    // Handles what a test left queued and then resets the queue, so that no message reaches the
    // next test.
    void TearDown() override {
        Tesk::PumpMessages();
        Tesk::ResetMessageQueue();
    }
};

} // namespace

TEST_F(ModuleResourcesTest, LoadedModulesAnswerTheLastLoadedFirst) {
    // Nothing is loaded yet, so this also fails if an earlier test in the process left a module
    // with this dialog loaded.
    EXPECT_EQ(Tesk::FindDialogTemplate(u"IDD_CV_ABOUT"), nullptr);
    HMODULE shared = Load("Res.Shared.Calvex.so");
    HMODULE english = Load("Res.Calvex0.so");
    ASSERT_TRUE(shared != nullptr && english != nullptr);

    EXPECT_EQ(CaptionOf(u"IDD_CV_ABOUT"), u"About Zentu PDF Calvex");
    // The English module was loaded last but lacks this dialog, so the search has to go on to the
    // module loaded before it.
    EXPECT_NE(Tesk::FindDialogTemplate(u"IDD_CV_FILE_DIALOG"), nullptr); // only in the neutral module
    EXPECT_NE(Tesk::FindMenuTemplate(117), nullptr);
    EXPECT_NE(Tesk::FindAcceleratorTemplate(u"IDR_CV_HELP_HIDDEN"), nullptr);
    {
        // A dialog is made by name from the modules alone.
        Tesk::CDialog about(std::u16string(u"IDD_CV_ABOUT"));
        ASSERT_TRUE(about.Create(nullptr));
        EXPECT_NE(::GetDlgItem(about.GetSafeHwnd(), 1185), nullptr);
        // The window is destroyed and the dialog leaves its scope while the modules it was built
        // from are still loaded.
        about.DestroyWindow();
    }

    // A language module loaded later (a switched language) answers first.
    HMODULE german = Load("Res.Calvex2.so");
    ASSERT_NE(german, nullptr);
    const std::u16string germanCaption = CaptionOf(u"IDD_CV_ABOUT");
    // The caption only has to exist and differ from the English one, which shows that the later
    // module answered without fixing its wording here.
    EXPECT_NE(germanCaption, u"About Zentu PDF Calvex");
    EXPECT_NE(germanCaption, u"<none>");
    Win::FreeLibrary(german);
    // Freeing the later module is enough to bring the English caption back; the English module is
    // not loaded again.
    EXPECT_EQ(CaptionOf(u"IDD_CV_ABOUT"), u"About Zentu PDF Calvex");

    Win::FreeLibrary(english);
    // The shared module is still loaded but has no About dialog, so the name is now unknown, while
    // its own empty dialog is still found until it is freed as well.
    EXPECT_EQ(Tesk::FindDialogTemplate(u"IDD_CV_ABOUT"), nullptr);
    EXPECT_NE(Tesk::FindDialogTemplate(u"IDD_CV_EMPTY_DIALOG"), nullptr);
    Win::FreeLibrary(shared);
    EXPECT_EQ(Tesk::FindDialogTemplate(u"IDD_CV_EMPTY_DIALOG"), nullptr);
}

TEST_F(ModuleResourcesTest, IconAndBitmapStaticsShowTheNeutralModulesPictures) {
    HMODULE shared = Load("Res.Shared.Calvex.so");
    ASSERT_NE(shared, nullptr);
    // Icon 150 has 48, 32 and 24 pixel images; the control takes the one that suits it.
    const Tesk::CDialogControl controls[] = {
            {Tesk::StaticClass, 1149, u"#150", 4, 4, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
            {Tesk::StaticClass, 1150, u"IDB_CV_POSITION_TL", 30, 4, 40, 54, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0},
            {Tesk::StaticClass, 1151, u"#99", 80, 4, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
    };
    const Tesk::CDialogTemplate pictures = {u"Pictures", u"Pictures", u"MS Shell Dlg",       8, 0,        0,
                                            120,         70,          WS_POPUP | WS_CAPTION, 0, controls, 3};
    // Built from the template itself instead of a name. The template and its controls are declared
    // earlier in the test, so they outlive the dialog.
    Tesk::CDialog dialog(pictures);
    ASSERT_TRUE(dialog.Create(nullptr));
    struct Case {
        int id;
        // False for control 1151, whose picture "#99" is not found: the dialog must still be
        // created, with that label left empty.
        bool shown;
    } cases[] = {{1149, true}, {1150, true}, {1151, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* label = qobject_cast<QLabel*>(Tesk::GetWidget(::GetDlgItem(dialog.GetSafeHwnd(), c.id)));
        ASSERT_NE(label, nullptr);
        const QPixmap picture = label->pixmap();
        EXPECT_EQ(!picture.isNull(), c.shown);
        if (c.shown) {
            EXPECT_LE(picture.width(), label->width());
            EXPECT_LE(picture.height(), label->height());
            // Together with the upper limits this bounds the choice of image. A label 50 pixels
            // wide takes the 48 or 32 pixel image, but not the 24 pixel one, which is below half
            // of 50.
            EXPECT_GE(picture.width(), label->width() / 2);
        }
    }
    dialog.DestroyWindow();
    Tesk::PumpMessages();
    // Freed last, after the window is gone and its remaining messages are handled.
    Win::FreeLibrary(shared);
}

TEST_F(ModuleResourcesTest, AboutBoxShowsTheProgramsOwnIcon) {
    HMODULE english = Load("Res.Calvex0.so");
    ASSERT_NE(english, nullptr);
    Tesk::CDialog about(std::u16string(u"IDD_CV_ABOUT"));
    ASSERT_TRUE(about.Create(nullptr));
    // The cast gives null when the control is missing or is not a label, and the next check stops
    // the test before it is used.
    auto* icon = qobject_cast<QLabel*>(Tesk::GetWidget(::GetDlgItem(about.GetSafeHwnd(), 1149)));
    ASSERT_NE(icon, nullptr);
    const QImage shown = icon->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), icon->width());
    // The icon is one colour throughout, so its centre keeps that colour at whatever size it is
    // shown, and edge pixels blended by scaling do not matter.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::darkBlue));
    about.DestroyWindow();
    Tesk::PumpMessages();
    Win::FreeLibrary(english);
}
