/*
 * Drives a real ToolbarWindow under Qt with skins written on the fly into temporary folders: a
 * checkerboard skin that catches smoothing or misplaced pixels, and a plain-colour skin that
 * catches a tile painted in the wrong state. The tests read the bar through the accessibility
 * interface, render it at scale 2, grab single tiles to compare marks, and compare what the window
 * shows after partial repaints with a fresh full painting. Each test builds the bar from a device
 * list first, and turns colour keying off before comparing pixels.
 */
#include "ui/ToolbarWindow.h"

#include "fakes/DeviceListOf.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LibZipSkinStore.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/TileMarkLook.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace tally {
namespace {

// A vertical skin whose bitmaps are one-pixel checkerboards, so any
// smoothing when they are drawn larger shows as blended pixels.
class CheckerSkin {
public:
    // Writes the seven vertical bitmaps, the two Part ones 32 by 12 and the rest 32 by 24. It then
    // refreshes the catalog so it lists the new folder; resolved() keeps whether a skin could be
    // chosen from it.
    CheckerSkin() {
        std::filesystem::create_directories(folder_.path() / "opus");
        for (const char* part : {"Part1", "Part2", "Unknown", "Space", "OK", "Dead", "Low"})
            save(std::string("v") + part + ".bmp", part[0] == 'P' ? QSize(32, 12) : QSize(32, 24));
        skins_.refresh();
        resolved_ = skins_.resolveForRebuild().has_value();
    }
    const SkinCatalog& catalog() const { return skins_; }
    bool resolved() const { return resolved_; }

    // Light where x + y is even and dark where it is odd, so neighbouring pixels always differ and
    // any blending changes them.
    static QRgb expected(int x, int y) { return (x + y) % 2 == 0 ? kLight : kDark; }

private:
    static constexpr QRgb kLight = 0xFFF0E070;
    static constexpr QRgb kDark = 0xFF203050;

    void save(const std::string& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, expected(x, y));
        // ASSERT_TRUE returns only from save, so a failed save is reported while the constructor
        // carries on.
        ASSERT_TRUE(image.save(QString::fromStdString(folder_.pathOf("opus/" + name)), "BMP"));
    }

    test::TemporaryFolder folder_;
    LibZipSkinStore store_;
    // Declared after folder_ and store_, so both are built before the catalog that uses them.
    SkinCatalog skins_{store_, folder_.path().string() + "/"};
    bool resolved_ = false;
};

// A vertical skin with one plain colour per bitmap, so a tile painted in
// the wrong state, or a frame left behind, shows in the pixels.
class StateColourSkin {
public:
    StateColourSkin() {
        std::filesystem::create_directories(folder_.path() / "opus");
        const std::vector<std::pair<const char*, QRgb>> colours = {
            {"Part1", 0xFF101010}, {"Part2", 0xFF202020}, {"Unknown", 0xFF808080},
            {"Space", 0xFF000040}, {"OK", 0xFF00C000},    {"Dead", 0xFFC00000},
            {"Low", 0xFFC0C000}};
        for (const auto& [part, colour] : colours) {
            QImage image(part[0] == 'P' ? QSize(32, 12) : QSize(32, 24), QImage::Format_RGB32);
            image.fill(colour);
            // The && chain skips further saves once one fails, and ready() then stays false. The
            // catalog must also resolve a skin for the skin to count as ready.
            saved_ = saved_ && image.save(QString::fromStdString(folder_.pathOf(
                                              std::string("opus/v") + part + ".bmp")),
                                          "BMP");
        }
        skins_.refresh();
        saved_ = saved_ && skins_.resolveForRebuild().has_value();
    }
    const SkinCatalog& catalog() const { return skins_; }
    bool ready() const { return saved_; }

private:
    test::TemporaryFolder folder_;
    LibZipSkinStore store_;
    SkinCatalog skins_{store_, folder_.path().string() + "/"};
    bool saved_ = true;
};

