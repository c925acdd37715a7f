#include "PrivateTempFolder.h"
#include "base/AppError.h"
#include "core/helpers/SystemHelpers.h"
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of ours that nobody else can enter: not a link, not shared.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st { };
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

}   // namespace

QString PrivateTempFolder()
{
    const QString base = GetTempDir();
    const QByteArray fixed = QFile::encodeName(base + u'/' + AppExeName() + u'-' + QString::number(::getuid()));
    if ((::mkdir(fixed.constData(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(fixed))
        return QFile::decodeName(fixed);
    // The name is taken (another user may have laid a folder or a link there first).
    static QByteArray random;
    if (random.isEmpty() || !isPrivateFolder(random)) {
        QByteArray pattern = fixed + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw AppError(AppError::kFileNotFound, AppTitle(),
                           QStringLiteral("Impossibile creare una cartella temporanea privata in ") + base);
        random = pattern;
    }
    return QFile::decodeName(random);
}
