#include "platform/secret_store.h"

#include <QHash>
#include <QStringList>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace vexlo {

namespace secret_store {

namespace {

const QString service = QStringLiteral("Vexlo");
// A store that has not answered by then is taken for none.
constexpr std::chrono::milliseconds answerTimeLimit{5000};

struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &name)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    // Never QtKeychain's own clear-text file: the caller has the settings
    // file of mode 600 for that.
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

// Runs `job`; false when it did not end within the time limit.
QCoro::Task<bool> finished(QKeychain::Job *job)
{
    auto ending = qCoro(job, &QKeychain::Job::finished, answerTimeLimit);
    job->start();
    co_return (co_await ending).has_value();
}

bool storeAnswered(QKeychain::Error error)
{
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace

QCoro::Task<Lookup> read(QString name)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(name);
    Lookup lookup;
    if (!co_await finished(job.get()))
        co_return lookup;
    lookup.storeAnswered = storeAnswered(job->error());
    if (job->error() == QKeychain::NoError)
        lookup.secret = job->textData();
    co_return lookup;
}

QCoro::Task<bool> write(QString name, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(name);
    job->setTextData(secret);
    co_return co_await finished(job.get()) && job->error() == QKeychain::NoError;
}

QCoro::Task<bool> remove(QString name)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(name);
    co_return co_await finished(job.get()) && storeAnswered(job->error());
}

} // namespace secret_store

namespace {

// "scheme://user:password@host:port/..." or "user:password@host:port": the
// password's span in `proxy`, or an empty span.
std::pair<qsizetype, qsizetype> passwordSpan(QStringView proxy)
{
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype authorityEnd = proxy.indexOf(u'/', authorityStart);
    if (authorityEnd < 0)
        authorityEnd = proxy.size();
    const QStringView authority = proxy.mid(authorityStart, authorityEnd - authorityStart);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return {0, 0};
    const qsizetype colon = authority.left(at).indexOf(u':');
    if (colon < 0)
        return {0, 0};
    return {authorityStart + colon, at - colon};
}

} // namespace

ProxyText splitProxyPasswords(const QString &proxyList)
{
    ProxyText text;
    // Piece by piece, the separators and spaces kept as they were.
    const QStringList pieces = proxyList.split(u',');
    QStringList kept;
    for (const QString &piece : pieces) {
        const auto [start, length] = passwordSpan(piece);
        if (length > 0) {
            text.hadPassword = true;
            kept << piece.left(start) + piece.mid(start + length);
        } else {
            kept << piece;
        }
    }
    text.withoutPasswords = kept.join(u',');
    return text;
}

namespace {

// The latest store asked for, by key; main thread only.
QHash<QString, quint64> &storeGenerations()
{
    static QHash<QString, quint64> generations;
    return generations;
}

} // namespace

QCoro::Task<void> storeProxyText(SettingKey<QString> key, QString text)
{
    const quint64 generation = ++storeGenerations()[key.name];
    const ProxyText split = splitProxyPasswords(text);
    if (!split.hadPassword) {
        const bool mayHaveSecret = text.contains(u'@') || settings::get(key).contains(u'@');
        settings::set(key, text);
        // A password taken out of the text must not come back from the store.
        if (mayHaveSecret)
            co_await secret_store::remove(key.name);
        co_return;
    }
    const bool stored = co_await secret_store::write(key.name, text);
    if (storeGenerations().value(key.name) != generation)
        co_return;
    settings::set(key, stored ? split.withoutPasswords : text);
}

QCoro::Task<QString> loadProxyText(SettingKey<QString> key)
{
    const QString stored = settings::get(key);
    const ProxyText split = splitProxyPasswords(stored);
    if (split.hadPassword) {
        // In clear from an older version, or kept there when no store ran.
        const quint64 generation = ++storeGenerations()[key.name];
        if (co_await secret_store::write(key.name, stored)
            && storeGenerations().value(key.name) == generation)
            settings::set(key, split.withoutPasswords);
        co_return stored;
    }
    // Only a "user@" left without its password can have one in the store.
    if (!stored.contains(u'@'))
        co_return stored;
    const secret_store::Lookup lookup = co_await secret_store::read(key.name);
    if (lookup.secret && splitProxyPasswords(*lookup.secret).withoutPasswords == stored)
        co_return *lookup.secret;
    co_return stored;
}

} // namespace vexlo
