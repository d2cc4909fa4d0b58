#pragma once
// A fuzz input read as text the ways it can reach a parser: as UTF-8, as
// Latin-1, and as raw UTF-16 units.
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>

template <class Check>
void forEachReading(const uint8_t* data, size_t size, Check check)
{
    const char* chars = reinterpret_cast<const char*>(data);
    check(QString::fromUtf8(chars, qsizetype(size)));
    check(QString::fromLatin1(chars, qsizetype(size)));
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    check(QString::fromUtf16(units.data(), qsizetype(units.size())));
}
