#pragma once
#include "storage/file64.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

// The pending edits of one file: new byte values by offset, smallest first.
// There is no other modified flag: a file is modified while this is not empty.
class EditMap {
public:
    using Map = std::map<int64_t, uint8_t>;
    using const_iterator = Map::const_iterator;

    bool isEdited(int64_t offset) const { return edits_.count(offset) != 0; }
    std::optional<uint8_t> find(int64_t offset) const;
    void setEdit(int64_t offset, uint8_t value) { edits_[offset] = value; }
    int removeEdit(int64_t offset) { return int(edits_.erase(offset)); }
    bool hasEdits() const { return !edits_.empty(); }
    int64_t editCount() const { return int64_t(edits_.size()); }
    void clearEdits() { edits_.clear(); }

    // The n-th edit in ascending offset order, from 0; n must be below editCount().
    std::pair<int64_t, uint8_t> nthEdit(int64_t n) const;
    // Position of the offset's edit in ascending order, or none.
    std::optional<int64_t> editIndex(int64_t offset) const;

    const_iterator begin() const { return edits_.begin(); }
    const_iterator end() const { return edits_.end(); }

private:
    Map edits_;
};

// The file as the user sees it: a file, its size at opening and its edits.
namespace QV::edits {

// The pending edit's value, else the file's byte. Throws "assertion failure"
// for an offset not below fileSize.
uint8_t effectiveByte(const EditMap& map, QV::util::File64& file, int64_t fileSize, int64_t offset);
// The file's byte, ignoring pending edits.
uint8_t originalByte(QV::util::File64& file, int64_t offset);
// A typed byte: back to the file's value removes the edit, anything else records it.
void recordByte(EditMap& map, QV::util::File64& file, int64_t offset, uint8_t value);

} // namespace QV::edits
