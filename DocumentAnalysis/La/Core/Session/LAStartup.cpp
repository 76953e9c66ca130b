/*
 * Keeps each shared object in a function-local static that is built on the first call and handed
 * out unchanged from then on. BuildLAStartupObjects calls the accessors one after another, so that
 * the building is done at start-up and later calls only read.
 */
#include "Core/Session/LAStartup.h"

#include "Lingotab/LanguageIds.h"

const OxObj::CError& ErrTableTooSmall() {
    static const OxObj::CError error(u"ERR_LA_TABLE_TOO_SMALL", 0, u"The table area is too small to analyse.");
    return error;
}

const OxObj::CError& ErrCantAnalyzeTable() {
    static const OxObj::CError error(u"ERR_LA_CANT_ANALYZE_TABLE", 0, u"No table structure was found in the area.");
    return error;
}

const OxObj::CError& ErrStageNotAvailable() {
    static const OxObj::CError error(u"ERR_LA_STAGE_NOT_AVAILABLE", 1,
                                     u"The analysis stage \"%0\" is not available in this library.");
    return error;
}

const OxObj::CError& ErrNotValidGroupCheckmarkBlockParams() {
    static const OxObj::CError error(u"ERR_LA_NOT_VALID_GROUP_CHECKMARK_BLOCK_PARAMS", 0,
                                     u"The parameters of the check-mark group are not valid.");
    return error;
}

const CLanguageIdSet& GetCJKLanguages() {
    static const CLanguageIdSet set("@ChinesePRC @Japanese @Korean");
    return set;
}

const CLanguageIdSet& GetRightToLeftLanguages() {
    static const CLanguageIdSet set("@Hebrew @Arabic");
    return set;
}

const CLanguageIdSet& GetStackedDiacriticLanguages() {
    static const CLanguageIdSet set("@Thai @Vietnamese");
    return set;
}

unsigned short GetThaiLanguageId() {
    // The lookup by name runs once; later calls return the stored id, narrowed to unsigned short.
    static const unsigned short id = static_cast<unsigned short>(Languages::GetId("Thai"));
    return id;
}

unsigned short GetJapaneseLanguageId() {
    static const unsigned short id = static_cast<unsigned short>(Languages::GetId("Japanese"));
    return id;
}

// The results are dropped, as the calls are made for the construction alone. An accessor added
// above but not called here would build its object on first use instead.
void BuildLAStartupObjects() {
    ErrTableTooSmall();
    ErrCantAnalyzeTable();
    ErrNotValidGroupCheckmarkBlockParams();
    ErrStageNotAvailable();
    GetCJKLanguages();
    GetRightToLeftLanguages();
    GetStackedDiacriticLanguages();
    GetThaiLanguageId();
    GetJapaneseLanguageId();
}
