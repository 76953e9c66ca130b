/*
 * Keeps the texts of Qt's own widgets in the language of the loaded modules.
 * FollowInterfaceLanguage compares that language with the one it handled last and replaces the
 * installed translator only on a change. The language is remembered even when nothing could be
 * loaded, so a failed load is not repeated until the language changes.
 */
#include "InterfaceLanguage.h"

#include "Controls/TemplateSets.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdio>

namespace Tesk::Detail {

namespace {

// The languages of Qt's translation catalogue "qtbase", by primary language
// id; a sub-language of 0 stands for every sub-language without a row.
struct CQtLanguage {
    WORD Primary;
    WORD Sub;
    const char* Locale;
};

// The first matching row wins, so a row with a sub-language must stand before the row with 0:
// 0x0404 finds zh_TW, 0x0804 falls through to zh_CN. A language with only a specific row, such as
// 0x16, has no match for its other sub-languages.
const CQtLanguage qtLanguages[] = {
        {0x01, 0, "ar"}, {0x02, 0, "bg"}, {0x03, 0, "ca"},    {0x04, 0x01, "zh_TW"}, {0x04, 0, "zh_CN"},
        {0x05, 0, "cs"}, {0x06, 0, "da"}, {0x07, 0, "de"},    {0x0A, 0, "es"},       {0x0B, 0, "fi"},
        {0x0C, 0, "fr"}, {0x0D, 0, "he"}, {0x0E, 0, "hu"},    {0x10, 0, "it"},       {0x11, 0, "ja"},
        {0x12, 0, "ko"}, {0x13, 0, "nl"}, {0x14, 0x02, "nn"}, {0x15, 0, "pl"},       {0x16, 0x01, "pt_BR"},
        {0x19, 0, "ru"}, {0x1A, 0, "hr"}, {0x1B, 0, "sk"},    {0x1F, 0, "tr"},       {0x22, 0, "uk"},
        {0x26, 0, "lv"}, {0x29, 0, "fa"}, {0x91, 0, "gd"},
};

// The catalogue of Qt's widget texts.
const char qtCatalogue[] = "qtbase";

struct CInstalledTranslation {
    // False until the first language was handled, since 0 in Language could not be told from a
    // real result.
    bool Known = false;
    LANGID Language = 0;
    // Turns null when the translator is deleted, also when its parent, the application object,
    // deletes it; DropTranslator then has nothing to delete twice.
    QPointer<QTranslator> Translator;
};

CInstalledTranslation& Installed() {
    static CInstalledTranslation installed;
    return installed;
}

void DropTranslator(CInstalledTranslation& installed) {
    if (installed.Translator != nullptr) {
        QCoreApplication::removeTranslator(installed.Translator);
        delete installed.Translator;
    }
}

} // namespace

QString QtTranslationLocale(LANGID language) {
    const WORD primary = PRIMARYLANGID(language);
    const WORD sub = SUBLANGID(language);
    for (const CQtLanguage& row : qtLanguages) {
        if (row.Primary == primary && (row.Sub == sub || row.Sub == 0)) {
            return QString::fromLatin1(row.Locale);
        }
    }
    return QString();
}

void FollowInterfaceLanguage() {
    // Translators are installed on the application object. Nothing is recorded here, so a later
    // call still does the work.
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    CInstalledTranslation& installed = Installed();
    const LANGID language = LoadedModulesLanguage();
    if (installed.Known && installed.Language == language) {
        return;
    }
    DropTranslator(installed);
    installed.Known = true;
    installed.Language = language;
    const QString locale = QtTranslationLocale(language);
    if (locale.isEmpty()) {
        return;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks in the folder for names made of catalogue, underscore and locale, such as qtbase_de.
    if (!translator->load(QLocale(locale), QString::fromLatin1(qtCatalogue), QStringLiteral("_"), folder)) {
        // Standard buttons then stay in English; say why once per language.
        std::fprintf(stderr, "Qt's translations for %s are not in %s (package qt6-translations-l10n)\n",
                     locale.toUtf8().constData(), folder.toUtf8().constData());
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed.Translator = translator;
}

} // namespace Tesk::Detail
