// Batch options (the default-options sequence of the main program and the
// change notices), language sets, the user session and the undo stack.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "ScopedEnvironment.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

// A notice sink that counts OnChanged calls and ignores the other two events, so a test can tell
// how many times its source reported a change.
class CCountingSink : public IGenericNotifySink, public OxObj::CObject {
public:
    void OnSubscribed(OxObj::IObject*) override {}
    void OnChanged(OxObj::IObject*) override { changes++; }
    void OnSourceClosed(OxObj::IObject*) override {}
    int changes = 0;
};

// An undo step worth one unit: Undo takes one off the caller's number and Redo adds one. It holds
// a reference, so the number must outlive the action; the tests declare it before the stack for
// that reason. Building the action does not touch the number.
class CCountingAction : public IUndoAction, public OxObj::CObject {
public:
    explicit CCountingAction(int& value_) : value(value_) {}
    void Undo() override { value--; }
    void Redo() override { value++; }
    int& value;
};

// Builds a language set for comparison, keeping the names in the order given, since equality
// depends on that order. The attributes go in as bits to set, with no bits to clear.
OxObj::CPtr<IBatchOptionsLanguage> LanguageSet(std::initializer_list<const WCHAR*> names, DWORD attributes) {
    auto set = OxObj::CreateObject<IBatchOptionsLanguage>(u"Engine:BatchOptionsLanguage");
    OxObj::CArray<OxObj::CUnicodeString> list;
    for (const WCHAR* name : names) {
        list.Add(OxObj::CUnicodeString(name));
    }
    set->SetLanguages(list);
    set->ModifyAttributes(0, attributes);
    return set;
}

} // namespace

TEST(BatchOptions, DefaultOptionSequenceIsKept) {
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    IBatchOptions* options = batch->GetOptions();
    IBatchOptionGroup* image = options->GetImageOptions();
    // The first argument holds the bits to clear, the second the bits to set. The two calls share
    // no bit, so clearing 0x141 after setting 0x20082 must leave exactly 0x20082.
    image->ModifyAttributes(0, 0x20082);
    image->ModifyAttributes(0x141, 0);
    image->SetValue5(60);
    options->GetRecognitionOptions()->ModifyAttributes(0, 0x4);
    IBatchOptionGroup* layout = options->GetLayoutOptions();
    // The same pattern as for the image group: 0x18 is set, 0x3 is cleared, and the exact
    // comparison below also shows that no other bit was on from the start.
    layout->ModifyAttributes(0, 0x18);
    layout->ModifyAttributes(0x3, 0);
    layout->SetValue1(2);
    IBatchOptionGroup* exportGroup = options->GetExportOptions();
    exportGroup->ModifyAttributes(0, 0x40);
    exportGroup->SetValue7(2);
    exportGroup->SetValue4(60);
    EXPECT_EQ(image->GetAttributes(), 0x20082u);
    EXPECT_EQ(image->GetValue5(), 60);
    EXPECT_EQ(layout->GetAttributes(), 0x18u);
    EXPECT_EQ(layout->GetValue1(), 2);
    EXPECT_EQ(exportGroup->GetValue7(), 2);
    EXPECT_EQ(exportGroup->GetValue4(), 60);
    // ModifyAttributes returns the attributes as they stand after the change: with 0x12 cleared
    // and 0x8 set, that is 0x8.
    EXPECT_EQ(options->GetSynthesisOptions()->ModifyAttributes(0x12, 0x8), 0x8u);
    // The groups are distinct objects.
    EXPECT_EQ(options->GetRecognitionOptions()->GetAttributes(), 0x4u);
}

