#pragma once
// Files for tests, made in a temporary directory that goes with the object.
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class TempFiles {
public:
    TempFiles();
    // A file holding exactly these bytes.
    std::string make(const std::string& name, const std::vector<uint8_t>& bytes);
    // A sparse file of the given size (zeros), optionally with bytes planted.
    std::string makeSparse(const std::string& name, int64_t size);
    // The same for sizes up to 2^63 - 1: in the temporary directory when its
    // file system takes the size, else on a tmpfs (/dev/shm), which does.
    // Empty when no file system here takes it.
    std::string makeHuge(const std::string& name, int64_t size);
    std::string path(const std::string& name) const;
    // Whether this directory's file system keeps holes in sparse files and
    // tells where they are (SEEK_DATA); tests of hole skipping skip without.
    bool makesHoles();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> tmpfs_;
};

std::vector<uint8_t> readAll(const std::string& path);
// Plain POSIX reads, bypassing everything of ours.
std::vector<uint8_t> readAt(const std::string& path, int64_t offset, size_t count);
void writeAt(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> pattern(size_t size, uint32_t seed = 1);
// The text of the failure the call raises, or empty when it raises none.
QString failureOf(const std::function<void()>& call);

} // namespace testsupport
