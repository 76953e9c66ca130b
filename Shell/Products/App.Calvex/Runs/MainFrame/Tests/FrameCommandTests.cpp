// The main window's stamps, redacted areas, Bates preview and menus driven
// as a user drives them: a stamp template made in the stamp dialog, placed
// with a click and found in the converted PDF where it was placed; redacted
// areas black in every PDF output and their text in no output; the stamp
// drop-down and the thumbnail strip's menu.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>

#include <sstream>

#include "Runs/MainFrame/FrameStampCommands.h"
#include "Runs/Application/HelpSupport.h"
#include "Runs/PrintProcessor/PasswordQuestionDialog.h"
#include "Runs/PrintProcessor/UserPasswordPrompt.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Stamps/StampDialogs.h"
#include "TestSupport/ModalTestSupport.h"
#include "Tesk/ModalState.h"

namespace {

using AppTest::CurrentModal;
using AppTest::WhenModal;

void Click(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Chooses the item of the pop-up menu that shows next, by its text (with
// its '&'); the texts of all its items are kept.
class CMenuChooser {
public:
    explicit CMenuChooser(QString choice) : choice(std::move(choice)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || done) {
                return;
            }
            done = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                texts.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
                bold.push_back(action->font().bold());
                if (action->text() == this->choice) {
                    chosen = action;
                }
            }
            if (chosen != nullptr) {
                menu->setActiveAction(chosen);
                chosen->trigger();
            }
            menu->close();
        });
        timer.start(20);
    }
    std::vector<std::string> texts;
    std::vector<bool> bold;

private:
    QString choice;
    QTimer timer;
    bool done = false;
};

// The words pdftotext finds on the file's first page, with their boxes in points.
struct CFoundWord {
    std::string Text;
    double Left = 0;
    double Top = 0;
};
std::vector<CFoundWord> WordsOf(const std::string& pdf) {
    std::string out;
    PdfTestFiles::Run({"/usr/bin/pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}, &out);
    std::vector<CFoundWord> words;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        double xMin = 0;
        double yMin = 0;
        char text[256] = {};
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" %*[^>]>%255[^<]</word>", &xMin, &yMin, text) ==
            3) {
            words.push_back({text, xMin, yMin});
        }
    }
    return words;
}

// The first page of the file as pdftoppm draws it, grey, at 36 dots per inch.
QImage PageImageOf(const std::string& pdf, const std::string& folder) {
    const std::string base = folder + "/page-of-" + fs::path(pdf).stem().string();
    PdfTestFiles::Run({"/usr/bin/pdftoppm", "-r", "36", "-gray", "-png", "-singlefile", pdf, base});
    return QImage(QString::fromStdString(base + ".png"));
}

// The mean grey of a part of the image (0 black), the part in fractions of its size.
int MeanGrey(const QImage& image, double top, double bottom) {
    long long sum = 0;
    long long count = 0;
    for (int y = static_cast<int>(image.height() * top); y < static_cast<int>(image.height() * bottom); y++) {
        for (int x = 0; x < image.width(); x++) {
            sum += qGray(image.pixel(x, y));
            count++;
        }
    }
    return count > 0 ? static_cast<int>(sum / count) : -1;
}

class FrameCommandTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        GetShellSettings().StampTemplates.Empty();
        GetShellSettings().CurrentStampTemplate = -1;
        GetShellSettings().EnableBatesStamping = false;
    }
    OxbelUI::IBoxImageView& BoxView() {
        return *frame->GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetBoxImageView();
    }
    OxbelUI::IImageView& ImageView() {
        return *frame->GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetImageView();
    }
    // A left click on the page image at the image point.
    void ClickImage(const QPoint& image) {
        COverViewCmdTarget& target = frame->GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget();
        QWidget* canvas = Tesk::GetWidget(target.GetViewWindow());
        const OxObj::CRect screen =
                ImageView().ImageRectToScreen(OxObj::CRect(image.x(), image.y(), image.x() + 1, image.y() + 1));
        const QPoint local = canvas->mapFromGlobal(QPoint(screen.left, screen.top));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(local), canvas->mapToGlobal(QPointF(local)), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(canvas, &event);
        }
    }
    // Converts to the target, into the folder under the name; the result's path.
    std::string ConvertTo(int target, const std::string& name, const std::string& extension) {
        PickTarget(target);
        frame->GetConvertPane().GetOutputPane().SetOutputPath(U(folder.Path() + "/" + name));
        // On a real display a question the conversion asks (the warning that
        // stamps and redacted areas stay out of a non-PDF output) is a real
        // box: it gets its default answer, as it does without a display.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* button = box->defaultButton()) {
                    button->click();
                }
            }
        });
        answer.start(100);
        frame->SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
        return folder.Path() + "/" + name + extension;
    }
    // A page with one word in its upper half and one in its lower half.
    std::string TwoWordPdf(const std::string& name) {
        EngineTesting::CTestPage page;
        page.width = 300;
        page.height = 200;
        page.content = "BT /F1 14 Tf 20 150 Td (SECRETWORD) Tj ET BT /F1 14 Tf 20 40 Td (PUBLICWORD) Tj ET";
        const std::string path = folder.Path() + "/" + name;
        EngineTesting::WritePdf(path, {page});
        return path;
    }
};