TEST(BatchOptions, ChangingTheLanguageSetNotifiesOnce) {
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    // The options are handed out as IBatchOptions, so the notifying side is reached by a cast at
    // run time. It gives null if the object does not implement it, and the assertion then ends the
    // test before the pointer is used.
    auto* source = dynamic_cast<IGenericNotifySource*>(batch->GetOptions());
    ASSERT_NE(source, nullptr);
    OxObj::CPtr<CCountingSink> sink(new CCountingSink);
    source->Subscribe(sink.Get(), 0);
    auto german = LanguageSet({u"deu", u"eng"}, 0);
    batch->GetOptions()->SetLanguages(german.Get());
    batch->GetOptions()->SetLanguages(german.Get()); // the same set again: no change
    EXPECT_EQ(sink->changes, 1);
    EXPECT_TRUE(batch->GetOptions()->GetLanguages()->IsEqual(german.Get()));
    // The options keep a copy: changing the caller's set changes nothing.
    german->ModifyAttributes(0, LSA_Alternative);
    // The options still hold the attributes 0 they were given, while the caller's set now carries
    // one more flag. Had they kept the caller's object itself, it would be compared with itself
    // and come out equal.
    EXPECT_FALSE(batch->GetOptions()->GetLanguages()->IsEqual(german.Get()));
    source->Unsubscribe(sink.Get());
    // This set does differ from the current one, so a sink still subscribed would count 2. The
    // temporary set is released at the end of the statement.
    batch->GetOptions()->SetLanguages(LanguageSet({u"fra"}, 0).Get());
    EXPECT_EQ(sink->changes, 1);
}

TEST(BatchOptionsLanguage, EqualityAndCopies) {
    auto set = LanguageSet({u"eng", u"deu"}, 1);
    struct Case {
        OxObj::CPtr<IBatchOptionsLanguage> other;
        bool equal;
    } cases[] = {
            {LanguageSet({u"eng", u"deu"}, 1), true},  {LanguageSet({u"deu", u"eng"}, 1), false}, // order counts
            {LanguageSet({u"eng", u"deu"}, 0), false}, {LanguageSet({u"eng"}, 1), false},         {set->Clone(), true},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(set->IsEqual(test.other.Get()), test.equal);
    }
    // Null is a permitted argument that equals no set; it does not raise an error.
    EXPECT_FALSE(set->IsEqual(nullptr));
}

TEST(UserSession, OpenMakesThePrivateUserFolder) {
    CScratchFolder folder;
    const std::string root = folder.File("user/engine");
    // The root has to be set before the session opens, because Open makes the folder at that path.
    Engine::SetUserFolderRoot(root);
    auto session = OxObj::CreateObject<IUserSession>(u"UserSession");
    EXPECT_FALSE(session->IsOpen());
    session->Open();
    EXPECT_EQ(session->GetUserFolder().ToUtf8(), root);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link lying at this path would be examined itself
    // and not pass for the folder it points to.
    ASSERT_EQ(lstat(root.c_str(), &info), 0);
    // The mask drops the file type bits; what is left must be access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    Engine::SetUserFolderRoot("");
}

