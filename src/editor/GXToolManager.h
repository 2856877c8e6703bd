#pragma once

class TGXGraphicsDocument;
class TGXGraphicsTool;

// Which tool is current: the one whose options the tool panel shows and whose controls take the
// view's events. The previous tool is remembered for tools that hand control back; a locked tool
// stays current until unlocked (a demonstration or a running operation holds it).
class TGXToolManager {
public:
    // Deactivates the current tool and activates Tool (null: none).
    void SetCurrentTool(TGXGraphicsTool* Tool);
    TGXGraphicsTool* CurrentTool() const { return FCurrentTool; }
    TGXGraphicsTool* PreviousTool() const { return FPreviousTool; }

    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool Locked() const { return FLocked; }

    // Whether Tool may work on Document now: there is one, no other tool is locked in, and no
    // other tool's exclusive operation is running on it.
    bool CanUseTool(const TGXGraphicsTool* Tool, const TGXGraphicsDocument* Document) const;

private:
    TGXGraphicsTool* FCurrentTool = nullptr;
    TGXGraphicsTool* FPreviousTool = nullptr;
    bool FLocked = false;
};