// ---- protected files ----

TEST_F(FrameCommandTest, AProtectedPdfIsAskedForItsPasswordUntilItOpensAndACancelSaysWhy) {
    CTransformFrame& window = OpenFrame();
    const std::string plain = Pdf("plain.pdf", "Secret minutes", 2);
    const std::string locked = folder.Path() + "/locked.pdf";
    ASSERT_EQ(ProgramTest::RunProgram("/usr/bin/qpdf", {"--encrypt", "hidden", "owner", "256", "--", plain, locked})
                      .ExitCode,
              0);
    CUserPasswordPrompt prompt(true);
    std::vector<std::string> named;
    // A user types a wrong password first, then the right one.
    const auto answer = [&named](HWND dialog, const char16_t* typed) {
        named.push_back(CUnicodeString(Tesk::CWindow(::GetDlgItem(dialog, CPasswordQuestionDialog::FileNameId))
                                               .GetWindowText()
                                               .c_str())
                                .ToUtf8());
        ::SetWindowTextW(::GetDlgItem(dialog, CPasswordQuestionDialog::PasswordId), typed);
        Tesk::PumpMessages();
        Click(dialog, IDOK);
    };
    WhenModal(window, [&](HWND first) {
        answer(first, u"wrong");
        WhenModal(first, [&](HWND second) { answer(second, u"hidden"); });
    });
    Drop({locked});
    EXPECT_EQ(named, (std::vector<std::string>{"locked.pdf", "locked.pdf"}));
    EXPECT_EQ(processor->GetPageCount(), 2);
    EXPECT_TRUE(shownBoxes.empty());

    // Cancel: nothing opens, and a message names the file.
    WhenModal(window, [](HWND dialog) { Click(dialog, IDCANCEL); });
    Drop({locked});
    EXPECT_EQ(processor->GetPageCount(), 0);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].find("locked.pdf"), std::string::npos) << shownBoxes[0];
}

// ---- help ----

TEST_F(FrameCommandTest, TheHelpMenusCommandsReachTheAboutBoxAndTheInterfaceLanguage) {
    CTransformFrame& window = OpenFrame();
    std::string product;
    WhenModal(window, [&product](HWND dialog) {
        product = CUnicodeString(Tesk::CWindow(::GetDlgItem(dialog, 1179)).GetWindowText().c_str()).ToUtf8();
        Click(dialog, IDOK);
    });
    window.SendMessage(WM_COMMAND, ID_HELP_ABOUT, 0);
    EXPECT_EQ(product, "Zentu PDF Calvex 3.0");

    // Deutsch: stored for the next start, and the user is told so once.
    constexpr int german = 2;
    const int before = GetShellSettings().InterfaceLanguage;
    window.SendMessage(WM_COMMAND, ID_INTERFACE_LANGUAGE_FIRST + german, 0);
    EXPECT_EQ(GetShellSettings().InterfaceLanguage, german);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].find("Zentu PDF Calvex"), std::string::npos) << shownBoxes[0];
    GetShellSettings().InterfaceLanguage = before;
    GetShellSettings().LanguageChangePending = false;
}

// ---- stamps ----

