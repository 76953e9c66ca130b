// Every language module's dialogs made into windows: the caption of every
// text, button, check box, radio button and group box fits its control at the
// dialog's font, and no group box's frame or title is drawn across another
// control, so that no translation is cut off or crossed out. Dialogs follow
// the desktop's font, so the check runs at its size and at a larger one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QStyle>
#include <QWidget>

#include <climits>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "Tesk/App.h"
#include "Tesk/Dialog.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

namespace {

using TGetTemplateSet = const Tesk::CTemplateSet* (*)();

// A text as the control shows it: "&x" shows x, "&&" one ampersand.
QString ShownText(const char16_t* text) {
    std::u16string shown;
    for (const char16_t* c = text; *c; c++) {
        if (*c == u'&' && c[1] != 0) {
            c++;
        }
        shown.push_back(*c);
    }
    return QString::fromStdU16String(shown);
}

// Pixels a control keeps for itself beside its caption.
struct CRoom {
    int width;
    bool wraps;
};

// The room a caption has in a control of this kind and style, or false when
// the control shows no caption of its own.
bool CaptionRoom(const Tesk::CDialogControl& control, int width, CRoom& room) {
    const QStyle* style = QApplication::style();
    const bool multiline = (control.Style & BS_MULTILINE) != 0;
    switch (Tesk::GetControlKind(control)) {
    case Tesk::CK_Text: {
        // Left, centred and right texts wrap at words; the others keep one line.
        const DWORD type = control.Style & SS_TYPEMASK;
        const bool ellipsis = (control.Style & SS_WORDELLIPSIS) != 0;
        room = {width, type <= SS_RIGHT && !ellipsis};
        return true;
    }
    case Tesk::CK_PushButton:
    case Tesk::CK_DefaultPushButton:
        room = {width - 2 * (style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1), multiline};
        return true;
    case Tesk::CK_OwnerDrawnButton:
        // Link-style buttons draw their caption over the whole control.
        room = {width, multiline};
        return true;
    case Tesk::CK_CheckBox:
        room = {width - style->pixelMetric(QStyle::PM_IndicatorWidth) -
                        style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                multiline};
        return true;
    case Tesk::CK_RadioButton:
        room = {width - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                        style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                multiline};
        return true;
    case Tesk::CK_GroupBox:
        // The title sits between the frame's rounded corners.
        room = {width - 16, false};
        return true;
    default:
        return false;
    }
}

// A control's rectangle in the dialog's pixels, its place and its size each
// mapped from dialog units as the dialog places it; a drop-down shows one
// line of its height, which includes its list.
QRect PlacedRect(const Tesk::CDialog& dialog, const Tesk::CDialogControl& control) {
    const Tesk::TControlKind kind = Tesk::GetControlKind(control);
    const int height = kind == Tesk::CK_DropDownList || kind == Tesk::CK_DropDownCombo
                               ? std::min<int>(control.Height, 12)
                               : control.Height;
    const RECT place = dialog.MapDialogRect(RECT{control.X, control.Y, control.Width, height});
    return QRect(place.left, place.top, place.right, place.bottom);
}

// The group box widget the dialog made for a template control.
QGroupBox* GroupBoxAt(QWidget* window, const QRect& place) {
    for (QGroupBox* box : window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->geometry() == place) {
            return box;
        }
    }
    return nullptr;
}

