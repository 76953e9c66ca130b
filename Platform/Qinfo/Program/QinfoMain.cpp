// The system-information tool: a window listing the machine's report and
// the display it shows on, with Close. Started by the About box as
// "Qinfo /language:<code>"; the code is the program's interface language,
// shown in the report (the tool's own texts are English).

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "Qinfo/SystemReport.h"

namespace {

std::vector<Qinfo::CReportLine> ReportOf(unsigned languageCode) {
    std::vector<Qinfo::CReportLine> lines = Qinfo::ReadMachineReport("/");
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QSize size = screen->size();
        lines.push_back({"Display", std::to_string(size.width()) + " x " + std::to_string(size.height()) + " at " +
                                            std::to_string(qRound(screen->logicalDotsPerInch())) + " dpi"});
    } else {
        lines.push_back({"Display", Qinfo::unknownValue});
    }
    lines.push_back({"Interface language code", std::to_string(languageCode)});
    return lines;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);

    QDialog window;
    window.setWindowTitle(QStringLiteral("System Information"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("This computer:"), &window));

    auto* table = new QTreeWidget(&window);
    table->setColumnCount(2);
    table->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    table->setRootIsDecorated(false);
    for (const Qinfo::CReportLine& line : ReportOf(Qinfo::LanguageCodeOf(arguments))) {
        table->addTopLevelItem(
                new QTreeWidgetItem({QString::fromStdString(line.label), QString::fromStdString(line.value)}));
    }
    table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);

    window.resize(560, 300);
    window.show();
    return application.exec();
}
