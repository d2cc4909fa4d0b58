/*
 * Puts a shared bitmap onto a print device. The device must first report that it can stretch
 * bitmaps; then the image is converted to 32-bit RGB and drawn stretched into the target
 * rectangle. PainterDevice adapts a QPainter to the PrintDevice interface, and the second
 * PrintBitmap overload accepts any PrintDevice. Device failures go to a caller-supplied message
 * function, or to a modal message box when none is given.
 */
#include "util/bitmap.h"

#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>

namespace QV::util {

bool Bitmap::PainterDevice::canStretchBitmaps() const
{
    const QPaintEngine* engine = canvas_.paintEngine();
    // Stretching needs an active painter whose engine supports pixmap transforms.
    return canvas_.isActive() && engine && engine->hasFeature(QPaintEngine::PixmapTransform);
}

bool Bitmap::PainterDevice::stretchBitmap(const QRect& target, const QImage& image)
{
    if (!canvas_.isActive())
        return false;
    canvas_.drawImage(target, image, image.rect());
    return true;
}

void Bitmap::showDeviceError(const QString& text, const MessageFn& message)
{
    const QString caption = QString::fromLatin1(DeviceErrorCaption);
    if (message) {
        message(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    // exec() blocks until the user closes the box.
    box.exec();
}

void Bitmap::PrintBitmap(QPainter& canvas, const QRect& rect, Ptr bitmap, const MessageFn& message)
{
    PainterDevice device(canvas);
    PrintBitmap(device, rect, std::move(bitmap), message);
}

void Bitmap::PrintBitmap(PrintDevice& device, const QRect& rect, Ptr bitmap, const MessageFn& message)
{
    // The capability check comes before the null check, so a device that cannot stretch reports an
    // error even for an empty bitmap.
    if (!device.canStretchBitmaps()) {
        showDeviceError(QString::fromLatin1(NoRasterText), message);
        return;
    }
    // Direct red-green-blue pixels, whatever the bitmap's own layout; a
    // bitmap that cannot be converted prints nothing and says nothing.
    if (!bitmap || bitmap->isNull())
        return;
    const QImage pixels = bitmap->convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        return;
    if (!device.stretchBitmap(rect, pixels))
        showDeviceError(QString::fromLatin1(StretchFailedText), message);
}

} // namespace QV::util
