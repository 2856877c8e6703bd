/*
 * Registers the editor's script names in a demonstration registry and carries out the commands a
 * script line runs. Each registered lambda reaches the program through a reference to the picture
 * editor or through MainForm, never through this object. The sizing commands share one order of
 * steps: check the sizes against the screen's work area, grow the main window through
 * EnsureViewSize or directly, then fit the picture to the view. ImagePoint goes the other way,
 * mapping a picture pixel through the view's map mode to a native screen point.
 */
#include "editor/GXEditorScriptCommands.h"

#include "app/GXDemoInterfaces.h"
#include "app/GXMainForm.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXZoomCommands.h"
#include "gxl/core/GXProperties.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

QString InvalidArguments() {
    return QStringLiteral("Invalid arguments.");
}

// Where sizes of a script are taken into: a size beyond the screen's would only make a window
// larger than it, at the memory's cost.
QRect WorkArea() {
    // An empty rectangle when there is no main window or it has no screen.
    return MainForm && MainForm->screen() ? MainForm->screen()->availableGeometry() : QRect();
}

// The same in device pixels, for the view's sizes: a picture sized to them is shown dot for dot.
QRect DeviceWorkArea() {
    const QRect area = WorkArea();
    // Only the size is scaled; the corner stays logical. For example, 1920 × 1040 at a ratio of
    // 1.5 gives 2880 × 1560.
    return MainForm ? QRect(area.topLeft(), area.size() * MainForm->devicePixelRatioF()) : area;
}

// The width and height at Position and Position + 1, each within Area.
bool SizeAt(const TGXCustomProperties& Params, int Position, const QRect& Area, std::int32_t& Width,
            std::int32_t& Height) {
    // The height is read only when the width was accepted.
    return GXSizeParam(Params, Position, Area.width(), Width) &&
           GXSizeParam(Params, Position + 1, Area.height(), Height);
}

// One axis of a window fitted into the work area [AreaStart, AreaStart + AreaSize).
void FitAxis(int& Position, int& Size, int AreaStart, int AreaSize) {
    // Example with AreaStart 0 and AreaSize 1000: Position 900 and Size 300 end at 1200, so the
    // window is centred at 350. With Size 1200 it is cut to 1000 and placed at 0.
    if (Position < AreaStart)
        Position = AreaStart;
    if (Position + Size > AreaStart + AreaSize) {
        if (Size >= AreaSize) {
            Size = AreaSize;
            Position = AreaStart;
        } else {
            Position = AreaStart + (AreaSize - Size) / 2;
        }
    }
}

} // namespace

// Editor is captured by reference, so it must outlive the registry's entries. The buttons are held
// as member pointers and read only when a point or target is asked for.
void TGXEditorScriptCommands::RegisterUndo(IGXDemoRegistry& Names, TGXEditor& Editor) {
    Names.RegisterCommand(QStringLiteral("Undo"), [&Editor] { Editor.UndoCommand(nullptr); });
    Names.RegisterCommand(QStringLiteral("Redo"), [&Editor] { Editor.RedoCommand(nullptr); });
    for (const auto& [name, button] : {std::pair{"Undo", &TGXEditor::UndoToolButton},
                                       std::pair{"Redo", &TGXEditor::RedoToolButton}})
        Names.RegisterPoint(QLatin1String(name), [&Editor, button](QPoint& Point) {
            // Returns no widget when the toolbar does not show the action, and the point then
            // fails.
            QWidget* widget = Editor.StandardToolbar->widgetForAction(Editor.*button);
            if (!widget)
                return false;
            Point = GXControlCenter(*widget);
            return true;
        });
    for (const auto& [name, button] : {std::pair{"Undo", &TGXEditor::UndoToolButton},
                                       std::pair{"Redo", &TGXEditor::RedoToolButton}})
        Names.RegisterTargetControl(QLatin1String(name),
                                    [&Editor, button]() -> QObject* { return Editor.*button; });
}

