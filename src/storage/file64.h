#pragma once
#include "storage/file_identity.h"
#include "util/nocopy.h"

#include <cstdint>
#include <memory>
#include <string>

class DllLoader;

namespace QV::util {

class FilePosition;

// One open file, addressed by signed 64-bit offsets through a single window
// of 65,536 bytes that starts at the offset that missed it.
class File64 : NoCopy {
public:
    class File64Imp;
    static constexpr int32_t WindowSize = 0x10000;

    // path: 8-bit string as the file system spells it. Throws "Can't open file".
    File64(const std::string& path, bool readOnly);
    ~File64();

    // Writes back, closes and opens again; measures the size afresh.
    void reopen(const std::string& path, bool readOnly);

    int64_t size() const;
    FilePosition begin() const;
    FilePosition end() const;
    File64Imp& imp() const { return *imp_; }

private:
    std::unique_ptr<File64Imp> imp_;
};

class File64::File64Imp : NoCopy {
public:
    File64Imp(const std::string& path, bool readOnly);
    ~File64Imp();

    uint8_t readByte(int64_t offset);
    void writeByte(int64_t offset, uint8_t value);
    // Writes back the changed span of the window if dirty.
    void flush();
    // Writes back, then asks the driver to bring the file to storage. Failures
    // name the path and the system's reason below the fixed text.
    void commit();
    // Raises "file write error" when the path no longer names the file that
    // was opened, or its size changed since.
    void checkUnchanged() const;
    // Moves the window if needed; returns the offset's index in the window.
    int32_t locate(int64_t offset);
    // Drops the window, written back or not, so the next access reads the
    // file as it is now.
    void discardWindow();
    // The first offset at or after this one where the file may hold other
    // bytes than zeros, or size() when only a hole follows. Where the driver
    // cannot tell, the offset itself: a caller never skips bytes it should
    // read. The window stays as it is.
    int64_t nextData(int64_t offset);

    int64_t size() const { return size_; }
    int64_t windowStart() const { return windowStart_; }
    int32_t validLength() const { return validLength_; }
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    // The system's error number of the last failed driver call, 0 if none.
    int lastErrno() const { return lastErrno_; }
    const uint8_t* windowData() const { return buffer_.get(); }

private:
    [[noreturn]] void failWithReason(const char* text, int errnum);

    DllLoader* driver_;
    std::string path_;
    std::optional<FileIdentity> identity_;
    int32_t handle_ = -1;
    int64_t size_ = 0;
    int64_t windowStart_ = 0;
    int32_t validLength_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    bool dirty_ = false;
    int lastErrno_ = 0;
    // The changed bytes of the window: [dirtyFirst_, dirtyEnd_).
    int32_t dirtyFirst_ = 0;
    int32_t dirtyEnd_ = 0;
};

// A copyable name of one byte of a file. Arithmetic never checks bounds; only
// reading and writing through the position do. Positions made before a
// reopen of their file must not be used after it.
class FilePosition {
public:
    FilePosition() = default;
    FilePosition(File64::File64Imp* imp, int64_t offset)
        : imp_(imp)
        , offset_(offset)
    {
    }

    int64_t offset() const { return offset_; }
    void setOffset(int64_t offset) { offset_ = offset; }
    File64::File64Imp* imp() const { return imp_; }

    uint8_t readByte() const { return imp_->readByte(offset_); }
    void writeByte(uint8_t value) const { imp_->writeByte(offset_, value); }

    FilePosition operator+(int64_t n) const { return FilePosition(imp_, offset_ + n); }
    FilePosition operator-(int64_t n) const { return FilePosition(imp_, offset_ - n); }
    FilePosition& operator+=(int64_t n)
    {
        offset_ += n;
        return *this;
    }
    FilePosition& operator-=(int64_t n)
    {
        offset_ -= n;
        return *this;
    }
    FilePosition& operator++()
    {
        ++offset_;
        return *this;
    }
    FilePosition operator++(int)
    {
        FilePosition old = *this;
        ++offset_;
        return old;
    }
    bool operator==(const FilePosition& o) const { return imp_ == o.imp_ && offset_ == o.offset_; }
    bool operator!=(const FilePosition& o) const { return !(*this == o); }

private:
    File64::File64Imp* imp_ = nullptr;
    int64_t offset_ = 0;
};

} // namespace QV::util
