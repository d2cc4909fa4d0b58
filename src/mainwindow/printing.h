#pragma once
#include "util/bitmap.h"

#include <QSize>
#include <QString>

class QPainter;
class QPrinter;

namespace QV::printing {

// One sheet on a canvas already begun: the header centred in its band and
// clipped to it, the footer in black in its band, and the bitmap scaled and
// centred. page is the printable area in device pixels. device stands in for
// the canvas's device when given (tests); message shows device errors.
void printPage(QPainter& canvas, QSize page, const QV::util::BitmapPtr& bitmap, const QString& header,
               const QString& footer, const QV::util::Bitmap::MessageFn& message = {},
               QV::util::Bitmap::PrintDevice* device = nullptr);

// Prints the bitmap on one sheet of the printer: the job is titled title, the
// header is path and the footer is title followed by legalNotice. Throws
// QV::util::Error when the printer cannot start the document.
void printView(QPrinter& printer, const QV::util::BitmapPtr& bitmap, const QString& path, const QString& title,
               const QString& legalNotice, const QV::util::Bitmap::MessageFn& message = {});

inline constexpr const char* PrinterError = "Can't start printing";

} // namespace QV::printing
