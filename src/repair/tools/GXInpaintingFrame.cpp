/*
 * Builds the one-click inpainting panel and gives its texts. The constructor creates every widget
 * as a child of the frame in the member initializer list, sets icons, and ties each OK and Cancel
 * push button to its action. This lets the tool listen only to the actions' triggered signals,
 * whether the user clicks a button or picks a grid menu entry. The widgets are then stacked in one
 * vertical column. Localize fills in the texts, and the actions' texts must be set before they are
 * copied to the push buttons.
 */
#include "repair/tools/GXInpaintingFrame.h"

#include "app/GXGlyph.h"
#include "app/GXLocalText.h"
#include "repair/tools/GXCandidateGrid.h"
#include "repair/tools/GXMagnifierBox.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A tool button driven by the action: it shows the action's icon and text and follows its enabled
// state, so disabling the action also disables the button.
QToolButton* ButtonFor(QAction* Action, QWidget* Parent) {
    auto* button = new QToolButton(Parent);
    button->setDefaultAction(Action);
    return button;
}

} // namespace

// The members are built in the order the header declares them, not the order written here. Each
// action and each parent panel must come before the widgets made from it (PreviousAction before
// PrevButton, OptionsPanel before LongDefectCheckBox, GridPanel before Grid).
TGXInpaintingFrame::TGXInpaintingFrame()
    : TitleLabel(new QLabel(this)), SizeLabel(new QLabel(this)),
      SizeTrackBar(new QSlider(Qt::Horizontal, this)), SelectBadCheckBox(new QCheckBox(this)),
      ClearBadButton(new QPushButton(this)), TargetImage(new TGXMagnifierBox(this)),
      IndexTrackBar(new QSlider(Qt::Horizontal, this)), PreviousAction(new QAction(this)),
      NextAction(new QAction(this)), DeleteAction(new QAction(this)), OKAction(new QAction(this)),
      CancelAction(new QAction(this)), ZoomInAction(new QAction(this)),
      ZoomOutAction(new QAction(this)), PrevButton(ButtonFor(PreviousAction, this)),
      NextButton(ButtonFor(NextAction, this)), DeleteButton(ButtonFor(DeleteAction, this)),
      HideCheckBox(new QCheckBox(this)), OKButton(new QPushButton(this)),
      CancelButton(new QPushButton(this)), OptionsPanel(new QWidget(this)),
      LongDefectCheckBox(new QCheckBox(OptionsPanel)), GridPanel(new QWidget(this)),
      Grid(new TGXCandidateGrid(GridPanel)), GridMenu(new QMenu(this)) {
    setObjectName(QStringLiteral("InpaintingFrame"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    SizeTrackBar->setTickPosition(QSlider::TicksBelow);
    IndexTrackBar->setRange(0, 0);
    PreviousAction->setIcon(GXGlyphIcon(QStringLiteral("PrevImage")));
    NextAction->setIcon(GXGlyphIcon(QStringLiteral("NextImage")));
    DeleteAction->setIcon(GXGlyphIcon(QStringLiteral("Close")));
    ZoomInAction->setIcon(GXGlyphIcon(QStringLiteral("ZoomIn")));
    ZoomOutAction->setIcon(GXGlyphIcon(QStringLiteral("ZoomOut")));
    // Clicking a push button fires its action, so one handler on the action serves both the button
    // and the grid's menu entry.
    connect(OKButton, &QPushButton::clicked, OKAction, &QAction::trigger);
    connect(CancelButton, &QPushButton::clicked, CancelAction, &QAction::trigger);
    // The grid's popup menu.
    GridMenu->addAction(DeleteAction);
    GridMenu->addAction(OKAction);
    GridMenu->addAction(CancelAction);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a point in the grid's own coordinates, but popup needs a screen point,
    // hence mapToGlobal.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { GridMenu->popup(Grid->mapToGlobal(At)); });
    // The grid shows only when a script asks for it.
    HideCheckBox->setChecked(true);
    // Checked means hidden: the tool shows GridPanel only while this box is unchecked, and the box
    // itself stays invisible.
    HideCheckBox->setVisible(false);
    // "Long Defect" is kept for scripts; it changes nothing in this tool.
    OptionsPanel->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(TitleLabel);
    column->addWidget(SizeLabel);
    column->addWidget(SizeTrackBar);
    auto* bad = new QHBoxLayout;
    bad->addWidget(SelectBadCheckBox);
    bad->addStretch();
    bad->addWidget(ClearBadButton);
    column->addLayout(bad);
    // The magnifier keeps its own size and is centred in the column, not stretched.
    column->addWidget(TargetImage, 0, Qt::AlignHCenter);
    column->addWidget(IndexTrackBar);
    auto* browse = new QHBoxLayout;
    browse->addWidget(PrevButton);
    browse->addWidget(NextButton);
    browse->addWidget(DeleteButton);
    browse->addStretch();
    browse->addWidget(HideCheckBox);
    column->addLayout(browse);
    auto* answer = new QHBoxLayout;
    answer->addStretch();
    answer->addWidget(OKButton);
    answer->addWidget(CancelButton);
    column->addLayout(answer);
    auto* options = new QVBoxLayout(OptionsPanel);
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(LongDefectCheckBox);
    column->addWidget(OptionsPanel);
    auto* gridColumn = new QVBoxLayout(GridPanel);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    auto* zoom = new QHBoxLayout;
    // The zoom buttons belong to GridPanel, so they hide and show together with the grid.
    zoom->addWidget(ButtonFor(ZoomInAction, GridPanel));
    zoom->addWidget(ButtonFor(ZoomOutAction, GridPanel));
    zoom->addStretch();
    gridColumn->addLayout(zoom);
    gridColumn->addWidget(Grid);
    column->addWidget(GridPanel);
    column->addStretch();
}

void TGXInpaintingFrame::Localize() {
    TitleLabel->setText(LocalPlainText(2400, "Inpainting"));
    SelectBadCheckBox->setText(LocalPlainText(2402, "Bad Region"));
    ClearBadButton->setText(LocalPlainText(30, "Clear"));
    LongDefectCheckBox->setText(LocalPlainText(2451, "Long Defect"));
    HideCheckBox->setText(LocalPlainText(1050, "Hide Grid"));
    PreviousAction->setText(LocalPlainText(1053, "Previous"));
    NextAction->setText(LocalPlainText(1052, "Next"));
    DeleteAction->setText(LocalPlainText(1051, "Delete"));
    OKAction->setText(LocalPlainText(1, "OK"));
    CancelAction->setText(LocalPlainText(2, "Cancel"));
    // This copies the action texts set just above, so these two lines must stay after them.
    OKButton->setText(OKAction->text());
    CancelButton->setText(CancelAction->text());
    ZoomInAction->setText(LocalPlainText(98, "Zoom In"));
    ZoomOutAction->setText(LocalPlainText(99, "Zoom Out"));
}
