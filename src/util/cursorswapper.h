#pragma once
#include "util/nocopy.h"

#include <QGuiApplication>

namespace QV::util {

// Shows a cursor shape for the life of the object, then the previous one,
// however the scope ends.
class CursorSwapper : NoCopy {
public:
    explicit CursorSwapper(Qt::CursorShape shape = Qt::WaitCursor)
    {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~CursorSwapper() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace QV::util