TEST_F(FrameCommandTest, AStampMadeInTheStampDialogLandsOnTheOutputsWhereItWasPlaced) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("contract.pdf", "Contract")});
    ASSERT_TRUE(window.HasCurrentPage());

    // Create New Stamp Template: the stamp dialog, answered as a user does.
    WhenModal(window, [](HWND dialog) {
        ::SetWindowTextW(::GetDlgItem(dialog, StampControls::Text), u"APPROVED");
        Click(dialog, IDOK);
    });
    window.SendMessage(WM_COMMAND, ID_FRAME_NEW_STAMP_TEMPLATE, 0);
    ASSERT_EQ(GetShellSettings().StampTemplates.Size(), 1);
    EXPECT_EQ(GetShellSettings().CurrentStampTemplate, 0);
    // The new template is chosen: Add Stamp comes next, and a click places it.
    Tesk::PumpMessages();
    const QPoint at(400, 300);
    ClickImage(at);
    CMarkedArea placed;
    ASSERT_TRUE(BoxView().GetSelectedStamp(placed));
    EXPECT_EQ(placed.Text.ToUtf8(), "APPROVED");
    EXPECT_EQ(placed.Rect.left, at.x());
    EXPECT_EQ(placed.Rect.top, at.y());
    EXPECT_TRUE(window.HasUnsavedChanges());

    const std::string result = ConvertTo(ET_Pdf, "stamped", ".pdf");
    ASSERT_TRUE(fs::exists(result));
    const int resolution = BoxView().GetPageResolution();
    ASSERT_GT(resolution, 0);
    bool found = false;
    for (const CFoundWord& word : WordsOf(result)) {
        if (word.Text == "APPROVED") {
            found = true;
            // Where the page image showed it, within the stamp's line height.
            EXPECT_NEAR(word.Left, at.x() * 72.0 / resolution, 4.0);
            EXPECT_NEAR(word.Top, at.y() * 72.0 / resolution, 12.0);
        }
    }
    EXPECT_TRUE(found) << PdfTestFiles::TextOf(result);
    EXPECT_NE(PdfTestFiles::TextOf(result).find("Contract"), std::string::npos);

    // The word-processor and text outputs hold the stamp as well.
    for (const auto& [target, extension] : {std::pair{ET_Rtf, ".rtf"}, std::pair{ET_Txt, ".txt"}}) {
        SCOPED_TRACE(extension);
        const std::string written = ConvertTo(target, "stamped", extension);
        std::ifstream in(written, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find("APPROVED"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("Contract"), std::string::npos) << bytes;
    }
}

TEST_F(FrameCommandTest, StampPropertiesChangeThePlacedStampInOneUndoStep) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("page.pdf", "Page")});
    CMarkedArea look;
    look.Kind = MAK_Stamp;
    look.Text = u"DRAFT";
    look.Size = 20;
    BoxView().SetStampToPlace(look);
    BoxView().StartPlaceStamp();
    ClickImage(QPoint(100, 100));
    WhenModal(window, [](HWND dialog) {
        ::SetWindowTextW(::GetDlgItem(dialog, StampControls::Text), u"FINAL COPY");
        Click(dialog, IDOK);
    });
    window.SendMessage(WM_COMMAND, ID_FRAME_STAMP_PROPERTIES, 0);
    CMarkedArea changed;
    ASSERT_TRUE(BoxView().GetSelectedStamp(changed));
    EXPECT_EQ(changed.Text.ToUtf8(), "FINAL COPY");
    EXPECT_NEAR(changed.Rect.left, 100, 1) << "the stamp keeps its place";
    BoxView().Undo();
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    BoxView().GetAreas(areas);
    ASSERT_EQ(areas.Size(), 1);
    BoxView().SelectAllAreas();
    ASSERT_TRUE(BoxView().GetSelectedStamp(changed));
    EXPECT_EQ(changed.Text.ToUtf8(), "DRAFT");
}

TEST_F(FrameCommandTest, TheStampMenuListsTwentyTemplatesAtMostAndMarksTheCurrentOneBold) {
    struct Case {
        int templates;
        int current;
        int names;
        bool manage;
    } const cases[] = {{0, -1, 0, false}, {3, 1, 3, true}, {25, 2, 20, true}};
    for (const Case& item : cases) {
        CStampTemplates list;
        for (int i = 0; i < item.templates; i++) {
            list.Add(OxObj::CPtr<IStampTemplate>(new CStampTemplate(U("T" + std::to_string(i)))));
        }
        Tesk::CMenu loaded;
        ASSERT_TRUE(loaded.LoadMenu(StampMenuNumber));
        ASSERT_NE(loaded.GetSubMenu(0), nullptr);
        Tesk::CMenu& menu = *loaded.GetSubMenu(0);
        ASSERT_TRUE(BuildStampMenu(menu, list, item.current));
        int names = 0;
        bool manage = false;
        for (int position = 0; position < menu.GetMenuItemCount(); position++) {
            const int id = menu.GetMenuItemID(position);
            names += id >= static_cast<int>(ID_FRAME_FIRST_STAMP_TEMPLATE) &&
                     id <= static_cast<int>(ID_FRAME_LAST_STAMP_TEMPLATE);
            manage = manage || id == static_cast<int>(ID_FRAME_MANAGE_STAMP_TEMPLATES);
        }
        EXPECT_EQ(names, item.names) << item.templates;
        EXPECT_EQ(manage, item.manage) << item.templates;
        EXPECT_EQ(menu.GetDefaultItem(false),
                  item.current >= 0 ? static_cast<int>(ID_FRAME_FIRST_STAMP_TEMPLATE) + item.current : -1);
    }
}

