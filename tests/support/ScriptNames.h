#pragma once

// The demonstrations asked as the player asks them: a script command run, a pointer target's
// screen point, and the lines a recording has made.
#include "demo/GXDemonstration.h"

#include <QPoint>
#include <QStringList>

inline bool GXTestDispatch(TGXDemonstrationModule& Demo, const char* Command,
                           TGXDemoScriptParams Params = {}) {
    bool handled = false;
    TGXDemoScriptUserAction action(Demo.Playback(), Params, Command);
    Demo.DispatchUserCommand(Command, handled, action, Params);
    return handled;
}

// False when no module knows Name.
inline bool GXTestResolve(TGXDemonstrationModule& Demo, const char* Name, QPoint& Point) {
    TGXDemoScriptParams params;
    params.SetString(0, Name);
    bool handled = false;
    TGXPoint point;
    Demo.ResolvePoint(params, handled, point);
    Point = {point.X, point.Y};
    return handled;
}

// The recorded lines, which are then forgotten.
inline QStringList GXTakeRecordedLines(TGXDemonstrationModule& Demo) {
    QStringList lines;
    for (const std::string& line : Demo.Playback().Script().Lines())
        lines << QString::fromStdString(line);
    Demo.Playback().Script().Lines().clear();
    return lines;
}
