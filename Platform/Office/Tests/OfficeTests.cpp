#include <gtest/gtest.h>

#include "ComTestFolders.h"
#include "Com/Com.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"
#include "Win/Registry.h"

namespace {

class OfficeHostTests : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    CComTestFolders folders;
};

TEST_F(OfficeHostTests, ProgramsAreCreatedByTheirIdentifiers) {
    Office::COfficeHost host;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
    Com::CComPtr<IDispatch> excel;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&excel)),
              S_OK);
    EXPECT_TRUE(host.IsRunning(Office::OP_Spreadsheet));
}

TEST_F(OfficeHostTests, WhatAKilledHostLeftIsRemovedByTheNextHostsEnd) {
    // The keys a running host writes.
    std::u16string progId, opens, value;
    {
        Office::COfficeHost host;
        ASSERT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", progId));
        ASSERT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", opens));
    }
    ASSERT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", value));
    // A host killed while it ran leaves them behind.
    Win::RegSetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", progId);
    Win::RegSetString(HKEY_CLASSES_ROOT, u".docx", u"", u"Word.Document.12");
    Win::RegSetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", opens);
    { Office::COfficeHost host; }
    // The next host took them as its own and removed them at its end.
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", value));
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u".docx", u"", value));
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", value));
    // A class another program registered stays.
    Win::RegSetString(HKEY_CLASSES_ROOT, u".docx", u"", u"Writer.Document");
    { Office::COfficeHost host; }
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u".docx", u"", value));
    EXPECT_EQ(value, u"Writer.Document");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u".docx");
}

} // namespace
