#pragma once

#include "gxl/core/GXColors.h"
#include "gxl/core/GXPixels.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Scanners through SANE. Listing and opening may take seconds (network backends answer
// slowly): run them off the user-interface thread where that matters. A scanner is used from
// one thread at a time; Scan may run on a worker while its owner waits for it.

// Larger scans are refused before their memory is asked for: 1.5 GB as 24-bit rows.
constexpr std::int64_t GXMaxScanPixels = 500'000'000;

enum class TGXScanStatus {
    Ok,
    Cancelled,    // the caller asked to stop, or the device was stopped at its panel
    NoDevice,     // no device of that name, or none open
    DeviceBusy,   // another program holds it
    AccessDenied, // no permission to use it
    Jammed,       // paper jam
    NoDocuments,  // the feeder is empty
    CoverOpen,    // the cover is open
    IoError,      // the device failed, or the library could not start
    NoMemory,     // the memory for the picture can't be had
    TooLarge,     // beyond the pixel limit
    Unsupported,  // a setting or a picture layout the device or this program lacks
    InvalidValue, // a value out of the device's range
    BadData       // the device reported sizes that do not hold together
};

struct TGXScanResult {
    TGXScanStatus Status = TGXScanStatus::Ok;
    std::string Message; // one line in English, without a trailing full stop; empty when Ok

    explicit operator bool() const { return Status == TGXScanStatus::Ok; }
    static TGXScanResult Fail(TGXScanStatus Status, std::string Message) {
        return {Status, std::move(Message)};
    }
};

struct TGXScannerDevice {
    std::string Name; // what TGXScanner::Open takes, such as "test:0"
    std::string Vendor;
    std::string Model;
    std::string Type;
};

// Keeps the scanner library initialised while any session exists: the first starts it, the
// last one gone shuts it down. Listing and open scanners hold one each; a program that lists
// again and again keeps one of its own so that the backends are loaded once.
class TGXScanSession {
public:
    TGXScanSession();
    ~TGXScanSession();
    TGXScanSession(const TGXScanSession&) = delete;
    TGXScanSession& operator=(const TGXScanSession&) = delete;

    // False when the library failed to start; the session then holds nothing.
    bool Started() const { return FStarted; }

private:
    bool FStarted = false;
};

// Lists the attached scanners; LocalOnly leaves out those found over the network. Devices is
// replaced on success and left as it was on failure.
TGXScanResult GXListScanners(std::vector<TGXScannerDevice>& Devices, bool LocalOnly = false);

// A device as one line of the scanner listing program (name, vendor, model and type separated by
// tabs, which the fields can't hold), and back; false for a line that is not one.
std::string GXScannerDeviceLine(const TGXScannerDevice& Device);
bool GXParseScannerDeviceLine(const std::string& Line, TGXScannerDevice& Device);

// One scanner opened by name, with the few settings the scan dialog offers and an escape
// hatch to any other option of the device.
class TGXScanner {
public:
    // Gets the part of the scan done so far, 0 to 1, never going back; runs on the thread that
    // called Scan.
    using TProgress = std::function<void(double Fraction)>;

    TGXScanner();
    ~TGXScanner();
    TGXScanner(const TGXScanner&) = delete;
    TGXScanner& operator=(const TGXScanner&) = delete;

    // Opens the device called DeviceName (as listed), closing any open one first. Waits for a
    // listing in progress elsewhere: the library lists and opens one at a time.
    TGXScanResult Open(const std::string& DeviceName);
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }
    const std::string& DeviceName() const { return FDeviceName; }

    // The scan modes the device offers ("Color", "Gray", "Lineart"...); empty when it has no
    // mode setting.
    const std::vector<std::string>& Modes() const { return FModes; }
    // The current mode; empty when the device has no mode setting.
    std::string Mode() const;
    // Mode must be one of Modes.
    TGXScanResult SetMode(const std::string& Mode);

    // The resolutions to offer, in dpi, ascending: the device's own list, or for a range the
    // common values inside it with both ends. Empty when the device has no resolution setting.
    std::vector<int> Resolutions() const;
    // The current resolution in dpi; 0 when unknown.
    int Resolution() const;
    // Dpi must lie inside the device's range, or be on its list.
    TGXScanResult SetResolution(int Dpi);

    // Sets any option by name: "yes"/"no" for switches, decimal numbers, or text.
    TGXScanResult SetOption(const std::string& Name, const std::string& Value);

    // The picture size the device expects with the current settings; Height is -1 when the
    // device cannot know it before scanning (hand-held scanners).
    TGXScanResult EstimatedSize(std::int32_t& Width, std::int32_t& Height) const;

    // Scans are refused, or stopped, when they would grow beyond this many pixels.
    void SetPixelLimit(std::int64_t Pixels) { FPixelLimit = Pixels; }
    std::int64_t PixelLimit() const { return FPixelLimit; }

    // Scans one picture into Out as fmtBGR24 with its origin at 0, 0. Cancel is looked at
    // between reads; once it is set the scan stops and returns Cancelled. Out is only changed
    // on success.
    TGXScanResult Scan(TGXPixelBuffer& Out, const TProgress& Progress,
                       const std::atomic<bool>& Cancel);

private:
    struct THandleCloser {
        void operator()(void* Handle) const;
    };

    int FindOption(const char* Name) const;
    // Looks the options up again; needed whenever a change of one has changed the others.
    void ReloadOptions();
    // Sets option Index from Value, whose size is the option's, then looks the options up again.
    TGXScanResult WriteOption(int Index, void* Value);

    std::unique_ptr<TGXScanSession> FSession;
    std::unique_ptr<void, THandleCloser> FHandle; // after FSession: closed before it ends
    std::string FDeviceName;
    std::vector<std::string> FModes;
    int FModeOption = -1;
    int FResolutionOption = -1;
    std::int64_t FPixelLimit = GXMaxScanPixels;
};
