#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TablePropertiesDetector.h"
#include "TestSupport/InternalErrorCatcher.h"

// A found table of three columns (x 100, 400, 700, 1000) and three rows (y 100, 200,
// 300, 400) at 300 dots per inch: a white-on-black header row under an inverted zone
// whose last cell is empty, and a first column whose body cells hold text turned by a
// quarter turn.

namespace {

// The inversion detector as the tests see it: cells of light-on-dark words only are
// inverted, cells with a normal word normal; without words the text pass is
// undecided and the image pass answers from the inverted zones.
CQuality FakeInversion(const CRectangularArea& region, const OxObj::CArray<CImageObject*>& objects,
                       const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody* image, const CInversionShares&) {
    if (objects.Size() == 0) {
        if (image == nullptr) {
            return 512;
        }
        for (const CImageObject* zone : zones) {
            if (zone->ContainsWithTolerance(region, 0, 0)) {
                return 768;
            }
        }
        return 512;
    }
    for (const CImageObject* object : objects) {
        if ((object->Flags() & 0x1) == 0) {
            return 0;
        }
    }
    return 1024;
}

int expertsMade = 0;

// Vertical text in the body cells left of x = 400, recognised in orientation 1.
class CFakeExpert : public ITableOrientationExpert {
public:
    void SetDecisionParameters(int, int, int, int) override {}
    bool CanUseRecognition() const override { return true; }
    void PrepareRect(const CRectangularArea&) override {}
    CRegionTextDirection DetectRegionTextDirection(const CRectangularArea& rect, bool) override {
        CRegionTextDirection answer;
        answer.horizontal = rect.right > 420 || rect.top < 190;
        answer.textRect = CRectangularArea(rect.left + 20, rect.top + 10, rect.left + 60, rect.bottom - 10);
        answer.lineThickness = 40;
        answer.textLength = answer.horizontal ? 200 : 80;
        return answer;
    }
    CRegionOrientation DetectRegionOrientation(const CRectangularArea&, bool, const OxObj::CArray<int>&) override {
        return CRegionOrientation{1, true};
    }
};

ITableOrientationExpert* MakeFakeExpert(const CTableOrientationRequest&, int) {
    expertsMade++;
    return new CFakeExpert;
}

// Connects the fakes for one test and restores the connections after it.
struct CConnectedFakes {
    CTableConnections saved = TableConnections();
    CConnectedFakes() {
        TableConnections().detectInversion = FakeInversion;
        TableConnections().createOrientationExpert = MakeFakeExpert;
        expertsMade = 0;
    }
    ~CConnectedFakes() { TableConnections() = saved; }
};

CRect16 Rect16(int l, int t, int r, int b) { return CRect16::FromRect(OxObj::CRect(l, t, r, b)); }

OxObj::CPtr<CSplitPoint> Split(bool horizontal, int position) {
    const CRectangularArea band = horizontal ? CRectangularArea(100, position - 2, 1000, position + 2)
                                             : CRectangularArea(position - 2, 100, position + 2, 400);
    return OxObj::CPtr<CSplitPoint>(new CSplitPoint(horizontal, band, SPK_Black));
}

struct CHeaderTable {
    CDrawnTablePage page;
    OxObj::CPtr<CFoundTableBlock> table{new CFoundTableBlock(Rect16(100, 100, 1000, 400))};

