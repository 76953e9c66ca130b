/*
 * Checks that a line wrapper takes its row from the reader once, holds a reference to the reader
 * meanwhile, and gives the row back when its own last holder lets go. Stub readers for grey and
 * colour rows record or count the calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Page/Images/LineWrapper.h"

namespace {

// A grey reader over rows of the value of their number that records what it is asked.
class CRecordingGrayReader : public OxObj::CObject, public Image::IGrayImageReader {
public:
    const Image::CGrayColor* GetRow(int y) override {
        taken.push_back(y);
        // The row number doubles as the grey value, so a test can tell which row it got; y must
        // stay within 0 to 7.
        rows[y] = Image::CGrayColor{static_cast<BYTE>(y)};
        return &rows[y];
    }
    void ReleaseRow(int y) override { released.push_back(y); }

    Image::CGrayColor rows[8] = {};
    std::vector<int> taken;
    std::vector<int> released;
};

class CColorReader : public OxObj::CObject, public Image::IRGBImageReader {
public:
    const Image::CRGBColor* GetRow(int) override { return &pixel; }
    void ReleaseRow(int) override { releases++; }

    Image::CRGBColor pixel = {1, 2, 3};
    int releases = 0;
};

} // namespace

TEST(LineWrapper, HoldsItsLineUntilTheLastHolderLetsGo) {
    const OxObj::CPtr<CRecordingGrayReader> reader(new CRecordingGrayReader);
    OxObj::CPtr<CGrayLineWrapper> wrapper(new CGrayLineWrapper(5, reader.Get()));
    EXPECT_EQ(wrapper->LineNumber(), 5);
    EXPECT_EQ(wrapper->Line()->Value, 5);
    EXPECT_EQ(reader->taken, std::vector<int>({5}));
    // One reference is the test's own, the other the wrapper's.
    EXPECT_EQ(reader->GetReferenceCount(), 2);
    OxObj::CPtr<CGrayLineWrapper> second = wrapper;
    wrapper.Release();
    EXPECT_TRUE(reader->released.empty());
    second.Release();
    EXPECT_EQ(reader->released, std::vector<int>({5}));
    EXPECT_EQ(reader->GetReferenceCount(), 1);
}

TEST(LineWrapper, ColourLinesAndMissingReader) {
    const OxObj::CPtr<CColorReader> reader(new CColorReader);
    {
        const OxObj::CPtr<CRGBLineWrapper> wrapper(new CRGBLineWrapper(0, reader.Get()));
        // Red is the third value of the stub's pixel {1, 2, 3}.
        EXPECT_EQ(wrapper->Line()->Red, 3);
    }
    // The inner scope has ended, so the wrapper is gone and has released its row.
    EXPECT_EQ(reader->releases, 1);
    EXPECT_EQ(InternalErrorSourceOf([] { OxObj::CPtr<CGrayLineWrapper> none(new CGrayLineWrapper(0, nullptr)); }),
              "Object");
}
