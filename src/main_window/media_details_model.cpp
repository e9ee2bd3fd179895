/*
 * Turns link text into details of the media behind it: text that looks complete waits out a pause,
 * is probed through the fetcher, and its result fills either the playlist entries or the format
 * table. The thumbnail is fetched afterwards with the same connection settings. A generation
 * number, raised by every clear(), ties the asynchronous work to its link, so a late result for an
 * earlier link is dropped. Queries that take a link text answer only when it equals the link whose
 * details are shown.
 */
#include "main_window/media_details_model.h"

#include "engine/live_stream.h"
#include "engine/media_details_fetcher.h"
#include "engine/netscape_cookies.h"
#include "engine/ytdlp_arguments.h"
#include "main_window/format_table_model.h"
#include "main_window/playlist_entries_model.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>
#include <QUrlQuery>

namespace vexlo {

namespace {

bool isVideoServiceHost(const QString &host)
{
    // The dot in front of the name lets m.youtube.com match while notyoutube.com does not.
    for (const char *domain : {"youtube.com", "youtu.be"}) {
        const QLatin1String name(domain);
        if (host == name || host.endsWith(u'.' + name))
            return true;
    }
    return false;
}

// The video service's links carry an 11-character id; a shorter one is a
// link still being typed.
bool videoServiceLinkComplete(const QUrl &url)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    const QString path = url.path();
    const QUrlQuery query(url);
    // mid(1) drops the leading slash, so the whole rest of the path has to be the id.
    if (url.host().endsWith(QLatin1String("youtu.be")))
        return id.match(path.mid(1)).hasMatch();
    if (path == QLatin1String("/watch"))
        return id.match(query.queryItemValue(QStringLiteral("v"))).hasMatch();
    if (path == QLatin1String("/playlist"))
        return query.queryItemValue(QStringLiteral("list")).size() >= 10;
    for (const char *prefix : {"/shorts/", "/live/", "/embed/"}) {
        if (path.startsWith(QLatin1String(prefix)))
            return id.match(path.mid(qsizetype(qstrlen(prefix)))).hasMatch();
    }
    // Other pages, such as a channel's, pass once the path has at least two characters after the
    // slash; "/" and "/a" do not.
    return path.size() > 2;
}

// Gives nothing when the proxy is off or pickProxy finds no usable address; the caller then falls
// back to the default proxy.
std::optional<QNetworkProxy> proxyOf(const DownloadRequest &connection)
{
    if (!connection.useProxy)
        return std::nullopt;
    const auto address = ytdlp_arguments::pickProxy(connection.proxyURL);
    if (!address)
        return std::nullopt;
    const QUrl url(*address);
    const QString scheme = url.scheme().toLower();
    const auto type = scheme.startsWith(QLatin1String("socks")) ? QNetworkProxy::Socks5Proxy
                                                                 : QNetworkProxy::HttpProxy;
    // A port written in the address wins; without one, http gets 80 and a socks scheme 1080.
    return QNetworkProxy(type, url.host(), quint16(url.port(scheme == QLatin1String("http") ? 80 : 1080)),
                         url.userName(), url.password());
}

} // namespace

MediaDetailsModel::MediaDetailsModel(QObject *parent)
    : QObject(parent),
      m_fetcher(new MediaDetailsFetcher(this)),
      m_entries(new PlaylistEntriesModel(this)),
      m_formatTable(new FormatTableModel(this))
{
    connect(m_formatTable, &FormatTableModel::picksChanged, this, &MediaDetailsModel::picksChanged);
    // Single shot, and restarted by each newly accepted link, so the probe starts only once the
    // typing has paused.
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, &MediaDetailsModel::startProbe);
    // Each tick only tells the view to ask for liveLine() again, which works the text out from the
    // current time.
    m_liveTimer.setInterval(std::chrono::seconds(1));
    connect(&m_liveTimer, &QTimer::timeout, this, &MediaDetailsModel::liveLineChanged);
}

