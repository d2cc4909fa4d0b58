/*
 * Keeps the dropped addresses that name an existing local file that is not a folder, as absolute
 * paths in drop order.
 */
#include "mainwindow/dropped_files.h"

#include <QFileInfo>

namespace QV::dropped {

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.exists() && !info.isDir())
            files << info.absoluteFilePath();
    }
    return files;
}

} // namespace QV::dropped
