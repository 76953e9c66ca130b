#include <gtest/gtest.h>

#include "Com/ConnectionPoint.h"
#include "Com/RunningObjects.h"

namespace {

const CLSID ClassA = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID EventsIid = {0x22222222, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// Answers IUnknown and the events interface, and counts its references.
class CCounted : public IConnectionPointContainer {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == EventsIid || iid == IID_IConnectionPointContainer) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!(iid == EventsIid)) {
            *point = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        events.AddRef();
        *point = &events;
        return S_OK;
    }
    ULONG references = 1;
    Com::CConnectionPoint events{*this, EventsIid};
};

TEST(RunningObjects, StrongEntryHoldsTheNewestObject) {
    CCounted first, second;
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(RegisterActiveObject(&first, ClassA, ACTIVEOBJECT_STRONG, &firstCookie), S_OK);
    ASSERT_EQ(RegisterActiveObject(&second, ClassA, ACTIVEOBJECT_WEAK, &secondCookie), S_OK);
    EXPECT_EQ(first.references, 2u);
    EXPECT_EQ(second.references, 1u);

    IUnknown* found = nullptr;
    ASSERT_EQ(GetActiveObject(ClassA, nullptr, &found), S_OK);
    EXPECT_EQ(found, &second);
    found->Release();
    EXPECT_EQ(RevokeActiveObject(secondCookie, nullptr), S_OK);
    ASSERT_EQ(GetActiveObject(ClassA, nullptr, &found), S_OK);
    EXPECT_EQ(found, &first);
    found->Release();
    EXPECT_EQ(RevokeActiveObject(firstCookie, nullptr), S_OK);
    EXPECT_EQ(first.references, 1u);

    EXPECT_EQ(GetActiveObject(ClassA, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(RevokeActiveObject(firstCookie, nullptr), CO_E_OBJNOTREG);
}

TEST(ConnectionPoint, AdviseAndUnadviseByCookie) {
    CCounted source, sink;
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(source.FindConnectionPoint(EventsIid, &point), S_OK);
    EXPECT_EQ(source.FindConnectionPoint(IID_IUnknown, &point), CONNECT_E_NOCONNECTION);
    point = &source.events;

    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ASSERT_EQ(source.events.Sinks().size(), 1u);
    EXPECT_EQ(source.events.Sinks()[0].Get(), &sink);
    EXPECT_EQ(point->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_TRUE(source.events.Sinks().empty());
    EXPECT_EQ(sink.references, 1u);
    source.Release();

    // A sink without the outgoing interface cannot connect.
    class CPlain : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID, void** object) override {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } plain;
    EXPECT_EQ(point->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
}

} // namespace
