/*
 * Builds test files inside a temporary directory owned by each object, and reads or patches them
 * with raw POSIX calls. TempFiles::make writes the given bytes. makeSparse and makeHuge create an
 * empty file through make and then extend it by truncation. makeHuge can fall back to a second
 * directory under /dev/shm, which is created on first need and kept in tmpfs_ for the object's
 * life. makesHoles probes the file system using makeSparse and writeAt, while the free functions
 * open and close the file on every call.
 */
#include "testfiles.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TempFiles::TempFiles()
{
    // Every later path is built on dir_, so an object without a usable directory is refused at
    // construction.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary directory");
}

std::string TempFiles::path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

std::string TempFiles::make(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string p = path(name);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + p);
    size_t done = 0;
    // The loop is needed because write may accept fewer bytes than asked; a write returning zero
    // or an error ends it.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return p;
}

std::string TempFiles::makeSparse(const std::string& name, int64_t size)
{
    const std::string p = make(name, {});
    if (::truncate(p.c_str(), off_t(size)) != 0)
        throw std::runtime_error("cannot size " + p);
    return p;
}

std::string TempFiles::makeHuge(const std::string& name, int64_t size)
{
    const std::string p = make(name, {});
    // When the temporary directory's file system refuses the size, the half-made file there is
    // removed before the tmpfs is tried.
    if (::truncate(p.c_str(), off_t(size)) == 0)
        return p;
    ::unlink(p.c_str());
    // The tmpfs directory is made once and reused by later huge files; any failure from here on
    // yields an empty string rather than an exception.
    if (!tmpfs_)
        tmpfs_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vextest-XXXXXX"));
    if (!tmpfs_->isValid())
        return {};
    const std::string q = tmpfs_->path().toStdString() + "/" + name;
    const int fd = ::open(q.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return {};
    const bool sized = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    if (!sized) {
        ::unlink(q.c_str());
        return {};
    }
    return q;
}

bool TempFiles::makesHoles()
{
    // One byte far into an empty file: a file system with holes reports the
    // data no earlier than its block.
    const int64_t at = int64_t(1) << 20;
    // With at = 1 MiB, this is a 2 MiB file whose only written byte sits at offset 1048576, so
    // SEEK_DATA from 0 returns more than 0 only when the first megabyte is a hole.
    const std::string p = makeSparse(".holes", 2 * at);
    writeAt(p, at, {1});
    const int fd = ::open(p.c_str(), O_RDONLY);
    const off_t data = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_DATA);
    if (fd >= 0)
        ::close(fd);
    ::unlink(p.c_str());
    // An open or lseek failure gives -1, and a file system without holes reports data at 0; both
    // give false.
    return data > 0;
}

std::vector<uint8_t> readAt(const std::string& path, int64_t offset, size_t count)
{
    std::vector<uint8_t> out(count);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    const ssize_t n = ::pread(fd, out.data(), count, off_t(offset));
    ::close(fd);
    // A failed read, or one at or past end of file, gives an empty vector; a short read trims the
    // vector to what was read.
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return readAt(path, 0, size_t(st.st_size));
}

void writeAt(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    ::close(fd);
    if (n != ssize_t(bytes.size()))
        throw std::runtime_error("short write to " + path);
}

QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromLatin1(e.what());
    }
    return {};
}

std::vector<uint8_t> pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    // Seed 0 gives state 1 instead of 0, which the xorshift steps would keep at zero; each byte is
    // the low 8 bits of the state.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return out;
}

} // namespace testsupport
