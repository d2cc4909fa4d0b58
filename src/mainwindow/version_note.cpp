// The program's file version, kept in a note of the executable so that the
// about box can read it from the file without running anything.
#include "mainwindow/version_info.h"

#include <cstdint>

namespace {

struct VersionNote {
    uint32_t nameSize;
    uint32_t descSize;
    uint32_t type;
    char name[12];
    uint32_t versionHigh; // major << 16 | minor
    uint32_t versionLow; // patch << 16 | build
};
static_assert(sizeof(VersionNote) == 12 + 12 + 8);

[[gnu::used, gnu::section(".note.vexversion"), gnu::aligned(4)]] const VersionNote versionNote = {
    10,
    8,
    QV::versioninfo::NoteType,
    "Vexilator",
    (uint32_t(VEX_VERSION_MAJOR) << 16) | uint32_t(VEX_VERSION_MINOR),
    (uint32_t(VEX_VERSION_PATCH) << 16) | uint32_t(VEX_VERSION_TWEAK),
};

} // namespace
