#pragma once

#include "gxl/core/GXFileFormats.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The file dialogs' thumbnail maker: one background thread that makes a thumbnail of the latest
// requested file only. Each request gets a number; a name still waiting is replaced by a newer
// one, and a result whose request is no longer the latest is dropped. It knows nothing of
// widgets: Deliver runs on the worker thread and must hand the result over to the user
// interface thread itself (a queued call), which checks IsCurrent again before using it.
class TGXDialogPreviewThread {
public:
    // Makes the thumbnail of FileName fitting Width × Height, or null; runs on the worker.
    using TMakeFunction = std::function<std::unique_ptr<TGXThumbnail>(
        const std::string& FileName, std::int32_t Width, std::int32_t Height)>;
    // Takes a made thumbnail and the number of its request; runs on the worker with the request
    // lock held, so it only posts the result on and must not call back into this object.
    using TDeliverFunction =
        std::function<void(std::uint64_t Request, std::unique_ptr<TGXThumbnail> Thumbnail)>;

    TGXDialogPreviewThread(TMakeFunction Make, TDeliverFunction Deliver);
    // Terminates and waits for the thread (at most the thumbnail being made).
    ~TGXDialogPreviewThread();
    TGXDialogPreviewThread(const TGXDialogPreviewThread&) = delete;
    TGXDialogPreviewThread& operator=(const TGXDialogPreviewThread&) = delete;

    // Asks for a thumbnail of FileName, replacing any name still waiting; its request number.
    std::uint64_t RequestPreview(const std::string& FileName, std::int32_t Width,
                                 std::int32_t Height);
    // Forgets the waiting name and makes any result in the making stale.
    void CancelPreview();
    // Tells the thread to stop at its next look without waiting for it; nothing is delivered
    // afterwards.
    void Terminate();
    bool Terminated() const;
    // Whether a result of Request may still be shown: it is the latest and the thread runs.
    bool IsCurrent(std::uint64_t Request) const;

private:
    void Execute();

    TMakeFunction FMake;
    TDeliverFunction FDeliver;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::string FPendingFile; // empty when none waits
    std::int32_t FPendingWidth = 0;
    std::int32_t FPendingHeight = 0;
    std::uint64_t FLatestRequest = 0;
    bool FTerminated = false;
    std::thread FThread; // last: starts once everything above is ready
};
