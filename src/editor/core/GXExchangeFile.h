#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <string>

// The exchange file through which a host program hands us a picture to edit and takes the
// result back. All numbers are 32-bit little-endian:
//   0 "PSPF"   4 header size (32)   8 version (3)   12, 16 reserved (0)
//   20 width   24 height   28 row stride   32 bytes per pixel   36 rows, top first
// Each pixel starts with its red, green and blue bytes; any further bytes are unused.

// The most pixels an exchange file may hold: the limit of every other picture file.
constexpr std::int64_t GXMaxExchangePixels = 500'000'000;
// Where the rows start.
constexpr std::int64_t GXExchangeHeaderSize = 36;

enum class TGXExchangeStatus {
    Ok,
    CantOpen,        // the file can't be opened, read or written
    NotExchangeFile, // wrong signature or version, impossible sizes, or cut short
    TooLarge,        // beyond the pixel limit
    OutOfMemory,     // the memory for the pixels can't be had
    BadPixels        // nothing that can be written: not fmtBGR24, or empty
};

struct TGXExchangeResult {
    TGXExchangeStatus Status = TGXExchangeStatus::Ok;
    std::string Message; // one line in English, without a trailing full stop

    explicit operator bool() const { return Status == TGXExchangeStatus::Ok; }
};

// Whether FileName starts with the exchange file signature, whatever follows: a host meant it
// for us even when the rest is broken.
bool GXHasExchangeSignature(const std::string& FileName);

// Whether FileName is an exchange file that ReadExchange would take, judged by its header
// and length alone. The file is only ever opened for reading.
bool GXIsExchangeFile(const std::string& FileName);

// Reads the picture of an exchange file into Pixels (fmtBGR24, origin 0, 0), opening it for
// reading only. Every size is checked before memory is asked for. A file refused by its header
// leaves Pixels as it was; a failure after that (no memory, the file cut meanwhile) empties it.
TGXExchangeResult ReadExchange(const std::string& FileName, TGXPixelBuffer& Pixels);

// Writes fmtBGR24 Pixels back into the existing exchange file FileName, 3 bytes per pixel,
// rows padded to 4 bytes, and cuts the file to its exact length. The file is rewritten in
// place: the host owns it and may hold it open, so it must stay the same file. Success only
// once every byte is written and synced.
TGXExchangeResult WriteExchange(const std::string& FileName, const TGXPixels& Pixels);
