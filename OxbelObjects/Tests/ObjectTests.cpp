// Counted objects, counted pointers, single owners and creation by name.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "OxObj/Object.h"
#include "OxObj/PtrOwner.h"

using namespace OxObj;
using namespace CoreTest;

namespace {

// Exercises reference counting, single ownership and creation of objects by registered class name.
// The destructors of CNode and CSquare raise one shared counter, which the fixture zeroes, so a
// test can see that an object died without touching it. Error checks run an action through
// InternalErrorOf and pass the caught error on to ExpectInternalErrorAt, which compares its source
// and line and then deletes it. Factory registrations tie a name to a class and are looked up by
// either.
int destroyed = 0;

class CNode : public CFastObject {
public:
    explicit CNode(int value = 0) : value(value) {}
    ~CNode() override { destroyed++; }
    int value;
};

// IObject is inherited virtually here and in the other interfaces, so they share one IObject part,
// and with it one count, in a class that has several of them.
class IShape : public virtual IObject {
public:
    virtual int Corners() const = 0;
};

class INamed : public virtual IObject {
public:
    virtual const WCHAR* Name() const = 0;
};

// No class here implements it, so a cast to it fails, which the factory tests rely on.
class IUnrelated : public virtual IObject {};

class CSquare : public CObject, public IShape, public INamed {
public:
    ~CSquare() override { destroyed++; }
    int Corners() const override { return 4; }
    const WCHAR* Name() const override { return u"square"; }
};

// Its destructor does not touch the counter, so destroyed says nothing about circles.
class CCircle : public CObject, public IShape {
public:
    int Corners() const override { return 0; }
};

// Returns the internal error undeleted, and the caller then owns it. Another CException is deleted
// and gives null, as does an action that throws nothing. Exceptions of other types pass through.
template <class Action>
CInternalError* InternalErrorOf(Action action) {
    try {
        action();
    } catch (CException* exception) {
        if (CInternalError* error = dynamic_cast<CInternalError*>(exception)) {
            return error;
        }
        exception->Delete();
    }
    return nullptr;
}

// Source and line are compared exactly, so a change to the numbers that the library reports has to
// be repeated in the callers. A null error ends the check before it is used.
void ExpectInternalErrorAt(CInternalError* error, const char16_t* source, int line) {
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->SourceName(), CUnicodeString(source));
    EXPECT_EQ(error->Line(), line);
    error->Delete();
}

class ObjectTest : public CCoreTest {
protected:
    void SetUp() override {
        CCoreTest::SetUp();
        destroyed = 0;
    }
};

