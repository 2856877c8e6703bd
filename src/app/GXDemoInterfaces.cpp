#include "app/GXDemoInterfaces.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QWidget>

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
