/*
 * Serves the settings of one registry section from a single declaration table. A row's position in
 * that table is its slot, and the cached setting objects, the compile-time slots and the sorted
 * key index all use this same number. A read by key goes from the index to the slot, checks the
 * declared kind, and casts the object in that slot to the class built for that kind; the five
 * fixed accessors skip the lookup. The setting objects are built together, on the first read or by
 * BuildLASettings, whichever comes first, and are shared by the whole process.
 */
#include "Core/Session/LASettings.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "OxObj/Exception.h"
#include "OxObj/Setup.h"

namespace {

// Default is read according to Kind: nonzero means true for a boolean, an integer takes the number
// itself, a three-state setting takes a TThreeState value, and a text setting ignores it.
struct CSettingDeclaration {
    const WCHAR* Key;
    TLASettingKind Kind;
    int Default;
};

// Every key of the section, in the order the module declares them.
constexpr CSettingDeclaration settingDeclarations[] = {
        {u"Final_EnableLogs", LSK_Boolean, 0},
        {u"Final_ModelIdForDetailedLogs", LSK_Integer, -1},
        {u"Final_ProhibitHardMemoryLogs", LSK_Boolean, 0},
        {u"Final_SaveLogs", LSK_Boolean, 0},
        {u"Final_DontShowModelGeneratorId", LSK_Boolean, 0},
        {u"Final_ShowBestModelDescription", LSK_Boolean, 0},
        {u"Final_AskToDeleteOldLayout", LSK_Boolean, 0},
        {u"Final_AskToProceedWrongInversion", LSK_Boolean, 0},
        {u"Final_AskToProceedWrongOrientation", LSK_Boolean, 0},
        {u"Final_EmulateDetectPageOrientation", LSK_Boolean, 0},
        {u"Final_EmulateDoublePageSplitter", LSK_Boolean, 0},
        {u"Final_EmulateCardsPageSplitter", LSK_Boolean, 0},
        {u"Final_EmulateAnalyzeTable", LSK_Boolean, 0},
        {u"Final_EmulateExtractBarcodes", LSK_Boolean, 0},
        {u"Final_EmulateEnhanceImage", LSK_Boolean, 0},
        {u"Final_EmulatePreprocessPhoto", LSK_Boolean, 0},
        {u"Final_EmulateSaveWordRects", LSK_Boolean, 0},
        {u"Final_EmulateCalculateResolution", LSK_Boolean, 0},
        {u"Final_ProhibitUsingAuxInfo", LSK_Boolean, 0},
        {u"Final_ErasePreprocessingData", LSK_Boolean, 0},
        {u"Final_UseRecognitionArchive", LSK_Boolean, 0},
        {u"Final_ForceMergeDiacriticsWithLine", LSK_Boolean, 0},
        {u"Final_DontFilterImageBeforeRecognize", LSK_Boolean, 0},
        {u"Final_SplitTablesByCellsForRecognition", LSK_Boolean, 0},
        {u"Final_UseNegativeInfoWhenDetectOrientation", LSK_Boolean, 0},
        {u"Final_SaveEnhancedImage", LSK_Boolean, 0},
        {u"ShowOMRImages", LSK_Boolean, 0},
        {u"Final_ShowAlignmentInTable", LSK_Boolean, 0},
        {u"Final_SaveRecLinesExtractorContext", LSK_Boolean, 0},
        {u"Final_AlwaysDetectInversion", LSK_Boolean, 0},
        {u"Final_StraightenLinesResultDirectory", LSK_Text, 0},
        {u"Final_MakeMaxEffectiveRectBlockAfterAnalysis", LSK_Boolean, 0},
        {u"Final_ProhibitMultiplePagesDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitSkewedPageDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitShadowDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitRunningTitlesDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitCJKDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitCompoundPageDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitInvertedPageDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitSingleColumnDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitMultyColumnDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitTableOfContentsDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitPriceListDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitOnePictureDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitBusinessLetterDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitLA7BlocksDocumentModel", LSK_Boolean, 0},
        {u"Final_ProhibitLegalPreprintedModel", LSK_Boolean, 0},
        {u"Final_ProhibitGeneralTableStructureModel", LSK_Boolean, 0},
        {u"Final_ProhibitExplicitSeparatorsTableStructureModel", LSK_Boolean, 0},
        {u"Final_ProhibitSingleLineTableStructureModel", LSK_Boolean, 0},
        {u"Final_ProhibitDigitBodyTableStructureModel", LSK_Boolean, 0},
        {u"Final_ProhibitTwoTextColumnsTableStructureModel", LSK_Boolean, 0},
        {u"Final_DetectPageOrientation", LSK_ThreeState, 0},
        {u"Final_DetectPageInversion", LSK_ThreeState, 0},
        {u"Final_DetectBarcodes", LSK_ThreeState, 0},
        {u"Final_DetectTables", LSK_ThreeState, 0},
        {u"Final_DetectPictures", LSK_ThreeState, 0},
        {u"Final_SaveAllTextMode", LSK_ThreeState, 0},
        {u"Final_ProhibitClockwisePageOrientationSetup", LSK_ThreeState, 0},
        {u"Final_ProhibitCounterclockwisePageOrientation", LSK_ThreeState, 0},
        {u"Final_ProhibitUpsidedownPageOrientation", LSK_ThreeState, 0},
        {u"Final_SingleColumnMode", LSK_ThreeState, 0},
        {u"Final_EnhanceImagesAfterAnalysis", LSK_ThreeState, 0},
        {u"Final_ProhibitModels", LSK_ThreeState, 0},
        {u"Final_DetectHiddenBlocks", LSK_ThreeState, 0},
        {u"Final_ProhibitColorImage", LSK_ThreeState, 0},
        {u"Final_NoDoublePage", LSK_ThreeState, 0},
        {u"Final_NoShadowsSetup", LSK_ThreeState, 0},
        {u"Final_FastObjectsExtraction", LSK_ThreeState, 0},
        {u"Final_GreedyModels", LSK_ThreeState, 0},
        {u"Final_OnlySingleLineTables", LSK_ThreeState, 0},
        {u"Final_OnlyNoMergedCellsTables", LSK_ThreeState, 0},
        {u"Final_OnlyBlackTables", LSK_ThreeState, 0},
        {u"Final_DetectCellsOrientation", LSK_ThreeState, 0},
};
constexpr int settingCount = sizeof(settingDeclarations) / sizeof(settingDeclarations[0]);

// The names of a three-state value.
const OxObj::CEnumItem threeStateItems[] = {
        {TS_Default, u"Default"}, {TS_True, u"True"}, {TS_False, u"False"}, {0, nullptr}};

// The cached settings of the section, constructed in table order and
// destroyed in reverse order; each reads its registry value once.
class CLASettings {
public:
    CLASettings() {
        // This loop ties a slot to its object: the first row becomes element 0, the next element
        // 1. Skipping a row would shift every later setting into a wrong slot.
        for (const CSettingDeclaration& declaration : settingDeclarations) {
            settings.push_back(Create(declaration));
        }
    }
    ~CLASettings() {
        // The vector's own destructor promises no order for its elements, so they are popped one
        // at a time from the back.
        while (!settings.empty()) {
            settings.pop_back();
        }
    }
    CLASettings(const CLASettings&) = delete;
    CLASettings& operator=(const CLASettings&) = delete;