TEST_F(FrameCommandTest, ChoosingATemplateInTheStampDropDownStartsPlacingItAndAnUnknownOneStillDoes) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("menu.pdf", "Menu")});
    for (const char* name : {"First", "Second"}) {
        OxObj::CPtr<CStampTemplate> stamp(new CStampTemplate(U(name)));
        stamp->SetText(U(std::string(name) + " STAMP"));
        stamp->SetSize(16);
        GetShellSettings().StampTemplates.Add(OxObj::CPtr<IStampTemplate>(stamp.Get()));
    }
    GetShellSettings().CurrentStampTemplate = 0;
    CMenuChooser chooser(QStringLiteral("Second"));
    NMTOOLBARW record{};
    record.hdr = NMHDR{window.GetUpperPane(), 1168, TBN_DROPDOWN};
    record.iItem = ID_FRAME_ADD_STAMP;
    window.SendMessage(WM_NOTIFY, 1168, reinterpret_cast<LPARAM>(&record));
    ASSERT_GE(chooser.texts.size(), 5u);
    EXPECT_EQ(chooser.texts[0], "First");
    EXPECT_TRUE(chooser.bold[0]);
    EXPECT_EQ(chooser.texts[2], "-");
    EXPECT_EQ(GetShellSettings().CurrentStampTemplate, 1);
    Tesk::PumpMessages();
    ClickImage(QPoint(50, 60));
    CMarkedArea placed;
    ASSERT_TRUE(BoxView().GetSelectedStamp(placed));
    EXPECT_EQ(placed.Text.ToUtf8(), "Second STAMP");

    window.SendMessage(WM_COMMAND, ID_FRAME_LAST_STAMP_TEMPLATE, 0);
    EXPECT_EQ(GetShellSettings().CurrentStampTemplate, 1);
    Tesk::PumpMessages();
    struct CCheck : Tesk::CCmdUI {
        using CCmdUI::CCmdUI;
        void SetCheck(int value) override { check = value; }
        int check = 0;
    } placing(0, ID_FRAME_ADD_STAMP);
    placing.DoUpdate(&window, true);
    EXPECT_EQ(placing.check, 1) << "placing a stamp";
}

// ---- redacted areas ----

