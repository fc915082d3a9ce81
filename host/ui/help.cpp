/*
 * Builds the path of the compiled help file, sorts the file into usable, missing or damaged by its
 * first bytes, and passes a usable one to a caller's callback as a file URL.
 */
#include "host/ui/help.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
// The header of a compiled help file: "ITSF", a version, its own length.
constexpr qint64 kHeaderSize = 0x38;
}  // namespace

QString help_file_path(const QString& program_folder) {
    const QString name = QString::fromLatin1(help_file_name);
    if (program_folder.isEmpty()) return name;
    return QDir(program_folder).filePath(name);
}

help_file_state check_help_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return help_file_state::missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return help_file_state::missing;
    const QByteArray header = file.read(kHeaderSize);
    // A file shorter than 56 bytes gives a short read, so an empty or cut-off file is damaged even
    // if it begins with the signature.
    if (header.size() < kHeaderSize || !header.startsWith("ITSF")) return help_file_state::damaged;
    return help_file_state::usable;
}

bool open_help_file(const QString& path, const std::function<bool(const QUrl&)>& open_url) {
    if (check_help_file(path) != help_file_state::usable || !open_url) return false;
    return open_url(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
