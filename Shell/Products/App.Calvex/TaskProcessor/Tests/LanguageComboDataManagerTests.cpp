/*
 * Checks how the list of recent language sets is written to text, ordered around the set in the
 * batch options, and offered for display. The fixture makes a fresh engine for each test, and the
 * engine supplies the options and the language database. Tests build small sets with Set(), hand
 * them over through SetList(), then connect the list with SetSources(). They disconnect it with
 * two nulls while the engine still exists, since TearDown() releases the engine only after the
 * test body.
 */
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Source/LanguageComboDataManager.h"

#include "TaskProcessor/Engine/EngineImpl.h"
#include "Base/Application/RegisteredNames.h"
#include "OxObj/FileSystem.h"
#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"
#include "TestPdf.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

class LanguageComboDataTest : public TaskProcessorTest::CWindowTest {
protected:
    // The temporary folder is redirected before the engine is created, so that temporary files
    // made from then on go to the scratch folder.
    void SetUp() override {
        TaskProcessorTest::CWindowTest::SetUp();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString::FromUtf8(scratch.Path()));
        engine = OxObj::CreateObject<IEngine>(EngineClassName);
    }
    // Undoes SetUp() in reverse. The scratch folder is a member, so it outlives this method and is
    // still there while the engine is released.
    void TearDown() override {
        engine.Release();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString());
        TaskProcessorTest::CWindowTest::TearDown();
    }

    // Builds a set from plain names. Without a second argument the attributes are 0, which makes
    // the set the ordinary kind rather than LSA_Alternative.
    static OxObj::CPtr<IBatchOptionsLanguage> Set(std::initializer_list<const char16_t*> names, DWORD attributes = 0) {
        auto set = OxObj::CreateObject<IBatchOptionsLanguage>(u"Engine:BatchOptionsLanguage");
        OxObj::CArray<OxObj::CUnicodeString> list;
        for (const char16_t* name : names) {
            list.Add(OxObj::CUnicodeString(name));
        }
        set->SetLanguages(list);
        set->ModifyAttributes(0, attributes);
        return set;
    }

    EngineTesting::CScratchFolder scratch;
    OxObj::CPtr<IEngine> engine;
};

TEST_F(LanguageComboDataTest, EncodingSurvivesSpecialCharacters) {
    // The semicolon in the second name is also the separator in encoded text such as "fra;0", so
    // the round trip works only if the encoding keeps the two apart. The attribute 1 has to come
    // back as well.
    OxObj::CPtr<IBatchOptionsLanguage> set = Set({u"eng", u"a;b%c"}, 1);
    const OxObj::CUnicodeString text = CBatchOptionsLanguagesMRU::EncodeLanguageSet(set);
    OxObj::CPtr<IBatchOptionsLanguage> back = CBatchOptionsLanguagesMRU::DecodeLanguageSet(text);
    EXPECT_TRUE(back->IsEqual(set));
    // A name with no attribute part after it is rejected as an internal error, and so is empty
    // text.
    EXPECT_TRUE(
            RaisesInternalError([] { CBatchOptionsLanguagesMRU::DecodeLanguageSet(OxObj::CUnicodeString(u"eng")); }));
    EXPECT_TRUE(RaisesInternalError([] { CBatchOptionsLanguagesMRU::DecodeLanguageSet(OxObj::CUnicodeString()); }));
}

TEST_F(LanguageComboDataTest, CurrentSetMovesToTheFrontOnce) {
    OxObj::CPtr<CBatchOptionsLanguagesMRU> mru(new CBatchOptionsLanguagesMRU(30));
    mru->SetList({Set({u"deu"}), Set({u"eng"})});
    mru->SetSources(engine->GetBatchOptions(), engine->GetLanguageDatabase());
    // The options start with English: it moves to the front, not doubled.
    ASSERT_EQ(mru->GetList().size(), 2u);
    EXPECT_TRUE(mru->GetList()[0]->IsEqual(Set({u"eng"})));
    // A change of the options' set is followed.
    engine->GetBatchOptions()->SetLanguages(Set({u"fra"}));
    // No call is made on the list after the options change, so it has to follow them by itself.
    // The order is now fra, eng, deu.
    ASSERT_EQ(mru->GetList().size(), 3u);
    EXPECT_TRUE(mru->GetList()[0]->IsEqual(Set({u"fra"})));
    EXPECT_EQ(mru->GetCurrentEncodedText(), OxObj::CUnicodeString(u"fra;0"));
    mru->SetSources(nullptr, nullptr);
    // Two nulls are a valid way to disconnect, but options without a database are an internal
    // error.
    EXPECT_TRUE(RaisesInternalError([&] { mru->SetSources(engine->GetBatchOptions(), nullptr); }));
}

TEST_F(LanguageComboDataTest, UnknownLanguageHasNoDisplayTextAndIsSkipped) {
    ILanguageDatabase* database = engine->GetLanguageDatabase();
    // One unknown name empties the text of the whole set, even with eng beside it.
    EXPECT_TRUE(CBatchOptionsLanguagesMRU::GetDisplayText(Set({u"eng", u"zzz-unknown"}), database).IsEmpty());
    OxObj::CPtr<CBatchOptionsLanguagesMRU> mru(new CBatchOptionsLanguagesMRU(30));
    mru->SetList({Set({u"zzz-unknown"})});
    mru->SetSources(engine->GetBatchOptions(), database);
    OxObj::CArray<OxObj::CUnicodeString> shown;
    OxObj::CArray<OxObj::CUnicodeString> encoded;
    // Fills two parallel arrays. The list holds eng, put in front from the options, and
    // zzz-unknown, which is skipped, so at most one item comes back.
    mru->GetItems(shown, encoded, false, 10);
    const bool englishInstalled = Set({u"eng"})->IsValid(database);
    EXPECT_EQ(encoded.Size(), englishInstalled ? 1 : 0);
    if (englishInstalled) {
        EXPECT_EQ(encoded[0], OxObj::CUnicodeString(u"eng;0"));
        EXPECT_FALSE(shown[0].IsEmpty());
    }
    mru->SetSources(nullptr, nullptr);
}

TEST_F(LanguageComboDataTest, AlternativeIsTheFirstSetOfTheOtherKind) {
    OxObj::CPtr<CBatchOptionsLanguagesMRU> mru(new CBatchOptionsLanguagesMRU(30));
    // With eng from the options in front, the order is eng, zzz-unknown, deu, fra. The current set
    // has no LSA_Alternative, so fra is of the same kind and cannot be the alternative.
    mru->SetList({Set({u"zzz-unknown"}, LSA_Alternative), Set({u"deu"}, LSA_Alternative), Set({u"fra"})});
    mru->SetSources(engine->GetBatchOptions(), engine->GetLanguageDatabase());
    std::vector<OxObj::CPtr<IBatchOptionsLanguage>> sets;
    mru->GetCurrentAndAlternative(sets);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(sets[0]->IsEqual(Set({u"eng"})));
    // German when it is installed, else the first of the other kind.
    const bool germanInstalled = Set({u"deu"})->IsValid(engine->GetLanguageDatabase());
    EXPECT_TRUE(sets[1]->IsEqual(germanInstalled ? Set({u"deu"}, LSA_Alternative)
                                                 : Set({u"zzz-unknown"}, LSA_Alternative)));
    mru->SetSources(nullptr, nullptr);
}

} // namespace