// The controls a group box draws across: the box is drawn alone into a clear
// picture, and a control is crossed where that picture has anything but the
// box's own inside (clear, or the tint some styles fill it with) within the
// control. Frame lines and the title count alike.
void FindCrossedControls(const Tesk::CDialog& dialog, QWidget* window, int boxIndex, const std::string& dialogName,
                         std::vector<std::string>& cut) {
    const Tesk::CDialogTemplate& dialogTemplate = *dialog.GetTemplate();
    const Tesk::CDialogControl& boxControl = dialogTemplate.Controls[boxIndex];
    const QRect boxPlace = PlacedRect(dialog, boxControl);
    QGroupBox* box = GroupBoxAt(window, boxPlace);
    if (box == nullptr) {
        cut.push_back(dialogName + " group box #" + std::to_string(boxIndex) + ": no widget at its place");
        return;
    }
    const QImage picture = box->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb inside = picture.pixel(picture.width() / 2, picture.height() - picture.height() / 4);
    for (int k = 0; k < dialogTemplate.ControlCount; k++) {
        const Tesk::CDialogControl& control = dialogTemplate.Controls[k];
        if (k == boxIndex || (control.Style & WS_VISIBLE) == 0 || Tesk::GetControlKind(control) == Tesk::CK_GroupBox) {
            continue;
        }
        const QRect place = PlacedRect(dialog, control);
        // A line along a control's edge runs into its border as well; a
        // control around the whole box holds it.
        const QRect inner = place.intersected(boxPlace).translated(-boxPlace.topLeft());
        if (inner.isEmpty() || place.contains(boxPlace)) {
            continue;
        }
        bool crossed = false;
        for (int y = inner.top(); y <= inner.bottom() && !crossed; y++) {
            for (int x = inner.left(); x <= inner.right() && !crossed; x++) {
                const QRgb pixel = picture.pixel(x, y);
                crossed = qAlpha(pixel) != 0 && pixel != inside;
            }
        }
        if (crossed) {
            cut.push_back(dialogName + " control " + std::to_string(control.Id) + " #" + std::to_string(k) +
                          " is crossed by group box #" + std::to_string(boxIndex) + " \"" + box->title().toStdString() +
                          "\"");
        }
    }
}