MediaDetailsModel::~MediaDetailsModel() = default;

// A cheap syntax check that keeps half-typed text from starting a probe; it contacts nothing, so a
// link that passes may still fail.
bool MediaDetailsModel::looksComplete(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 4096)
        return false;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return false;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    if (isVideoServiceHost(host))
        return videoServiceLinkComplete(url);
    // These hosts have no top-level domain to check, so they pass before the test for a dot.
    if (host == QLatin1String("localhost") || !QHostAddress(host).isNull())
        return true;
    const qsizetype dot = host.lastIndexOf(u'.');
    // The last label needs two characters: "example.c" gives 9 - 7 - 1 = 1 and waits, "example.co"
    // gives 2 and passes. A host without a dot has dot = -1 and fails.
    return dot > 0 && host.size() - dot - 1 >= 2;
}

void MediaDetailsModel::setLink(const QString &text, const DownloadRequest &connection)
{
    const QString trimmed = text.trimmed();
    // The same text again leaves the running countdown alone instead of pushing the probe further
    // away.
    if (trimmed == m_pendingLink && m_pauseTimer.isActive())
        return;
    // Details of the previous link must not stay beside text that no longer matches them, so they
    // go at once, without the pause.
    if (!looksComplete(trimmed)) {
        m_pauseTimer.stop();
        m_pendingLink.clear();
        clear();
        return;
    }
    // A link already loading, shown or failed is not probed again from here; readAgain() is the
    // way to repeat it. While the timer runs for another link this does not apply, as that pending
    // link has to be replaced.
    if (trimmed == m_link && m_state != State::none && !m_pauseTimer.isActive())
        return;
    m_pendingLink = trimmed;
    m_pendingConnection = connection;
    m_pauseTimer.start(pause);
}

// Stops only a probe still waiting out the pause; one already fetching goes on, and shown details
// stay.
void MediaDetailsModel::dropPendingProbe()
{
    m_pauseTimer.stop();
    m_pendingLink.clear();
}

void MediaDetailsModel::show(MediaDetails details)
{
    m_details = std::move(details);
    m_state = State::shown;
    // Only the model for this kind is filled. In a probe, clear() has already emptied both, so the
    // other one holds nothing from an earlier link.
    if (m_details->kind == MediaDetails::Kind::playlist)
        m_entries->setEntries(m_details->entries, m_details->entryCount);
    else
        m_formatTable->setFormats(m_details->formats);
    // Its times count on while it is shown.
    const MediaDetails::Live live = m_details->live;
    if (live == MediaDetails::Live::isLive || live == MediaDetails::Live::isUpcoming)
        m_liveTimer.start();
    emit changed();
}

// Empty picks unless the shown video belongs to this very text, so format ids picked for one link
// are never handed out for another.
FormatPicks MediaDetailsModel::picksFor(const QString &text) const
{
    if (m_state != State::shown || text.trimmed() != m_link || !m_details
        || m_details->kind != MediaDetails::Kind::video)
        return {};
    return m_formatTable->picks();
}

QList<AudioTrack> MediaDetailsModel::audioTracks(const QString &codecPreference) const
{
    if (m_state != State::shown || !m_details || m_details->kind != MediaDetails::Kind::video)
        return {};
    return audio_tracks::of(*m_details, codecPreference);
}

void MediaDetailsModel::pickAudioTrack(const QString &formatId)
{
    FormatPicks picks = m_formatTable->picks();
    // A combined format carries its own audio; a picked track replaces it.
    const int video = m_formatTable->rowOf(picks.videoFormatId);
    // A video-only pick stays and is paired with the new track; a negative row means that no such
    // format is in the table.
    if (video >= 0 && m_formatTable->format(video).hasAudio)
        picks.videoFormatId.clear();
    picks.audioFormatId = formatId;
    m_formatTable->setPicks(picks);
}