    // The index must be a valid slot, as nothing is checked here; lookups by key reject -1 before
    // they call. The object stays owned by this class.
    OxObj::CSetupBase* Get(int index) const { return settings[index].get(); }

private:
    // The class made for each kind must match the one the reading functions cast to, because those
    // casts are unchecked. A value type changed here has to be changed there too.
    static std::unique_ptr<OxObj::CSetupBase> Create(const CSettingDeclaration& declaration) {
        const OxObj::CUnicodeString& section = GetDocumentAnalysisSection();
        const OxObj::CUnicodeString key(declaration.Key);
        switch (declaration.Kind) {
        case LSK_Boolean:
            return std::make_unique<OxObj::CCacheSetup<bool>>(section, key, declaration.Default != 0, OxObj::ST_User);
        case LSK_Integer:
            return std::make_unique<OxObj::CCacheSetup<int>>(section, key, declaration.Default, OxObj::ST_User);
        case LSK_Text:
            return std::make_unique<OxObj::CCacheSetup<OxObj::CUnicodeString>>(section, key, OxObj::CUnicodeString(),
                                                                               OxObj::ST_User);
        case LSK_ThreeState:
            return std::make_unique<OxObj::CCacheSetupEnum>(section, key, declaration.Default, threeStateItems,
                                                            OxObj::ST_User);
        }
        // Reached only by a kind outside the four enumerators, which no row of the table has.
        return nullptr;
    }