// The captions of a module's dialogs that do not fit, one line each.
std::vector<std::string> CutCaptions(const Tesk::CTemplateSet& set) {
    std::vector<std::string> cut;
    // Panes are placed in a window of the program; here in a bare host.
    static const Tesk::CDialogTemplate hostTemplate = {u"Host", u"", u"MS Shell Dlg",       8, 0,       0,
                                                       400,     300, WS_POPUP | WS_CAPTION, 0, nullptr, 0};
    Tesk::CDialog host(hostTemplate);
    EXPECT_TRUE(host.Create(nullptr));
    for (int i = 0; i < set.DialogCount; i++) {
        const Tesk::CDialogTemplate& dialogTemplate = set.Dialogs[i];
        const std::string dialogName = QString::fromStdU16String(dialogTemplate.Name).toStdString();
        Tesk::CDialog dialog(dialogTemplate);
        const bool pane = (dialogTemplate.Style & WS_CHILD) != 0;
        if (!dialog.Create(pane ? host.GetSafeHwnd() : nullptr)) {
            cut.push_back(dialogName + ": not made");
            continue;
        }
        QWidget* window = Tesk::GetWidget(dialog.GetSafeHwnd());
        // Drawn offscreen as the user would see it.
        EXPECT_FALSE(window->grab().isNull()) << dialogName;
        const QFontMetrics metrics(window->font());
        for (int k = 0; k < dialogTemplate.ControlCount; k++) {
            const Tesk::CDialogControl& control = dialogTemplate.Controls[k];
            if (Tesk::GetControlKind(control) == Tesk::CK_GroupBox && (control.Style & WS_VISIBLE) != 0) {
                FindCrossedControls(dialog, window, k, dialogName, cut);
            }
            const QString text = control.Text != nullptr ? ShownText(control.Text) : QString();
            // "..." is filled at run time; an icon's text names its picture.
            if (text.isEmpty() || text == QLatin1String("...") || Tesk::GetControlKind(control) == Tesk::CK_Icon) {
                continue;
            }
            // A control that reaches past the dialog's edge is cut there.
            if (control.X + control.Width > dialogTemplate.Width ||
                control.Y + control.Height > dialogTemplate.Height) {
                cut.push_back(dialogName + " control " + std::to_string(control.Id) + " #" + std::to_string(k) +
                              " reaches past the dialog");
                continue;
            }
            const RECT rect = dialog.MapDialogRect(RECT{0, 0, control.Width, control.Height});
            CRoom room{};
            if (!CaptionRoom(control, rect.right, room)) {
                continue;
            }
            QRect needed;
            if (room.wraps) {
                needed = metrics.boundingRect(QRect(0, 0, std::max(room.width, 1), INT_MAX),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            } else {
                needed = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
            }
            // The caption's own extent, from the control's left edge: a
            // visible neighbour there (not a group box around it) hides it.
            const int used = std::min<int>(rect.right, needed.width() + (rect.right - room.width));
            const RECT place = dialog.MapDialogRect(
                    RECT{control.X, control.Y, control.X + control.Width, control.Y + control.Height});
            const QRect extent(place.left, place.top, used, std::min<int>(needed.height(), place.bottom - place.top));
            for (int other = 0; other < dialogTemplate.ControlCount; other++) {
                const Tesk::CDialogControl& neighbour = dialogTemplate.Controls[other];
                if (other == k || (neighbour.Style & WS_VISIBLE) == 0 || (control.Style & WS_VISIBLE) == 0 ||
                    Tesk::GetControlKind(neighbour) == Tesk::CK_GroupBox) {
                    continue;
                }
                // A drop-down's height includes its list; it shows one line.
                const Tesk::TControlKind kind = Tesk::GetControlKind(neighbour);
                const int height = kind == Tesk::CK_DropDownList || kind == Tesk::CK_DropDownCombo
                                           ? std::min<int>(neighbour.Height, 12)
                                           : neighbour.Height;
                // Touching by one unit, as the templates' own rows do, hides nothing.
                const RECT at = dialog.MapDialogRect(RECT{neighbour.X + 1, neighbour.Y + 1,
                                                          neighbour.X + neighbour.Width - 1, neighbour.Y + height - 1});
                const QRect box(at.left, at.top, at.right - at.left, at.bottom - at.top);
                if (extent.intersects(box) && !box.contains(extent)) {
                    cut.push_back(dialogName + " control " + std::to_string(control.Id) + " #" + std::to_string(k) +
                                  " \"" + text.toStdString() + "\" runs under control #" + std::to_string(other));
                }
            }
            if (needed.width() > room.width || needed.height() > rect.bottom) {
                cut.push_back(dialogName + " control " + std::to_string(control.Id) + " #" + std::to_string(k) + " \"" +
                              text.toStdString() + "\": needs " + std::to_string(needed.width()) + "x" +
                              std::to_string(needed.height()) + " px, has " + std::to_string(room.width) + "x" +
                              std::to_string(rect.bottom) + " (" + std::to_string(control.Width) + "x" +
                              std::to_string(control.Height) + " units)");
            }
        }
        dialog.DestroyWindow();
    }
    host.DestroyWindow();
    Tesk::PumpMessages();
    return cut;
}

// A language module, and the desktop's font size as a multiple of its own.
using TLanguageAndFontScale = std::tuple<int, double>;

class CaptionFitTest : public ::testing::TestWithParam<TLanguageAndFontScale> {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1); // tests never show windows
        Tesk::EnsureApplication();
    }
    static void TearDownTestSuite() {
        Tesk::PumpMessages();
        Tesk::ResetMessageQueue();
    }
    void SetUp() override { desktopFont = QApplication::font(); }
    void TearDown() override { QApplication::setFont(desktopFont); }

    // The desktop's font made larger by the factor.
    void ScaleDesktopFont(double scale) {
        QFont font = desktopFont;
        font.setPointSizeF(desktopFont.pointSizeF() * scale);
        QApplication::setFont(font);
    }

    QFont desktopFont;
};

} // namespace