void MediaDetailsModel::clear()
{
    // The fetch is cancelled by its link, so this has to come before m_link is emptied.
    if (!m_link.isEmpty())
        m_fetcher->cancel(m_link);
    // Probes and thumbnail fetches still suspended hold the old number and leave when they resume.
    ++m_generation;
    // Read before the state is reset, so that clearing an already empty model does not emit
    // changed().
    const bool hadSomething = m_state != State::none;
    m_state = State::none;
    m_link.clear();
    m_details.reset();
    m_failure.clear();
    m_thumbnailData.clear();
    m_liveTimer.stop();
    m_recordFromStart = false;
    m_entries->setEntries({});
    m_formatTable->setFormats({});
    if (hadSomething)
        emit changed();
}

// Skips both the pause and the check for an unchanged link in setLink(), so a link already shown
// or failed is fetched anew.
void MediaDetailsModel::readAgain(const QString &text, const DownloadRequest &connection)
{
    if (!looksComplete(text))
        return;
    m_pauseTimer.stop();
    m_pendingLink = text.trimmed();
    m_pendingConnection = connection;
    startProbe();
}

void MediaDetailsModel::startProbe()
{
    const QString link = m_pendingLink;
    m_pendingLink.clear();
    if (link.isEmpty())
        return;
    // Must come before m_link and the state are set, as it would wipe them; it also raises the
    // generation that the new probe is given below.
    clear();
    m_link = link;
    m_state = State::loading;
    emit changed();
    // The coroutine runs up to its first suspension here and carries on by itself after the task
    // object is dropped; its result arrives through changed().
    QCoro::Task<void> running = probe(link, m_pendingConnection, m_generation);
    Q_UNUSED(running);
}

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> MediaDetailsModel::probe(QString link, DownloadRequest connection,
                                           quint64 generation)
{
    const QPointer<MediaDetailsModel> self(this);
    QCoro::Task<MediaDetailsOutcome> fetching = m_fetcher->fetchMediaDetails(link, connection);
    MediaDetailsOutcome outcome = co_await std::move(fetching);
    // The model may have been destroyed during the wait, so self is tested before any member is
    // touched.
    if (!self || self->m_generation != generation || outcome.cancelled)
        co_return;
    if (!outcome.details) {
        self->m_state = State::failed;
        self->m_failure = outcome.failure;
        emit self->changed();
        co_return;
    }
    // The details are shown before the picture is fetched, so a slow or failing thumbnail neither
    // delays nor removes them.
    self->show(std::move(*outcome.details));
    const QString thumbnail = self->m_details->thumbnailURL;
    if (!thumbnail.isEmpty()) {
        QCoro::Task<void> picture = self->fetchThumbnail(thumbnail, connection, generation);
        co_await std::move(picture);
    }
}

