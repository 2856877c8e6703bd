/*
 * Switches the current tool, deactivating the old one before activating the new one, and decides
 * whether a tool may act on a document, given the lock and any exclusive operation running.
 */
#include "editor/GXToolManager.h"

#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"

void TGXToolManager::SetCurrentTool(TGXGraphicsTool* Tool) {
    if (FCurrentTool)
        FCurrentTool->Deactivate();
    FPreviousTool = FCurrentTool;
    if (Tool)
        Tool->Activate();
    FCurrentTool = Tool;
}

bool TGXToolManager::CanUseTool(const TGXGraphicsTool* Tool,
                                const TGXGraphicsDocument* Document) const {
    if (!Document)
        return false;
    if (FLocked && Tool != FCurrentTool)
        return false;
    const TGXGraphicsTool* busy = Document->OperationActive() ? Document->OperationTool() : nullptr;
    // A busy tool blocks only other tools, and only when its operation is exclusive.
    return !(busy && busy != Tool && busy->Exclusive());
}