    CHeaderTable() {
        // A blank component image of the page.
        OxObj::CPtr<CIndexedRLEImage> image(new CIndexedRLEImage(2550, 3300));
        const CIndexedRun blankRow[] = {CIndexedRunTraits::Terminator()};
        for (int y = 0; y < 3300; y++) {
            image->AppendRow(blankRow);
        }
        page.objects->BlackComponentsImage() = image;
        auto* zone = new CInvertedZoneImageObject();
        zone->SetRect(CRectangularArea(100, 100, 1000, 200));
        page.objects->InvertedZones().AddLast(zone);
        const int xs[] = {100, 400, 700, 1000};
        const int ys[] = {100, 200, 300, 400};
        OxObj::CPtr<CSplitPoint> columns[4];
        OxObj::CPtr<CSplitPoint> rows[4];
        for (int i = 0; i < 4; i++) {
            columns[i] = Split(false, xs[i]);
            rows[i] = Split(true, ys[i]);
        }
        table->SetBorders(columns[0], rows[0], columns[3], rows[3]);
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> inner;
        inner.Add(columns[1]);
        inner.Add(columns[2]);
        table->SetVerticalSeparators(inner);
        inner.SetSize(0);
        inner.Add(rows[1]);
        inner.Add(rows[2]);
        table->SetHorizontalSeparators(inner);
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                const bool header = r == 0;
                if (!(header && c == 2)) {
                    const bool turned = !header && c == 0;
                    const CRectangularArea word =
                            turned ? CRectangularArea(xs[c] + 20, ys[r] + 10, xs[c] + 60, ys[r + 1] - 10)
                                   : CRectangularArea(xs[c] + 50, ys[r] + 30, xs[c] + 250, ys[r] + 70);
                    page.Word(word, header);
                }
                table->AddCellBySeparators(Rect16(0, 0, 1, 1), columns[c], rows[r], columns[c + 1], rows[r + 1]);
            }
        }
        table->BuildGrid();
    }

    CFoundTableCell& Cell(int row, int column) const { return *table->GetCell(3 * row + column); }
};

} // namespace

TEST(TablePropertiesDetector, HeaderRowIsInvertedAndTheTurnedColumnGetsItsOrientation) {
    CConnectedFakes fakes;
    CHeaderTable fixture;
    CTablePropertiesDetector detector(fixture.table.Get());
    detector.DetectCellsInversion(*fixture.page.objects);
    CTableOrientationRequest request;
    request.objects = fixture.page.objects.Get();
    request.tableFlags = CTablePropertiesDetector::DetectOrientationFlag;
    detector.DetectCellsOrientation(request);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // The empty header cell is decided by the image under the inverted zone.
            EXPECT_EQ(fixture.Cell(r, c).IsInverted(), r == 0);
            EXPECT_EQ(fixture.Cell(r, c).GetOrientation(), (r > 0 && c == 0) ? 1 : 0);
        }
    }
    EXPECT_EQ(expertsMade, 1);
}

TEST(TablePropertiesDetector, UndecidedCellsFollowTheirDecidedNeighboursAndTheTable) {
    // Without the image evidence the empty header cell has one inverted and one
    // normal decided neighbour: the tie goes to the table's majority, normal.
    CConnectedFakes fakes;
    TableConnections().detectInversion = [](const CRectangularArea& region, const OxObj::CArray<CImageObject*>& objects,
                                            const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody*,
                                            const CInversionShares& shares) {
        return FakeInversion(region, objects, zones, nullptr, shares);
    };
    CHeaderTable fixture;
    CTablePropertiesDetector(fixture.table.Get()).DetectCellsInversion(*fixture.page.objects);
    EXPECT_TRUE(fixture.Cell(0, 1).IsInverted());
    EXPECT_FALSE(fixture.Cell(0, 2).IsInverted());
}

TEST(TablePropertiesDetector, WithoutTheOrientationFlagEveryCellIsUprightAndNoExpertIsMade) {
    CConnectedFakes fakes;
    CHeaderTable fixture;
    CTablePropertiesDetector detector(fixture.table.Get());
    detector.DetectCellsInversion(*fixture.page.objects);
    CTableOrientationRequest request;
    request.objects = fixture.page.objects.Get();
    detector.DetectCellsOrientation(request);
    for (int i = 0; i < fixture.table->GetCellCount(); i++) {
        EXPECT_EQ(fixture.table->GetCell(i)->GetOrientation(), 0);
    }
    EXPECT_EQ(expertsMade, 0);
}

TEST(TablePropertiesDetector, CachesAreEnabledOnceAndClearedOnce) {
    CTablePropertiesDetector::EnableCaches();
    EXPECT_EQ(InternalErrorSourceOf([] { CTablePropertiesDetector::EnableCaches(); }), "TablePropertiesDetector");
    CTablePropertiesDetector::ClearCaches();
    EXPECT_EQ(InternalErrorSourceOf([] { CTablePropertiesDetector::ClearCaches(); }), "TablePropertiesDetector");
    EXPECT_EQ(InternalErrorSourceOf([] { CTablePropertiesDetector detector(nullptr); }), "TablePropertiesDetector");
}
