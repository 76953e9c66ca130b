/*
 * Exercises lookup of live objects by class and by file name, and the connecting of event sinks by
 * cookie. The test objects start with one reference and are not deleted at zero, so they can live
 * on the stack while their count shows whether a table or connection point took a reference.
 * Registrations outlive the call that made them, so the tests revoke them by cookie; the later
 * checks for an unavailable class and an empty list of names depend on that.
 */
#include <gtest/gtest.h>

#include "Com/ConnectionPoint.h"
#include "Com/RunningObjects.h"
#include "Com/Runtime.h"

#include <string>
#include <vector>

namespace {

const CLSID ClassA = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID EventsIid = {0x22222222, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// Answers IUnknown and the events interface, and counts its references.
class CCounted : public IConnectionPointContainer {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // EventsIid is answered with the object itself, which lets the same class act as a sink
        // for Advise as well as a source of events.
        if (iid == IID_IUnknown || iid == EventsIid || iid == IID_IConnectionPointContainer) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    // Reaching zero deletes nothing, so a test can read the count after the last outside reference
    // is gone.
    ULONG Release() override { return --references; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!(iid == EventsIid)) {
            *point = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        // The caller receives a counted pointer, as COM requires of any interface handed out.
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
    // The strong entry took a reference, 1 to 2, while the weak one left the count at 1.
    EXPECT_EQ(first.references, 2u);
    EXPECT_EQ(second.references, 1u);

    IUnknown* found = nullptr;
    // Both objects are registered under one class and the newer one answers. Revoking it uncovers
    // the older entry, which is why the lookup is repeated below.
    ASSERT_EQ(GetActiveObject(ClassA, nullptr, &found), S_OK);
    EXPECT_EQ(found, &second);
    found->Release();
    EXPECT_EQ(RevokeActiveObject(secondCookie, nullptr), S_OK);
    ASSERT_EQ(GetActiveObject(ClassA, nullptr, &found), S_OK);
    EXPECT_EQ(found, &first);
    found->Release();
    EXPECT_EQ(RevokeActiveObject(firstCookie, nullptr), S_OK);
    EXPECT_EQ(first.references, 1u);

    // found still points to first from the lookup before, so the null check proves that a failed
    // lookup clears the pointer.
    EXPECT_EQ(GetActiveObject(ClassA, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(RevokeActiveObject(firstCookie, nullptr), CO_E_OBJNOTREG);
}

TEST(ConnectionPoint, AdviseAndUnadviseByCookie) {
    CCounted source, sink;
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(source.FindConnectionPoint(EventsIid, &point), S_OK);
    EXPECT_EQ(source.FindConnectionPoint(IID_IUnknown, &point), CONNECT_E_NOCONNECTION);
    // The refused lookup set point to null, so it is aimed at the connection point again.
    point = &source.events;

    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ASSERT_EQ(source.events.Sinks().size(), 1u);
    EXPECT_EQ(source.events.Sinks()[0].Get(), &sink);
    // A cookie that was not handed out is refused and must leave the sink connected, or the next
    // Unadvise would fail.
    EXPECT_EQ(point->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_TRUE(source.events.Sinks().empty());
    // The count is back at 1, so whatever Advise added was given back by Unadvise.
    EXPECT_EQ(sink.references, 1u);
    source.Release();

    // A sink without the outgoing interface cannot connect.
    class CPlain : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID, void** object) override {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // A constant is enough here, as the object lives on the stack and no test reads its count.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } plain;
    EXPECT_EQ(point->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
}

} // namespace

namespace {

// The display names the table enumerates, as a caller walks them.
std::vector<std::u16string> RunningNames(IRunningObjectTable* table) {
    std::vector<std::u16string> names;
    IEnumMoniker* list = nullptr;
    EXPECT_EQ(table->EnumRunning(&list), S_OK);
    IMoniker* moniker = nullptr;
    ULONG fetched = 0;
    // Next returns S_FALSE when fewer monikers remain than were asked for, which ends the walk
    // without a reference to release.
    while (list->Next(1, &moniker, &fetched) == S_OK) {
        DWORD kind = MKSYS_NONE;
        EXPECT_EQ(moniker->IsSystemMoniker(&kind), S_OK);
        EXPECT_EQ(kind, MKSYS_FILEMONIKER);
        LPOLESTR name = nullptr;
        EXPECT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
        // The text is copied first, because the caller owns the returned buffer and frees it with
        // CoTaskMemFree on the next line.
        names.emplace_back(name);
        CoTaskMemFree(name);
        moniker->Release();
    }
    list->Release();
    return names;
}

TEST(RunningObjects, FileMonikersFindTheObjectThatHoldsTheFileOpen) {
    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    CCounted letter, report, again;
    IMoniker *letterName = nullptr, *reportName = nullptr, *lookup = nullptr;
    ASSERT_EQ(CreateFileMoniker(u"/tmp/docs/letter.doc", &letterName), S_OK);
    ASSERT_EQ(CreateFileMoniker(u"/tmp/docs/report.doc", &reportName), S_OK);
    // A second moniker made from the same path: the lookups below must match by name, not by the
    // address of the moniker.
    ASSERT_EQ(CreateFileMoniker(u"/tmp/docs/letter.doc", &lookup), S_OK);
    EXPECT_EQ(lookup->IsEqual(letterName), S_OK);
    EXPECT_EQ(lookup->IsEqual(reportName), S_FALSE);
    EXPECT_EQ(table->IsRunning(lookup), S_FALSE);

    DWORD letterCookie = 0, reportCookie = 0, againCookie = 0;
    ASSERT_EQ(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, &letter, letterName, &letterCookie), S_OK);
    EXPECT_EQ(letter.references, 2u) << "a keep-alive entry holds a reference";
    // Without the keep-alive flag the table takes no reference, so report stays at 1.
    ASSERT_EQ(table->Register(0, &report, reportName, &reportCookie), S_OK);
    EXPECT_EQ(report.references, 1u);
    EXPECT_EQ(RunningNames(table), (std::vector<std::u16string>{u"/tmp/docs/letter.doc", u"/tmp/docs/report.doc"}));
    // Active objects by class are no names of the walk.
    DWORD classCookie = 0;
    ASSERT_EQ(RegisterActiveObject(&again, ClassA, ACTIVEOBJECT_WEAK, &classCookie), S_OK);
    EXPECT_EQ(RunningNames(table).size(), 2u);
    EXPECT_EQ(RevokeActiveObject(classCookie, nullptr), S_OK);

    // Binding the name gives the object; the newest of a name wins.
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    IUnknown* bound = nullptr;
    ASSERT_EQ(lookup->BindToObject(context, nullptr, IID_IUnknown, reinterpret_cast<void**>(&bound)), S_OK);
    EXPECT_EQ(bound, static_cast<IUnknown*>(&letter));
    bound->Release();
    // This is a success code: the entry is made and againCookie is valid, though the name was
    // already taken. The lookup that follows therefore gives again, not letter.
    EXPECT_EQ(table->Register(0, &again, lookup, &againCookie), MK_S_MONIKERALREADYREGISTERED);
    ASSERT_EQ(table->GetObject(letterName, &bound), S_OK);
    EXPECT_EQ(bound, static_cast<IUnknown*>(&again));
    bound->Release();

    // Revoked, the names go; a second revoke is refused.
    EXPECT_EQ(table->Revoke(againCookie), S_OK);
    EXPECT_EQ(table->Revoke(letterCookie), S_OK);
    EXPECT_EQ(letter.references, 1u);
    EXPECT_EQ(table->Revoke(letterCookie), CO_E_OBJNOTREG);
    EXPECT_EQ(lookup->BindToObject(context, nullptr, IID_IUnknown, reinterpret_cast<void**>(&bound)), MK_E_UNAVAILABLE);
    EXPECT_EQ(table->Revoke(reportCookie), S_OK);
    EXPECT_TRUE(RunningNames(table).empty());
    context->Release();
    // Each create call gave the test one reference, returned here after the last use of the names.
    for (IMoniker* moniker : {letterName, reportName, lookup}) {
        moniker->Release();
    }
}

} // namespace