// What the window shows (its backing store, painted region by region as
// updates come) once the painting due is done, against the whole bar
// painted afresh: the pixels that differ.
int pixelsShownWrongly(ToolbarWindow& bar) {
    // Returns -1 if a repaint is still due after 5 seconds, so a stuck update fails the caller's
    // comparison with zero.
    if (!QTest::qWaitFor([&] { return !bar.repaintDue(); }, 5000))
        return -1;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The screen grab is what the window shows; bar.grab() paints the whole bar afresh.
    const QImage shown =
        bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A size mismatch returns one more than the shown image's pixel count, a value that is never
    // zero and that no comparison of that size reaches.
    if (shown.size() != whole.size())
        return shown.width() * shown.height() + 1;
    int wrong = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            wrong += shown.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    return wrong;
}

// The middle line is all blanks: a gap, which takes a tile's room in the bar but has no accessible
// child, so device 2 is child 1.
const DeviceList kDevices = test::deviceListOf({
    "Router,192.168.1.1,Yes,None, ,No,",
    " , , , , ,,",
    "Server,10.0.0.5,Yes,mb<100,/srv,No,",
});

TEST(ToolbarWindowTest, ScreenReadersHearEachTileByDeviceAndState) {
    CheckerSkin skin;
    ASSERT_TRUE(skin.resolved());
    ToolbarWindow bar;
    bar.build(kDevices, Orientation::Vertical, skin.catalog());
    bar.show();
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(barInterface, nullptr);
    EXPECT_EQ(barInterface->role(), QAccessible::ToolBar);
    ASSERT_EQ(barInterface->childCount(), 2) << "the gap is no tile to speak of";

    const auto spoken = [&](int child) {
        QAccessibleInterface* tile = barInterface->child(child);
        return std::pair(tile->text(QAccessible::Name), tile->text(QAccessible::Description));
    };
    struct Step {
        int device;
        TileState state;
        int child;
        const char* name;
        const char* description;
    };
    // The name is the device name, the address and the spoken state; the description is the state
    // alone.
    const Step steps[] = {
        {0, TileState::Unknown, 0, "Router, 192.168.1.1: not checked yet", "not checked yet"},
        {0, TileState::OK, 0, "Router, 192.168.1.1: answering", "answering"},
        {0, TileState::Dead, 0, "Router, 192.168.1.1: not answering", "not answering"},
        {2, TileState::Low, 1, "Server, 10.0.0.5: low on disk space", "low on disk space"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        bar.setTileState(step.device, step.state);
        EXPECT_EQ(spoken(step.child),
                  std::pair(QString::fromLatin1(step.name), QString::fromLatin1(step.description)));
    }
    // A mark is said after the state.
    const struct {
        TileMark mark;
        const char* description;
    } marks[] = {
        {TileMark::Unreachable, "not answering, unreachable behind a failed device"},
        {TileMark::Maintenance, "not answering, in maintenance"},
        {TileMark::Acknowledged, "not answering, acknowledged"},
        {TileMark::None, "not answering"},
    };
    // Marks are checked on a failed tile. Each description is the state followed by the mark, and
    // None gives the state alone again.
    bar.setTileState(0, TileState::Dead);
    for (const auto& step : marks) {
        SCOPED_TRACE(step.description);
        bar.setTileMark(0, step.mark);
        EXPECT_EQ(spoken(0).second, QString::fromLatin1(step.description));
        EXPECT_EQ(spoken(0).first,
                  QStringLiteral("Router, 192.168.1.1: ") + QString::fromLatin1(step.description));
    }
    // Each tile is where the bar draws it, and found there.
    QAccessibleInterface* server = barInterface->child(1);
    // The accessible rectangle is the tile rectangle moved to screen coordinates, and childAt at
    // its centre must find the same tile.
    EXPECT_EQ(server->rect(),
              QRect(bar.mapToGlobal(bar.tileRect(2).topLeft()), bar.tileRect(2).size()));
    EXPECT_EQ(barInterface->childAt(server->rect().center().x(), server->rect().center().y()),
              server);
    EXPECT_EQ(barInterface->indexOfChild(server), 1);
    EXPECT_EQ(server->parent(), barInterface);

    // A rebuild with fewer devices leaves no tile behind.
    bar.build(test::deviceListOf({"Printer,10.0.0.9,Yes,None, ,No,"}), Orientation::Vertical,
              skin.catalog());
    // After a rebuild with one device, the interface held for the old child 1 is expected to be
    // invalid.
    ASSERT_EQ(barInterface->childCount(), 1);
    EXPECT_EQ(spoken(0).first, QStringLiteral("Printer, 10.0.0.9: not checked yet"));
    EXPECT_FALSE(server->isValid());
}

TEST(ToolbarWindowTest, AtTwiceTheScaleTheBitmapsAreDrawnPixelForPixelDoubled) {
    CheckerSkin skin;
    ASSERT_TRUE(skin.resolved());
    ToolbarWindow bar;
    bar.build(kDevices, Orientation::Vertical, skin.catalog());
    bar.setColourKeying(false);
    const QSize size = bar.size();
    // Part1 and Part2 are 12 high, and each of the three devices, gap included, takes 24, so the
    // bar is 32 by 96.
    ASSERT_EQ(size, QSize(32, 12 + 3 * 24 + 12));

    // What the bar paints on a screen of scale factor 2.
    QImage doubled(size * 2, QImage::Format_ARGB32);
    // A device pixel ratio of 2 makes this 64 by 192 image take 32 by 96 logical pixels, as a
    // screen at scale 2 would.
    doubled.setDevicePixelRatio(2);
    doubled.fill(Qt::transparent);
    bar.render(&doubled);
    int wrong = 0;
    // Image pixel (x, y) must equal the checker colour of bitmap pixel (x / 2, y / 2). For
    // example, (3, 5) maps to (1, 2), which is dark.
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x) {
            // Every bitmap starts on an even row, so the pattern runs on.
            wrong += doubled.pixel(x, y) != CheckerSkin::expected(x / 2, y / 2) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0) << "pixels blended or misplaced at scale 2";
}

