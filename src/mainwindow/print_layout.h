#pragma once
// Where the parts of a printed view go on the sheet. All sizes are device
// pixels of the printable area; integer divisions truncate toward zero.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace QV::printing {

// The scale that fits the picture into 90 % of the page in both directions.
// 0 for an empty picture.
double printScale(QSize page, QSize picture);

// The scaled picture, centred on the page. Empty for an empty picture.
QRect pictureRect(QSize page, QSize picture);

// The header band: the top twentieth of the page.
QRect headerBand(QSize page);
// The footer band: from 97 % of the page height down to the bottom.
QRect footerBand(QSize page);

// Top-left corner of a text of the given size in its band. The header is
// centred on the band; the footer is centred horizontally and vertically
// between the band's top and bottom. Either may start left of the page.
QPoint headerTextOrigin(const QRect& band, QSize text);
QPoint footerTextOrigin(const QRect& band, QSize text);

} // namespace QV::printing
