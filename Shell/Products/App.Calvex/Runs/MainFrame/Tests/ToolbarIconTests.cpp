// Every command button of the main window's toolbars shows its named icon
// (the desktop theme's, else the bundled drawing), never the strip picture.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>

#include "Tesk/CommandIcons.h"

namespace {

// The size the comparison draws the icons at.
constexpr int iconSide = 24;

// The icon the toolbars are to show for a name.
QIcon ExpectedIcon(const std::string& name) {
    const QString qname = QString::fromStdString(name);
    const QIcon bundled(QStringLiteral(":/calvex/icons/") + qname + QStringLiteral(".svg"));
    return qname.startsWith(QStringLiteral("calvex-")) ? bundled : QIcon::fromTheme(qname, bundled);
}

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(iconSide, iconSide).toImage().convertToFormat(QImage::Format_ARGB32);
}

class ToolbarIconTest : public MainFrameTest {};

TEST_F(ToolbarIconTest, EveryToolbarButtonShowsTheNamedIconOfItsCommand) {
    CTransformFrame& window = OpenFrame();
    const std::string scanned = Sample("scanned.pdf");
    CFileChooser chooser(scanned);
    window.SendMessage(WM_COMMAND, ID_FRAME_OPEN, 0);
    ASSERT_TRUE(chooser.Done());

    const QString prefix = QStringLiteral("ToolButton");
    int checked = 0;
    for (QToolButton* tool : Tesk::GetWidget(window)->findChildren<QToolButton*>()) {
        if (!tool->objectName().startsWith(prefix) || tool->toolButtonStyle() == Qt::ToolButtonTextOnly) {
            continue;
        }
        const unsigned command = tool->objectName().mid(prefix.size()).toUInt();
        const std::string name = Tesk::GetCommandIconName(command);
        SCOPED_TRACE(tool->objectName().toStdString() + " " + name);
        EXPECT_FALSE(name.empty()) << "a command without an icon name";
        EXPECT_TRUE(Tesk::HasBundledIcon(name)) << "no bundled drawing for a desktop without a theme";
        ASSERT_FALSE(tool->icon().isNull());
        const QImage shown = Drawn(tool->icon());
        EXPECT_EQ(shown, Drawn(ExpectedIcon(name)));
        EXPECT_FALSE(shown.isNull());
        checked++;
    }
    EXPECT_GT(checked, 10) << "the main window's toolbars hold fewer command buttons than expected";
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the windows carry no program icon";
}

} // namespace
