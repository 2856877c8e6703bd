#include "app/GXDemoInterfaces.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QWidget>
#include <cmath>

namespace {

// A check box or radio button takes clicks on its box and caption only, which may end well
// before the middle of a wide control: the middle of that part, else of the whole control.
QRect ClickRect(const QWidget& Control) {
    QStyle::SubElement element;
    if (qobject_cast<const QCheckBox*>(&Control))
        element = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<const QRadioButton*>(&Control))
        element = QStyle::SE_RadioButtonClickRect;
    else
        return Control.rect();
    const auto& button = static_cast<const QAbstractButton&>(Control);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QRect rect = Control.style()->subElementRect(element, &option, &Control);
    return rect.isValid() ? rect & Control.rect() : Control.rect();
}

} // namespace

QPoint GXControlCenter(const QWidget& Control) {
    const QRect rect = ClickRect(Control);
    return GXNativePoint(Control, QRectF(rect).center());
}

QPoint GXToolbarItemCenter(const QAction& Action) {
    for (QObject* object : Action.associatedObjects())
        if (auto* toolbar = qobject_cast<QToolBar*>(object))
            if (QWidget* button = toolbar->widgetForAction(const_cast<QAction*>(&Action));
                button && button->isVisible())
                return GXControlCenter(*button);
    return {};
}

bool GXControlUnder(const QObject& Control, const QPoint& Native) {
    // The player's points are the X server's pixels; Qt finds widgets at logical ones.
    const QPointF logical = GXNativeToLogical(QPointF(Native));
    const QPoint global(static_cast<int>(std::floor(logical.x())),
                        static_cast<int>(std::floor(logical.y())));
    QWidget* under = QApplication::widgetAt(global);
    if (!under)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(&Control))
        return widget->isVisible() && (under == widget || widget->isAncestorOf(under));
    const auto* action = qobject_cast<const QAction*>(&Control);
    if (!action)
        return false;
    const QObjectList shown = action->associatedObjects();
    for (QWidget* widget = under; widget; widget = widget->parentWidget()) {
        if (!shown.contains(widget))
            continue;
        if (const auto* menu = qobject_cast<QMenu*>(widget))
            return menu->actionAt(menu->mapFromGlobal(global)) == action;
        if (const auto* bar = qobject_cast<QMenuBar*>(widget))
            return bar->actionAt(bar->mapFromGlobal(global)) == action;
        // A tool button showing the action; not a window that only holds it for its shortcut.
        if (qobject_cast<QAbstractButton*>(widget))
            return true;
    }
    return false;
}
