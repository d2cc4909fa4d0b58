// File64 driven by a sequence of reads, writes, flushes, window drops,
// reopens and re-creations decoded from the input, on a real file through
// the real driver, against a model: the file's bytes in memory, the bytes
// on disk, and the window as the file should hold it.
#include "storage/file64.h"
#include "support.h"
#include "util/error.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using QV::util::File64;
// The most bytes a window, in the file or in the model, may hold.
constexpr int64_t Window = File64::WindowSize;

// Whether the file on disk holds exactly these bytes.
bool diskHolds(const std::vector<uint8_t>& bytes)
{
    // Reads the file in 64 KiB chunks and stops at the first chunk that differs. A file longer
    // than the bytes fails on the at + n test, and a shorter one fails on the final length test.
    // The buffer is static, so it stays off the stack and is reused from call to call.
    FILE* f = std::fopen(fuzzsupport::tempFile().c_str(), "rb");
    FUZZ_CHECK(f != nullptr, "cannot read %s back", fuzzsupport::tempFile().c_str());
    static uint8_t chunk[65536];
    size_t at = 0;
    bool same = true;
    size_t n;
    while (same && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        same = at + n <= bytes.size() && std::memcmp(chunk, bytes.data() + at, n) == 0;
        at += n;
    }
    std::fclose(f);
    return same && at == bytes.size();
}

// What the file should be: the bytes a reader sees, the bytes on disk and
// the window that lies between them.
struct Model {
    // The bytes a read should return, with unflushed writes included.
    std::vector<uint8_t> view;
    // The bytes the file on disk should hold once every open window has been flushed.
    std::vector<uint8_t> disk;
    int64_t windowStart = 0;
    // Zero means no window; otherwise the window covers [windowStart, windowStart + validLength).
    int64_t validLength = 0;
    // Set while the window holds writes that have not yet reached disk.
    bool dirty = false;

    int64_t size() const { return int64_t(view.size()); }

    // A file just opened has its window at 0 over min(Window, size) bytes; an empty file has none.
    void open()
    {
        windowStart = 0;
        validLength = std::min(Window, size());
        dirty = false;
    }
    // Copies only the window's range to disk. A write always lands inside the window, because
    // locate first moves the window to it, so this range covers every unsaved byte.
    void flush()
    {
        if (!dirty)
            return;
        std::copy_n(view.begin() + windowStart, validLength, disk.begin() + windowStart);
        dirty = false;
    }
    // False for "file seek error". A window begins at the offset that missed it.
    bool locate(int64_t offset)
    {
        if (offset >= size())
            return false;
        if (windowStart <= offset && offset < windowStart + validLength)
            return true;
        flush();
        if (offset < 0) {
            validLength = 0;
            return false;
        }
        windowStart = offset;
        validLength = std::min(Window, size() - offset);
        return true;
    }
    void discardWindow()
    {
        // Puts the disk copy back over the window's range in view, so unflushed writes are lost,
        // and leaves no window. windowStart is kept, but with validLength 0 it covers nothing.
        std::copy_n(disk.begin() + windowStart, validLength, view.begin() + windowStart);
        validLength = 0;
        dirty = false;
    }
};

// Pairs the real File64 with its model. The file is optional so that it can be destroyed and built
// again while the model carries on.
struct Run {
    Model model;
    std::optional<File64> file;
    bool readOnly = false;

    // Compares the real window with the model's. The start is compared only while the window holds
    // bytes.
    void checkWindow(const char* after)
    {
        const File64::File64Imp& imp = file->imp();
        FUZZ_CHECK(imp.validLength() == model.validLength, "after %s: window holds %d bytes, want %lld", after,
                   imp.validLength(), (long long)model.validLength);
        if (model.validLength > 0)
            FUZZ_CHECK(imp.windowStart() == model.windowStart, "after %s: window at %lld, want %lld", after,
                       (long long)imp.windowStart(), (long long)model.windowStart);
        FUZZ_CHECK(imp.dirty() == model.dirty, "after %s: dirty %d, want %d", after, int(imp.dirty()),
                   int(model.dirty));
    }
    void checkDisk(const char* after)
    {
        FUZZ_CHECK(diskHolds(model.disk), "after %s: the file on disk differs", after);
    }
    void open()
    {
        file.emplace(fuzzsupport::tempFile(), readOnly);
        model.open();
        FUZZ_CHECK(file->size() == model.size(), "size %lld, want %lld", (long long)file->size(),
                   (long long)model.size());
    }

