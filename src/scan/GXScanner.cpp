/*
 * Wraps the scanner library for the program: listing devices, opening one, reading and setting its
 * options, and running a scan into a pixel buffer. Sessions count their users so the library is
 * started by the first and ended by the last. A single process-wide mutex serialises every global
 * library call. An open TGXScanner owns a session and a handle, and the handle is closed before
 * the session ends. It caches the mode and resolution option indices and looks them up again after
 * each write. Scan drives the start, parameters and read calls frame by frame into a
 * TGXScanAssembler, reporting progress and ending the scan on every return. Open must succeed
 * before any setting or Scan call does anything but fail with NoDevice.
 */
#include "scan/GXScanner.h"

#include "scan/GXScanAssembler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <utility>

#ifdef __GLIBC__
#include <pthread.h>
#endif

namespace {

// The library's global calls (start, exit, listing, open, close) are not safe to run at once:
// the loader backend keeps unguarded lists. Scanning on an open handle needs no lock.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}
// Counts the sessions that started the library: the first one starts it and the last one to end
// stops it.
int GSessionCount = 0; // guarded by LibraryLock

// Backends read on threads of their own, which they cancel asynchronously when a scan ends,
// sometimes just as the thread ends by itself. glibc looks up its unwinder on a thread's first
// cancellation or exit, taking the loader's lock; a thread killed then takes the lock with it and
// the program hangs at its next library load or at exit. Looked up here once, before any backend
// thread exists.
void PrepareThreadCancellation() {
#ifdef __GLIBC__
    static std::once_flag once;
    // Makes and joins one thread that ends through pthread_exit, so the lookup happens here under
    // no backend. If the thread can't be made, nothing else happens.
    std::call_once(once, [] {
        pthread_t thread;
        if (pthread_create(
                &thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr) == 0)
            pthread_join(thread, nullptr);
    });
#endif
}

// Seconds the network backend waits for a host to answer its first connection.
constexpr const char* kNetworkTimeout = "5";
// What a read fetches at once; lines are put together from these pieces.
constexpr std::size_t kReadSize = 64 * 1024;
// Options, or entries of a list, a device may have at most; more means a broken answer.
constexpr SANE_Int kMaxOptions = 10000;
// Sensible offers inside a resolution range.
constexpr int kCommonResolutions[] = {75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800};

TGXScanResult Fail(TGXScanStatus Status, std::string Message) {
    return TGXScanResult::Fail(Status, std::move(Message));
}

TGXScanResult Cancelled() {
    return Fail(TGXScanStatus::Cancelled, "The scan was cancelled");
}

TGXScanResult TooLarge() {
    return Fail(TGXScanStatus::TooLarge, "The scan would be larger than the program can hold");
}

// Statuses not listed here, such as an I/O error, all become IoError.
TGXScanResult FromSane(SANE_Status Status) {
    switch (Status) {
    case SANE_STATUS_GOOD:
        return {};
    case SANE_STATUS_CANCELLED:
        return Cancelled();
    case SANE_STATUS_DEVICE_BUSY:
        return Fail(TGXScanStatus::DeviceBusy, "The scanner is busy");
    case SANE_STATUS_ACCESS_DENIED:
        return Fail(TGXScanStatus::AccessDenied, "Access to the scanner was denied");
    case SANE_STATUS_JAMMED:
        return Fail(TGXScanStatus::Jammed, "The paper is jammed in the scanner");
    case SANE_STATUS_NO_DOCS:
        return Fail(TGXScanStatus::NoDocuments, "The document feeder is empty");
    case SANE_STATUS_COVER_OPEN:
        return Fail(TGXScanStatus::CoverOpen, "The scanner cover is open");
    case SANE_STATUS_NO_MEM:
        return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");
    case SANE_STATUS_UNSUPPORTED:
        return Fail(TGXScanStatus::Unsupported, "The scanner does not support this");
    case SANE_STATUS_INVAL:
        return Fail(TGXScanStatus::InvalidValue, "The scanner refused the request");
    default:
        return Fail(TGXScanStatus::IoError, "The scanner reported an error");
    }
}

bool IsActive(const SANE_Option_Descriptor* Descriptor) {
    return Descriptor && SANE_OPTION_IS_ACTIVE(Descriptor->cap);
}

bool IsSettable(const SANE_Option_Descriptor* Descriptor) {
    return IsActive(Descriptor) && SANE_OPTION_IS_SETTABLE(Descriptor->cap);
}

// A vector option holds several words and is larger than one; callers use this to keep to
// single-value options.
bool IsSingleWord(const SANE_Option_Descriptor* Descriptor) {
    return Descriptor->size == static_cast<SANE_Int>(sizeof(SANE_Word));
}

// Fixed-point words carry 16 fractional bits under the library's standard and are turned into a
// real number. Integer words are taken as they stand.
double WordToDpi(const SANE_Option_Descriptor* Descriptor, SANE_Word Value) {
    return Descriptor->type == SANE_TYPE_FIXED ? SANE_UNFIX(Value) : Value;
}

// The word list's entries; a list claiming absurd lengths counts as empty.
std::vector<SANE_Word> WordList(const SANE_Option_Descriptor* Descriptor) {
    // The first word of the list is its length. For example, {3, 75, 150, 300} yields 75, 150 and
    // 300.
    const SANE_Word* list = Descriptor->constraint.word_list;
    if (!list || list[0] <= 0 || list[0] > kMaxOptions)
        return {};
    return {list + 1, list + 1 + list[0]};
}

// Matches are exact and case-sensitive, so "Yes" or " on" is refused.
bool ParseSwitch(const std::string& Text, SANE_Word& Value) {
    for (const char* yes : {"yes", "true", "on", "1"})
        if (Text == yes) {
            Value = SANE_TRUE;
            return true;
        }
    for (const char* no : {"no", "false", "off", "0"})
        if (Text == no) {
            Value = SANE_FALSE;
            return true;
        }
    return false;
}

// The whole text must be one number: "300dpi", " 300", "+300" and the empty string all fail.
template <class T> bool ParseNumber(const std::string& Text, T& Value) {
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, Value);
    return error == std::errc() && stop == end;
}