void TGXEditorScriptCommands::Register(IGXDemoRegistry& Names) const {
    // The lambdas capture this copy by value. Since the copy only holds the editor reference, they
    // keep working after this object is gone, for as long as the editor lives.
    const TGXEditorScriptCommands commands = *this;
    TGXGraphicsEditor& editor = FEditor;
    TGXZoomCommands& zoom = editor.Zoom();
    Names.RegisterCheckedScriptCommand(
        QStringLiteral("ImageOpen"),
        [commands](const TGXCustomProperties& Params) { return commands.ImageOpen(Params); });
    Names.RegisterCommand(QStringLiteral("ZoomIn"), [&zoom] { zoom.ZoomIn(); });
    Names.RegisterCommand(QStringLiteral("ZoomOut"), [&zoom] { zoom.ZoomOut(); });
    Names.RegisterCommand(QStringLiteral("ActualSize"), [&zoom] { zoom.ActualSize(); });
    Names.RegisterCommand(QStringLiteral("BestFit"), [&zoom] { zoom.BestFit(); });
    Names.RegisterCheckedScriptCommand(QStringLiteral("SetMinWindowSize"),
                                       [commands](const TGXCustomProperties& Params) {
                                           return commands.SetMinWindowSize(Params);
                                       });
    Names.RegisterCheckedScriptCommand(
        QStringLiteral("SetMinViewSize"),
        [commands](const TGXCustomProperties& Params) { return commands.SetMinViewSize(Params); });
    // The toolbar's buttons; one the toolbar does not show is aimed at (0, 0).
    const std::pair<const char*, QAction*> buttons[] = {
        {"Open", editor.OpenToolButton},       {"OpenButton", editor.OpenToolButton},
        {"ZoomIn", zoom.ZoomInButton},         {"ZoomOut", zoom.ZoomOutButton},
        {"ActualSize", zoom.ActualSizeButton}, {"BestFit", zoom.ScaleToBestFitButton},
    };
    // Unlike the plug-in buttons below, these actions are read once, now, at registration.
    for (const auto& [name, button] : buttons)
        Names.RegisterPoint(QLatin1String(name), [button](QPoint& Point) {
            Point = GXToolbarItemCenter(*button);
            return true;
        });
    for (const auto& [name, button] : buttons)
        Names.RegisterTargetControl(QLatin1String(name), [button]() -> QObject* { return button; });
    // The plug-in mode's buttons, there only once a host's picture is open.
    for (const auto& [name, button] :
         {std::pair{"PluginOKButton", &TGXGraphicsEditor::OkButton},
          std::pair{"PluginCancelButton", &TGXGraphicsEditor::CancelButton}}) {
        // Read at call time, because these buttons exist only while a host's picture is open; the
        // point fails without them.
        Names.RegisterPoint(QLatin1String(name), [&editor, button](QPoint& Point) {
            if (!(editor.*button))
                return false;
            Point = GXToolbarItemCenter(*(editor.*button));
            return true;
        });
        Names.RegisterTargetControl(QLatin1String(name),
                                    [&editor, button]() -> QObject* { return editor.*button; });
    }
    Names.RegisterScriptPoint(QStringLiteral("Image"),
                              [commands](const TGXCustomProperties& Params, QPoint& Point) {
                                  return commands.ImagePoint(Params, Point);
                              });
    RegisterUndo(Names, editor);
}

QString TGXEditorScriptCommands::ImageOpen(const TGXCustomProperties& Params) const {
    std::string path, problem;
    // The reason GXPathParam gives is passed on in the script's error.
    if (!GXPathParam(Params, 0, path, problem))
        return QStringLiteral("Cannot open the file: %1.").arg(QString::fromStdString(problem));
    const QString name = QString::fromStdString(path);
    const QString& folder = FEditor.ImageFolder();
    // With the folder "pics" and the name "a.png", "pics/a.png" is tried first. If no file is
    // there, "a.png" is used as given.
    QString picture = folder.isEmpty() ? name : QDir(folder).filePath(name);
    if (!QFileInfo(picture).isFile())
        picture = name;
    // Only exactly three arguments count as NAME, WIDTH, HEIGHT. With two, the second is ignored
    // and the picture opens unsized.
    const bool sized = Params.Count() == 3;
    std::int32_t width = 0, height = 0;
    // The sizes are checked before opening, so a bad size leaves the current document open.
    if (sized && !SizeAt(Params, 1, DeviceWorkArea(), width, height))
        return InvalidArguments();
    TGXDocument* document = nullptr;
    // A demonstration's picture stays out of Recent Files.
    if (!FEditor.OpenFile(picture, document, false))
        return QStringLiteral("Cannot open the file.");
    // OpenFile succeeded, so document is not null here.
    document->SetOpenedByDemo(true);
    if (sized) {
        // The window grows first so that the fit uses the enlarged view.
        EnsureViewSize(width, height);
        FEditor.Zoom().FitToView(FEditor.CurrentView());
    }
    return {};
}

