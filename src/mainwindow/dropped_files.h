#pragma once
#include <QList>
#include <QStringList>
#include <QUrl>

namespace QV::dropped {

// The files among dropped addresses, in the order dropped, as the open dialog
// would give them: web addresses, folders and names that no longer exist are
// left out.
QStringList localFiles(const QList<QUrl>& urls);

} // namespace QV::dropped