    // The model predicts success before the real read runs. The byte is fetched through a position
    // from begin() or straight from the implementation. The only failure allowed is the Seek
    // error, and only where the model predicted one.
    void read(int64_t offset, bool throughPosition)
    {
        const bool ok = model.locate(offset);
        try {
            const uint8_t b = throughPosition ? (file->begin() + offset).readByte() : file->imp().readByte(offset);
            FUZZ_CHECK(ok, "reading %lld of %lld did not fail", (long long)offset, (long long)model.size());
            FUZZ_CHECK(b == model.view[size_t(offset)], "byte %lld is %02X, want %02X", (long long)offset, b,
                       model.view[size_t(offset)]);
        } catch (const QV::util::Error& e) {
            FUZZ_CHECK(!ok && std::strcmp(e.what(), QV::util::errors::Seek) == 0,
                       "reading %lld of %lld failed with \"%s\"", (long long)offset, (long long)model.size(), e.what());
        }
        checkWindow("a read");
    }
    // The model's byte and dirty flag change only after the real write has succeeded, so a refused
    // write leaves the model untouched.
    void write(int64_t offset, uint8_t value, bool throughPosition)
    {
        const bool ok = model.locate(offset);
        try {
            if (throughPosition)
                (file->begin() + offset).writeByte(value);
            else
                file->imp().writeByte(offset, value);
            FUZZ_CHECK(ok, "writing %lld of %lld did not fail", (long long)offset, (long long)model.size());
            model.view[size_t(offset)] = value;
            model.dirty = true;
        } catch (const QV::util::Error& e) {
            FUZZ_CHECK(!ok && std::strcmp(e.what(), QV::util::errors::Seek) == 0,
                       "writing %lld of %lld failed with \"%s\"", (long long)offset, (long long)model.size(), e.what());
        }
        checkWindow("a write");
    }
};

// Aims at the edges: the window's ends, the file's end, values near INT64_MIN and INT64_MAX, and
// multiples of the window size. Case 0 on an empty file gives 0, which is already past the end.
int64_t pickOffset(FuzzedDataProvider& in, const Model& m)
{
    const int64_t size = m.size();
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return size > 0 ? in.ConsumeIntegralInRange<int64_t>(0, size - 1) : 0;
    case 1: // around the end of the window
        return m.windowStart + m.validLength + in.ConsumeIntegralInRange<int64_t>(-2, 2);
    case 2: // just before the window
        return m.windowStart - in.ConsumeIntegralInRange<int64_t>(1, 2);
    case 3: // around the end of the file
        return size + in.ConsumeIntegralInRange<int64_t>(-3, 2);
    case 4:
        return in.ConsumeBool() ? INT64_MIN + in.ConsumeIntegralInRange<int64_t>(0, 2)
                                : -1 - in.ConsumeIntegralInRange<int64_t>(0, 70000);
    case 5:
        return INT64_MAX - in.ConsumeIntegralInRange<int64_t>(0, 2);
    case 6: // around a multiple of the window size
        return in.ConsumeIntegralInRange<int64_t>(0, 4) * Window + in.ConsumeIntegralInRange<int64_t>(-2, 2);
    default:
        // Anywhere from the window's start up to one byte past a full window.
        return m.windowStart + in.ConsumeIntegralInRange<int64_t>(0, Window);
    }
}

