/*
 * Builds the status bar's picture fields and its progress bar, and formats what they show. The
 * constructor adds the fields in a fixed order, X, Y, W, H, R, G, B and then the zoom, each a
 * right-aligned label and a sunken value panel, and puts the hidden progress bar at the bar's
 * right end. The setters write numbers into the panels; ClearPointer empties only the pointer and
 * colour fields, while Clear empties every field. TGXStatusProgress drives the bar: Begin starts
 * its timer, Show paints only after the delay and only in steps of at least a hundredth, and End
 * hides the bar again.
 */
#include "editor/GXStatusPanels.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace {

// A label ("X:") and its value's panel, Width characters wide.
QLabel* AddField(QStatusBar& Bar, const QString& Label, int Width) {
    // The font's line height is the unit, and a character counts as half of it: with h = 16, a
    // field 7 wide is 56 pixels.
    const int h = Bar.fontMetrics().height();
    // The zoom field passes an empty label, so no label widget is made for it.
    if (!Label.isEmpty()) {
        auto* label = new QLabel(Label, &Bar);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Bar.addWidget(label);
    }
    auto* value = new QLabel(&Bar);
    value->setFixedWidth(Width * h / 2);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bar.addWidget(value);
    return value;
}

} // namespace

TGXStatusPanels::TGXStatusPanels(QStatusBar& Bar) {
    X = AddField(Bar, QStringLiteral("X:"), 7);
    Y = AddField(Bar, QStringLiteral("Y:"), 7);
    W = AddField(Bar, QStringLiteral("W:"), 7);
    H = AddField(Bar, QStringLiteral("H:"), 7);
    R = AddField(Bar, QStringLiteral("R:"), 5);
    G = AddField(Bar, QStringLiteral("G:"), 5);
    B = AddField(Bar, QStringLiteral("B:"), 5);
    Zoom = AddField(Bar, {}, 8);
    Progress = new QProgressBar(&Bar);
    // The bar's range is the same 0..kSteps scale that TGXStatusProgress::Show computes, so its
    // values go in unchanged.
    Progress->setRange(0, TGXStatusProgress::kSteps);
    Progress->setTextVisible(false);
    Progress->setFixedWidth(12 * Bar.fontMetrics().height());
    // It stays hidden until Show paints it; as a permanent widget it sits at the right and is not
    // covered by temporary status messages.
    Progress->setVisible(false);
    Bar.addPermanentWidget(Progress);
}

void TGXStatusPanels::SetSize(std::int32_t Width, std::int32_t Height) {
    W->setText(QString::number(Width));
    H->setText(QString::number(Height));
}

void TGXStatusPanels::SetPointer(const TGXPoint& Point, const TBGRPixel& Colour) {
    X->setText(QString::number(Point.X));
    Y->setText(QString::number(Point.Y));
    R->setText(QString::number(Colour.R));
    G->setText(QString::number(Colour.G));
    B->setText(QString::number(Colour.B));
}

void TGXStatusPanels::ClearPointer() {
    // W and H stay: the picture's size does not depend on where the pointer is.
    for (QLabel* label : {X, Y, R, G, B})
        label->clear();
}

void TGXStatusPanels::SetZoom(std::int32_t Numerator, std::int32_t Denominator) {
    Zoom->setText(ZoomText(Numerator, Denominator));
}

void TGXStatusPanels::Clear() {
    for (QLabel* label : {X, Y, W, H, R, G, B, Zoom})
        label->clear();
}

QString TGXStatusPanels::ZoomText(std::int32_t Numerator, std::int32_t Denominator) {
    // A zero or negative term gives empty text and avoids dividing by zero.
    if (Numerator < 1 || Denominator < 1)
        return {};
    // Example: 1/3 gives 33.33, rounded to "33%"; 1/12 gives 8.33, shown as "8.3%". Exactly ten
    // per cent takes the whole-number branch.
    const double percent = 100.0 * Numerator / Denominator;
    return percent < 10 ? QString::number(percent, 'f', 1) + QLatin1Char('%')
                        : QString::number(std::lround(percent)) + QLatin1Char('%');
}

void TGXStatusProgress::Begin() {
    // Show measures the delay from this call.
    FTimer.start();
    // -1 means nothing painted yet, so the first Show after the delay always paints.
    FShown = -1;
}

void TGXStatusProgress::Show(double Fraction) {
    // Before Begin or after End the timer is invalid, and nothing is shown; nor is anything shown
    // in the first kDelayMs of the work.
    if (!FTimer.isValid() || FTimer.elapsed() < kDelayMs)
        return;
    // The fraction is clamped to 0..1 and scaled: 0.4567 becomes step 457.
    const int value = static_cast<int>(std::lround(std::clamp(Fraction, 0.0, 1.0) * kSteps));
    // A step of a hundredth at least: painting is not free.
    if (FShown >= 0 && std::abs(value - FShown) < kSteps / 100)
        return;
    // From 457, a value of 463 was skipped above and 467 gets here.
    FShown = value;
    FBar.setValue(value);
    FBar.setVisible(true);
    // repaint paints now, whereas update would only schedule the paint.
    FBar.repaint();
}

void TGXStatusProgress::End() {
    // With the timer invalid, any later Show returns at once until the next Begin.
    FTimer.invalidate();
    FShown = -1;
    FBar.setVisible(false);
}
