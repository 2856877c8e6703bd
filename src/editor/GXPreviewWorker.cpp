/*
 * Makes thumbnails on a background thread for the latest requested file only. Each request
 * overwrites a single pending slot under FLock and raises a request counter, and the condition
 * variable wakes the worker. The worker takes the slot, runs FMake with no lock held, and calls
 * FDeliver only if the request is still the latest and the thread has not been terminated. The
 * destructor terminates the thread and joins it.
 */
#include "editor/GXPreviewWorker.h"

#include <utility>

TGXDialogPreviewThread::TGXDialogPreviewThread(TMakeFunction Make, TDeliverFunction Deliver)
    : FMake(std::move(Make)), FDeliver(std::move(Deliver)), FThread([this] { Execute(); }) {}

TGXDialogPreviewThread::~TGXDialogPreviewThread() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

std::uint64_t TGXDialogPreviewThread::RequestPreview(const std::string& FileName,
                                                     std::int32_t Width, std::int32_t Height) {
    std::uint64_t request = 0;
    {
        std::lock_guard lock(FLock);
        FPendingFile = FileName;
        FPendingWidth = Width;
        FPendingHeight = Height;
        // Raising the number makes any request still being built stale.
        request = ++FLatestRequest;
    }
    FWake.notify_one();
    return request;
}

void TGXDialogPreviewThread::CancelPreview() {
    std::lock_guard lock(FLock);
    // Raising the counter here also drops a thumbnail that is being made right now.
    FPendingFile.clear();
    ++FLatestRequest;
}

void TGXDialogPreviewThread::Terminate() {
    {
        std::lock_guard lock(FLock);
        FTerminated = true;
        FPendingFile.clear();
    }
    FWake.notify_one();
}

bool TGXDialogPreviewThread::Terminated() const {
    std::lock_guard lock(FLock);
    return FTerminated;
}

bool TGXDialogPreviewThread::IsCurrent(std::uint64_t Request) const {
    std::lock_guard lock(FLock);
    return !FTerminated && Request == FLatestRequest;
}

void TGXDialogPreviewThread::Execute() {
    for (;;) {
        std::string fileName;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint64_t request = 0;
        {
            // Waiting on the condition instead of polling: no wake-ups while the dialog idles.
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FTerminated || !FPendingFile.empty(); });
            if (FTerminated)
                return;
            // Emptying the slot makes the wait block again until the next request.
            fileName = std::exchange(FPendingFile, {});
            width = FPendingWidth;
            height = FPendingHeight;
            request = FLatestRequest;
        }
        // With no lock held, new requests can arrive while the file is read; a null result is
        // skipped.
        std::unique_ptr<TGXThumbnail> thumbnail = FMake(fileName, width, height);
        if (!thumbnail)
            continue;
        // The lock is held over the hand-over so that Terminate, once it returns, has no
        // delivery still in flight from before it.
        std::lock_guard lock(FLock);
        if (FTerminated)
            return;
        if (request != FLatestRequest)
            continue; // a newer selection came meanwhile: this one is stale
        // FDeliver runs on the worker thread with FLock held.
        FDeliver(request, std::move(thumbnail));
    }
}
