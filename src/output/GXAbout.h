#pragma once

#include "app/GXModule.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QSvgRenderer;
class QTabBar;

// One label of the about box, placed over the logo picture.
struct TGXLabelSpec {
    enum TFlags : std::uint32_t {
        Bold = 1,
        SameLine = 2, // right after the label before, on its line
        Link = 4,
        WordWrap = 8,
        RightAligned = 16,
        Colon = 32,
        White = 64,
    };
    static constexpr int kVersion = -2; // Text: the product's version text
    static constexpr int kSystem = -3;  // Text: the system the program runs on
    static constexpr int kQtVersion = -4;

    int Text = 0;    // a language text number, or one of the codes above, or 0 with BuiltIn
    QString BuiltIn; // used when Text is 0, or when the language has no text Text
    std::uint32_t Flags = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0; // pixels of the logo; 0 automatic
    double Spacing = 0;                           // lines before the label
    int Tab = -1;                                 // the tab it shows on; negative: all of them
};

// The logo picture, stretched over the whole control, behind the labels.
class TGXLogoBackground : public QWidget {
    Q_OBJECT

public:
    TGXLogoBackground(QWidget* Parent, const QString& Resource);
    ~TGXLogoBackground() override;
    // The picture's own width (0 when it could not be read).
    int LogoWidth() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QSvgRenderer* FLogo;
};

// The about box: tabs over the logo; the labels of each tab laid out from the label table in
// proportion to the logo's width, a label too long for the room left on its line wrapped (or,
// with a word too long, shortened with the whole text as its tool tip); Close below.
class TGXAboutForm : public QDialog {
    Q_OBJECT

public:
    TGXAboutForm(QWidget* Parent, const std::vector<TGXLabelSpec>& Labels, const QString& Logo);

    // Lays the labels out again for a background Width pixels wide.
    void LayOut(int Width);
    QTabBar& Tabs() const { return *FTabs; }
    QPushButton& CloseButton() const { return *FCloseButton; }
    TGXLogoBackground& Background() const { return *FBackground; }
    // The labels in table order.
    const std::vector<QLabel*>& Labels() const { return FLabels; }
    QString LabelText(const TGXLabelSpec& Spec) const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void TabChanged(int Index);
    // Label shows Text within Room pixels; Size becomes its size.
    static void FitLabel(QLabel& Label, const QString& Text, int Room, QSize& Size);

    std::vector<TGXLabelSpec> FSpecs;
    QTabBar* FTabs;
    TGXLogoBackground* FBackground;
    QPushButton* FCloseButton;
    std::vector<QLabel*> FLabels;
};

// Help > About: the about box.
class TGXAbout : public TGXModule {
    Q_OBJECT

public:
    TGXAbout();
    void SetDescription(std::vector<TGXLabelSpec> Labels, const QString& Logo) {
        FLabels = std::move(Labels), FLogo = Logo;
    }
    void ShowAbout();
    void Localize() override;

    QAction* AboutMenuSeparator = nullptr;
    QAction* AboutMenuItem = nullptr;

private:
    void AboutClick(QObject*);

    std::vector<TGXLabelSpec> FLabels;
    QString FLogo;
};

// The system the program runs on, read once when it starts, for the about box.
class TGXSystemInfoModule : public TGXModule {
    Q_OBJECT

public:
    TGXSystemInfoModule();
    ~TGXSystemInfoModule() override;
    void Start() override;
    const QString& SystemText() const { return FSystemText; }

private:
    QString FSystemText;
};

extern TGXSystemInfoModule* GXSystemInfo;
