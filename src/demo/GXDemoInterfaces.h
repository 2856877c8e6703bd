#pragma once

// What a demonstration asks of the modules it drives: running script commands, finding the
// screen points the pointer moves to, and recording the user's actions as script lines.
#include "gxl/core/GXGuid.h"

#include <QPoint>
#include <QString>

class QAction;
class QWidget;
class TGXCustomProperties;
class TGXDemoScriptAction;

// Where modules write script lines while a demonstration is being recorded.
class IGXScriptRecorder {
public:
    virtual ~IGXScriptRecorder() = default;
    // Inserts Line at the recording position and moves past it.
    virtual void InsertLine(const QString& Line) = 0;
    // Whether "Message" lines are recorded too, and the text they carry.
    virtual bool RecordMessages() const = 0;
    virtual QString CurrentMessage() const = 0;
    // A command that failed while a script was played.
    virtual void ReportError(const QString& Text) = 0;
};

// How a demonstration drives a module: script commands, the screen points the pointer moves
// to, and recording. Name is the command in upper case; Params are numbered from 0.
class IGXDemoParticipant {
public:
    static const TGXGuid kInterfaceGuid;

    virtual ~IGXDemoParticipant() = default;
    virtual void ExecuteCommand(IGXScriptRecorder* Playback, const QString& Name, bool& Handled,
                                TGXDemoScriptAction* Action, const TGXCustomProperties& Params) = 0;
    virtual void GetControlPoint(IGXScriptRecorder* Playback, const TGXCustomProperties& Params,
                                 bool& Found, QPoint& Point) = 0;
    virtual void BeginRecording(IGXScriptRecorder* Playback) = 0;
    virtual void EndRecording(IGXScriptRecorder* Playback) = 0;
};

// Where a script's pointer aims at a control: the middle of it on the screen (halves rounded
// down); for a check box or radio button the middle of its box and caption, where it takes
// clicks.
QPoint GXControlCenter(const QWidget& Control);
// The middle of the button that shows Action on a toolbar; (0, 0) when no toolbar shows it.
QPoint GXToolbarItemCenter(const QAction& Action);
