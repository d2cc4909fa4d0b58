/*
 * Keeps the pending byte edits of a file in a map ordered by offset, answers lookups and rank
 * queries on them, and combines them with the file's own bytes to give what the user sees.
 * recordByte compares each typed byte with the file's original, so the map holds only bytes that
 * really differ.
 */
#include "edits/edit_map.h"

#include "util/error.h"

#include <iterator>

std::optional<uint8_t> EditMap::find(int64_t offset) const
{
    const auto it = edits_.find(offset);
    if (it == edits_.end())
        return std::nullopt;
    return it->second;
}

std::pair<int64_t, uint8_t> EditMap::nthEdit(int64_t n) const
{
    if (n < 0 || n >= editCount())
        throw QV::util::Error(QV::util::errors::Assertion);
    // std::next on a map walks n nodes one by one; e.g. edits at 5, 9 and 40 with n = 2 give (40,
    // its value).
    const auto it = std::next(edits_.begin(), n);
    return {it->first, it->second};
}

std::optional<int64_t> EditMap::editIndex(int64_t offset) const
{
    const auto it = edits_.find(offset);
    if (it == edits_.end())
        return std::nullopt;
    return int64_t(std::distance(edits_.begin(), it));
}

namespace QV::edits {

uint8_t effectiveByte(const EditMap& map, QV::util::File64& file, int64_t fileSize, int64_t offset)
{
    if (offset >= fileSize)
        throw QV::util::Error(QV::util::errors::Assertion);
    if (const auto edit = map.find(offset))
        return *edit;
    return (file.begin() + offset).readByte();
}

uint8_t originalByte(QV::util::File64& file, int64_t offset) { return (file.begin() + offset).readByte(); }

void recordByte(EditMap& map, QV::util::File64& file, int64_t offset, uint8_t value)
{
    // Typing 0x41 over a file byte that is 0x41 erases any edit there instead of storing one that
    // changes nothing.
    if (value == originalByte(file, offset))
        map.removeEdit(offset);
    else
        map.setEdit(offset, value);
}

} // namespace QV::edits
