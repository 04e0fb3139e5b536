/*
 * Builds the white top strip of a frameless window: a bold grey title label, a flat close button
 * and a two-pixel light-grey line, all placed by fixed geometry rather than a layout. The
 * constructor creates the children and sizes the panel to its parent's width. resizeEvent places
 * the button and the line again whenever the panel's size changes. A left press first asks the
 * window system to move the window. Only when that is refused do the move events shift the window
 * by the offset stored at the press, until the button is released.
 */
#include "templates/title_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace vx::templates {

QColor TitleGrey() {
    return QColor(137, 137, 137);
}

QFont ChineseFont(int pixels, bool bold) {
    // Qt tries the families in list order and uses the first one installed. 宋体 is SimSun's Chinese
    // family name, listed for systems that register it under that name.
    QFont font(QStringList{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                           QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

TitlePanel::TitlePanel(QWidget* parent, const QString& title, int titlePixels, QRect titleRect, int closeX)
    : QFrame(parent), closeX_(closeX) {
    setObjectName(QStringLiteral("pnlTop"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The size-all cursor marks the panel and its title as draggable. The close button sets its
    // own arrow cursor below.
    setCursor(Qt::SizeAllCursor);

    lblTitle_ = new QLabel(title, this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setFont(ChineseFont(titlePixels, true));
    QPalette titlePal = lblTitle_->palette();
    titlePal.setColor(QPalette::WindowText, TitleGrey());
    lblTitle_->setPalette(titlePal);
    lblTitle_->setGeometry(titleRect);
    lblTitle_->setCursor(Qt::SizeAllCursor);

    clsBtn2_ = new QToolButton(this);
    clsBtn2_->setObjectName(QStringLiteral("clsBtn2"));
    clsBtn2_->setAutoRaise(true);
    // With NoFocus, clicking close does not pull keyboard focus away from the window's contents.
    clsBtn2_->setFocusPolicy(Qt::NoFocus);
    clsBtn2_->setCursor(Qt::ArrowCursor);
    // The desktop theme's close icon is used when the theme has one; otherwise the style's
    // standard title-bar close icon is used.
    clsBtn2_->setIcon(QIcon::fromTheme(QStringLiteral("window-close"),
                                       style()->standardIcon(QStyle::SP_TitleBarCloseButton)));
    clsBtn2_->setIconSize(QSize(16, 16));
    clsBtn2_->setToolTip(tr("Close"));

    pnlLine_ = new QFrame(this);
    pnlLine_->setObjectName(QStringLiteral("pnlLine"));
    pnlLine_->setAutoFillBackground(true);
    QPalette linePal = pnlLine_->palette();
    linePal.setColor(QPalette::Window, QColor(226, 226, 226));
    pnlLine_->setPalette(linePal);

    // The width is read from parent once, here, so parent must not be null. Later width changes
    // reach the panel only when it is resized itself.
    setGeometry(0, 0, parent->width(), kHeight);
}

void TitlePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // At kHeight 43 the button covers y 9 to 34 and ends above the separator, which covers rows 41
    // and 42.
    clsBtn2_->setGeometry(closeX_, 9, 25, 25);
    // The line is tied to the current height and width, so it stays at the bottom edge and spans
    // the full width after any resize.
    pnlLine_->setGeometry(0, height() - 2, width(), 2);
}

void TitlePanel::mousePressEvent(QMouseEvent* event) {
    // Any other button goes to QFrame and does not start a drag.
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    // The window system moves the window where it can (Wayland allows nothing else).
    if (QWindow* handle = window()->windowHandle(); handle && handle->startSystemMove()) return;
    dragging_ = true;
    // The offset keeps the same point of the window under the cursor. For example, a press at
    // (500,300) with the frame's top-left at (400,280) stores (100,20); a move to (600,350) then
    // puts the frame at (500,330).
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TitlePanel::mouseMoveEvent(QMouseEvent* event) {
    // Without a manual drag started by a press, move events go to the base class unchanged.
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void TitlePanel::mouseReleaseEvent(QMouseEvent* event) {
    // Any button release ends the drag, even a button that never started one.
    dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}

} // namespace vx::templates
