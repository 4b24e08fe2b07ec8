// Renders an SVG drawing to PNG images while the project builds:
//   kelpaSvgRender <drawing.svg> <width>x<height> <image.png> [<image@2x.png>]
// The first image has the given size, the second twice that size. Exits
// non-zero when the drawing cannot be read or an image cannot be written.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Only the toolkit's errors are worth a line in the build's output.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "kelpaSvgRender: %s\n", qPrintable(message));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed: text is laid out with the fonts the build
    // machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(2));
    if (args.size() < 4 || args.size() > 5 || !size.hasMatch()) {
        std::fprintf(stderr, "usage: kelpaSvgRender drawing.svg WIDTHxHEIGHT image.png [image@2x.png]\n");
        return 2;
    }
    QSvgRenderer drawing(args[1]);
    if (!drawing.isValid()) {
        std::fprintf(stderr, "kelpaSvgRender: %s is no readable SVG drawing\n", qPrintable(args[1]));
        return 1;
    }
    const int width = size.captured(1).toInt();
    const int height = size.captured(2).toInt();
    for (int i = 3; i < args.size(); ++i) {
        const int scale = i - 2;
        QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawing.render(&painter);
        painter.end();
        if (!image.convertToFormat(QImage::Format_ARGB32).save(args[i], "PNG")) {
            std::fprintf(stderr, "kelpaSvgRender: %s could not be written\n", qPrintable(args[i]));
            return 1;
        }
    }
    return 0;
}