TEST_F(ObjectTest, CPtr_CountsReferences) {
    CPtr<CNode> a(new CNode(1));
    EXPECT_EQ(a->GetReferenceCount(), 1);
    {
        CPtr<CNode> b = a;
        CPtr<CNode> c;
        c = b;
        EXPECT_EQ(a->GetReferenceCount(), 3);
        // Assigning a pointer to itself must leave the count at 3 and the object alive.
        c = c;
        EXPECT_EQ(a->GetReferenceCount(), 3);
        // c gives up the first node, whose count drops from 3 to 2, and becomes the sole owner of
        // the second.
        c = new CNode(2);
        EXPECT_EQ(a->GetReferenceCount(), 2);
    }
    // Leaving the block destroyed the second node with c, and b gave back its reference to the
    // first.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a->GetReferenceCount(), 1);
    // Detach hands the reference over without lowering the count, and Attach takes it back without
    // raising it, so the count is 1 throughout.
    CNode* raw = a.Detach();
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    a.Attach(raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    a.Release();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(a.IsNull());
}

TEST_F(ObjectTest, IObject_OneCountForEveryInterface) {
    CPtr<IShape> shape(new CSquare);
    // Casts sideways from one interface to the other through the CSquare behind both. The new
    // pointer adds to the same count, making it 2.
    CPtr<INamed> named(dynamic_cast<INamed*>(shape.Get()));
    EXPECT_EQ(shape->GetReferenceCount(), 2);
    shape.Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(named->GetReferenceCount(), 1);
    named.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ObjectTest, EmptyPointersAreInternalErrors) {
    CPtr<CNode> empty;
    // Access through an empty pointer is stopped by an internal error, with a different line for
    // the arrow and for the star.
    ExpectInternalErrorAt(InternalErrorOf([&] { (void)empty->value; }), u"Object", 252);
    ExpectInternalErrorAt(InternalErrorOf([&] { (void)(*empty).value; }), u"Object", 245);
    CPtrOwner<CNode> owner;
    ExpectInternalErrorAt(InternalErrorOf([&] { (void)owner->value; }), u"PtrOwner", 36);
}

TEST_F(ObjectTest, CPtrOwner_DeletesItsObject) {
    {
        CPtrOwner<CNode> owner(new CNode(5));
        EXPECT_EQ(owner->value, 5);
        // Assigning a new object deletes the one held before, so node 5 is counted here.
        owner = new CNode(6);
        EXPECT_EQ(destroyed, 1);
        CPtrOwner<CNode> other(std::move(owner));
        EXPECT_TRUE(owner.IsNull());
        EXPECT_EQ(other->value, 6);
        CNode* released = other.Detach();
        // After Detach the owner no longer deletes the node, so the test must. The emptied owner
        // can then take another object.
        delete released;
        EXPECT_EQ(destroyed, 2);
        other = new CNode(7);
    }
    // Nodes 5 and 6 were counted before. Leaving the block adds node 7 from other, while the
    // moved-from owner holds nothing to delete.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(ObjectTest, Factory_CreatesAndCastsByName) {
    CRegisterCreateObject<CSquare> square(u"Test.Square");
    RegisterCreateObjectFunction([] { return CPtr<IObject>(static_cast<IShape*>(new CCircle)); }, typeid(CCircle),
                                 u"Test.Circle");

    // Registered as "Test.Square" and found as "test.square": the case of the name does not
    // matter.
    CPtr<IShape> shape = CreateObject<IShape>(u"test.square");
    ASSERT_FALSE(shape.IsNull());
    EXPECT_EQ(shape->Corners(), 4);
    // The factory keeps no reference of its own, so the returned pointer is the sole owner.
    EXPECT_EQ(shape->GetReferenceCount(), 1);
    EXPECT_TRUE(IsObjectOfClass(shape.Get(), u"Test.Square"));
    EXPECT_FALSE(IsObjectOfClass(shape.Get(), u"Test.Circle"));
    EXPECT_TRUE(IsObjectOfClass(shape.Get(), typeid(CSquare)));
    EXPECT_EQ(CreateObject<INamed>(u"Test.Square")->Name(), CUnicodeString(u"square"));

    // A failed cast and an unknown name.
    ExpectInternalErrorAt(InternalErrorOf([] { CreateObject<IUnrelated>(u"Test.Circle"); }), u"Errors", 128);
    // DoCreateObject answers an unknown name with an empty pointer. CreateObject raises an error
    // below, with the same source and line as an arrow on an empty CPtr.
    EXPECT_TRUE(DoCreateObject(u"Test.Triangle").IsNull());
    ExpectInternalErrorAt(InternalErrorOf([] { CreateObject<IShape>(u"Test.Triangle"); }), u"Object", 252);

    // A name belongs to one class.
    EXPECT_NE(InternalErrorOf([] {
                  RegisterCreateObjectFunction([] { return CPtr<IObject>(); }, typeid(CCircle), u"Test.Square");
              }),
              nullptr);

    // Removal goes by class and takes the name with it. Other classes stay registered, and
    // removing the same class twice is an internal error.
    UnregisterCreateObjectFunction(typeid(CCircle));
    EXPECT_FALSE(IsClassRegistered(u"Test.Circle"));
    EXPECT_TRUE(IsClassRegistered(u"Test.Square"));
    EXPECT_NE(InternalErrorOf([] { UnregisterCreateObjectFunction(typeid(CCircle)); }), nullptr);
}

TEST_F(ObjectTest, Factory_NamesRegisteredAfterARemovedOneStillCreateTheirClass) {
    RegisterCreateObjectFunction([] { return CPtr<IObject>(static_cast<IShape*>(new CCircle)); }, typeid(CCircle),
                                 u"Test.Circle");
    CRegisterCreateObject<CSquare> square(u"Test.Square");
    // The circle was registered first, so this removes the entry ahead of the square's. The later
    // name must still lead to its own class.
    UnregisterCreateObjectFunction(typeid(CCircle));

    CPtr<IShape> shape = CreateObject<IShape>(u"TEST.SQUARE");
    ASSERT_FALSE(shape.IsNull());
    EXPECT_EQ(shape->Corners(), 4);
    EXPECT_TRUE(IsObjectOfClass(shape.Get(), u"Test.Square"));
    // Gives the name as it was registered, not in the capitals used to create the object.
    EXPECT_EQ(GetObjectClassName(shape.Get()), CUnicodeString(u"Test.Square"));
    EXPECT_TRUE(DoCreateObject(u"Test.Circle").IsNull());
}

TEST_F(ObjectTest, Factory_InsideStaticPartAFailedCastGivesEmptyPointer) {
    CRegisterCreateObject<CCircle> circle(u"Test.Circle");
    BeginStaticPart();
    // Inside the static part the failed cast is reported in a message box instead of being thrown,
    // so the call returns and hands back an empty pointer.
    CPtr<IUnrelated> unrelated = CreateObject<IUnrelated>(u"Test.Circle");
    EndStaticPart();
    EXPECT_TRUE(unrelated.IsNull());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(u"Errors, 128."), std::u16string::npos);
}

} // namespace
