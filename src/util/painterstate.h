#pragma once
#include <QPainter>

namespace QV::util {

// Saves a painter's state and restores it however the painting ends: a cell
// whose byte cannot be read leaves by an exception.
class PainterState {
public:
    explicit PainterState(QPainter& painter)
        : painter_(painter)
    {
        painter_.save();
    }
    ~PainterState() { painter_.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& painter_;
};

} // namespace QV::util
