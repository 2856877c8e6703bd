#include "editor/GXStatusPanels.h"

#include <QLabel>
#include <QStatusBar>
#include <cmath>

namespace {

QLabel* AddStatusPanel(QStatusBar* Bar, const QString& Text, int Width, Qt::Alignment Align,
                       bool Framed) {
    auto* label = new QLabel(Text, Bar);
    label->setFixedWidth(Width);
    label->setAlignment(Align | Qt::AlignVCenter);
    label->setFrameStyle(Framed ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    Bar->addWidget(label);
    return label;
}

} // namespace

TGXStatusPanels::TGXStatusPanels(QStatusBar& Bar) {
    QStatusBar* bar = &Bar;
    const int h = Bar.fontMetrics().height();
    const int h15 = static_cast<int>(std::lround(1.5 * h));
    AddStatusPanel(bar, QStringLiteral("X:"), 2 * h, Qt::AlignRight, false);
    X = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("Y:"), h15, Qt::AlignRight, false);
    Y = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);
    AddStatusPanel(bar, QStringLiteral("W:"), 2 * h, Qt::AlignRight, false);
    W = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("H:"), h15, Qt::AlignRight, false);
    H = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);
    AddStatusPanel(bar, QStringLiteral("R:"), h15, Qt::AlignRight, false);
    R = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("G:"), h15, Qt::AlignRight, false);
    G = AddStatusPanel(bar, {}, 4 * h, Qt::AlignLeft, false);
    AddStatusPanel(bar, QStringLiteral("B:"), h15, Qt::AlignRight, false);
    B = AddStatusPanel(bar, {}, 5 * h, Qt::AlignLeft, true);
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
