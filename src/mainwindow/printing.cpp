#include "mainwindow/printing.h"

#include "mainwindow/print_layout.h"
#include "util/error.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

namespace QV::printing {

namespace {

// Text clipped to its band, its top-left corner at origin.
void drawBandText(QPainter& canvas, const QRect& band, QPoint origin, const QString& text)
{
    canvas.save();
    canvas.setClipRect(band);
    canvas.drawText(origin.x(), origin.y() + canvas.fontMetrics().ascent(), text);
    canvas.restore();
}

QSize textSize(QPainter& canvas, const QString& text)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

} // namespace

void printPage(QPainter& canvas, QSize page, const QV::util::BitmapPtr& bitmap, const QString& header,
               const QString& footer, const QV::util::Bitmap::MessageFn& message, QV::util::Bitmap::PrintDevice* device)
{
    const QSize picture = bitmap ? bitmap->size() : QSize();
    const QRect target = pictureRect(page, picture);

    // The header keeps whatever colour the canvas has; only the footer is set.
    const QRect top = headerBand(page);
    drawBandText(canvas, top, headerTextOrigin(top, textSize(canvas, header)), header);

    const QRect bottom = footerBand(page);
    const QSize footerSize = textSize(canvas, footer);
    canvas.setPen(Qt::black);
    drawBandText(canvas, bottom, footerTextOrigin(bottom, footerSize), footer);

    // Plain source copy where the device knows composition; the picture is
    // opaque, so elsewhere the default gives the same pixels.
    if (canvas.paintEngine() && canvas.paintEngine()->hasFeature(QPaintEngine::PorterDuff))
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
    if (device)
        QV::util::Bitmap::PrintBitmap(*device, target, bitmap, message);
    else
        QV::util::Bitmap::PrintBitmap(canvas, target, bitmap, message);
}

void printView(QPrinter& printer, const QV::util::BitmapPtr& bitmap, const QString& path, const QString& title,
               const QString& legalNotice, const QV::util::Bitmap::MessageFn& message)
{
    printer.setDocName(title);
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw QV::util::Error(PrinterError);
    const QSize page(printer.width(), printer.height());
    printPage(canvas, page, bitmap, path, title + legalNotice, message);
    canvas.end();
}

} // namespace QV::printing
