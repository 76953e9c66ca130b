// The windowed start as the program runs it: the start-up picture stands
// while the engine and the task processor load and is gone before the main
// window shows.
#include "OxObj/ResourceInfo.h"
#include "Runs/Application/CalvexApp.h"
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QEvent>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Notes, in order, the top-level windows shown and hidden while it lives.
class CWindowWatcher : public QObject {
public:
    struct CSeen {
        QString Title;
        QSize Size;
        bool Shown = false;
        // Whether the application held its task processor at that moment.
        bool Loaded = false;
        // The window as it drew itself when it was hidden.
        QImage Picture;
    };

    explicit CWindowWatcher(const CCalvexApp& app) : app(app) { qApp->installEventFilter(this); }
    ~CWindowWatcher() override { qApp->removeEventFilter(this); }

    std::vector<CSeen> Seen;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const bool show = event->type() == QEvent::Show;
        if ((show || event->type() == QEvent::Hide) && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow()) {
                CSeen seen{widget->windowTitle(), widget->size(), show, app.GetTaskProcessor() != nullptr, {}};
                if (!show) {
                    seen.Picture = widget->grab().toImage();
                }
                Seen.push_back(std::move(seen));
            }
        }
        return false;
    }

private:
    const CCalvexApp& app;
};

bool IsSplash(const CWindowWatcher::CSeen& seen) {
    return seen.Title == QStringLiteral("Zentu PDF Calvex 3.0") && seen.Size == QSize(360, 200);
}

// Starts the windowed run as the program does and answers what went wrong
// (empty when the splash showed first, stood while the program loaded and
// went before any other window showed).
std::string CheckWindowedStart() {
    // The language families as the program adds them, for its language check.
    const CUnicodeString folder = CUnicodeString::FromUtf8(Win::GetProgramFolder());
    OxObj::AddResourcePrefix(folder.Ptr(), u"Res.Calvex");
    CArray<CUnicodeString> commandLine;
    commandLine.Add(u"Calvex");
    CCalvexApp app(&commandLine);
    CWindowWatcher watcher(app);
    try {
        if (!app.InitInstance() || app.GetMainFrame() == nullptr) {
            return "the windowed run did not start";
        }
    } catch (OxObj::CException* exception) {
        const std::string text = exception->GetErrorText().ToUtf8();
        exception->Delete();
        return text;
    }
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    const std::vector<CWindowWatcher::CSeen>& seen = watcher.Seen;
    if (seen.size() < 2 || !IsSplash(seen[0]) || !seen[0].Shown || !IsSplash(seen[1]) || seen[1].Shown) {
        return "the first window shown and hidden is not the splash";
    }
    if (seen[0].Loaded || !seen[1].Loaded) {
        return "the splash did not stand while the task processor was made";
    }
    for (size_t i = 2; i < seen.size(); ++i) {
        if (IsSplash(seen[i])) {
            return "the splash showed again";
        }
    }
    if (std::none_of(seen.begin() + 2, seen.end(), [](const CWindowWatcher::CSeen& each) { return each.Shown; })) {
        return "no main window showed after the splash";
    }
    // Its picture: the blue bands at the top and bottom, white between.
    const QImage& picture = seen[1].Picture;
    const QColor band(0x20, 0x60, 0xC0);
    if (picture.size() != QSize(360, 200) || QColor(picture.pixel(180, 4)) != band ||
        QColor(picture.pixel(180, 195)) != band || QColor(picture.pixel(150, 30)) != QColor(Qt::white)) {
        return "the splash did not show its picture";
    }
    return std::string();
}

class StartupTest : public MainFrameTest {};

// The start runs in a process of its own: the language families it adds stay
// in the process for good.
TEST_F(StartupTest, TheWindowedStartShowsTheSplashWhileItLoadsAndClosesItBeforeTheMainWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The application keeps the one set of shell settings itself; it reads
    // what the fixture stored.
    settings.reset();
    EXPECT_EXIT(
            {
                const std::string problem = CheckWindowedStart();
                std::fprintf(stderr, "%s\n", problem.c_str());
                std::_Exit(problem.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
}

} // namespace