TEST_F(FrameCommandTest, ARedactedAreaIsBlackInEveryPdfOutputAndItsTextIsInNoOutput) {
    CTransformFrame& window = OpenFrame();
    Drop({TwoWordPdf("secret.pdf")});
    ASSERT_TRUE(window.HasCurrentPage());
    const OxObj::CSize size = BoxView().GetPageSize();
    // Redacted areas are offered for PDF outputs only.
    PickTarget(ET_Txt);
    Tesk::PumpMessages();
    EXPECT_LT(BoxView().AddArea(OxbelUI::AK_Redacted, OxObj::CRect(0, 0, 10, 10)), 0);
    PickTarget(ET_Pdf);
    Tesk::PumpMessages();
    ASSERT_GE(BoxView().AddArea(OxbelUI::AK_Redacted, OxObj::CRect(0, 0, size.cx, size.cy / 2)), 0);
    // A text output after the area was marked leaves its text out all the same.
    EXPECT_NE(processor->GetCurrentPage()->GetMarks() & PM_Redaction, 0u);

    struct Case {
        int target;
        const char* name;
        const char* extension;
        bool pdf;
    } const cases[] = {
            {ET_Pdf, "searchable", ".pdf", true}, {ET_PdfA, "archive", ".pdf", true}, {ET_Txt, "plain", ".txt", false}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // A text file cannot show the areas: the user is asked (the offscreen
        // box answers its default, OK) and goes on.
        const std::string result = ConvertTo(item.target, item.name, item.extension);
        ASSERT_TRUE(fs::exists(result));
        std::string text;
        if (item.pdf) {
            text = PdfTestFiles::TextOf(result);
        } else {
            std::ifstream in(result);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        EXPECT_NE(text.find("PUBLICWORD"), std::string::npos) << text;
        if (item.pdf) {
            // The file holds the word nowhere, not even in an unused object.
            std::ifstream in(result, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find("SECRETWORD"), std::string::npos);
            const QImage page = PageImageOf(result, folder.Path());
            ASSERT_FALSE(page.isNull());
            EXPECT_LT(MeanGrey(page, 0.05, 0.45), 20) << "the redacted half is black";
            EXPECT_GT(MeanGrey(page, 0.55, 0.95), 200) << "the other half is as it was";
        }
    }
}

// ---- Bates preview ----

TEST_F(FrameCommandTest, TheBatesPreviewShowsEachPagesNumberAtItsPlaceWhileBatesStampingIsOn) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("bates.pdf", "Bates", 2)});
    OxObj::CPtr<CBatesTemplate> bates(new CBatesTemplate(u"Court"));
    bates->SetText(u"CASE <n/>");
    bates->SetSize(10);
    bates->SetDigitCount(6);
    bates->SetPosition(BP_BottomRight);
    bates->CreateIdentificator();
    bates->WriteNextNumber(41);
    CShellSettings& shell = GetShellSettings();
    shell.BatesTemplates.Add(bates);
    shell.CurrentBatesTemplate = 0;
    shell.EnableBatesStamping = true;
    // The PDF options show the setting; their Bates options ask for the preview.
    PickTarget(ET_Pdf);
    window.SendMessage(WM_COMMAND, ID_FRAME_BATES_PREVIEW, 0);
    CMarkedArea preview;
    ASSERT_TRUE(BoxView().GetPreviewStamp(preview));
    EXPECT_EQ(preview.Text.ToUtf8(), "CASE 000041");
    const OxObj::CSize page = BoxView().GetPageSize();
    EXPECT_GT(preview.Rect.left, page.cx / 2);
    EXPECT_GT(preview.Rect.top, page.cy / 2);
    EXPECT_LE(preview.Rect.right, page.cx);
    // The next page shows its own number; a new start number shows at once.
    window.SendMessage(WM_COMMAND, ID_FRAME_NEXT_PAGE, 0);
    ASSERT_TRUE(BoxView().GetPreviewStamp(preview));
    EXPECT_EQ(preview.Text.ToUtf8(), "CASE 000042");
    bates->WriteNextNumber(100);
    window.SendMessage(WM_COMMAND, ID_FRAME_BATES_NUMBERING, 0);
    ASSERT_TRUE(BoxView().GetPreviewStamp(preview));
    EXPECT_EQ(preview.Text.ToUtf8(), "CASE 000101");
    // Bates stamping off: no preview.
    shell.EnableBatesStamping = false;
    window.UpdateBatesPreview();
    EXPECT_FALSE(BoxView().GetPreviewStamp(preview));
}

// ---- the thumbnail strip's menu ----

TEST_F(FrameCommandTest, TheStripsMenuConvertsTheSelectedPages) {
    CTransformFrame& window = OpenFrame();
    std::vector<EngineTesting::CTestPage> pages(3);
    const char* const words[] = {"Alpha", "Beta", "Gamma"};
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i].width = 300;
        pages[i].height = 200;
        pages[i].text = words[i];
    }
    const std::string source = folder.Path() + "/three.pdf";
    EngineTesting::WritePdf(source, pages);
    Drop({source});
    PickTarget(ET_Txt);
    frame->GetConvertPane().GetOutputPane().SetOutputPath(U(folder.Path() + "/second"));
    OxbelUI::IPacketView* strip = window.GetViewsPane().GetGripperPane().GetPagesPane().GetStrip();
    ASSERT_NE(strip, nullptr);
    Pump();
    QWidget* canvas = Tesk::GetWidget(strip->GetWindow());
    const OxObj::CRect thumbnail = strip->GetThumbnailRect(1);
    const QPoint centre((thumbnail.left + thumbnail.right) / 2, (thumbnail.top + thumbnail.bottom) / 2);
    CMenuChooser chooser(QStringLiteral("&Convert Selected Pages"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, canvas->mapToGlobal(centre));
    QApplication::sendEvent(canvas, &event);
    EXPECT_EQ(chooser.texts, (std::vector<std::string>{"&Show Areas", "&Convert Selected Pages"}));
    Tesk::PumpMessages();
    std::ifstream in(folder.Path() + "/second.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Beta"), std::string::npos) << text;
    EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("Gamma"), std::string::npos) << text;
}

} // namespace