    std::vector<std::unique_ptr<OxObj::CSetupBase>> settings;
};

// The position of a key in the table; -1 when it is not declared. Used at
// compile time to give each reading accessor its fixed slot.
constexpr int DeclaredIndex(std::u16string_view key) {
    // The scan costs nothing at run time where the result initialises a constant. For example,
    // Final_ProhibitUsingAuxInfo is met at i = 18, the first row being 0; a row inserted above it
    // moves the slot to 19 at the next build.
    for (int i = 0; i < settingCount; i++) {
        if (key == settingDeclarations[i].Key) {
            return i;
        }
    }
    return -1;
}

// The fixed slots of the five settings the analysis reads.
constexpr int prohibitUsingAuxInfoSlot = DeclaredIndex(u"Final_ProhibitUsingAuxInfo");
constexpr int forceMergeDiacriticsWithLineSlot = DeclaredIndex(u"Final_ForceMergeDiacriticsWithLine");
constexpr int useNegativeInfoWhenDetectOrientationSlot = DeclaredIndex(u"Final_UseNegativeInfoWhenDetectOrientation");
constexpr int splitTablesByCellsForRecognitionSlot = DeclaredIndex(u"Final_SplitTablesByCellsForRecognition");
constexpr int alwaysDetectInversionSlot = DeclaredIndex(u"Final_AlwaysDetectInversion");
// These assertions protect the unchecked cast in BooleanAt, which takes the object in its slot for
// a cached boolean. They also catch a misspelt key: DeclaredIndex then gives -1, and reading
// element -1 is not a constant expression, so the build stops.
static_assert(settingDeclarations[prohibitUsingAuxInfoSlot].Kind == LSK_Boolean);
static_assert(settingDeclarations[forceMergeDiacriticsWithLineSlot].Kind == LSK_Boolean);
static_assert(settingDeclarations[useNegativeInfoWhenDetectOrientationSlot].Kind == LSK_Boolean);
static_assert(settingDeclarations[splitTablesByCellsForRecognitionSlot].Kind == LSK_Boolean);
static_assert(settingDeclarations[alwaysDetectInversionSlot].Kind == LSK_Boolean);

// The declared keys in code-unit order with their slots, for the lookups by
// key: a binary search over the keys as they stand, no text is built. Fixed
// storage: the index may first be made inside an analysis call, whose heap
// is private to the call.
class CSettingIndex {
public:
    CSettingIndex() {
        for (int i = 0; i < settingCount; i++) {
            entries[i] = {settingDeclarations[i].Key, i};
        }
        // Find searches by the same code-unit order; the two comparisons must stay alike, or the
        // binary search would miss declared keys. ShowOMRImages comes after all the Final_ keys,
        // because S is above F.
        std::sort(entries.begin(), entries.end(), [](const CEntry& a, const CEntry& b) { return a.key < b.key; });
    }

