/*
 * Builds the about box: a dialog of tabs over a logo picture, with labels placed from a table of
 * TGXLabelSpec in the logo's own pixel units and scaled to the width actually shown. TGXAbout adds
 * the Help menu item and opens a modal TGXAboutForm from the table and logo given through
 * SetDescription. Each LayOut pass deletes and rebuilds the labels, adds tabs as labels ask for
 * them, and lets TabChanged show the current tab's labels. TGXSystemInfoModule reads the system
 * version once at Start and publishes itself through GXSystemInfo, which LabelText reads.
 */
#include "output/GXAbout.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "output/core/GXAboutLayout.h"
#include "output/core/GXSystemInfo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

// Null until a TGXSystemInfoModule exists; LabelText then gives an empty system text.
TGXSystemInfoModule* GXSystemInfo = nullptr;

namespace {

// The dialog's content size; the first LayOut gets 8 less, the two 4-pixel margins of the main
// layout.
constexpr int kClientWidth = 499;
constexpr int kClientHeight = 334; // the tabs and the logo, without the row of Close
// Given in logo pixels and scaled like the label positions before it narrows a label's room.
constexpr int kRightMargin = 16;   // pixels of the logo kept clear right of the labels

// Captions of the tabs by index.
QString TabCaption(int Index) {
    // Every index above 1 gets the License caption.
    switch (Index) {
    case 0:
        return LocalPlainText(47, "About Lumivex");
    case 1:
        return LocalPlainText(53, "System Information");
    default:
        return LocalPlainText(167, "License");
    }
}

} // namespace

