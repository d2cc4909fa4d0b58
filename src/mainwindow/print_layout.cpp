/*
 * Places the parts of a printed sheet: the picture scaled into 90 % of the page and centred, the
 * header and footer bands, and the text origin within each band.
 */
#include "mainwindow/print_layout.h"

namespace QV::printing {

double printScale(QSize page, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 0.0;
    const double scaleY = page.height() * 0.9 / picture.height();
    const double scaleX = page.width() * 0.9 / picture.width();
    // The smaller scale keeps both sides inside: a 500×500 picture on a 1000×2000 page takes 1.8,
    // not 3.6, and is drawn 900×900 at (50, 550).
    return scaleY < scaleX ? scaleY : scaleX;
}

QRect pictureRect(QSize page, QSize picture)
{
    const double scale = printScale(page, picture);
    if (scale <= 0.0)
        return {};
    const int w2 = static_cast<int>(picture.width() * scale);
    const int h2 = static_cast<int>(picture.height() * scale);
    return QRect((page.width() - w2) / 2, (page.height() - h2) / 2, w2, h2);
}

QRect headerBand(QSize page) { return QRect(0, 0, page.width(), page.height() / 20); }

QRect footerBand(QSize page)
{
    const int top = static_cast<int>(page.height() * 0.97);
    return QRect(0, top, page.width(), page.height() - top);
}

// The bands' right and bottom are exclusive edges: left + width, top + height.
QPoint headerTextOrigin(const QRect& band, QSize text)
{
    const int right = band.x() + band.width();
    const int bottom = band.y() + band.height();
    return QPoint((right - text.width()) / 2, (bottom - text.height()) / 2);
}

QPoint footerTextOrigin(const QRect& band, QSize text)
{
    const int right = band.x() + band.width();
    const int bottom = band.y() + band.height();
    // Vertically this is the midpoint of top and bottom: a text 20 high in a band from 1940 to
    // 2000 starts at 1960.
    return QPoint((right - text.width()) / 2, (band.y() + bottom - text.height()) / 2);
}

} // namespace QV::printing
