#include "editor/GXStartHint.h"

#include "app/GXMainForm.h"
#include "editor/GXEditor.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kOpenLink = QStringLiteral("open");
const QString kDemonstrationsLink = QStringLiteral("demonstrations");

QString Escaped(const QString& Text) {
    return Text.toHtmlEscaped();
}

QString Link(const QString& Target, const QString& Text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(Target, Escaped(Text));
}

} // namespace

TGXStartHint::TGXStartHint() {
    FWorkspace = MainForm ? MainForm->centralWidget() : nullptr;
    if (!FWorkspace)
        return;
    // The editor puts the picture's view into the same layout.
    if (!FWorkspace->layout()) {
        auto* layout = new QVBoxLayout(FWorkspace);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    FLabel = new QLabel(FWorkspace);
    FLabel->setObjectName(QStringLiteral("StartHint"));
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    FLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // A light card on the dark work area, so that text and links read well on it.
    FLabel->setAutoFillBackground(true);
    FLabel->setBackgroundRole(QPalette::Base);
    FLabel->setForegroundRole(QPalette::Text);
    FLabel->setMargin(20);
    FLabel->setMaximumWidth(420);
    connect(FLabel, &QLabel::linkActivated, this, &TGXStartHint::LinkActivated);
    FWorkspace->layout()->addWidget(FLabel);
    FWorkspace->layout()->setAlignment(FLabel, Qt::AlignCenter);
    FWorkspace->installEventFilter(this);
    UpdateVisibility();
}

TGXStartHint::~TGXStartHint() {
    if (FWorkspace)
        FWorkspace->removeEventFilter(this);
    delete FLabel.data();
}

void TGXStartHint::Localize() {
    if (!FLabel)
        return;
    QString shortcut;
    if (GXEditor && GXEditor->OpenMenuItem)
        shortcut = GXEditor->OpenMenuItem->shortcut().toString(QKeySequence::NativeText);
    QString open = Link(kOpenLink, LocalText(1221, "Open a picture"));
    if (!shortcut.isEmpty())
        open += QStringLiteral(" (%1)").arg(Escaped(shortcut));
    FLabel->setText(QStringLiteral("<p><b>%1</b></p><p>%2</p><p>%3</p><p>%4</p>")
                        .arg(Escaped(LocalText(1220, "No picture is open.")), open,
                             Escaped(LocalText(1222, "Drop a picture here")),
                             Link(kDemonstrationsLink, LocalText(1223, "Watch a demonstration"))));
}

void TGXStartHint::UpdateControls() {
    UpdateVisibility();
}

void TGXStartHint::UpdateVisibility() {
    if (!FLabel || !FWorkspace)
        return;
    // Any other widget of the work area is a picture's view.
    bool empty = true;
    for (QObject* child : FWorkspace->children())
        if (child && child != FLabel && child->isWidgetType())
            empty = false;
    const bool shown = empty && !(GXEditor && GXEditor->PluginMode());
    if (FLabel->isHidden() == shown)
        FLabel->setVisible(shown);
}

bool TGXStartHint::eventFilter(QObject* Watched, QEvent* Event) {
    // At once, not at the next idle moment: the view never shares the work area with the text.
    // (A child removed may be half destroyed: the work area's list is asked instead.)
    if (Watched == FWorkspace &&
        (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildRemoved))
        UpdateVisibility();
    return TGXModuleWithControls::eventFilter(Watched, Event);
}

void TGXStartHint::LinkActivated(const QString& Link) {
    if (Link == kOpenLink) {
        if (GXEditor)
            GXEditor->OpenCommand(nullptr);
    } else if (Link == kDemonstrationsLink) {
        if (FShowDemonstrations)
            FShowDemonstrations();
    }
}
