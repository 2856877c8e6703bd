/*
 * Builds the tool-panel frame of a brush's options. The constructor creates every child widget and
 * stacks the title, the preview and the size, opacity and hardness rows in one vertical column. A
 * subclass adds its own widgets to that column and then calls FinishLayout, which appends the
 * options link, the demonstration links and a closing stretch. SetOptionsShown hides or shows the
 * optional rows and calls Localize, so that the link's text always matches its state.
 */
#include "repair/tools/GXBrushFrame.h"

#include "app/GXGlyph.h"
#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each slider is horizontal with ticks below; its range and step are left to the caller.
QSlider* TrackBar(QWidget* Parent) {
    auto* bar = new QSlider(Qt::Horizontal, Parent);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

} // namespace

// Each widget is parented to this frame (the paint box to the preview panel), so Qt deletes them
// with it. The column layout becomes the frame's own. ShowOptions is created here but is only
// placed by FinishLayout.
TGXBrushFrame::TGXBrushFrame(int TitleId, const char* TitleDefault)
    : TitleLabel(new QLabel(this)), PreviewPanel(new QWidget(this)),
      PreviewPaintBox(new TGXPaintBox(PreviewPanel)), SizeLabel(new QLabel(this)),
      SizeTrackBar(TrackBar(this)), OpacityLabel(new QLabel(this)), OpacityTrackBar(TrackBar(this)),
      HardnessLabel(new QLabel(this)), HardnessTrackBar(TrackBar(this)),
      ShowOptions(new QToolButton(this)), FTitleId(TitleId), FTitleDefault(TitleDefault),
      FColumn(new QVBoxLayout(this)) {
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    // The stretch after the fixed 60 × 60 box keeps the preview at the left edge.
    PreviewPaintBox->setFixedSize(60, 60);
    auto* preview = new QHBoxLayout(PreviewPanel);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(PreviewPaintBox);
    preview->addStretch();
    ShowOptions->setObjectName(QStringLiteral("ShowOptions"));
    ShowOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ShowOptions->setAutoRaise(true);

    FColumn->setContentsMargins(6, 6, 6, 6);
    FColumn->addWidget(TitleLabel);
    FColumn->addWidget(PreviewPanel);
    for (QWidget* widget :
         {static_cast<QWidget*>(SizeLabel), static_cast<QWidget*>(SizeTrackBar),
          static_cast<QWidget*>(OpacityLabel), static_cast<QWidget*>(OpacityTrackBar),
          static_cast<QWidget*>(HardnessLabel), static_cast<QWidget*>(HardnessTrackBar)})
        FColumn->addWidget(widget);
}

void TGXBrushFrame::Localize() {
    TitleLabel->setText(LocalPlainText(FTitleId, FTitleDefault));
    // The text depends on FOptionsShown, so it has to be set again whenever that flag changes; the
    // first demonstration link reads differently from the rest.
    ShowOptions->setText(FOptionsShown ? LocalPlainText(2020, "Hide Options")
                                       : LocalPlainText(2019, "Show More Options"));
    for (std::size_t i = 0; i < DemoLinks.size(); ++i)
        DemoLinks[i]->setText(i == 0 ? LocalPlainText(1067, "Watch a demonstration")
                                     : LocalPlainText(1068, "Watch another demonstration"));
}

void TGXBrushFrame::ShowValues(int Size, int Opacity, int Hardness) {
    SizeLabel->setText(LocalPlainText(154, "Size") + QStringLiteral(": ") + QString::number(Size));
    OpacityLabel->setText(LocalPlainText(2008, "Opacity") + QStringLiteral(": ") +
                          QString::number(Opacity));
    HardnessLabel->setText(LocalPlainText(2009, "Hardness") + QStringLiteral(": ") +
                           QString::number(Hardness));
}

void TGXBrushFrame::SetOptionsShown(bool Value) {
    FOptionsShown = Value;
    // The title, size label and size slider are left out of this list, so they stay visible.
    for (QWidget* widget :
         {PreviewPanel, static_cast<QWidget*>(OpacityLabel), static_cast<QWidget*>(OpacityTrackBar),
          static_cast<QWidget*>(HardnessLabel), static_cast<QWidget*>(HardnessTrackBar)})
        widget->setVisible(Value);
    ShowOptions->setIcon(
        GXGlyphIcon(Value ? QStringLiteral("HideOptions") : QStringLiteral("ShowOptions")));
    Localize();
}

void TGXBrushFrame::FinishLayout(int DemoLinkCount) {
    // This runs after the subclass has added its rows, so the link and demonstrations sit below
    // them.
    FColumn->addWidget(ShowOptions, 0, Qt::AlignLeft);
    for (int i = 0; i < DemoLinkCount; ++i) {
        DemoLinks.push_back(GXCreateDemoLink(this));
        FColumn->addWidget(DemoLinks.back(), 0, Qt::AlignLeft);
    }
    FColumn->addStretch();
}

TGXUndoBrushFrame::TGXUndoBrushFrame() : TGXBrushFrame(2002, "Undo Brush") {
    setObjectName(QStringLiteral("UndoBrushFrame"));
    // The undo brush adds no rows of its own, so its layout is finished at once, with one
    // demonstration link.
    FinishLayout(1);
}