QString TGXEditorScriptCommands::SetMinWindowSize(const TGXCustomProperties& Params) const {
    const QRect area = WorkArea();
    std::int32_t width = 0, height = 0;
    if (Params.Count() != 2 || !SizeAt(Params, 0, area, width, height))
        return InvalidArguments();
    if (!MainForm)
        return {};
    QRect frame = MainForm->geometry();
    // Only a dimension smaller than asked is changed and re-placed; the other keeps its size and
    // position. For example, a width of 800 asked to be 1000 in a 1920 wide area moves left to
    // 460.
    if (frame.width() < width) {
        frame.setWidth(width);
        frame.moveLeft((area.width() - width) / 2);
    }
    if (frame.height() < height) {
        frame.setHeight(height);
        frame.moveTop((area.height() - height) / 2);
    }
    MainForm->setGeometry(frame);
    // Refits the picture to the resized window, as ImageOpen does.
    FEditor.Zoom().FitToView(FEditor.CurrentView());
    return {};
}

QString TGXEditorScriptCommands::SetMinViewSize(const TGXCustomProperties& Params) const {
    std::int32_t width = 0, height = 0;
    if (Params.Count() != 2 || !SizeAt(Params, 0, DeviceWorkArea(), width, height))
        return InvalidArguments();
    EnsureViewSize(width, height);
    FEditor.Zoom().FitToView(FEditor.CurrentView());
    return {};
}

bool TGXEditorScriptCommands::ImagePoint(const TGXCustomProperties& Params, QPoint& Point) const {
    std::int32_t x = 0, y = 0;
    TGXGraphicsView* view = FEditor.CurrentView();
    // Argument 0 is not read here.
    if (!view || !GXNumericParam(Params, 1, x) || !GXNumericParam(Params, 2, y))
        return false;
    // Far beyond any screen (the player takes the point to the screen's edge), but not so far
    // that the window's place added to it overflows.
    constexpr std::int32_t kFar = 1 << 24;
    // The middle device pixel of the picture pixel: at 100 % the pixel itself.
    const TGXRect pixel = view->MapMode().ImageToViewRect({x, y, x + 1, y + 1});
    // The middle device pixel of the mapped rectangle. At 400 % a pixel 4 wide starting at 8 gives
    // 8 + 3 / 2 = 9. When zoomed out to under one device pixel, max keeps the offset at 0, giving
    // Left.
    const std::int32_t middleX = pixel.Left + std::max(pixel.Width() - 1, 0) / 2;
    const std::int32_t middleY = pixel.Top + std::max(pixel.Height() - 1, 0) / 2;
    Point = GXNativePixelOf(*view,
                            {std::clamp(middleX, -kFar, kFar), std::clamp(middleY, -kFar, kFar)});
    return true;
}

void TGXEditorScriptCommands::EnsureViewSize(std::int32_t Width, std::int32_t Height) const {
    TGXGraphicsView* view = FEditor.CurrentView();
    if (!view || !MainForm)
        return;
    QRect frame = MainForm->geometry();
    // The view's size counts in device pixels, the window's in logical ones.
    const TGXRect device = view->DeviceBounds();
    const double ratio = view->DeviceRatio();
    // The shortfall in device pixels is turned into logical ones and rounded up so that the view
    // is not left short. For example, asking 1200 from a 1000 wide view at 1.5 adds ceil(133.3) =
    // 134. A view already large enough adds 0.
    int width =
        frame.width() + static_cast<int>(std::ceil(std::max(0, Width - device.Width()) / ratio));
    int height =
        frame.height() + static_cast<int>(std::ceil(std::max(0, Height - device.Height()) / ratio));
    int left = frame.left(), top = frame.top();
    // Without a screen, the window keeps its place and grows unfitted.
    if (const QScreen* screen = MainForm->screen()) {
        const QRect area = screen->availableGeometry();
        FitAxis(left, width, area.left(), area.width());
        FitAxis(top, height, area.top(), area.height());
    }
    MainForm->setGeometry(left, top, width, height);
}
