#pragma once
// The print viewer's insides, shared by its files: the page area and the measures both use.
#include "report/viewer/print_viewer.h"

#include "report/output/qt_painter.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vx::report {

inline constexpr int kGap = 12;            // pixels between pages and around them
inline constexpr double kScreenDpi = 96.0; // 100 % shows paper at its size on a 96 dpi screen
inline constexpr int kSliceMs = 30;        // layout work per slice between window events
inline constexpr std::size_t kCachedPages = 12;

inline double pxPerLu(double zoom) {
    return kScreenDpi * zoom / 2540.0;
}

// The scrolled page area: pages one under the other (or one at a time), rendered when they come
// into view and kept for a while.
class PageView : public QWidget {
  public:
    explicit PageView(PrintViewer& owner) : QWidget(nullptr), v_(owner) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }

    void relayout() {
        tops_.clear();
        int width = 0, y = kGap;
        const auto& doc = v_.document_;
        const int count = doc ? doc->pageCount() : 0;
        const double s = pxPerLu(v_.zoom_);
        for (int i = 0; i < count; ++i) {
            tops_.push_back(y);
            width = std::max(width, int(doc->pageWidth(i) * s));
            if (v_.continuous_ || i == v_.current_) y += int(doc->pageHeight(i) * s) + kGap;
        }
        if (!v_.continuous_ && count > 0) {
            const int h = int(doc->pageHeight(v_.current_) * s);
            std::fill(tops_.begin(), tops_.end(), kGap);
            y = kGap + h + kGap;
        }
        // Room for the vertical scroll bar is always kept, so fitting the width never adds a
        // horizontal one.
        const int viewWidth =
            v_.scroll_->maximumViewportSize().width() - v_.scroll_->verticalScrollBar()->sizeHint().width();
        resize(std::max(width + 2 * kGap, viewWidth), std::max(y, v_.scroll_->viewport()->height()));
        update();
    }

    void dropCache() {
        cache_.clear();
        update();
    }

    int pageTop(int index) const {
        return index >= 0 && index < int(tops_.size()) ? tops_[std::size_t(index)] : 0;
    }

    int pageAt(int y) const {
        int found = 0;
        for (int i = 0; i < int(tops_.size()); ++i)
            if (tops_[std::size_t(i)] <= y) found = i;
        return found;
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const auto& doc = v_.document_;
        if (!doc) {
            if (!v_.error_.isEmpty())
                painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::TextWordWrap, v_.error_);
            return;
        }
        const double s = pxPerLu(v_.zoom_);
        const QRect visible = event->rect();
        for (int i = 0; i < int(tops_.size()); ++i) {
            if (!v_.continuous_ && i != v_.current_) continue;
            const int w = int(doc->pageWidth(i) * s), h = int(doc->pageHeight(i) * s);
            const QRect box((width() - w) / 2, tops_[std::size_t(i)], w, h);
            if (!box.intersects(visible)) continue;
            painter.fillRect(box.translated(3, 3), QColor(0x50, 0x50, 0x50));
            painter.drawImage(box, image(i));
        }
    }

  private:
    const QImage& image(int index) {
        const double ratio = devicePixelRatioF();
        auto it = cache_.find(index);
        if (it != cache_.end()) return it->second;
        if (cache_.size() >= kCachedPages) {
            // Drop the cached page farthest from this one.
            auto far = cache_.begin();
            for (auto c = cache_.begin(); c != cache_.end(); ++c)
                if (std::abs(c->first - index) > std::abs(far->first - index)) far = c;
            cache_.erase(far);
        }
        QImage img = renderPage(*v_.document_, index, kScreenDpi * v_.zoom_ * ratio, PaintFor::Screen);
        img.setDevicePixelRatio(ratio);
        return cache_.emplace(index, std::move(img)).first->second;
    }

    PrintViewer& v_;
    std::vector<int> tops_;
    std::map<int, QImage> cache_;
};

} // namespace vx::report