// Ends the scan on every way out, finished or not: the device waits for it either way.
class TScanEnd {
public:
    explicit TScanEnd(SANE_Handle Handle) : FHandle(Handle) {}
    ~TScanEnd() { sane_cancel(FHandle); }
    TScanEnd(const TScanEnd&) = delete;
    TScanEnd& operator=(const TScanEnd&) = delete;

private:
    SANE_Handle FHandle;
};

} // namespace

// If starting the library fails, the session is marked not started and is never counted. Its
// destructor then does nothing, so the library is not ended on its behalf.
TGXScanSession::TGXScanSession() {
    PrepareThreadCancellation();
    std::lock_guard lock(LibraryLock());
    if (GSessionCount == 0) {
        // A network scanner host that does not answer would hold a listing for minutes: the
        // network backend gives up connecting after this many seconds (the user's own setting
        // wins). It bounds only the first connection, not a scan.
        ::setenv("SANE_NET_TIMEOUT", kNetworkTimeout, 0);
        SANE_Int version = 0;
        // Only the first session starts the library. Later ones just join the count while the lock
        // is held.
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return;
    }
    ++GSessionCount;
    FStarted = true;
}

// A session that did not start returns here without touching the count.
TGXScanSession::~TGXScanSession() {
    if (!FStarted)
        return;
    std::lock_guard lock(LibraryLock());
    if (--GSessionCount == 0)
        sane_exit();
}

// The session keeps the library started until the function returns. Devices is replaced only on
// success and keeps its old contents otherwise.
TGXScanResult GXListScanners(std::vector<TGXScannerDevice>& Devices, bool LocalOnly) {
    TGXScanSession session;
    if (!session.Started())
        return Fail(TGXScanStatus::IoError, "The scanner library could not be started");
    std::vector<TGXScannerDevice> found;
    SANE_Status status = SANE_STATUS_GOOD;
    {
        std::lock_guard lock(LibraryLock());
        const SANE_Device** list = nullptr;
        status = sane_get_devices(&list, LocalOnly ? SANE_TRUE : SANE_FALSE);
        // The list lives only until the next call: copied while the lock is held.
        if (status == SANE_STATUS_GOOD && list) {
            auto text = [](const char* Value) {
                return std::string(Value ? Value : "");
            };
            // The list ends at a null entry. Devices without a name are skipped, as they could not
            // be opened, and a missing vendor, model or type becomes empty text.
            for (const SANE_Device** device = list; *device; ++device) {
                if (!(*device)->name || !*(*device)->name)
                    continue;
                found.push_back({text((*device)->name), text((*device)->vendor),
                                 text((*device)->model), text((*device)->type)});
            }
        }
    }
    if (status != SANE_STATUS_GOOD)
        return FromSane(status);
    Devices = std::move(found);
    return {};
}

