#include <gtest/gtest.h>

#include "ComTestFolders.h"
#include "Com/Com.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"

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

} // namespace