TEST_P(CaptionFitTest, NoCaptionIsCut) {
    const auto [language, scale] = GetParam();
    ScaleDesktopFont(scale);
    const std::string path = Win::GetProgramFolder() + "/Res.Calvex" + std::to_string(language) + ".so";
    HMODULE module = Win::LoadLibraryPath(path);
    ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
    auto getSet = reinterpret_cast<TGetTemplateSet>(Win::GetProcAddress(module, "OxGetTemplateSet"));
    ASSERT_NE(getSet, nullptr);
    for (const std::string& line : CutCaptions(*getSet())) {
        ADD_FAILURE() << line;
    }
    Win::FreeLibrary(module);
}

// German and Russian have the longest words and texts of the languages.
INSTANTIATE_TEST_SUITE_P(Languages, CaptionFitTest,
                         ::testing::Combine(::testing::Values(2, 1, 0, 3, 5, 6, 7, 14, 15, 16, 17),
                                            ::testing::Values(1.0, 1.5)),
                         [](const ::testing::TestParamInfo<TLanguageAndFontScale>& info) {
                             return "Language" + std::to_string(std::get<0>(info.param)) + "_Font" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param) * 100));
                         });

// The check itself: a caption too long for its box, one that would wrap in a
// one-line box, two overlapping controls, one past the edge and one on a
// group box's top line are found; captions that fit, on one line or wrapped
// in a multi-line box, and a control inside a group box's frame are not.
TEST_F(CaptionFitTest, CheckFindsCutCaptions) {
    const Tesk::CDialogControl controls[] = {
            {Tesk::ButtonClass, 10, u"&Fits", 4, 4, 60, 10, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0},
            {Tesk::ButtonClass, 11, u"A caption far too long for its box", 4, 16, 40, 10,
             WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0},
            {Tesk::ButtonClass, 12, u"A caption on two lines here", 4, 28, 60, 20,
             WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_MULTILINE, 0},
            {Tesk::StaticClass, 13, u"Words that wrap into a second line", 70, 4, 50, 8, WS_CHILD | WS_VISIBLE, 0},
            {Tesk::StaticClass, 14, u"Under the button", 4, 52, 80, 8, WS_CHILD | WS_VISIBLE, 0},
            {Tesk::ButtonClass, 15, u"OK", 40, 50, 40, 12, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0},
            {Tesk::ButtonClass, 16, u"Out", 100, 50, 40, 12, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0},
            {Tesk::ButtonClass, 17, u"Group", 4, 66, 120, 30, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
            {Tesk::EditClass, 18, u"", 70, 67, 40, 12, WS_CHILD | WS_VISIBLE | WS_BORDER, 0},
            {Tesk::EditClass, 19, u"", 10, 78, 40, 12, WS_CHILD | WS_VISIBLE | WS_BORDER, 0},
    };
    const Tesk::CDialogTemplate dialogTemplate = {u"Check", u"Check", u"MS Shell Dlg",       8, 0,        0,
                                                  130,      100,      WS_POPUP | WS_CAPTION, 0, controls, 10};
    const Tesk::CTemplateSet set = {&dialogTemplate, 1, nullptr, 0, nullptr, 0};
    std::vector<std::string> found = CutCaptions(set);
    std::string all;
    for (const std::string& line : found) {
        all += line + "\n";
    }
    // The text and the button overlap: each runs under the other.
    EXPECT_EQ(found.size(), 6u) << all;
    for (const char* expected :
         {"control 11 ", "control 13 ", "control 14 #4 \"Under the button\" runs under control #5",
          "control 15 #5 \"OK\" runs under control #4", "control 16 #6 reaches past",
          "control 18 #8 is crossed by group box #7 \"Group\""}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
    EXPECT_EQ(all.find("control 10 "), std::string::npos);
    EXPECT_EQ(all.find("control 12 "), std::string::npos);
    EXPECT_EQ(all.find("control 19 "), std::string::npos);
}
