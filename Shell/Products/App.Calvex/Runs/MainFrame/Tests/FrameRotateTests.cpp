// Rotate Left and Rotate Right of the main window, as a user gives them: on
// the current page and on a selection of thumbnails, the source file's pages
// turned in place, the view and the thumbnails showing the turned pages, and
// a conversion afterwards reading them. A page the conversion finds on its
// side is shown upright after it, with its areas on it.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <array>
#include <cstdlib>
#include <memory>
#include <regex>

namespace {

class FrameRotateTest : public MainFrameTest {
protected:
    // The pages' rotations in the file, as pdfinfo reports them.
    static std::vector<int> Rotations(const std::string& path) {
        const std::string command = "pdfinfo -f 1 -l 3 '" + path + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::vector<int> rotations;
        if (!pipe) {
            return rotations;
        }
        std::string output;
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
            output += buffer.data();
        }
        const std::regex line(R"(Page +\d+ rot: +(\d+))");
        for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
            rotations.push_back(std::stoi((*it)[1].str()));
        }
        return rotations;
    }
    // The scanned sample's first, second and first page again, turned in the
    // file by the given rotations (the second page lies on its right side,
    // the others upside down).
    std::string TurnedScan() {
        const std::string path = folder.Path() + "/turned.pdf";
        const std::string command = "qpdf --empty --pages '" + Sample("scanned.pdf") + "' 1,2,1 -- --rotate=180:1,3 " +
                                    "--rotate=90:2 '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    // The drawn picture of the strip's page: its width and height on screen.
    std::pair<int, int> ThumbnailExtent(int index) {
        OxbelUI::IPacketView* strip = frame->GetViewsPane().GetGripperPane().GetPagesPane().GetStrip();
        QWidget* canvas = Tesk::GetWidget(strip->GetWindow());
        const QImage shot = canvas->grab().toImage();
        const OxObj::CRect slot = strip->GetThumbnailRect(index);
        const QColor background(236, 236, 236);
        int left = slot.right, right = slot.left, top = slot.bottom, bottom = slot.top;
        // The frame of a selected picture lies outside the slot's inner part.
        for (int y = slot.top + 3; y < slot.bottom - 3; y++) {
            for (int x = slot.left + 3; x < slot.right - 3; x++) {
                if (shot.pixelColor(x, y) != background) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return {right - left, bottom - top};
    }
    void DrawThumbnails() {
        while (frame->DoIdleWork()) {
        }
        Pump();
    }
};

TEST_F(FrameRotateTest, RotateLeftAndRightTurnThePagesInTheViewTheStripAndTheFile) {
    CTransformFrame& window = OpenFrame();
    const std::string path = TurnedScan();
    Drop({path});
    ASSERT_EQ(processor->GetPageCount(), 3);
    ASSERT_EQ(Rotations(path), (std::vector<int>{180, 90, 180}));
    DrawThumbnails();
    const auto lying = ThumbnailExtent(1);
    EXPECT_GT(lying.first, lying.second); // the second page shows on its side

    // Rotate Left on the current page 2.
    window.SendMessage(WM_COMMAND, ID_FRAME_NEXT_PAGE, 0);
    ASSERT_EQ(processor->GetCurrentPageIndex(), 1);
    window.SendMessage(WM_COMMAND, ID_FRAME_ROTATE_LEFT, 0);
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front();
    EXPECT_EQ(Rotations(path), (std::vector<int>{180, 0, 180}));
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    const OxObj::CSize upright = processor->GetCurrentPage()->GetSize();
    EXPECT_LT(upright.cx, upright.cy); // the view's page stands upright
    DrawThumbnails();
    const auto standing = ThumbnailExtent(1);
    EXPECT_LT(standing.first, standing.second);

    // Rotate Right twice on a selection of pages 1 and 3.
    OxbelUI::IPacketView* strip = window.GetViewsPane().GetGripperPane().GetPagesPane().GetStrip();
    strip->SelectPage(0, false);
    strip->SelectPage(2, true);
    window.SendMessage(WM_COMMAND, ID_FRAME_ROTATE_RIGHT, 0);
    EXPECT_EQ(Rotations(path), (std::vector<int>{270, 0, 270}));
    window.SendMessage(WM_COMMAND, ID_FRAME_ROTATE_RIGHT, 0);
    EXPECT_EQ(Rotations(path), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front();
    DrawThumbnails();
    EXPECT_EQ(strip->GetDrawnCount(), 3);

    // A conversion afterwards reads the three pages.
    PickTarget(ET_Txt);
    window.GetConvertPane().GetOutputPane().SetOutputPath(U(folder.Path() + "/upright"));
    window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    std::ifstream in(folder.Path() + "/upright.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string sample = SampleText("scanned.txt");
    const size_t secondPage = sample.find("Notes on the equipment");
    ASSERT_NE(secondPage, std::string::npos);
    const std::string first = sample.substr(0, secondPage);
    const std::string second = sample.substr(secondPage);
    const double rate = EngineHost::Testing::CharacterErrorRate(Normalized(first + second + first), Normalized(text));
    EXPECT_LT(rate, 0.03) << text;
}

TEST_F(FrameRotateTest, APageTheConversionTurnsUprightIsShownUprightUnderItsAreas) {
    CTransformFrame& window = OpenFrame();
    const std::string path = folder.Path() + "/lying.pdf";
    const std::string command =
            "qpdf --empty --pages '" + Sample("scanned.pdf") + "' 1 -- --rotate=90:1 '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Drop({path});
    ASSERT_EQ(processor->GetPageCount(), 1);
    OxbelUI::IBoxImageView* view =
            window.GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetBoxImageView();
    ASSERT_NE(view, nullptr);
    const OxObj::CSize lying = view->GetPageSize();
    ASSERT_GT(lying.cx, lying.cy);

    PickTarget(ET_Txt);
    window.GetConvertPane().GetOutputPane().SetOutputPath(U(folder.Path() + "/read"));
    window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    ASSERT_TRUE(fs::exists(folder.Path() + "/read.txt"));
    // The areas found lie on the page's image as the analysis left it: the
    // view shows that image, upright.
    Image::IImageDocument* analysed = processor->GetCurrentPage()->GetLayoutPage()->GetImageDocument();
    const OxObj::CSize shown = view->GetPageSize();
    EXPECT_EQ(shown.cx, analysed->GetWidth());
    EXPECT_EQ(shown.cy, analysed->GetHeight());
    EXPECT_LT(shown.cx, shown.cy);
}

} // namespace