// A small file, a file a byte or two either side of one to three windows (never below 0), or one
// of up to 200000 bytes.
int64_t pickSize(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return in.ConsumeIntegralInRange<int64_t>(0, 300);
    case 1: // a few windows, give or take a byte or two
        return std::max<int64_t>(
            0, in.ConsumeIntegralInRange<int64_t>(1, 3) * Window + in.ConsumeIntegralInRange<int64_t>(-2, 2));
    default:
        return in.ConsumeIntegralInRange<int64_t>(0, 200000);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::useRealDriver();

    FuzzedDataProvider in(data, size);
    Run run;
    const int64_t fileSize = pickSize(in);
    // Setting the low bit keeps the xorshift state non-zero. A zero state would stay zero and fill
    // the file with zeros.
    uint32_t seed = in.ConsumeIntegral<uint32_t>() | 1;
    run.model.view.resize(size_t(fileSize));
    for (uint8_t& b : run.model.view) {
        // The xorshift32 steps, with shifts 13, 17 and 5. Each byte of content is the low byte of
        // the state.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = uint8_t(seed);
    }
    run.model.disk = run.model.view;
    fuzzsupport::writeFile(fuzzsupport::tempFile(), run.model.disk);
    run.readOnly = in.ConsumeBool();
    run.open();
    run.checkWindow("opening");

    // At most 500 steps, ending early once the input runs out.
    for (int step = 0; step < 500 && in.remaining_bytes() > 0; ++step) {
        // Cases 0 and 1 both read, so reads come twice as often as any other operation.
        switch (in.ConsumeIntegralInRange(0, 8)) {
        case 0:
        case 1:
            run.read(pickOffset(in, run.model), in.ConsumeBool());
            break;
        case 2: {
            // A read-only file is never written: the page refuses to.
            const int64_t offset = pickOffset(in, run.model);
            if (run.readOnly)
                run.read(offset, false);
            else
                run.write(offset, in.ConsumeIntegral<uint8_t>(), in.ConsumeBool());
            break;
        }
        case 3: { // a run of neighbouring bytes, forwards or backwards
            const int64_t from = pickOffset(in, run.model);
            const int count = in.ConsumeIntegralInRange(1, 80);
            const bool backwards = in.ConsumeBool();
            const bool writing = !run.readOnly && in.ConsumeBool();
            for (int i = 0; i < count; ++i) {
                const int64_t d = backwards ? -i : i;
                // Ends the run before from + d would overflow. For example, from INT64_MAX - 1
                // going forwards stops at i = 2.
                if ((d > 0 && from > INT64_MAX - d) || (d < 0 && from < INT64_MIN - d))
                    break;
                if (writing)
                    run.write(from + d, uint8_t(uint64_t(from + d) + 1), false);
                else
                    run.read(from + d, false);
            }
            break;
        }
        case 4:
            // The file and the model flush together, and then both the window state and the disk
            // contents are compared.
            run.file->imp().flush();
            run.model.flush();
            run.checkWindow("a flush");
            run.checkDisk("a flush");
            break;
        case 5:
            run.file->imp().discardWindow();
            run.model.discardWindow();
            run.checkWindow("dropping the window");
            run.checkDisk("dropping the window");
            break;
        case 6:
            // After a reopen the model expects the dirty window on disk and a fresh window at 0.
            run.readOnly = in.ConsumeBool();
            run.file->reopen(fuzzsupport::tempFile(), run.readOnly);
            run.model.flush();
            run.checkDisk("a reopen");
            run.model.open();
            run.checkWindow("a reopen");
            FUZZ_CHECK(run.file->size() == run.model.size(), "size after a reopen");
            break;
        case 7:
            // Destroying the File64 must leave its pending writes on disk.
            run.file.reset();
            run.model.flush();
            run.checkDisk("closing");
            run.open();
            run.checkWindow("opening again");
            break;
        default:
            // end() must stand at the file's size.
            FUZZ_CHECK(run.file->end().offset() == run.model.size(), "end() at %lld",
                       (long long)run.file->end().offset());
            break;
        }
    }
    // The last close must save every byte, so nothing in view may differ from disk.
    run.file.reset();
    run.model.flush();
    run.checkDisk("the end");
    FUZZ_CHECK(run.model.disk == run.model.view, "unsaved bytes left in the model");
    return 0;
}