// Tabs and line breaks inside a field become spaces, so the line always parses back into exactly
// four fields. For example, a vendor "A\tB" comes back as "A B".
std::string GXScannerDeviceLine(const TGXScannerDevice& Device) {
    const auto field = [](std::string Text) {
        std::replace_if(
            Text.begin(), Text.end(), [](char C) { return C == '\t' || C == '\n' || C == '\r'; },
            ' ');
        return Text;
    };
    return field(Device.Name) + '\t' + field(Device.Vendor) + '\t' + field(Device.Model) + '\t' +
           field(Device.Type);
}

// Splits at every tab. Empty vendor, model or type fields are accepted, but the name must not be
// empty. Device is left unchanged when the line is refused.
bool GXParseScannerDeviceLine(const std::string& Line, TGXScannerDevice& Device) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = Line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(Line.substr(start, tab - start));
    fields.push_back(Line.substr(start));
    if (fields.size() != 4 || fields[0].empty())
        return false;
    Device = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

// Closing a handle is a global library call, so it takes the same lock as opening one.
void TGXScanner::THandleCloser::operator()(void* Handle) const {
    std::lock_guard lock(LibraryLock());
    sane_close(static_cast<SANE_Handle>(Handle));
}

TGXScanner::TGXScanner() = default;

TGXScanner::~TGXScanner() {
    Close();
}

// Closing first means a failed Open leaves no device open, not the previous one.
TGXScanResult TGXScanner::Open(const std::string& DeviceName) {
    Close();
    // An empty name would open whichever device comes first.
    if (DeviceName.empty())
        return Fail(TGXScanStatus::NoDevice, "No scanner was chosen");
    // The session is owned by the scanner only once the device has opened, so every failure path
    // ends the session again here.
    auto session = std::make_unique<TGXScanSession>();
    if (!session->Started())
        return Fail(TGXScanStatus::IoError, "The scanner library could not be started");
    SANE_Handle handle = nullptr;
    SANE_Status status = SANE_STATUS_GOOD;
    {
        std::lock_guard lock(LibraryLock());
        status = sane_open(DeviceName.c_str(), &handle);
    }
    // The loader says unsupported for a backend it can't find, invalid for a device.
    if (status == SANE_STATUS_INVAL || status == SANE_STATUS_UNSUPPORTED ||
        (status == SANE_STATUS_GOOD && !handle))
        return Fail(TGXScanStatus::NoDevice, "The scanner \"" + DeviceName + "\" was not found");
    if (status != SANE_STATUS_GOOD)
        return FromSane(status);
    FSession = std::move(session);
    FHandle.reset(handle);
    FDeviceName = DeviceName;
    ReloadOptions();
    return {};
}

void TGXScanner::Close() {
    // The handle goes before the session so that the device is closed before the last session may
    // end the library.
    FHandle.reset();
    FSession.reset();
    FDeviceName.clear();
    FModes.clear();
    FModeOption = -1;
    FResolutionOption = -1;
}

// Option 0 holds the count of options under the library's standard, so the search starts at 1. A
// result of -1 means no handle, no count or no such name; callers test for above 0.
int TGXScanner::FindOption(const char* Name) const {
    if (!FHandle)
        return -1;
    SANE_Int count = 0;
    if (sane_control_option(FHandle.get(), 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
        SANE_STATUS_GOOD)
        return -1;
    count = std::min(count, kMaxOptions);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(FHandle.get(), i);
        if (descriptor && descriptor->name && std::strcmp(descriptor->name, Name) == 0)
            return i;
    }
    return -1;
}

