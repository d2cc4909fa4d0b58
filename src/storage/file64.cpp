#include "storage/file64.h"

#include "storage/dll_loader.h"
#include "util/error.h"

#include <algorithm>
#include <cerrno>

namespace QV::util {

namespace {
[[noreturn]] void fail(const char* text) { throw Error(text); }

// The count a window read holds of the file as measured at open: bytes that
// grew on behind the size are not the file's.
int32_t heldOf(int32_t got, int64_t start, int64_t size)
{
    return got > 0 && size - start < got ? int32_t(std::max<int64_t>(size - start, 0)) : got;
}
} // namespace

File64::File64Imp::File64Imp(const std::string& path, bool readOnly)
    : driver_(DllLoader::current())
    , path_(path)
{
    if (!driver_ || !driver_->complete()) {
        if (driver_ && driver_->missingDriverHook)
            driver_->missingDriverHook(DllLoader::MissingText, DllLoader::MissingCaption);
        driver_ = nullptr;
        fail(errors::CantOpen);
    }
    const int32_t flags = QV_ACCESS_RAW | (readOnly ? QV_ACCESS_READ : QV_ACCESS_READWRITE);
    handle_ = driver_->open(path.c_str(), flags, 0);
    size_ = driver_->seek(handle_, 0, QV_SEEK_END);
    windowStart_ = driver_->seek(handle_, 0, QV_SEEK_SET);
    validLength_ = 0;
    buffer_ = std::make_unique<uint8_t[]>(File64::WindowSize);
    dirty_ = false;
    // A failed size seek would leave a file of negative size, on which every
    // access fails: that is no open file either.
    if (handle_ > 0 && windowStart_ == 0 && size_ >= 0) {
        identity_ = identify(path);
        validLength_ = heldOf(driver_->read(handle_, buffer_.get(), File64::WindowSize), 0, size_);
        return;
    }
    if (handle_ > 0)
        driver_->close(handle_);
    fail(errors::CantOpen);
}

File64::File64Imp::~File64Imp()
{
    // Nothing may leave a destructor: a failed write-back here is lost to the
    // caller, who had its chance through flush() or reopen().
    try {
        flush();
    } catch (...) {
    }
    if (driver_ && handle_ > 0)
        driver_->close(handle_);
}

int32_t File64::File64Imp::locate(int64_t offset)
{
    if (offset >= size_)
        fail(errors::Seek);
    if (windowStart_ <= offset && offset < windowStart_ + validLength_)
        return int32_t(offset - windowStart_);
    flush();
    errno = 0;
    if (driver_->seek(handle_, offset, QV_SEEK_SET) < 0) {
        lastErrno_ = errno;
        validLength_ = 0;
        fail(errors::Seek);
    }
    windowStart_ = offset;
    validLength_ = heldOf(driver_->read(handle_, buffer_.get(), File64::WindowSize), offset, size_);
    if (validLength_ <= 0) {
        lastErrno_ = errno;
        fail(errors::Read);
    }
    return 0;
}

uint8_t File64::File64Imp::readByte(int64_t offset) { return buffer_[locate(offset)]; }

void File64::File64Imp::writeByte(int64_t offset, uint8_t value)
{
    const int32_t i = locate(offset);
    buffer_[i] = value;
    // Only the changed span goes back: rewriting the whole window would fill
    // the holes of a sparse file around it.
    if (!dirty_) {
        dirtyFirst_ = i;
        dirtyEnd_ = i + 1;
    } else {
        dirtyFirst_ = std::min(dirtyFirst_, i);
        dirtyEnd_ = std::max(dirtyEnd_, i + 1);
    }
    dirty_ = true;
}

void File64::File64Imp::flush()
{
    if (!dirty_)
        return;
    errno = 0;
    if (driver_->seek(handle_, windowStart_ + dirtyFirst_, QV_SEEK_SET) < 0)
        failWithReason(errors::Seek, errno);
    // A short write is not success: write the rest until the whole span is
    // down, and report a write that makes no progress.
    int32_t done = dirtyFirst_;
    while (done < dirtyEnd_) {
        errno = 0;
        const int32_t n = driver_->write(handle_, buffer_.get() + done, uint32_t(dirtyEnd_ - done));
        if (n <= 0)
            failWithReason(errors::Write, errno);
        done += n;
    }
    dirty_ = false;
}

void File64::File64Imp::commit()
{
    flush();
    // Errors that only show when the data goes to storage (a full thin disk,
    // a network file system) surface here or nowhere.
    errno = 0;
    if (driver_->commit(handle_) < 0)
        failWithReason(errors::Write, errno);
}

void File64::File64Imp::checkUnchanged() const
{
    if (!identity_)
        return;
    const std::string change = changeSinceOpen(*identity_, size_, path_);
    if (!change.empty())
        throw Error(failureText(errors::Write, path_, change));
}

void File64::File64Imp::failWithReason(const char* text, int errnum)
{
    lastErrno_ = errnum;
    throw Error(failureText(text, path_, systemReason(errnum)));
}

void File64::File64Imp::discardWindow()
{
    validLength_ = 0;
    dirty_ = false;
    dirtyFirst_ = dirtyEnd_ = 0;
}

int64_t File64::File64Imp::nextData(int64_t offset)
{
    if (offset < 0 || offset >= size_)
        return offset;
    const int64_t data = driver_->seek(handle_, offset, QV_SEEK_DATA);
    if (data < offset)
        return offset;
    int64_t next = std::min(data, size_);
    // Changed bytes not yet written back are data the file lacks.
    if (dirty_ && windowStart_ + dirtyEnd_ > offset)
        next = std::min(next, std::max(windowStart_ + dirtyFirst_, offset));
    return next;
}

File64::File64(const std::string& path, bool readOnly)
    : imp_(std::make_unique<File64Imp>(path, readOnly))
{
}

File64::~File64() = default;

void File64::reopen(const std::string& path, bool readOnly)
{
    // Write back first; then open the new object before dropping the old one,
    // so a failure at any step leaves this file on a live, usable object.
    imp_->flush();
    auto fresh = std::make_unique<File64Imp>(path, readOnly);
    imp_ = std::move(fresh);
}

int64_t File64::size() const { return imp_->size(); }

FilePosition File64::begin() const { return FilePosition(imp_.get(), 0); }

FilePosition File64::end() const { return FilePosition(imp_.get(), imp_->size()); }

} // namespace QV::util