    int Find(const WCHAR* key) const {
        // A null key counts as undeclared. The test comes before the view is made, since making
        // one from a null pointer is undefined.
        if (key == nullptr) {
            return -1;
        }
        const std::u16string_view wanted(key);
        auto found = std::lower_bound(entries.begin(), entries.end(), wanted,
                                      [](const CEntry& entry, std::u16string_view k) { return entry.key < k; });
        // The search gives the first key not less than the wanted one, which need not be equal to
        // it. Final_Z would land on ShowOMRImages, fail the comparison and give -1; Zoom would
        // land on the end, which must be ruled out before it is dereferenced.
        return found != entries.end() && found->key == wanted ? found->slot : -1;
    }

private:
    struct CEntry {
        // Points into the literals of the table, which live as long as the program, so no key is
        // copied.
        std::u16string_view key;
        int slot = -1;
    };
    std::array<CEntry, settingCount> entries;
};

int FindSetting(const WCHAR* key) {
    // Sorted once, on the first lookup; the language guarantees a single initialisation even when
    // several threads arrive together, and afterwards the index is only read.
    static const CSettingIndex index;
    return index.Find(key);
}

} // namespace

const OxObj::CUnicodeString& GetDocumentAnalysisSection() {
    // A function-local static, so that the name is ready whenever Create asks for it, whatever the
    // order of static initialisers.
    static const OxObj::CUnicodeString section(u"DocumentAnalysis");
    return section;
}

namespace {

// Made under the process's own memory manager, whenever the first read comes:
// a call's private memory ends with the call, the settings live on.
const CLASettings& GetLASettings() {
    // The switcher must stand before the new, so that the settings are allocated and constructed
    // while it is in force; it ends with the lambda. Only the pointer is static and nothing
    // deletes the object, so a read made while the process shuts down still finds it.
    static const CLASettings* const settings = [] {
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        return new CLASettings;
    }();
    return *settings;
}

// The cached value of the boolean setting in a fixed slot.
bool BooleanAt(int slot) { return static_cast<OxObj::CCacheSetup<bool>*>(GetLASettings().Get(slot))->Get(); }

} // namespace

void BuildLASettings() { GetLASettings(); }

// For an undeclared or null key, kind is left as the caller set it.
bool GetDocumentAnalysisSettingKind(const WCHAR* key, TLASettingKind& kind) {
    const int index = FindSetting(key);
    if (index < 0) {
        return false;
    }
    kind = settingDeclarations[index].Kind;
    return true;
}

int GetDocumentAnalysisSetting(const WCHAR* key) {
    const int index = FindSetting(key);
    // The index is tested first, so that the table is not read at -1. A text setting is refused
    // because its object holds no number to return.
    if (index < 0 || settingDeclarations[index].Kind == LSK_Text) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    OxObj::CSetupBase* setting = GetLASettings().Get(index);
    switch (settingDeclarations[index].Kind) {
    case LSK_Boolean:
        return static_cast<OxObj::CCacheSetup<bool>*>(setting)->Get() ? 1 : 0;
    case LSK_Integer:
        return static_cast<OxObj::CCacheSetup<int>*>(setting)->Get();
    case LSK_ThreeState:
        return static_cast<OxObj::CCacheSetupEnum*>(setting)->Get();
    case LSK_Text:
        break;
    }
    return 0;
}

OxObj::CUnicodeString GetDocumentAnalysisTextSetting(const WCHAR* key) {
    const int index = FindSetting(key);
    // The cast below fits only the text kind, so a declared key of another kind is refused like an
    // unknown one.
    if (index < 0 || settingDeclarations[index].Kind != LSK_Text) {
        OX_INTERNAL_ERROR();
        return OxObj::CUnicodeString();
    }
    return static_cast<OxObj::CCacheSetup<OxObj::CUnicodeString>*>(GetLASettings().Get(index))->Get();
}

// The slot is a constant, so this read and the four below need no key search and cannot meet an
// unknown key.
bool IsProhibitUsingAuxInfoOn() { return BooleanAt(prohibitUsingAuxInfoSlot); }

bool IsForceMergeDiacriticsWithLineOn() { return BooleanAt(forceMergeDiacriticsWithLineSlot); }

bool IsUseNegativeInfoWhenDetectOrientationOn() { return BooleanAt(useNegativeInfoWhenDetectOrientationSlot); }

bool IsSplitTablesByCellsForRecognitionOn() { return BooleanAt(splitTablesByCellsForRecognitionSlot); }

bool IsAlwaysDetectInversionOn() { return BooleanAt(alwaysDetectInversionSlot); }
