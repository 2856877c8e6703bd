#pragma once

#include "app/GXForms.h"
#include "app/GXModule.h"
#include "output/core/GXPrintLayout.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class TGXPixels;

// The print dialog: where the picture goes on the page and how large, in millimetres,
// centimetres, inches or per cent of its size at its stored resolution, centred or fitted to
// the printable area; the printer's own dialog, a preview, and Print, which prints the picture
// at its full resolution. The page starts turned as the picture is, unless the user chose an
// orientation, and a picture larger than the printable area starts fitted to it.
class TGXGraphicsPrintForm : public TGXFormT<QDialog> {
    Q_OBJECT

public:
    using TOrientation = TGXPrintLayout::TOrientation;

    // Picture is copied; XDpi/YDpi 0 counts as 72. ChosenOrientation: the one the user chose
    // for an earlier print, which the page keeps.
    TGXGraphicsPrintForm(QWidget* Parent, const TGXPixels& Picture, double XDpi, double YDpi,
                         QPrinter& Printer,
                         std::optional<TOrientation> ChosenOrientation = std::nullopt);
    ~TGXGraphicsPrintForm() override;

    void Localize() override;

    TGXPrintLayout& Layout() { return FLayout; }
    // The orientation the user chose, here (in the printer's dialog or the preview) or before.
    std::optional<TOrientation> ChosenOrientation() const { return FChosenOrientation; }
    // The picture as it is printed.
    const QImage& Picture() const { return FImage; }
    // The fields show the layout in their units.
    void ShowLayout();
    // Sends the page to the printer; false with the reason when it could not.
    bool Print(QString& Error);

    QDoubleSpinBox* LeftEdit;
    QComboBox* LeftUnitsComboBox;
    QDoubleSpinBox* TopEdit;
    QComboBox* TopUnitsComboBox;
    QCheckBox* CenterImageCheckBox;
    QDoubleSpinBox* ScaleEdit;
    QDoubleSpinBox* WidthEdit;
    QComboBox* WidthUnitsComboBox;
    QDoubleSpinBox* HeightEdit;
    QComboBox* HeightUnitsComboBox;
    QCheckBox* ScaleToFitMediaCheckBox;
    QPushButton* PrinterButton;
    QPushButton* PreviewButton;
    QPushButton* PrintButton;
    QPushButton* CancelButton;

private:
    void EditChange(QObject* Sender);
    void OptionsChange();
    void PrinterButtonClick();
    void PreviewButtonClick();
    void PrintButtonClick();
    // After the printer's dialog or the preview: an orientation changed there is the user's.
    void PageSetUpDone(TOrientation Before);
    TOrientation PageOrientation() const;
    void ReadPrintableArea();
    bool Paint(QPrinter& Printer);
    TGXPrintLayout::TUnit UnitOf(const QComboBox* Box) const;

    QImage FImage;
    QPrinter& FPrinter;
    TGXPrintLayout FLayout;
    std::optional<TOrientation> FChosenOrientation;
    QGroupBox* FGroup;
    QLabel* FLeftLabel;
    QLabel* FTopLabel;
    QLabel* FScaleLabel;
    QLabel* FWidthLabel;
    QLabel* FHeightLabel;
    bool FShowing = false;
};

// File > Print (Ctrl+P) and its toolbar button: prints the current picture.
class TGXGraphicsPrintModule : public TGXModuleWithControls {
    Q_OBJECT

public:
    TGXGraphicsPrintModule();
    ~TGXGraphicsPrintModule() override;

    void Localize() override;
    void UpdateControls() override;
    void PrintClick(QObject* Sender);
    // The print dialog for the current picture, a change in progress kept first; null without
    // a picture or in plug-in mode.
    std::unique_ptr<TGXGraphicsPrintForm> CreateForm();

    QAction* PrintMenuSeparator = nullptr;
    QAction* PrintMenuItem = nullptr;
    QAction* PrintToolButton = nullptr;

private:
    std::unique_ptr<QPrinter> FPrinter; // kept, so the chosen printer and paper stay
    std::optional<TGXPrintLayout::TOrientation> FChosenOrientation; // and an orientation chosen
};
