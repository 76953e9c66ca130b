// Draws the sample PDF files of make demo from the texts they show:
//   make-samples <text of the scan> <scanned PDF> <text of the born-digital file> <born-digital PDF>
// A text file holds one paragraph per line, set in lines that fill the text
// width between the page's 1 inch margins; an empty line is an empty line
// of the page, and a line "\f" starts a new page. The scanned file holds one grey 300 dpi picture per page, slightly
// turned and speckled as a scanner leaves it; the born-digital file holds
// the same kind of text as text.
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int scanResolution = 300;
// Letter size in points at 300 dpi: 12 pt text, 1 inch margins.
constexpr int fontPoints = 12;
constexpr double lineSpacing = 1.5;
constexpr int margin = scanResolution;
// The scan is turned a little and carries a few specks.
constexpr double skewDegrees = 0.4;
constexpr int speckCount = 400;

bool ReadPages(const QString& path, QList<QStringList>& pages) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    pages = {QStringList()};
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line == QStringLiteral("\\f")) {
            pages.append(QStringList());
        } else {
            pages.last().append(line);
        }
    }
    return true;
}

// The paragraphs set in lines no wider than width in the painter's font:
// each line takes as many words as fit.
QStringList LinesOf(const QStringList& paragraphs, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.append(line);
    }
    return lines;
}

void DrawLines(QPainter& painter, const QStringList& paragraphs, int pageWidth, int lineHeight) {
    int y = margin;
    for (const QString& line : LinesOf(paragraphs, painter.fontMetrics(), pageWidth - 2 * margin)) {
        painter.drawText(margin, y, line);
        y += lineHeight;
    }
}

QImage ScanOf(const QStringList& lines, const QSize& pageSize) {
    QImage page(pageSize, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(fontPoints * scanResolution / 72);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.translate(pageSize.width() / 2.0, pageSize.height() / 2.0);
        painter.rotate(skewDegrees);
        painter.translate(-pageSize.width() / 2.0, -pageSize.height() / 2.0);
        DrawLines(painter, lines, pageSize.width(), static_cast<int>(font.pixelSize() * lineSpacing));
    }
    QRandomGenerator random(12345);
    for (int i = 0; i < speckCount; i++) {
        const int x = random.bounded(pageSize.width());
        const int y = random.bounded(pageSize.height());
        page.setPixelColor(x, y, QColor(90, 90, 90));
    }
    return page;
}

QPdfWriter* NewWriter(const QString& path, const QString& title) {
    auto* writer = new QPdfWriter(path);
    writer->setPageSize(QPageSize(QPageSize::Letter));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer->setResolution(scanResolution);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Calvex samples"));
    return writer;
}

bool WriteScanned(const QList<QStringList>& pages, const QString& path) {
    QPdfWriter* writer = NewWriter(path, QStringLiteral("Scanned sample"));
    QPainter painter(writer);
    const QSize size(static_cast<int>(8.5 * scanResolution), 11 * scanResolution);
    for (int i = 0; i < pages.size(); i++) {
        if (i > 0) {
            writer->newPage();
        }
        painter.drawImage(QRect(QPoint(0, 0), size), ScanOf(pages[i], size));
    }
    painter.end();
    delete writer;
    return true;
}

bool WriteBornDigital(const QList<QStringList>& pages, const QString& path) {
    QPdfWriter* writer = NewWriter(path, QStringLiteral("Born-digital sample"));
    QPainter painter(writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPoints * scanResolution / 72);
    painter.setFont(font);
    for (int i = 0; i < pages.size(); i++) {
        if (i > 0) {
            writer->newPage();
        }
        DrawLines(painter, pages[i], writer->width(), static_cast<int>(font.pixelSize() * lineSpacing));
    }
    painter.end();
    delete writer;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make-samples <scan text> <scanned.pdf> <born-digital text> <born-digital.pdf>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QList<QStringList> scanned;
    QList<QStringList> digital;
    if (!ReadPages(QString::fromLocal8Bit(argv[1]), scanned) || !ReadPages(QString::fromLocal8Bit(argv[3]), digital)) {
        std::fprintf(stderr, "make-samples: a text file cannot be read\n");
        return 1;
    }
    if (!WriteScanned(scanned, QString::fromLocal8Bit(argv[2])) ||
        !WriteBornDigital(digital, QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "make-samples: a PDF file cannot be written\n");
        return 1;
    }
    return 0;
}
