#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A project file is a JPEG whose first 16 bytes are XOR-ed with one mask byte, so that other
// programs don't take it for a plain picture. Only a JPEG with a JFIF or Exif marker is
// masked; any other stays a plain JPEG that every viewer reads. Both work on bytes in memory:
// the user's file itself is never changed when it is opened.

constexpr std::uint8_t GXProjectHeaderMask = 0x5A;
constexpr std::size_t GXProjectHeaderSize = 16;

// When Data is longer than the header and its masked header unmasks to a JFIF or Exif JPEG
// header, unmasks it and returns true; otherwise leaves Data alone.
bool GXUnmaskProjectHeader(std::span<std::uint8_t> Data);

// When Data is longer than the header and starts with a JFIF or Exif JPEG header, masks it
// and returns true; otherwise leaves Data alone.
bool GXMaskProjectHeader(std::span<std::uint8_t> Data);
