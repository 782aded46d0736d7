// Saves a picture of the running X display (used by the screenshot script
// under Xvfb), trimmed to what is drawn on the black background, or the
// whole screen with --whole (tests that compare places on the screen).
// Usage: screen_grab <file.png|file.ppm> [--whole]

#include <cstdio>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

// The smallest rectangle holding every pixel that is not pure black.
QRect drawnArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area.isEmpty() ? image.rect() : area;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const bool whole = argc == 3 && QByteArray(argv[2]) == "--whole";
    if (argc != 2 && !whole) {
        std::fprintf(stderr, "usage: screen_grab <file.png|file.ppm> [--whole]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 1;
    const QImage screenImage = screen->grabWindow(0).toImage();
    const QRect area = whole ? screenImage.rect() : drawnArea(screenImage);
    return screenImage.copy(area).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
