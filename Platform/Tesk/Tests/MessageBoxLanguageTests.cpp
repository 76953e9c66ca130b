// Message-box buttons in the interface language: the language of the loaded
// language module, with Qt's translations of it; English again once no
// language module is loaded.
#include "TeskTestSupport.h"

#include "Tesk/MessageBox.h"
#include "Tesk/QtAccess.h"

#include "Win/ModuleFiles.h"

#include <QPushButton>
#include <QWidget>

#include <memory>
#include <set>

using namespace Tesk;
using namespace TeskTests;

namespace {

class MessageBoxLanguageTest : public TeskTest {};

// The texts of a box's buttons, in order, after the box was drawn.
std::vector<QString> ButtonTexts(UINT style) {
    // The widget is built and shown directly, without a modal run, so no one has to press a
    // button. The unique_ptr owns it and destroys it on return.
    CMessageBox box(nullptr, u"Replace the file?", u"Calvex", style);
    std::unique_ptr<QWidget> widget(CreateMessageBoxWidget(box));
    widget->show();
    // Pending messages are handled before the grab, so the texts are read from a box that has
    // really been laid out and drawn.
    PumpMessages();
    EXPECT_FALSE(widget->grab().isNull());
    std::vector<QString> texts;
    for (QPushButton* button : widget->findChildren<QPushButton*>()) {
        // Texts are taken with their '&' mnemonic marks, which the expected strings must therefore
        // contain.
        texts.push_back(button->text());
    }
    return texts;
}

} // namespace

TEST_F(MessageBoxLanguageTest, StandardButtonsSpeakTheLoadedLanguage) {
    // Module is the number in the language module's file name; Expected holds the three texts of a
    // Yes/No/Cancel box.
    struct Case {
        int Module;
        std::set<QString> Expected;
    };
    const Case cases[] = {
            {2, {QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")}},
            {1, {QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Отмена")}},
    };
    // Both spellings, with and without the mnemonic, are listed so that an untranslated button is
    // caught either way.
    const std::set<QString> english = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel"),
                                       QStringLiteral("Yes"), QStringLiteral("No")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Module);
        // Case 2, for example, loads Res.Calvex2.so from the program folder, so the language
        // modules must lie beside the test program.
        HMODULE module =
                Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Calvex" + std::to_string(c.Module) + ".so");
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        const std::vector<QString> yesNo = ButtonTexts(MB_YESNO | MB_ICONQUESTION);
        const std::vector<QString> yesNoCancel = ButtonTexts(MB_YESNOCANCEL);
        // The texts are copies, so the module can go before they are checked. Freeing it here also
        // leaves one language module at a time for the next case.
        Win::FreeLibrary(module);
        EXPECT_EQ(yesNo.size(), 2u);
        EXPECT_EQ(yesNoCancel.size(), 3u);
        // Every text must be one of the translations and none of the English ones; the count above
        // ensures that all three buttons were seen.
        for (const QString& text : yesNoCancel) {
            EXPECT_EQ(english.count(text), 0u) << text.toStdString();
            EXPECT_EQ(c.Expected.count(text), 1u) << text.toStdString();
        }
        for (const QString& text : yesNo) {
            EXPECT_EQ(english.count(text), 0u) << text.toStdString();
        }
    }
    // The language module gone, Qt's texts are its own again.
    const std::vector<QString> unloaded = ButtonTexts(MB_YESNO);
    // Compared as sets, because the order of the buttons is not what is tested.
    EXPECT_EQ(std::set<QString>(unloaded.begin(), unloaded.end()),
              (std::set<QString>{QStringLiteral("&Yes"), QStringLiteral("&No")}));
}

TEST_F(MessageBoxLanguageTest, EnglishModuleKeepsQtsEnglishTexts) {
    HMODULE module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Calvex0.so");
    ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
    const std::vector<QString> texts = ButtonTexts(MB_ABORTRETRYIGNORE);
    Win::FreeLibrary(module);
    // The size is checked separately, since a set would hide a button that appears twice.
    EXPECT_EQ(texts.size(), 3u);
    // These three are expected without mnemonic marks, unlike the "&Yes" and "&No" above.
    EXPECT_EQ(std::set<QString>(texts.begin(), texts.end()),
              (std::set<QString>{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")}));
}
