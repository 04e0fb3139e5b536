#pragma once
// The title panel of the borderless template windows: the title, a close button at the right and
// a separator line at the bottom. Dragging it moves the window, which has no title bar of its own.
#include <QFrame>

class QLabel;
class QToolButton;

namespace vx::templates {

class TitlePanel : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kHeight = 43;

    // A panel as wide as `parent`, at its top; the title's font is `titlePixels` high and bold; the
    // 25 x 25 close button's left edge at `closeX`.
    TitlePanel(QWidget* parent, const QString& title, int titlePixels, QRect titleRect, int closeX);

    QLabel* titleLabel() const { return lblTitle_; }
    // Its clicks are the window's "close" (clsBtn2).
    QToolButton* closeButton() const { return clsBtn2_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* lblTitle_;
    QToolButton* clsBtn2_;
    QFrame* pnlLine_;
    int closeX_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

// The grey of the template windows' titles: RGB(137,137,137).
QColor TitleGrey();
// 宋体 (or the desktop's Chinese font when it is missing) at `pixels`, bold when asked.
QFont ChineseFont(int pixels, bool bold);

} // namespace vx::templates