void TGXScanner::ReloadOptions() {
    FModes.clear();
    FModeOption = -1;
    FResolutionOption = -1;
    if (!FHandle)
        return;

    const int mode = FindOption(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* descriptor =
        mode > 0 ? sane_get_option_descriptor(FHandle.get(), mode) : nullptr;
    // The mode is only used as a string option with a list of choices; its entries, up to
    // kMaxOptions, are what SetMode accepts.
    if (IsActive(descriptor) && descriptor->type == SANE_TYPE_STRING && descriptor->size > 0 &&
        descriptor->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        descriptor->constraint.string_list) {
        FModeOption = mode;
        for (const SANE_String_Const* item = descriptor->constraint.string_list;
             *item && FModes.size() < static_cast<std::size_t>(kMaxOptions); ++item)
            FModes.emplace_back(*item);
    }

    const int resolution = FindOption(SANE_NAME_SCAN_RESOLUTION);
    descriptor = resolution > 0 ? sane_get_option_descriptor(FHandle.get(), resolution) : nullptr;
    // Resolution is only handled as a single integer or fixed-point word.
    if (IsActive(descriptor) && IsSingleWord(descriptor) &&
        (descriptor->type == SANE_TYPE_INT || descriptor->type == SANE_TYPE_FIXED))
        FResolutionOption = resolution;
}

// The device's info flags are not used. Its status is reported only after the reload, so the
// cached options are current whatever happened.
TGXScanResult TGXScanner::WriteOption(int Index, void* Value) {
    SANE_Int info = 0;
    const SANE_Status status =
        sane_control_option(FHandle.get(), Index, SANE_ACTION_SET_VALUE, Value, &info);
    // Changing one option may change which others there are, or their lists: looked up again
    // whatever the device says, as some forget to say so.
    ReloadOptions();
    return FromSane(status);
}

std::string TGXScanner::Mode() const {
    if (FModeOption < 0)
        return {};
    const SANE_Option_Descriptor* descriptor =
        sane_get_option_descriptor(FHandle.get(), FModeOption);
    if (!descriptor || descriptor->size <= 0)
        return {};
    // One extra zeroed byte keeps the text terminated even if the device fills all of its declared
    // size.
    std::vector<char> value(static_cast<std::size_t>(descriptor->size) + 1, '\0');
    if (sane_control_option(FHandle.get(), FModeOption, SANE_ACTION_GET_VALUE, value.data(),
                            nullptr) != SANE_STATUS_GOOD)
        return {};
    return value.data();
}

TGXScanResult TGXScanner::SetMode(const std::string& Mode) {
    if (!FHandle)
        return Fail(TGXScanStatus::NoDevice, "No scanner is open");
    if (FModeOption < 0)
        return Fail(TGXScanStatus::Unsupported, "The scanner has no mode setting");
    // The mode is checked against the cached list before SetOption looks the option up by name and
    // writes it.
    if (std::find(FModes.begin(), FModes.end(), Mode) == FModes.end())
        return Fail(TGXScanStatus::InvalidValue, "The scanner has no mode \"" + Mode + "\"");
    return SetOption(SANE_NAME_SCAN_MODE, Mode);
}

// The result is sorted and without duplicates, and empty when there is no active resolution
// option.
std::vector<int> TGXScanner::Resolutions() const {
    std::vector<int> result;
    const SANE_Option_Descriptor* descriptor =
        FResolutionOption > 0 ? sane_get_option_descriptor(FHandle.get(), FResolutionOption)
                              : nullptr;
    if (!IsActive(descriptor))
        return result;
    switch (descriptor->constraint_type) {
    case SANE_CONSTRAINT_WORD_LIST:
        for (SANE_Word word : WordList(descriptor)) {
            const long dpi = std::lround(WordToDpi(descriptor, word));
            if (dpi > 0 && dpi <= std::numeric_limits<int>::max())
                result.push_back(static_cast<int>(dpi));
        }
        break;
    // For a range, both ends are offered, together with each common value strictly inside that the
    // step reaches. For 50 to 1200 in steps of 25, that gives 50, 75, 100, 150 and so on up to
    // 600, then 1200.
    case SANE_CONSTRAINT_RANGE: {
        const SANE_Range* range = descriptor->constraint.range;
        if (!range)
            break;
        const double low = WordToDpi(descriptor, range->min);
        const double high = WordToDpi(descriptor, range->max);
        const double step = WordToDpi(descriptor, range->quant);
        const double first = std::max(1.0, std::ceil(low));
        const double last = std::min<double>(std::floor(high), std::numeric_limits<int>::max());
        if (last < first)
            break;
        result.push_back(static_cast<int>(first));
        result.push_back(static_cast<int>(last));
        for (int dpi : kCommonResolutions) {
            if (dpi <= first || dpi >= last)
                continue;
            // Only values the range's step reaches.
            const double offset = step > 0 ? std::fmod(dpi - low, step) : 0;
            if (offset < 1e-6 || step - offset < 1e-6)
                result.push_back(dpi);
        }
        break;
    }
    // With no list or range, only the current value can be offered.
    default:
        if (const int current = Resolution(); current > 0)
            result.push_back(current);
        break;
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// Returns 0 when there is no resolution option or reading it fails.
int TGXScanner::Resolution() const {
    if (FResolutionOption < 0)
        return 0;
    const SANE_Option_Descriptor* descriptor =
        sane_get_option_descriptor(FHandle.get(), FResolutionOption);
    SANE_Word value = 0;
    if (!descriptor || sane_control_option(FHandle.get(), FResolutionOption, SANE_ACTION_GET_VALUE,
                                           &value, nullptr) != SANE_STATUS_GOOD)
        return 0;
    const long dpi = std::lround(WordToDpi(descriptor, value));
    return dpi > 0 && dpi <= std::numeric_limits<int>::max() ? static_cast<int>(dpi) : 0;
}

// Range bounds are compared in the device's own word, so a fixed-point range works without
// converting back. The range's step is not checked here.
TGXScanResult TGXScanner::SetResolution(int Dpi) {
    if (!FHandle)
        return Fail(TGXScanStatus::NoDevice, "No scanner is open");
    const SANE_Option_Descriptor* descriptor =
        FResolutionOption > 0 ? sane_get_option_descriptor(FHandle.get(), FResolutionOption)
                              : nullptr;
    if (!IsSettable(descriptor))
        return Fail(TGXScanStatus::Unsupported, "The scanner has no resolution setting");
    const TGXScanResult outside = Fail(
        TGXScanStatus::InvalidValue, "The scanner does not offer " + std::to_string(Dpi) + " dpi");
    // Fixed-point words reach 32767 at most.
    if (Dpi <= 0 || (descriptor->type == SANE_TYPE_FIXED && Dpi > 32767))
        return outside;
    SANE_Word value = descriptor->type == SANE_TYPE_FIXED ? SANE_FIX(Dpi) : Dpi;
    if (descriptor->constraint_type == SANE_CONSTRAINT_RANGE && descriptor->constraint.range) {
        const SANE_Range* range = descriptor->constraint.range;
        if (value < range->min || value > range->max)
            return outside;
    } else if (descriptor->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // The device's own word, so that fixed-point lists match exactly.
        const std::vector<SANE_Word> list = WordList(descriptor);
        // Matches by rounded dpi, so a fixed-point entry such as 299.9 matches 300. The device's
        // own word is then written.
        const auto entry = std::find_if(list.begin(), list.end(), [&](SANE_Word Word) {
            return std::lround(WordToDpi(descriptor, Word)) == Dpi;
        });
        if (entry == list.end())
            return outside;
        value = *entry;
    }
    return WriteOption(FResolutionOption, &value);
}

// Text is turned into the option's own type: a switch word for bool, an integer, a fixed-point
// number below 32768 in size, a terminated string, or nothing for a button.
TGXScanResult TGXScanner::SetOption(const std::string& Name, const std::string& Value) {
    if (!FHandle)
        return Fail(TGXScanStatus::NoDevice, "No scanner is open");
    const int index = FindOption(Name.c_str());
    const SANE_Option_Descriptor* descriptor =
        index > 0 ? sane_get_option_descriptor(FHandle.get(), index) : nullptr;
    if (!descriptor)
        return Fail(TGXScanStatus::Unsupported, "The scanner has no setting \"" + Name + "\"");
    if (!IsSettable(descriptor))
        return Fail(TGXScanStatus::Unsupported,
                    "The scanner's setting \"" + Name + "\" cannot be changed now");
    const TGXScanResult invalid =
        Fail(TGXScanStatus::InvalidValue,
             "\"" + Value + "\" is not a value for the scanner's setting \"" + Name + "\"");

    switch (descriptor->type) {
    case SANE_TYPE_BOOL:
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        if (!IsSingleWord(descriptor))
            return Fail(TGXScanStatus::Unsupported,
                        "The scanner's setting \"" + Name + "\" holds a list of values");
        SANE_Word word = 0;
        if (descriptor->type == SANE_TYPE_BOOL) {
            if (!ParseSwitch(Value, word))
                return invalid;
        } else if (descriptor->type == SANE_TYPE_INT) {
            if (!ParseNumber(Value, word))
                return invalid;
        } else {
            double number = 0;
            // Also refuses NaN, since any comparison with it is false.
            if (!ParseNumber(Value, number) || !(std::fabs(number) < 32768.0))
                return invalid;
            word = SANE_FIX(number);
        }
        return WriteOption(index, &word);
    }
    case SANE_TYPE_STRING: {
        // The text needs room for its terminator: a size of 8 takes at most 7 characters.
        if (descriptor->size <= 0 || Value.size() >= static_cast<std::size_t>(descriptor->size))
            return invalid;
        std::vector<char> text(static_cast<std::size_t>(descriptor->size), '\0');
        std::copy(Value.begin(), Value.end(), text.begin());
        return WriteOption(index, text.data());
    }
    case SANE_TYPE_BUTTON:
        return WriteOption(index, nullptr);
    default:
        return Fail(TGXScanStatus::Unsupported,
                    "The scanner's setting \"" + Name + "\" cannot be changed here");
    }
}

// This is the device's estimate before a scan starts. Height is -1 when the device does not know
// it; Width and Height are left unchanged on failure.
TGXScanResult TGXScanner::EstimatedSize(std::int32_t& Width, std::int32_t& Height) const {
    if (!FHandle)
        return Fail(TGXScanStatus::NoDevice, "No scanner is open");
    SANE_Parameters parameters{};
    if (const SANE_Status status = sane_get_parameters(FHandle.get(), &parameters);
        status != SANE_STATUS_GOOD)
        return FromSane(status);
    if (parameters.pixels_per_line <= 0 || parameters.lines == 0 || parameters.lines < -1)
        return Fail(TGXScanStatus::BadData, "The scanner reported an impossible picture size");
    Width = parameters.pixels_per_line;
    Height = parameters.lines;
    return {};
}

// Out is only replaced once every frame has been read and Finish succeeds. Cancel is checked
// before each frame and each read, so a cancel takes effect once the current read returns.
TGXScanResult TGXScanner::Scan(TGXPixelBuffer& Out, const TProgress& Progress,
                               const std::atomic<bool>& Cancel) {
    if (!FHandle)
        return Fail(TGXScanStatus::NoDevice, "No scanner is open");
    if (Cancel)
        return Cancelled();
    SANE_Handle handle = FHandle.get();
    // Refused before the device starts when its own estimate is too large already.
    if (SANE_Parameters estimate{};
        sane_get_parameters(handle, &estimate) == SANE_STATUS_GOOD &&
        GXExceedsScanLimit(estimate.pixels_per_line, estimate.lines, FPixelLimit))
        return TooLarge();
    // Made only after the checks above: from here on every return, including success, ends the
    // scan on the device.
    const TScanEnd end(handle);
    TGXScanAssembler picture(FPixelLimit);
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kReadSize]);
    if (!buffer)
        return Fail(TGXScanStatus::NoMemory, "There is not enough memory for the scan");

    double shown = 0;
    // Progress is passed on only when it grows, so the callback never sees the value go back.
    auto report = [&](double Fraction) {
        if (Progress && Fraction > shown) {
            shown = Fraction;
            Progress(Fraction);
        }
    };
    // Each frame starts the device again and reads its parameters after the start, as only then
    // are they final. The loop ends on the frame the device marks as last.
    for (int frame = 0;; ++frame) {
        if (Cancel)
            return Cancelled();
        if (const SANE_Status status = sane_start(handle); status != SANE_STATUS_GOOD)
            return FromSane(status);
        SANE_Parameters parameters{};
        if (const SANE_Status status = sane_get_parameters(handle, &parameters);
            status != SANE_STATUS_GOOD)
            return FromSane(status);
        if (TGXScanResult result = picture.BeginFrame(parameters, frame); !result)
            return result;
        // Channel passes split the progress into thirds. Halfway through the second pass, (1 +
        // 0.5) / 3 gives 0.5.
        const double passes = picture.ChannelFrames() ? 3 : 1;
        for (;;) {
            if (Cancel)
                return Cancelled();
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(handle, buffer.get(), static_cast<SANE_Int>(kReadSize), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return FromSane(status);
            // A length outside the buffer would make Feed read past it, so it is refused.
            if (length < 0 || static_cast<std::size_t>(length) > kReadSize)
                return Fail(TGXScanStatus::BadData, "The scanner sent more data than asked for");
            if (TGXScanResult result = picture.Feed(buffer.get(), static_cast<std::size_t>(length));
                !result)
                return result;
            report(std::min(1.0, (frame + picture.FrameFraction()) / passes));
        }
        if (parameters.last_frame)
            break;
    }
    // The final 1.0 is reported only after the picture has been handed over.
    if (TGXScanResult result = picture.Finish(Out); !result)
        return result;
    report(1.0);
    return {};
}
