/*
 * Gives the participant interface its GUID and finds the global screen points a script's pointer
 * aims at on widgets and toolbar buttons.
 */
#include "demo/GXDemoInterfaces.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

const TGXGuid IGXDemoParticipant::kInterfaceGuid =
    TGXGuid::FromString("{337C31B6-B4C2-4951-AE25-F7644D01E59E}");

QPoint GXControlCenter(const QWidget& Control) {
    return Control.mapToGlobal(QPoint(Control.width() / 2, Control.height() / 2));
}

QPoint GXToolbarItemCenter(const QAction& Action) {
    // A hidden button is passed over; the first visible one found wins.
    for (QObject* object : Action.associatedObjects())
        if (auto* toolbar = qobject_cast<QToolBar*>(object))
            if (QWidget* button = toolbar->widgetForAction(const_cast<QAction*>(&Action));
                button && button->isVisible())
                return GXControlCenter(*button);
    return {};
}