TGXLogoBackground::TGXLogoBackground(QWidget* Parent, const QString& Resource)
    : QWidget(Parent), FLogo(new QSvgRenderer(Resource, this)) {
    setObjectName(QStringLiteral("LogoBackground"));
    // Tells Qt the whole rect is painted, which paintEvent does by filling it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TGXLogoBackground::~TGXLogoBackground() = default;

int TGXLogoBackground::LogoWidth() const {
    // defaultSize is the picture's own size, the unit in which label positions and sizes are
    // given.
    return FLogo->isValid() ? FLogo->defaultSize().width() : 0;
}

void TGXLogoBackground::paintEvent(QPaintEvent*) {
    // The logo draws its band over the window's own colour, so that the labels in the
    // palette's text colour read on it in light and dark themes alike.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (FLogo->isValid())
        FLogo->render(&painter, QRectF(rect()));
}

// ---------------------------------------------------------------------------------------------

TGXAboutForm::TGXAboutForm(QWidget* Parent, const std::vector<TGXLabelSpec>& Labels,
                           const QString& Logo)
    : QDialog(Parent), FSpecs(Labels), FTabs(new QTabBar(this)),
      FBackground(new TGXLogoBackground(this, Logo)), FCloseButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(LocalPlainText(47, "About Lumivex"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    FTabs->setObjectName(QStringLiteral("AboutTabControl"));
    // Only the first tab is made here; LayOut adds the others as labels name them.
    FTabs->addTab(TabCaption(0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(FTabs);
    layout->addWidget(FBackground, 1);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    FCloseButton->setText(LocalText(13, "&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->addStretch();
    buttons->addWidget(FCloseButton);
    layout->addLayout(buttons);
    // Close accepts the dialog, as Escape, Return and Enter do in keyPressEvent.
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FTabs, &QTabBar::currentChanged, this, &TGXAboutForm::TabChanged);
    // The row of Close comes below the logo, which keeps its proportions.
    resize(kClientWidth, kClientHeight + 4 + FCloseButton->sizeHint().height());
    LayOut(kClientWidth - 8);
}

QString TGXAboutForm::LabelText(const TGXLabelSpec& Spec) const {
    switch (Spec.Text) {
    case TGXLabelSpec::kVersion:
        // Empty when the application or the system module does not exist.
        return GXApplication ? GXApplication->VersionText() : QString();
    case TGXLabelSpec::kSystem:
        return GXSystemInfo ? GXSystemInfo->SystemText() : QString();
    case TGXLabelSpec::kQtVersion:
        return QString::fromLatin1(qVersion());
    case 0:
        return Spec.BuiltIn;
    default: {
        // A language text, else the label's own words (a language file without the text).
        const QString text = LocalPlainText(Spec.Text);
        return text.isEmpty() ? Spec.BuiltIn : text;
    }
    }
}

void TGXAboutForm::LayOut(int Width) {
    // Each pass deletes the labels of the pass before, which lets LayOut run again on every
    // resize.
    for (QLabel* label : FLabels)
        delete label;
    FLabels.clear();
    FBackground->resize(Width, FBackground->height());
    const int logo = FBackground->LogoWidth();
    const int numerator = Width;
    // Without a readable logo both sides of the ratio are Width, so positions are passed with a
    // ratio of one.
    const int denominator = logo > 0 ? logo : numerator;
    const auto scaled = [&](int Value) {
        return TGXAboutLayout::Scaled(Value, numerator, denominator);
    };
    QRect running;
    const QFontMetrics metrics(font());
    const int line = metrics.height() + metrics.leading();
    for (const TGXLabelSpec& spec : FSpecs) {
        auto* label = new QLabel(FBackground);
        label->setAttribute(Qt::WA_TranslucentBackground);
        QString text = LabelText(spec);
        if (spec.Flags & TGXLabelSpec::Link) {
            // The label shows only the host when HostOfLink finds one, else the whole link; the
            // tool tip always holds the whole link, and both parts are HTML-escaped.
            const QString host =
                QString::fromStdString(TGXAboutLayout::HostOfLink(text.toStdString()));
            label->setText(
                QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(text.toHtmlEscaped(), (host.isEmpty() ? text : host).toHtmlEscaped()));
            label->setToolTip(text);
            // Opened with the desktop's handler for the link's kind.
            label->setOpenExternalLinks(true);
            label->setCursor(Qt::PointingHandCursor);
        } else {
            if (spec.Flags & TGXLabelSpec::Colon)
                text += QLatin1Char(':');
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
        }
        // A label for tab 2 while one tab exists adds tabs 1 and 2, captioned by TabCaption.
        if (spec.Tab > 0)
            while (FTabs->count() <= spec.Tab)
                FTabs->addTab(TabCaption(FTabs->count()));
        // Read back by TabChanged to show or hide the label.
        label->setProperty("tab", spec.Tab);
        QFont font = label->font();
        font.setBold(spec.Flags & TGXLabelSpec::Bold);
        label->setFont(font);
        if (spec.Flags & TGXLabelSpec::White) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
        }
        label->setWordWrap(spec.Flags & TGXLabelSpec::WordWrap);
        label->setAlignment(
            (spec.Flags & TGXLabelSpec::RightAligned ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignTop);
        // Spacing counts font lines: with a 15-pixel line and Spacing 1.5 the bottom moves 23
        // pixels (22.5 rounded) before the label is placed.
        running.setBottom(running.bottom() + int(std::lround(line * spec.Spacing)));
        QSize size = label->sizeHint();
        if (spec.Width)
            size.setWidth(scaled(spec.Width));
        if (spec.Height)
            size.setHeight(scaled(spec.Height));
        else if (spec.Flags & TGXLabelSpec::WordWrap)
            size.setHeight(label->heightForWidth(size.width()));
        QPoint at;
        if (spec.Flags & TGXLabelSpec::SameLine) {
            // One average character to the right of everything on the line so far, at the line's
            // top.
            at = {running.right() + 1 + metrics.averageCharWidth(), running.top()};
        } else {
            at.setX(spec.Left ? scaled(spec.Left) : running.left());
            // Otherwise the label goes below the previous line, two leadings further down.
            at.setY(spec.Top ? scaled(spec.Top) : running.bottom() + 1 + 2 * metrics.leading());
        }
        // A text of the running system or of a translation may be longer than the room left
        // on its line: wrapped at its spaces, or shortened when a word alone is too long.
        if (!spec.Width && !(spec.Flags & TGXLabelSpec::Link)) {
            const int room =
                TGXAboutLayout::FittedWidth(size.width(), at.x(), Width, scaled(kRightMargin));
            // The room only ever shrinks a label; a label that already fits keeps its size.
            if (room < size.width())
                FitLabel(*label, text, room, size);
        }
        label->setGeometry(QRect(at, size));
        // A SameLine label widens the running line to the union, so the next one follows them all;
        // any other label starts a new line.
        running = spec.Flags & TGXLabelSpec::SameLine ? running.united(label->geometry())
                                                      : label->geometry();
        FLabels.push_back(label);
    }
    // Applies the current tab's visibility to the new labels.
    TabChanged(FTabs->currentIndex());
}

void TGXAboutForm::FitLabel(QLabel& Label, const QString& Text, int Room, QSize& Size) {
    const QFontMetrics metrics(Label.font());
    Label.setToolTip(Text);
    // A height of 2^20 leaves the wrap room downwards unlimited, so only the width decides whether
    // the words fit.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, Room, 1 << 20), Qt::TextWordWrap, Text);
    // Fits when no single word is wider than Room; the height is the larger of the label's own
    // measure and the metrics' one.
    if (wrapped.width() <= Room) {
        Label.setWordWrap(true);
        Size = {Room, std::max(Label.heightForWidth(Room), wrapped.height())};
        return;
    }
    Label.setWordWrap(false);
    // A word alone is too long: one line cut with an ellipsis at Room, while the tool tip set
    // above keeps the whole text.
    Label.setText(metrics.elidedText(Text, Qt::ElideRight, Room));
    Size.setWidth(Room);
}

void TGXAboutForm::TabChanged(int Index) {
    for (QLabel* label : FLabels) {
        const int tab = label->property("tab").toInt();
        // A label with a negative tab shows on every tab.
        label->setVisible(tab < 0 || tab == Index);
    }
}

void TGXAboutForm::keyPressEvent(QKeyEvent* Event) {
    const int key = Event->key();
    // Escape also accepts rather than rejects, so exec returns Accepted for all three keys.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TGXAboutForm::resizeEvent(QResizeEvent* Event) {
    // The base runs first so the layout has resized the background, whose new width the labels
    // follow.
    QDialog::resizeEvent(Event);
    // Proportional: the labels follow the logo's width.
    if (!FLabels.empty() && FBackground->width() > 0)
        LayOut(FBackground->width());
}

// ---------------------------------------------------------------------------------------------

TGXAbout::TGXAbout() {
    TMainForm* form = MainForm;
    // Without a main form or Help menu no item is made, and AboutMenuItem stays null, which
    // Localize checks.
    if (!form || !form->HelpMenuItem)
        return;
    AboutMenuSeparator = form->AddSeparator(form->HelpMenuItem, nullptr);
    // Appended at the end of Help (-1), with no text until Localize sets it.
    AboutMenuItem = form->AddMenuItem({}, {}, nullptr, form->HelpMenuItem, -1,
                                      TGXNotifyEvent::Bind<&TGXAbout::AboutClick>(this));
}

void TGXAbout::Localize() {
    if (AboutMenuItem)
        AboutMenuItem->setText(LocalText(47, "&About Lumivex"));
}

void TGXAbout::AboutClick(QObject*) {
    ShowAbout();
}

void TGXAbout::ShowAbout() {
    // A new modal form each time, built from the table and logo last given to SetDescription,
    // destroyed when exec returns.
    TGXAboutForm form(MainForm, FLabels, FLogo);
    form.exec();
}

// ---------------------------------------------------------------------------------------------

TGXSystemInfoModule::TGXSystemInfoModule() {
    // The last module constructed wins; the destructor clears the pointer only when it still
    // points here.
    GXSystemInfo = this;
}

TGXSystemInfoModule::~TGXSystemInfoModule() {
    if (GXSystemInfo == this)
        GXSystemInfo = nullptr;
}

void TGXSystemInfoModule::Start() {
    // Read once at Start; SystemText is empty before that.
    FSystemText = QString::fromStdString(GXReadSystemVersion().Text());
}