QCoro::Task<void> MediaDetailsModel::fetchThumbnail(QString address, DownloadRequest connection,
                                                    quint64 generation)
{
    const QUrl url(address);
    // The address comes from the fetched details; any scheme other than http and https, such as
    // file, is refused.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return;
    const QPointer<MediaDetailsModel> self(this);
    // A manager of its own per picture: its proxy and cookies are this
    // link's, whatever a later link sets.
    const QPointer<QNetworkAccessManager> network = new QNetworkAccessManager(this);
    // Runs on each way out below, early returns included. The manager is a child of the model and
    // may already be gone, hence the guarded pointer.
    const auto doneWithNetwork = qScopeGuard([network] {
        if (network)
            network->deleteLater();
    });
    // The same way out as the probe took.
    network->setProxy(proxyOf(connection).value_or(QNetworkProxy(QNetworkProxy::DefaultProxy)));
    // And the same cookies, those of the picture's host. The jar is this
    // picture's alone: what the host sets goes nowhere. Cookies from a
    // browser stay with yt-dlp, which decrypts the browser's store with the
    // desktop's keyring: a probe's worth of work for one picture, so the
    // picture goes without them.
    if (connection.useCookies && !connection.cookiesFilePath.trimmed().isEmpty()) {
        QCoro::Task<QList<QNetworkCookie>> reading =
            netscape_cookies::readForHost(connection.cookiesFilePath.trimmed(), url.host());
        const QList<QNetworkCookie> cookies = co_await std::move(reading);
        // Reading the cookie file suspended the coroutine, so the model, the manager and the
        // generation are checked again before use.
        if (!self || !network || self->m_generation != generation)
            co_return;
        network->setCookieJar(netscape_cookies::jarOf(cookies));
    }
    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // This limit counts time without any data moving; the timer further down bounds the whole
    // transfer, which a slow trickle could otherwise stretch without end.
    request.setTransferTimeout(int(thumbnailTimeLimit.count()));
    QPointer<QNetworkReply> reply = network->get(request);
    // A picture larger than the bound, or one that never ends, is no picture.
    bool refused = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &refused](qint64 received, qint64 total) {
        // The total is -1 when the server does not announce a size, so the bytes received are
        // checked as well.
        if (received > maxThumbnailBytes || total > maxThumbnailBytes) {
            refused = true;
            reply->abort();
        }
    });
    QTimer::singleShot(thumbnailTimeLimit, reply, [reply] { reply->abort(); });
    co_await qCoro(reply.data()).waitForFinished();
    // The reply goes with its manager when the model is destroyed during the wait.
    if (!reply)
        co_return;
    reply->deleteLater();
    if (!self || self->m_generation != generation || refused
        || reply->error() != QNetworkReply::NoError)
        co_return;
    // Reading one byte past the bound tells a picture of exactly the maximum size, which is kept,
    // from a larger one, which is dropped.
    QByteArray data = reply->read(maxThumbnailBytes + 1);
    if (data.isEmpty() || data.size() > maxThumbnailBytes)
        co_return;
    self->m_thumbnailData = std::move(data);
    emit self->thumbnailChanged();
}

bool MediaDetailsModel::isPlaylistOf(const QString &text) const
{
    return m_state == State::shown && m_details && m_details->kind == MediaDetails::Kind::playlist
        && text.trimmed() == m_link;
}

QString MediaDetailsModel::liveLine() const
{
    if (!m_details)
        return {};
    return live_stream::detailsLine(*m_details, QDateTime::currentDateTimeUtc());
}

// Shared test behind isLiveOf() and isUpcomingOf(): false while loading, after a failure, or when
// the text is not the shown link.
bool MediaDetailsModel::liveIs(const QString &text, MediaDetails::Live live) const
{
    return m_state == State::shown && m_details && m_details->live == live
        && text.trimmed() == m_link;
}

bool MediaDetailsModel::isLiveOf(const QString &text) const
{
    return liveIs(text, MediaDetails::Live::isLive);
}

bool MediaDetailsModel::isUpcomingOf(const QString &text) const
{
    return liveIs(text, MediaDetails::Live::isUpcoming);
}

// Empty when there are no details or no size can be estimated, so the view never shows a made-up
// number.
QString MediaDetailsModel::sizeText(const QString &format, const QString &videoQuality,
                                    const QString &audioQuality) const
{
    if (!m_details)
        return {};
    const auto size = media_details::estimatedSize(*m_details, format, videoQuality, audioQuality);
    if (!size)
        return {};
    return tr("Estimated size: %1").arg(media_details::sizeText(*size));
}

QString MediaDetailsModel::qualityNote(const QString &format, const QString &videoQuality) const
{
    // Only MP4 gets a note, and only when the chosen quality is missing from the details.
    if (!m_details || format != QLatin1String("MP4")
        || media_details::offersQuality(*m_details, videoQuality))
        return {};
    const auto height = media_details::deliveredHeight(*m_details, videoQuality);
    if (!height)
        return {};
    // With a delivered height of 1080 the text ends in "you get 1080p."
    return tr("%1 is not offered: you get %2p.").arg(videoQuality).arg(*height);
}

} // namespace vexlo
