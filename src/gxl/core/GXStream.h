#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A positioned byte stream: what the settings tree reads from and writes to.
class TGXStream {
public:
    virtual ~TGXStream() = default;

    // Reads up to Count bytes at the position and advances; returns the bytes read.
    virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
    // Writes Count bytes at the position and advances; false when not all could be written.
    virtual bool Write(const void* Buffer, std::size_t Count) = 0;
    // Moves to Position; false (position unchanged) when it lies outside 0..Size.
    virtual bool Seek(std::int64_t Position) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;

    // Reads exactly Count bytes or fails.
    bool ReadExact(void* Buffer, std::size_t Count) { return Read(Buffer, Count) == Count; }
};

class TGXMemoryStream final : public TGXStream {
public:
    TGXMemoryStream() = default;
    explicit TGXMemoryStream(std::vector<std::uint8_t> Data) : FData(std::move(Data)) {}

    std::size_t Read(void* Buffer, std::size_t Count) override;
    bool Write(const void* Buffer, std::size_t Count) override;
    bool Seek(std::int64_t Position) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(FPosition); }
    std::int64_t Size() const override { return static_cast<std::int64_t>(FData.size()); }

    const std::vector<std::uint8_t>& Data() const { return FData; }

private:
    std::vector<std::uint8_t> FData;
    std::size_t FPosition = 0;
};

// A read-only file, read with pread so that no other user of the descriptor disturbs it.
class TGXFileReadStream final : public TGXStream {
public:
    ~TGXFileReadStream() override;
    TGXFileReadStream(const TGXFileReadStream&) = delete;
    TGXFileReadStream& operator=(const TGXFileReadStream&) = delete;

    // Null when the file can't be opened or is not a regular file (a pipe or device given in
    // its place never blocks); Error then receives why (see GXFileErrorText).
    static std::unique_ptr<TGXFileReadStream> Open(const std::string& FileName,
                                                   int* Error = nullptr);

    std::size_t Read(void* Buffer, std::size_t Count) override;
    bool Write(const void*, std::size_t) override { return false; }
    bool Seek(std::int64_t Position) override;
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return FSize; }

private:
    TGXFileReadStream(int Handle, std::int64_t Size) : FHandle(Handle), FSize(Size) {}

    int FHandle;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
};
