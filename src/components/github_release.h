#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vexlo {

struct GitHubAsset
{
    QString name;
    std::optional<qint64> size;
    std::optional<QString> digest;
    QString browserDownloadURL;
};

struct GitHubRelease
{
    QString tagName;
    QList<GitHubAsset> assets;

    // Decodes the service's JSON object; other members are ignored. A missing
    // required member or a member of the wrong type throws an Error.
    static GitHubRelease decode(const QByteArray &json);
    // The members decode() reads, as compact JSON.
    QByteArray encode() const;
};

// The release asset the installer would install.
struct DownloadComponentUpdate
{
    QString version;
    QUrl downloadURL;
    std::optional<qint64> size;
    std::optional<QString> digest;
    // The release's SHA2-256SUMS and its signature, when it lists them.
    QUrl checksumsURL;
    QUrl signatureURL;
    // The release's `_update_spec`, when it lists one.
    QUrl updateLocksURL;
};

// The hexadecimal part of an "sha256:<hex>" digest; nothing for any other
// algorithm or form.
std::optional<QString> sha256DigestHex(const QString &digest);

} // namespace vexlo
