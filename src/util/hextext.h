#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace QV::util {

// A 64-bit offset as its high and low 32 bits in 8 upper-case digits each,
// one space between: 00000001 0000ABCD.
QString offsetText(int64_t offset);
// Offset texts in each hex digit repeated: a column that holds all of them
// holds any offset whatever the font's digit widths.
QStringList widestOffsetTexts();
// A byte in 2 upper-case digits: 0A.
QString byteText(uint8_t byte);

} // namespace QV::util
