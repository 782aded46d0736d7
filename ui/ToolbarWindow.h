#pragma once

#include "core/DeviceList.h"
#include "core/Settings.h"
#include "core/TileBoard.h"
#include "ui/models/BarLayout.h"
#include "ui/models/BarPointer.h"

#include <array>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace tally {

class SkinCatalog;

// The bar on the screen: head, one tile per device and tail, drawn from the
// current skin's bitmaps, with the highlighter framing the batch being
// checked. Frameless, on top of other windows, no taskbar button. Mouse
// input goes to BarPointer; this class only draws and forwards.
class ToolbarWindow : public QWidget, public TileBoard {
    Q_OBJECT

public:
    static constexpr const char* kCheckingHint = ":CHECKING:";

    explicit ToolbarWindow(QWidget* parent = nullptr);

    // Rebuilds the bar from the device list with the catalog's current skin
    // (which the caller has resolved). Missing or unreadable bitmaps give
    // empty tiles of the usual size.
    void build(const DeviceList& devices, Orientation orientation, const SkinCatalog& skin);

    void setTileState(int device, TileState state) override;
    TileState tileState(int device) const override;
    void setTileMark(int device, TileMark mark) override;
    TileMark tileMark(int device) const override;
    void setDiskFigures(int device, const DiskFigures& figures) override;
    DiskFigures diskFigures(int device) const override;
    void showHighlighter(int firstDevice, int lastDevice) override;
    void bringHighlighterToFront() override;
    void hideHighlighter() override;
    bool isChecking() const override { return highlighterShown_; }

    int tileCount() const { return static_cast<int>(tiles_.size()); }
    std::string tileName(int device) const;
    std::string tileHost(int device) const;
    bool tileIsGap(int device) const;
    QRect tileRect(int device) const;
    const BarLayout& layout() const { return layout_; }
    QRect highlighterRect() const;
    // The hover hint at a point of the bar; empty where there is none.
    QString hintAt(QPoint point) const;

    // Background drawn transparent until the first build is done.
    void setColourKeying(bool on);
    bool colourKeying() const { return colourKeying_; }
    void setLocked(bool locked) { locked_ = locked; }
    void setTopMost(bool on);
    bool topMost() const;
    // Changes of a cycle drawn within a frame are painted together once the
    // frame is over; true while such a painting is due.
    bool repaintDue() const { return repaintFrame_.isActive(); }

Q_SIGNALS:
    void menuRequested(QPoint globalPosition);
    // A click on a tile with disk figures: the tile's place in the bar, the bar's
    // place on the screen and the pointer inside the tile.
    void tipRequested(int device, QRect tileInBar, QPoint barTopLeft, QPoint pointer);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Tile {
        std::string name;
        std::string host;
        bool gap = false;
        TileState state = TileState::Unknown;
        DiskFigures disk;
        TileMark mark = TileMark::None;
    };
    struct Element {
        QRect rect;
        int device = 0;
        bool isTile = false;
    };

    // A cycle's batches follow each other within a millisecond or two: their
    // tiles and frame are painted together after a frame of the screen
    // (60 Hz), instead of once a batch between its sends.
    static constexpr int kFrameMs = 16;

    void repaintSoon(const QRect& area);
    Element elementAt(QPoint point) const;
    // The tile's picture, with its mark drawn as TileMarkLook says.
    void paintTile(QPainter& painter, const PixelRect& place, const Tile& tile) const;
    const QPixmap& pixmapOf(TileState state) const;
    bool validDevice(int device) const;

    BarLayout layout_;
    BarPointer pointer_;
    std::vector<Tile> tiles_;
    QPixmap head_;
    QPixmap tail_;
    std::array<QPixmap, 5> statePixmaps_;
    QRegion dueRepaint_;
    QTimer repaintFrame_;
    QRect highlighter_;
    bool highlighterShown_ = false;
    bool colourKeying_ = true;
    bool locked_ = false;
    bool listEmpty_ = true;
    Element pressed_;
};

} // namespace tally
