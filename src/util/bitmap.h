#pragma once
#include "util/sharedptr.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace QV::util {

// Bitmaps travel in reference-counted pointers; this class holds their
// deleter and the routine that puts one on a printer.
class Bitmap {
public:
    struct BitmapDeleter {
        void operator()(QImage* image) const { delete image; }
    };
    using Ptr = SharedPtr<QImage, BitmapDeleter>;

    // What PrintBitmap needs of the device behind a canvas.
    class PrintDevice {
    public:
        virtual ~PrintDevice() = default;
        // Whether the device can draw a bitmap stretched to any rectangle.
        virtual bool canStretchBitmaps() const = 0;
        // Draws the whole image stretched into target; false when the device
        // refused.
        virtual bool stretchBitmap(const QRect& target, const QImage& image) = 0;
    };

    // The device behind a painter: answers from its paint engine, stretches
    // with drawImage.
    class PainterDevice : public PrintDevice {
    public:
        explicit PainterDevice(QPainter& canvas)
            : canvas_(canvas)
        {
        }
        bool canStretchBitmaps() const override;
        bool stretchBitmap(const QRect& target, const QImage& image) override;

    private:
        QPainter& canvas_;
    };

    // Shows a device failure: (text, caption). Empty: a message box with no
    // owner and a single OK button.
    using MessageFn = std::function<void(const QString& text, const QString& caption)>;

    static constexpr const char* DeviceErrorCaption = "Device Error";
    static constexpr const char* NoRasterText = "Printer does not support raster operations.";
    static constexpr const char* StretchFailedText = "Printer does not support StretchDIBits.";

    // Draws the bitmap stretched into rect of the canvas. Holds its own copy
    // of the pointer for the call.
    static void PrintBitmap(QPainter& canvas, const QRect& rect, Ptr bitmap, const MessageFn& message = {});
    static void PrintBitmap(PrintDevice& device, const QRect& rect, Ptr bitmap, const MessageFn& message = {});

    static void showDeviceError(const QString& text, const MessageFn& message);
};

using BitmapPtr = Bitmap::Ptr;

} // namespace QV::util