// The pixels of a device's tile as the bar paints it.
QImage tileImage(ToolbarWindow& bar, int device) {
    // Grabs only the tile's rectangle, so the image's (0, 0) is the tile's top left corner, the
    // frame badgeRect is given below.
    return bar.grab(bar.tileRect(device)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounds are inclusive because QRect's right() and bottom() are the last pixels inside it.
// Both images must cover the rectangle.
int differingPixels(const QImage& a, const QImage& b, const QRect& inside) {
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// Each mark shows over the failed tile: the failure picture dimmed over the
// bar's background for a device behind a failed one, a badge in the corner,
// and nothing else changed, for maintenance and acknowledgement.
TEST(ToolbarWindowTest, EachMarkPaintsTheFailedTileDifferently) {
    CheckerSkin skin;
    ASSERT_TRUE(skin.resolved());
    ToolbarWindow bar;
    bar.build(kDevices, Orientation::Vertical, skin.catalog());
    bar.setColourKeying(false);
    bar.setTileState(0, TileState::Dead);
    const QImage failed = tileImage(bar, 0);
    const QRect whole = failed.rect();
    const PixelRect tile{0, 0, whole.width(), whole.height()};
    const PixelRect corner = TileMarkLook::badgeRect(tile);
    const QRect badge(corner.left, corner.top, corner.width, corner.height);

    bar.setTileMark(0, TileMark::Unreachable);
    const QImage dimmed = tileImage(bar, 0);
    // Dimming must change every pixel of the tile, not only some of them.
    EXPECT_EQ(differingPixels(failed, dimmed, whole), whole.width() * whole.height());
    const QColor background = bar.palette().window().color();
    // Each expected channel is picture times kDimmedOpacity plus background times the rest,
    // rounded. The shown value is accepted within 2.
    const auto blended = [&](int x, int y) {
        const QColor picture(CheckerSkin::expected(x, y));
        const auto mix = [](int over, int under) {
            return qRound(over * TileMarkLook::kDimmedOpacity +
                          under * (1 - TileMarkLook::kDimmedOpacity));
        };
        return QColor(mix(picture.red(), background.red()),
                      mix(picture.green(), background.green()),
                      mix(picture.blue(), background.blue()));
    };
    // (0, 0) and (1, 0) cover both checker colours; (17, 11) is a further point inside the 32 by
    // 24 picture.
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(17, 11)}) {
        const QColor shown(dimmed.pixel(at));
        const QColor expected = blended(at.x(), at.y());
        EXPECT_NEAR(shown.red(), expected.red(), 2) << at.x() << "," << at.y();
        EXPECT_NEAR(shown.green(), expected.green(), 2);
        EXPECT_NEAR(shown.blue(), expected.blue(), 2);
    }

    std::vector<QImage> badges;
    for (const TileMark mark : {TileMark::Maintenance, TileMark::Acknowledged}) {
        bar.setTileMark(0, mark);
        const QImage marked = tileImage(bar, 0);
        // All changes must fall inside the badge and cover more than half of it. The two badges
        // must then differ in over a quarter of the badge area.
        EXPECT_EQ(differingPixels(failed, marked, whole), differingPixels(failed, marked, badge))
            << "the mark spills out of its corner";
        EXPECT_GT(differingPixels(failed, marked, badge), badge.width() * badge.height() / 2);
        badges.push_back(marked);
    }
    EXPECT_GT(differingPixels(badges[0], badges[1], badge), badge.width() * badge.height() / 4)
        << "maintenance and acknowledgement look alike";

    // Without a mark the plain failure picture is back.
    bar.setTileMark(0, TileMark::None);
    // None must give back exactly the first failed image, with no pixel of a mark left behind.
    EXPECT_EQ(tileImage(bar, 0), failed);
}

// A cycle repaints only the tiles that changed and where the frame was and
// went, a frame's changes together; the window must still show what a full
// painting shows, at every step.
TEST(ToolbarWindowTest, ACycleShowsWhatTheWholeBarPaintedAfreshShows) {
    StateColourSkin skin;
    ASSERT_TRUE(skin.ready());
    std::vector<const char*> lines(30, "Host,10.0.0.1,Yes,None, ,No,");
    lines[7] = " , , , , ,,"; // a gap never changes
    DeviceList devices;
    for (const char* line : lines)
        devices.append(DeviceLine(line));
    ToolbarWindow bar;
    bar.build(devices, Orientation::Vertical, skin.catalog());
    bar.setColourKeying(false);
    bar.show();
    // Waiting for exposure gives the first screen grab a painted window to read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_EQ(pixelsShownWrongly(bar), 0) << "at first";
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int first = 0; first < 30; first += 12) {
            const int last = std::min(first + 11, 29);
            // The frame moves to each batch before its results arrive. The move and the batch of
            // state changes are each compared on their own.
            bar.showHighlighter(first, last);
            bar.bringHighlighterToFront();
            ASSERT_EQ(pixelsShownWrongly(bar), 0) << "cycle " << cycle << ", batch from " << first;
            // Every third device, shifted by the cycle, fails: devices 0, 3, 6 and so on in cycle
            // 0, and 2, 5, 8 and so on in cycle 1. Many tiles therefore change state between
            // cycles.
            for (int device = first; device <= last; ++device)
                bar.setTileState(device,
                                 (device + cycle) % 3 == 0 ? TileState::Dead : TileState::OK);
            ASSERT_EQ(pixelsShownWrongly(bar), 0)
                << "cycle " << cycle << ", results from " << first;
        }
        bar.hideHighlighter();
        ASSERT_EQ(pixelsShownWrongly(bar), 0) << "after cycle " << cycle;
    }
    // Device 2 is OK after cycle 0 and Dead after cycle 1, so this shows that the second cycle's
    // states stand.
    EXPECT_EQ(bar.tileState(2), TileState::Dead);
}

} // namespace
} // namespace tally
