/*
 * Converts between a GitHub release's JSON and GitHubRelease, keeping the tag and the assets'
 * name, size, digest and download URL. decode throws an Error at the first field that breaks the
 * expected form, so callers get a whole release or none. encode writes the same fields back in a
 * form decode accepts, and sha256DigestHex takes the bare hash out of a digest text.
 */
#include "components/github_release.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace vexlo {

namespace {
// Gives the free functions below a translation context, since they belong to no QObject.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(GithubRelease)
};
} // namespace

namespace {

Error corrupt()
{
    return Error(ErrorDomain::Storage, 4864,
                 Texts::tr("The data couldn't be read because it isn't in the correct format."));
}

Error missing()
{
    return Error(ErrorDomain::Storage, 4865,
                 Texts::tr("The data couldn't be read because it is missing."));
}

// An absent key counts as missing, while one holding null or another type counts as corrupt.
QString requiredText(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw missing();
    if (!it->isString())
        throw corrupt();
    return it->toString();
}

// Null is treated like an absent key; another type still throws.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw corrupt();
    return value.toString();
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw corrupt();
    const double number = value.toDouble();
    // A JSON number arrives as a double, so fractions such as 1.5 are refused. The limit of 9.2e18
    // lies just below 2^63, about 9.223e18; beyond that the conversion to qint64 would be
    // undefined. Negative whole numbers pass.
    if (!std::isfinite(number) || std::floor(number) != number || number < -9.2e18
        || number > 9.2e18)
        throw corrupt();
    return qint64(number);
}

} // namespace

GitHubRelease GitHubRelease::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw corrupt();
    const QJsonObject object = document.object();

    GitHubRelease release;
    release.tagName = requiredText(object, QStringLiteral("tag_name"));
    const auto assets = object.constFind(QStringLiteral("assets"));
    if (assets == object.constEnd())
        throw missing();
    if (!assets->isArray())
        throw corrupt();
    // One malformed asset rejects the whole release; an empty array is accepted.
    for (const QJsonValue &entry : assets->toArray()) {
        if (!entry.isObject())
            throw corrupt();
        const QJsonObject assetObject = entry.toObject();
        GitHubAsset asset;
        asset.name = requiredText(assetObject, QStringLiteral("name"));
        asset.size = optionalInteger(assetObject, QStringLiteral("size"));
        asset.digest = optionalText(assetObject, QStringLiteral("digest"));
        asset.browserDownloadURL = requiredText(assetObject, QStringLiteral("browser_download_url"));
        release.assets.append(asset);
    }
    return release;
}

QByteArray GitHubRelease::encode() const
{
    QJsonArray list;
    for (const GitHubAsset &asset : assets) {
        QJsonObject object{{QStringLiteral("name"), asset.name},
                           {QStringLiteral("browser_download_url"), asset.browserDownloadURL}};
        // An absent size or digest is left out, so decoding the result gives an empty optional
        // again. As a double, the size is exact up to 2^53.
        if (asset.size)
            object.insert(QStringLiteral("size"), double(*asset.size));
        if (asset.digest)
            object.insert(QStringLiteral("digest"), *asset.digest);
        list.append(object);
    }
    const QJsonObject object{{QStringLiteral("tag_name"), tagName}, {QStringLiteral("assets"), list}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QString> sha256DigestHex(const QString &digest)
{
    // Exactly 64 hex digits must follow the prefix, which may be in either case. The digits are
    // returned as written, so a comparison with another hash has to ignore case.
    static const QRegularExpression form(QStringLiteral("^sha256:([0-9A-Fa-f]{64})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(digest.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace vexlo