TEST(UserSession, TheDefaultFolderIsNoFixedNameAnotherUserCouldTakeFirst) {
    CScratchFolder folder;
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
    const CScopedEnvironment cache("XDG_CACHE_HOME", folder.File("cache"));
    // The old fixed name in /tmp, made first and open to everybody (when no
    // program of the user made it already).
    const std::string fixed = "/tmp/calvex-engine-" + std::to_string(geteuid());
    // mkdir's mode is cut by the process's umask (0777 under umask 022 gives 0755), so a separate
    // chmod opens the folder to everybody. If the name already exists, mkdir fails, chmod is
    // skipped and that folder keeps its mode.
    const bool madeFixed = mkdir(fixed.c_str(), 0700) == 0 && chmod(fixed.c_str(), 0777) == 0;
    const std::string root = Engine::GetUserFolderRoot();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the prefix.
    EXPECT_EQ(root.rfind("/tmp/calvex-engine-", 0), 0u);
    EXPECT_NE(root, fixed);
    auto session = OxObj::CreateObject<IUserSession>(u"UserSession");
    session->Open();
    EXPECT_EQ(session->GetUserFolder().ToUtf8(), root);
    struct stat info {};
    ASSERT_EQ(lstat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Every process of the user finds the same folder again.
    EXPECT_EQ(Engine::GetUserFolderRoot(), root);
    // Only a folder this test made is removed; one that was there before belongs to another
    // program.
    if (madeFixed) {
        rmdir(fixed.c_str());
    }
    rmdir(root.c_str());
}

TEST(UndoStack, UndoRedoAndPushDropsRedo) {
    int value = 0;
    auto stack = OxObj::CreateObject<IUndoStack>(u"UndoStack");
    EXPECT_FALSE(stack->CanUndo());
    // Push records a step without running it, so the number is set by hand to what two finished
    // steps would have made it. Two undos then bring it from 2 to 0.
    value = 2;
    // The temporary pointer lets go of the action when the statement ends, so the stack needs a
    // reference of its own for the later Undo.
    stack->Push(OxObj::CPtr<IUndoAction>(new CCountingAction(value)).Get());
    stack->Push(OxObj::CPtr<IUndoAction>(new CCountingAction(value)).Get());
    stack->Undo();
    stack->Undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(stack->CanUndo());
    stack->Redo();
    EXPECT_EQ(value, 1);
    // One step has been redone (the number is 1) and one still waits for redo. The new step makes
    // the number 2, and pushing it drops the waiting one. Two steps remain, so two undos reach 0
    // again.
    value++;
    stack->Push(OxObj::CPtr<IUndoAction>(new CCountingAction(value)).Get());
    EXPECT_FALSE(stack->CanRedo());
    stack->Undo();
    stack->Undo();
    EXPECT_EQ(value, 0);
}

// Only the stack's position relative to the saved state matters here; the number merely gives the
// actions something to work on. A new stack counts as saved.
TEST(UndoStack, ChangesCountFromTheSavedStateUntilItCannotBeReached) {
    int value = 0;
    auto stack = OxObj::CreateObject<IUndoStack>(u"UndoStack");
    EXPECT_FALSE(stack->HasChanges());
    stack->Push(OxObj::CPtr<IUndoAction>(new CCountingAction(value)).Get());
    EXPECT_TRUE(stack->HasChanges());
    stack->Undo();
    EXPECT_FALSE(stack->HasChanges()); // back at the saved state
    stack->Redo();
    // The saved state now lies after the first step, so undoing that step is a change, where
    // before it was the way back.
    stack->MarkSaved();
    EXPECT_FALSE(stack->HasChanges());
    stack->Undo();
    EXPECT_TRUE(stack->HasChanges());
    // A new step drops the redo step that led to the saved state.
    stack->Push(OxObj::CPtr<IUndoAction>(new CCountingAction(value)).Get());
    // The saved state could be reached only through the redo step that the push dropped. Neither
    // undo nor redo leads there now, so the stack reports changes even at its bottom.
    stack->Undo();
    EXPECT_TRUE(stack->HasChanges());
    // Clearing forgets the steps but not that the page was changed.
    stack->Clear();
    EXPECT_TRUE(stack->HasChanges());
    // Marking the state as saved first makes the difference: Clear keeps the answer as it was,
    // here unchanged.
    stack->MarkSaved();
    stack->Clear();
    EXPECT_FALSE(stack->HasChanges());
}

TEST(DataObjectSupport, UriListEscapesTheName) {
    auto support = OxObj::CreateObject<IDataObjectSupport>(u"DataObjectSupport");
    // The slashes stay, while the space becomes %20 and the # becomes %23, since a bare # would
    // start a fragment and cut the name short. The list's line ends with a carriage return and a
    // line feed.
    EXPECT_EQ(support->GetUriList(u"/tmp/my file #1.pdf").ToUtf8(), "file:///tmp/my%20file%20%231.pdf\r\n");
}

TEST(ShellLayoutSupport, LayoutOfTheAskedSize) {
    auto support = OxObj::CreateObject<IShellLayoutSupport>(u"ShellLayoutSupport");
    OxObj::CPtr<IPageLayout> layout;
    support->CreateLayout(layout, 400, 300, 300);
    ASSERT_FALSE(layout.IsNull());
    EXPECT_EQ(layout->GetSize().cx, 400);
    EXPECT_EQ(layout->GetSize().cy, 300);
    EXPECT_EQ(layout->GetResolution(), 300);
    EXPECT_EQ(layout->GetBlocks()->GetCount(), 0);
}

} // namespace EngineTesting
