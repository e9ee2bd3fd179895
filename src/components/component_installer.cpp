/*
 * Keeps the helper programs yt-dlp, ffmpeg, ffprobe and deno present, proved and up to date.
 * runPass sends them one after another through ensureComponent, which serves a proved file, asks
 * the release service for a newer one, or installs from a mirror, the system's PATH or a GitHub
 * release. Downloaded bytes pass the checks of their route before they reach the disk; the program
 * is then run, and settings records tie that proof to the file's fingerprint. Methods share these
 * records, so a file must be in place before its record is written. Updates and rollbacks swap
 * files under a ComponentLock.
 */
#include "components/component_installer.h"

#include "components/component_archive.h"
#include "components/component_files.h"
#include "components/component_lock.h"
#include "components/component_request.h"
#include "components/component_records.h"
#include "components/component_version.h"
#include "components/component_signature.h"
#include "components/signed_checksums.h"
#include "components/update_locks.h"
#include "platform/settings_keys.h"
#include "platform/network_errors.h"
#include "platform/platform_words.h"
#include "platform/child_run.h"
#include "platform/process_launcher.h"
#include "platform/user_file.h"
#include "storage/debug_logger.h"
#include "storage/support_failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

#include <QCoroFuture>
#include <QCoroTimer>

#include <chrono>
#include <csignal>
#include <variant>

namespace vexlo {

namespace {
// Lends the free functions here a tr() with the translation context "ComponentInstaller", so their
// strings are looked up beside those of the class. Another context name would cut the strings off
// from their translations.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ComponentInstaller)
};
} // namespace

namespace {

const QString category = QStringLiteral("Components");

void log(const QString &message)
{
    DebugLogger::shared().log(message, category);
}

// Shared by the three places that ask for a release, so the certificate hint follows the failure
// line wherever the TLS error surfaced. It logs and returns; whether to rethrow or carry on is the
// caller's choice.
void logReleaseCheckFailure(const ToolSource &source, const Error &error)
{
    log(QStringLiteral("Could not check GitHub release for %1: %2").arg(source.name, error.description()));
    // A proxy that inspects https shows its own certificate.
    if (error.domain() == ErrorDomain::UrlLoading
        && (error.code() == UrlError::secureConnectionFailed || error.code() == UrlError::serverCertificateUntrusted))
        log(QStringLiteral("If a proxy inspects https on this network, name its authority (a PEM file) "
                           "in the setting componentsTrustedCertificatesFile."));
}

// Runs file work on a worker thread; an Error it throws is thrown here.
QCoro::Task<void> onWorker(std::function<void()> work)
{
    // The Error comes back as a value because QtConcurrent replaces an exception that is no
    // QException with QUnhandledException, which a caller's catch of Error would miss. Exceptions
    // of other types are not converted here. The work is moved into the lambda, so the worker owns
    // what it captured.
    QFuture<std::optional<Error>> running =
        QtConcurrent::run([work = std::move(work)]() -> std::optional<Error> {
            try {
                work();
                return std::nullopt;
            } catch (const Error &error) {
                return error;
            }
        });
    const std::optional<Error> failure = co_await running;
    if (failure)
        throw *failure;
}

// Status handlers belong to the caller; whatever they do must not end a pass.
void show(const StatusHandler &handler, const QString &line)
{
    if (!handler)
        return;
    try {
        handler(line);
    } catch (...) {
    }
}

// Gives the sentence shown to the user, while the log gets error.description(). A time-out whose
// description differs from the stock one was given its own text by the request, so that text is
// kept and the code is added; the rest goes through SupportFailure::from.
QString supportMessage(const Error &error)
{
    // A time-out says which request it ended.
    if (error.domain() == ErrorDomain::UrlLoading && error.code() == UrlError::timedOut
        && error.description() != Error::urlLoading(UrlError::timedOut).description())
        return error.description() + QStringLiteral(" Please try again. [Network -1001]");
    return SupportFailure::from(error).message();
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Keyed by the last part of the path alone: "/a/ffmpeg" and "/b/ffmpeg" share one record, and the
// fingerprint stored in it tells whether it fits the file at hand.
SettingKey<QString> validationKey(const QString &path)
{
    return setting_keys::componentValidation(fileNameOf(path));
}

// Named after the last part of primaryURL, not after the local path. The release answer, refusal,
// rollback and channel records use that same name, even where no mirror is set, so changing the
// file name in the URL orphans what was stored.
SettingKey<QString> versionKey(const ToolSource &source)
{
    return setting_keys::componentVersion(source.primaryURL.fileName());
}

// "Download component" for "download component".
QString sentenceName(const QString &name)
{
    // at(0) needs at least one character, so an empty name is handed back as it came.
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}

// The file named by the setting, read once per installer before its first
// request; a file that is no regular file or holds no certificate is ignored.
QCoro::Task<QList<QSslCertificate>> loadTrustedCertificates(QString path)
{
    // No setting is the normal case and gives an empty list without a log line; the line below is
    // kept for a path that was set but could not be used.
    if (path.isEmpty())
        co_return {};
    QCoro::Task<user_file::Read> reading = user_file::read(path, 4 * 1024 * 1024);
    const user_file::Read file = co_await std::move(reading);
    // A failed read and a file without a PEM block both leave this list empty, so one test below
    // covers them. Neither stops the request, which then goes out without extra certificates from
    // the file.
    QList<QSslCertificate> certificates;
    if (file.ok())
        certificates = QSslCertificate::fromData(file.data, QSsl::Pem);
    if (certificates.isEmpty())
        log(QStringLiteral("Ignoring the setting %1 (%2): it names no readable PEM file of certificates.")
                .arg(setting_keys::componentsTrustedCertificatesFile.name, path));
    co_return certificates;
}

const QByteArray userAgent = QByteArrayLiteral("Vexlo");

} // namespace

// The parameter hides the member of the same name and is moved from by the first initializer,
// hence `this->services` for the sources. Members are initialized in the order the class declares
// them, so `services` has to be declared before the sources built from it.
ComponentInstaller::ComponentInstaller(ComponentServices services)
    : services(std::move(services))
    , githubLatestReleaseURL(component_sources::latestRelease(this->services, QStringLiteral("yt-dlp/yt-dlp")))
    , downloadComponentSource(component_sources::downloadComponent(this->services))
    , ffmpegSource(component_sources::mediaComponent(this->services, QStringLiteral("media conversion component"),
                                                     QStringLiteral("ffmpeg")))
    , ffprobeSource(component_sources::mediaComponent(this->services, QStringLiteral("media inspection component"),
                                                      QStringLiteral("ffprobe")))
    , javaScriptRuntimeSource(component_sources::javaScriptRuntime(this->services))
    , m_network(new QNetworkAccessManager, [](QNetworkAccessManager *network) {
        // The last pass may end inside one of its replies' signals.
        network->deleteLater();
    })
{
}

ComponentInstaller::~ComponentInstaller() = default;

// ---- download ----

QCoro::Task<QByteArray> ComponentInstaller::downloadData(QUrl url, bool sendHeaders, int timeoutSeconds,
                                                         qint64 expectedBytes, QString what)
{
    // Returns the body of one component download or throws. Mirror hosts are asked without the
    // extra headers and with expectedBytes -1, as they announce no size beforehand; release assets
    // get the headers and the size from the release information, or -1 where it names none.
    ComponentRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    // A component may take its size at a slow but usable rate, and some
    // seconds more; however steadily a server trickles, no longer.
    request.deadlineSeconds = services.deadlineGraceSeconds;
    request.minimumBytesPerSecond = services.minimumTransferBytesPerSecond;
    request.expectedBytes = expectedBytes;
    request.what = what;
    request.maxBodyBytes = services.maxComponentBytes;
    if (sendHeaders) {
        request.accept = QByteArrayLiteral("application/octet-stream");
        request.userAgent = userAgent;
    }
    const ComponentResponse response = co_await send(request);
    // Status 0, a reply without an HTTP status, is let through and judged by its body. Otherwise
    // 200 to 299 pass: 206 goes on, 404 ends as "[HTTP 404]".
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299))
        throw SupportFailure(QStringLiteral(
            "The download server refused or could not complete the request. [HTTP %1]")
                                 .arg(response.statusCode));
    // A body this small is taken for an error page or a stub, not a program: 1024 bytes throw,
    // 1025 go on to the signature or digest checks.
    if (response.body.size() <= 1024)
        throw Error::urlLoading(UrlError::zeroByteResource);
    co_return response.body;
}

// Fetches the signature that lies beside the component and checks the bytes against it. A request
// that throws an Error, a refused status and a signature that does not fit all leave `verified`
// false and end in the same message, so the caller need not tell them apart. It runs before
// installation, while the bytes are still in memory.
QCoro::Task<void> ComponentInstaller::verifySignature(QByteArray bytes, QUrl url, const ToolSource &source,
                                              int timeoutSeconds)
{
    const QString name = source.name;
    bool verified = false;
    try {
        ComponentRequest request;
        // The signature's address is the component's with a suffix: ".../ffmpeg" is checked
        // against ".../ffmpeg.sig". The 4096 byte cap below keeps a server from answering with
        // something large in its place.
        request.url = QUrl(url.toString() + QStringLiteral(".sig"));
        request.timeoutSeconds = timeoutSeconds;
        request.what = QStringLiteral("the signature of the %1").arg(name);
        request.maxBodyBytes = 4096;
        const ComponentResponse response = co_await send(request);
        if (response.statusCode == 0 || (response.statusCode >= 200 && response.statusCode <= 299)) {
            // Copied into locals that the worker's lambda captures by value, so it does not reach
            // into this object or the response while it runs. QByteArray shares its data, which
            // makes even the copy of the component cheap.
            const QByteArray key = services.signingPublicKey;
            const QByteArray signature = response.body;
            // Verifying hashes the whole component: off the main thread.
            QFuture<bool> check = QtConcurrent::run([bytes, signature, key] {
                return component_signature::verify(bytes, signature, key);
            });
            verified = co_await check;
        }
    } catch (const Error &) {
        verified = false;
    }
    if (!verified) {
        log(QStringLiteral("%1 signature check failed for %2.").arg(name, url.toString()));
        throw SupportFailure(QStringLiteral(
            "The downloaded component could not be verified. Please contact support. [Component signature]"));
    }
}

// Judges a file on disk by its first examinedBytes bytes, without loading the whole program. A
// source that names no architecture accepts whatever is there; a file that cannot be read counts
// as a mismatch. ensureComponent takes false as "not present" and installs afresh,
// linkSystemProgram as a failure.
bool ComponentInstaller::architectureMatches(const QString &path, const ToolSource &source) const
{
    if (!source.architecture)
        return true;
    const auto head = component_files::readHead(path, executable_format::examinedBytes);
    if (!head)
        return false;
    if (!executable_format::isNativeExecutable(*head, *source.architecture)) {
        log(QStringLiteral("Replacing %1 with a native %2 build.")
                .arg(source.name, rawValue(*source.architecture)));
        return false;
    }
    return true;
}

// The counterpart of architectureMatches for bytes not yet written: it throws, so a foreign build
// never replaces a working file. The code cannotDecodeContentData matters, because
// isTransportFailure does not count it as a network problem and an update then refuses the
// release.
void ComponentInstaller::verifyArchitecture(const QByteArray &bytes, const ToolSource &source) const
{
    if (!source.architecture || executable_format::isNativeExecutable(bytes, *source.architecture))
        return;
    log(platform_words::notExecutableForArchitecture(source.name, rawValue(*source.architecture)));
    throw Error::urlLoading(UrlError::cannotDecodeContentData);
}

// The requests of this class leave through here, so the certificates from the services and from
// the settings file apply to components, signatures and release information alike.
QCoro::Task<ComponentResponse> ComponentInstaller::send(ComponentRequest request)
{
    // Loaded at the first request. An empty list is stored as well, so an unusable file is not
    // read again by later requests.
    if (!m_fileCertificates) {
        QCoro::Task<QList<QSslCertificate>> loading =
            loadTrustedCertificates(services.trustedCertificatesFile);
        QList<QSslCertificate> loaded = co_await std::move(loading);
        // Another request may have finished its own load while this one was suspended. The list
        // that was stored first stays, so a value already in use is not replaced.
        if (!m_fileCertificates)
            m_fileCertificates = std::move(loaded);
    }
    request.extraCertificates = services.trustedCertificates + *m_fileCertificates;
    co_return co_await sendComponentRequest(m_network.get(), std::move(request));
}

// One attempt at one mirror host: download, then signature, then architecture. The signature
// covers the bytes as served, so it is checked on the untouched body. A failure of any step leaves
// as an exception, which lets downloadFromHosts treat a bad file like an unreachable host and try
// the other one.
QCoro::Task<QByteArray> ComponentInstaller::fetchFromHost(const ToolSource &source, QUrl url,
                                                          int timeoutSeconds)
{
    QByteArray bytes = co_await downloadData(url, false, timeoutSeconds, -1,
                                             Texts::tr("the %1 from %2").arg(source.name, url.host()));
    co_await verifySignature(bytes, url, source, timeoutSeconds);
    verifyArchitecture(bytes, source);
    co_return bytes;
}

// Asks the primary host and, if that fails, the backup host, each with its own time-out. With no
// primary host set the backup is asked at once; with no backup set the primary's own error is
// thrown. If both fail, the caller sees the backup's error, while the primary's is in the log and
// was shown to the user.
QCoro::Task<QByteArray> ComponentInstaller::downloadFromHosts(const ToolSource &source,
                                                      StatusHandler statusHandler)
{
    // A mirror may have one host only; an empty one is never asked.
    if (!services.primaryHostURL.isEmpty()) {
        log(QStringLiteral("Downloading %1 from %2.").arg(source.name, source.primaryURL.toString()));
        // Kept outside the handler because co_await is not allowed inside a catch block: the
        // second attempt has to start after the handler has ended.
        std::optional<Error> primaryError;
        try {
            co_return co_await fetchFromHost(source, source.primaryURL, services.primaryTimeoutSeconds);
        } catch (const Error &error) {
            primaryError = error;
        }
        log(QStringLiteral("Primary component host failed for %1: %2")
                .arg(source.name, primaryError->description()));
        if (services.backupHostURL.isEmpty())
            throw *primaryError;
        show(statusHandler, Texts::tr("Primary download server: %1 Trying backup server...")
                                .arg(supportMessage(*primaryError)));
    }

    log(QStringLiteral("Downloading %1 from fallback %2.").arg(source.name, source.fallbackURL.toString()));
    co_return co_await fetchFromHost(source, source.fallbackURL, services.backupTimeoutSeconds);
}

// ---- installation and validation ----

QCoro::Task<void> ComponentInstaller::installDownloadedData(QByteArray bytes, QString destinationPath)
{
    // A named task: g++ 12 mishandles temporaries inside co_await.
    QCoro::Task<void> installing = onWorker([bytes = std::move(bytes), destinationPath] {
        component_files::installDownloadedData(bytes, destinationPath);
    });
    // If the write throws, the removal below is skipped. The file that was there before is then
    // still in place, and its record still fits it.
    co_await std::move(installing);
    // A new file within the same second and of the same size would still fit
    // the old record; it is trusted only once it has been proved itself.
    settings::remove(validationKey(destinationPath).name);
}

// Runs the program and returns its joined output when it exits with 0; a failed start, another
// exit status or a signal throws. It judges that the program runs, not what it prints, so the
// output may be empty: proveComponent looks at the version, and installComponent and the update
// reject empty output.
QCoro::Task<QString> ComponentInstaller::validateComponent(QString path, QStringList arguments)
{
    ChildTool tool = ChildTool::Other;
    if (path == fileManager.ytDlpPath)
        tool = ChildTool::YtDlp;
    else if (path == fileManager.ffmpegPath)
        tool = ChildTool::Ffmpeg;
    else if (path == fileManager.ffprobePath)
        tool = ChildTool::Ffprobe;
    else if (path == fileManager.denoPath)
        tool = ChildTool::Deno;

    try {
        QString output;
        ChildRun run;
        run.program = path;
        run.arguments = arguments;
        // The user's yt-dlp configuration could fail or hold up the check.
        if (tool == ChildTool::YtDlp)
            run.arguments.prepend(QStringLiteral("--ignore-config"));
        run.tool = tool;
        // The system's loader reports missing libraries on standard error. Without merging, the
        // search for loaderPhrases below would have nothing to find.
        run.mergeStandardError = true;
        run.timeLimit = std::chrono::seconds(services.validationTimeLimitSeconds);
        // The handler writes into a local by reference. That local lives in the coroutine's frame
        // and must stay there until the run has been awaited below.
        run.onStandardOutput = [&output](const QString &piece) { output += piece; };
        QCoro::Task<ChildEnding> running = runChild(std::move(run));
        const ChildEnding ending = co_await std::move(running);
        if (ending.kind == ChildEnding::Kind::FailedToStart)
            throw Error::posix(ending.startErrno);
        // Output that is no UTF-8 counts as none.
        if (ending.invalidText)
            output.clear();

        // `status` holds a signal number or an exit status, and this flag says which. Signal 0
        // does not mean success, so both are tested below. A crash with signal 11 ends as
        // "[Component signal 11]", an exit with 2 as "[Component exit 2]".
        const bool bySignal = ending.kind == ChildEnding::Kind::Signalled;
        const int status = bySignal ? ending.signal : ending.exitStatus;
        if (!bySignal && status == 0) {
            // Records when the program last ran through, on exit 0 alone. A version that is too
            // old is found later by proveComponent, so this time is no sign that the component was
            // accepted.
            settings::set(component_records::provedAtKey(fileNameOf(path)),
                          QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            co_return output;
        }

        log(QStringLiteral("Validation failed for %1 with status %2. Output: %3")
                .arg(path, QString::number(status), output));
        QString message = Texts::tr("The component downloaded but failed its startup check. Please contact support.");
        // A loader complaint outranks the signal sentence, since it tells the user what is
        // missing. The bracketed suffix still carries the signal or exit number in either case.
        bool loaderFailure = false;
        for (const QString &phrase : platform_words::loaderPhrases())
            loaderFailure = loaderFailure || output.contains(phrase);
        if (loaderFailure)
            message = platform_words::missingLibrariesSentence();
        else if (bySignal)
            message = platform_words::stoppedUnexpectedlySentence();
        throw SupportFailure(message + QStringLiteral(" [Component %1 %2]")
                                           .arg(bySignal ? QStringLiteral("signal") : QStringLiteral("exit"))
                                           .arg(status));
    } catch (const Error &error) {
        log(QStringLiteral("Validation failed to launch for %1: %2").arg(path, error.description()));
        throw;
    }
}

std::optional<QString> ComponentInstaller::versionFromOutput(const QString &output,
                                                             const ToolSource &source)
{
    std::optional<QString> line = component_files::firstNonEmptyLine(output);
    if (!line || !source.versionPrefix)
        return line;
    if (!line->startsWith(*source.versionPrefix))
        return std::nullopt;
    const QString rest = line->mid(source.versionPrefix->size()).trimmed();
    const QString word = rest.section(QLatin1Char(' '), 0, 0);
    if (word.isEmpty())
        return std::nullopt;
    return word;
}

// Runs the program once more and reduces the result to a version or nothing. An Error from the run
// is logged and swallowed, so a caller cannot tell a program that did not start from one whose
// output names no version; both mean the version is unknown.
QCoro::Task<std::optional<QString>> ComponentInstaller::readComponentVersion(QString path,
                                                                             const ToolSource &source,
                                                                             QStringList arguments)
{
    QString output;
    try {
        output = co_await validateComponent(path, arguments);
    } catch (const Error &error) {
        log(QStringLiteral("Component validation failed: %1").arg(error.description()));
        co_return std::nullopt;
    }
    co_return versionFromOutput(output, source);
}

// A stricter check than validateComponent: where the source sets a minimum version, the reported
// one must reach it, and output without a readable version counts as too old. Sources without a
// minimum pass on the exit status alone. The whole output is returned so that the caller can
// reject empty output.
QCoro::Task<QString> ComponentInstaller::proveComponent(QString path, const ToolSource &source,
                                                        QStringList arguments)
{
    const QString output = co_await validateComponent(path, arguments);
    if (source.minimumVersion) {
        const std::optional<QString> version = versionFromOutput(output, source);
        if (!version || !component_version::isAtLeast(*version, *source.minimumVersion)) {
            log(QStringLiteral("%1 at %2 reports version %3; %4 or later is needed.")
                    .arg(source.name, path, version.value_or(QStringLiteral("unknown")),
                         *source.minimumVersion));
            throw SupportFailure(QStringLiteral(
                "This component is older than Vexlo needs. Please contact support. [Component version]"));
        }
    }
    co_return output;
}

// The proof holds for the file with the recorded size and time. If a 1000 byte program is replaced
// by one of 1001 bytes, the fingerprints differ and the program has to be proved again. A missing
// file or a missing record counts as not proved.
bool ComponentInstaller::isComponentValidated(const QString &path) const
{
    const auto fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        return false;
    const QVariant record = settings::value(validationKey(path).name);
    return record.isValid() && record.toString() == *fingerprint;
}

// Records the file as it is at the moment of the call, not as it was when it was run. Call it
// straight after a proof, or after checking that the file has not changed since, or an unproved
// file takes over the record.
void ComponentInstaller::markComponentValidated(const QString &path) const
{
    const auto fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        return;
    settings::set(validationKey(path), *fingerprint);
}

// Gives the version without starting the program. The version record says nothing about the file
// it was read from, so it counts only while the validation record fits; a file changed from
// outside therefore has no stored version until it is read again.
std::optional<QString> ComponentInstaller::storedComponentVersion(const QString &path,
                                                          const ToolSource &source) const
{
    if (!isComponentValidated(path))
        return std::nullopt;
    const QVariant record = settings::value(versionKey(source).name);
    if (!record.isValid())
        return std::nullopt;
    return record.toString();
}

// Versions are kept for components that come from releases; for others nothing is written. The
// normalized form is stored so that later comparisons do not depend on how a release tag or the
// program's output spelled it.
void ComponentInstaller::storeComponentVersion(const QString &version, const ToolSource &source) const
{
    if (!source.githubAssetName)
        return;
    settings::set(versionKey(source), component_version::normalized(version));
}

// Needs source.systemProgram to be set, which obtainComponent tests first. Nothing is copied: the
// component path becomes a link, so the system's package updates take effect through it and change
// the fingerprint, which asks for a new proof.
QCoro::Task<void> ComponentInstaller::linkSystemProgram(QString path, const ToolSource &source)
{
    const QString program = *source.systemProgram;
    const std::optional<QString> found =
        component_files::findSystemProgram(program, services.programSearchPath);
    if (!found) {
        log(QStringLiteral("%1 was not found on the system's PATH (%2).")
                .arg(program, services.programSearchPath));
        // The package name falls back to the program's own name. One argument fills both places of
        // %2, in the quoted name and in the apt command.
        throw SupportFailure(
            QStringLiteral("%1 is not installed on this computer. Install the package \"%2\" (on Debian: sudo apt install %2) and try again.")
                .arg(program, source.systemPackage.value_or(program)));
    }
    log(QStringLiteral("Linking %1 to the system's %2.").arg(source.name, *found));
    QCoro::Task<void> linking =
        onWorker([target = *found, path] { component_files::installLink(target, path); });
    co_await std::move(linking);
    // Every check below goes through the link, as for any component.
    if (!FileManagerHelper::isToolUsable(path) || !architectureMatches(path, source))
        throw Error::urlLoading(UrlError::cannotDecodeContentData);
}

// Fetches the small companion files of a release: the checksum list, its signature and the update
// locks. A body over `cap` is reported as malformed and a refused status as missing, while other
// request errors pass through unchanged, so that the update can tell an outage from a bad release.
QCoro::Task<QByteArray> ComponentInstaller::downloadReleaseFile(QUrl url, qint64 cap, QString what)
{
    ComponentRequest request;
    request.url = url;
    // Small files: the whole answer within the release information's time.
    request.timeoutSeconds = services.releaseInfoTimeoutSeconds;
    request.what = QStringLiteral("the release's %1").arg(what);
    request.accept = QByteArrayLiteral("application/octet-stream");
    request.userAgent = userAgent;
    request.maxBodyBytes = cap;
    ComponentResponse response;
    try {
        response = co_await send(request);
    } catch (const Error &error) {
        if (error.code() != UrlError::dataLengthExceedsMaximum)
            throw;
        log(QStringLiteral("Refusing %1 at %2: larger than %3 bytes.").arg(what, url.toString()).arg(cap));
        throw SupportFailure(signed_checksums::malformedSentence());
    }
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299)) {
        log(QStringLiteral("Could not download %1 from %2: HTTP %3.")
                .arg(what, url.toString())
                .arg(response.statusCode));
        throw SupportFailure(signed_checksums::missingSentence());
    }
    co_return response.body;
}

// Checks the asset against a checksum list signed with the release key, as a second proof beside
// the digest from the release information. The list's signature is checked before a line is read
// from it, so an unsigned list has no say. `actualHex` is the digest of the downloaded asset,
// which checkReleaseAsset has already worked out. The source must name a GitHub asset.
QCoro::Task<void> ComponentInstaller::verifySignedChecksums(DownloadComponentUpdate update,
                                                            const ToolSource &source,
                                                            QString actualHex)
{
    const QString asset = *source.githubAssetName;
    const QString sumsName = QString::fromLatin1(signed_checksums::checksumsAssetName);
    const QString sigName = QString::fromLatin1(signed_checksums::signatureAssetName);
    // Both files are needed, as either proves nothing alone. requestLatestRelease leaves a URL
    // empty when the release does not list the file or its address is not https.
    if (update.checksumsURL.isEmpty() || update.signatureURL.isEmpty()) {
        log(QStringLiteral("GitHub release %1 does not list %2 and %3.").arg(update.version, sumsName, sigName));
        throw SupportFailure(signed_checksums::missingSentence());
    }
    const QByteArray sums =
        co_await downloadReleaseFile(update.checksumsURL, signed_checksums::maxChecksumsBytes, sumsName);
    const QByteArray signature =
        co_await downloadReleaseFile(update.signatureURL, signed_checksums::maxSignatureBytes, sigName);
    const QByteArray key = services.releaseSigningKey;
    QFuture<QString> checking = QtConcurrent::run([sums, signature, key] {
        QString why;
        return signed_checksums::verifyDetached(sums, signature, key, &why) ? QString() : why;
    });
    const QString why = co_await checking;
    if (!why.isEmpty()) {
        log(QStringLiteral("GitHub release %1 %2 is not signed by the release key: %3")
                .arg(update.version, sumsName, why));
        throw SupportFailure(signed_checksums::badSignatureSentence());
    }
    QString signedHex;
    try {
        signedHex = signed_checksums::checksumFor(sums, asset);
    } catch (const SupportFailure &failure) {
        log(QStringLiteral("GitHub release %1 %2 gives no usable line for %3.").arg(update.version, sumsName, asset));
        throw;
    }
    // Hex digits may come in either case: "AB12" and "ab12" are the same digest.
    if (signedHex.compare(actualHex, Qt::CaseInsensitive) != 0) {
        log(QStringLiteral("GitHub release %1 asset %2 does not match its signed checksum.")
                .arg(update.version, asset));
        throw SupportFailure(signed_checksums::mismatchSentence());
    }
    log(QStringLiteral("GitHub release %1 asset %2 matches its signed checksum.").arg(update.version, asset));
}

// Download half of a release installation. It insists on a usable digest before the transfer
// starts, so a release that could not be checked costs no download; the comparison itself is done
// by checkReleaseAsset. The source must name a GitHub asset.
QCoro::Task<QByteArray> ComponentInstaller::fetchReleaseAsset(DownloadComponentUpdate update,
                                                              const ToolSource &source)
{
    // Code from the release service is installed only against its published
    // SHA-256 digest.
    if (!update.digest || !sha256DigestHex(*update.digest)) {
        log(QStringLiteral("GitHub release %1 asset %2 has no SHA-256 digest.")
                .arg(update.version, *source.githubAssetName));
        throw Error::urlLoading(UrlError::cannotDecodeContentData);
    }
    co_return co_await downloadData(update.downloadURL, true, services.releaseAssetTimeoutSeconds,
                                    update.size.value_or(-1),
                                    Texts::tr("the %1 %2 (%3)")
                                        .arg(source.name, update.version, *source.githubAssetName));
}

// Turns the downloaded asset into the program to install, or throws. The digest and the signed
// checksum describe the asset as published, so they are compared before an archive is opened; the
// architecture is judged last, on the program itself. Nothing has been written to disk by then.
QCoro::Task<QByteArray> ComponentInstaller::checkReleaseAsset(QByteArray bytes, DownloadComponentUpdate update,
                                                              const ToolSource &source)
{
    // Read again although fetchReleaseAsset has tested it: the two methods are called separately,
    // and without a digest there would be nothing to compare with here.
    const std::optional<QString> wantedDigest =
        update.digest ? sha256DigestHex(*update.digest) : std::nullopt;
    if (!wantedDigest)
        throw Error::urlLoading(UrlError::cannotDecodeContentData);
    QFuture<QString> hashing = QtConcurrent::run([bytes] { return component_files::sha256Hex(bytes); });
    const QString actual = co_await hashing;
    if (actual.compare(*wantedDigest, Qt::CaseInsensitive) != 0) {
        log(QStringLiteral("GitHub release %1 asset %2 does not match its digest.")
                .arg(update.version, *source.githubAssetName));
        throw Error::urlLoading(UrlError::cannotDecodeContentData);
    }
    if (source.signedChecksums)
        co_await verifySignedChecksums(update, source, actual);
    if (!source.archiveMember) {
        verifyArchitecture(bytes, source);
        co_return bytes;
    }

    const QString member = *source.archiveMember;
    // The unpacked member is held to the same limit as a download, so a small archive cannot grow
    // without bound in memory. As in onWorker, an Error travels back as a value and is thrown on
    // this side.
    const qint64 cap = services.maxComponentBytes;
    QFuture<std::variant<QByteArray, Error>> unpacking =
        QtConcurrent::run([bytes, member, cap]() -> std::variant<QByteArray, Error> {
            try {
                return component_archive::extractMember(bytes, member, cap);
            } catch (const Error &error) {
                return error;
            }
        });
    const std::variant<QByteArray, Error> unpacked = co_await unpacking;
    if (const Error *error = std::get_if<Error>(&unpacked)) {
        log(QStringLiteral("GitHub release %1 asset %2 holds no usable %3: %4")
                .arg(update.version, *source.githubAssetName, member, error->description()));
        throw *error;
    }
    // From here on the archive no longer matters: the caller writes these bytes to the component
    // path.
    const QByteArray program = std::get<QByteArray>(unpacked);
    verifyArchitecture(program, source);
    co_return program;
}

// Both halves in one call, for a first installation. The update calls them one by one, because it
// treats a failed download differently from a download that fails its checks.
QCoro::Task<QByteArray> ComponentInstaller::downloadReleaseAsset(DownloadComponentUpdate update,
                                                                 const ToolSource &source)
{
    QByteArray bytes = co_await fetchReleaseAsset(update, source);
    co_return co_await checkReleaseAsset(std::move(bytes), std::move(update), source);
}

// Puts a file at `path` without proving that it runs; installComponent does that next. The order
// decides: a mirror comes before the system's program, and that before the GitHub release. A
// source with none of these throws badServerResponse.
QCoro::Task<void> ComponentInstaller::obtainComponent(QString path, const ToolSource &source,
                                                      StatusHandler statusHandler)
{
    if (services.hasMirror()) {
        const QByteArray bytes = co_await downloadFromHosts(source, statusHandler);
        co_await installDownloadedData(bytes, path);
        co_return;
    }
    if (source.systemProgram) {
        co_await linkSystemProgram(path, source);
        co_return;
    }
    // The last route needs an asset name; the release methods called below dereference it.
    if (!source.githubAssetName)
        throw Error::urlLoading(UrlError::badServerResponse);
    // Without a mirror the first install takes the release check's path,
    // but a failed request is reported as itself: offline is not a release
    // without the asset.
    std::optional<DownloadComponentUpdate> update;
    try {
        update = co_await requestLatestRelease(source);
    } catch (const Error &error) {
        logReleaseCheckFailure(source, error);
        throw;
    }
    if (!update)
        throw SupportFailure(QStringLiteral(
            "The latest release of this component could not be found. Please try again later. [Component release]"));
    log(QStringLiteral("Downloading %1 %2 from %3.")
            .arg(source.name, update->version, update->downloadURL.toString()));
    const QByteArray bytes = co_await downloadReleaseAsset(*update, source);
    // The channel is recorded after the file is in place, so a failed installation leaves the old
    // record. The update later compares this record with the chosen channel to tell a switch from
    // a step back.
    co_await installDownloadedData(bytes, path);
    if (!source.nightlyReleaseURL.isEmpty())
        settings::set(component_records::channelKey(source.primaryURL.fileName()),
                      release_channel::rawValue(channelOf(source)));
}

// Obtains, proves and records a component, reporting failure as false and a status line instead of
// an exception, so that runPass can go on with the next component.
QCoro::Task<bool> ComponentInstaller::installComponent(QString path, const ToolSource &source,
                                               QStringList arguments, StatusHandler statusHandler)
{
    std::optional<Error> failure;
    try {
        co_await obtainComponent(path, source, statusHandler);
        const QString output = co_await proveComponent(path, source, arguments);
        // Exit 0 with no output is not enough. validateComponent clears output that is not UTF-8,
        // so such a program ends here too.
        if (output.isEmpty())
            throw Error::urlLoading(UrlError::cannotOpenFile,
                                    Texts::tr("The component printed nothing when it was run."));
    } catch (const Error &error) {
        failure = error;
    } catch (...) {
        failure = Error::urlLoading(UrlError::unknown);
    }
    if (failure) {
        log(QStringLiteral("Failed to install %1: %2").arg(source.name, failure->description()));
        show(statusHandler, Texts::tr("Could not install %1. %2")
                                .arg(source.name, supportMessage(*failure)));
        co_return false;
    }

    // The proof is recorded first; the version is then read by running the program again. If that
    // gives no version the component is still ready, but a later pass finds no stored version and
    // asks for the release before it serves the file.
    markComponentValidated(path);
    if (source.githubAssetName) {
        const auto version = co_await readComponentVersion(path, source, arguments);
        if (version)
            storeComponentVersion(*version, source);
    }
    log(QStringLiteral("%1 installed and validated.").arg(source.name));
    show(statusHandler, QStringLiteral("%1 is ready.").arg(AppUpdater::capitalizedName(source.name)));
    co_return true;
}

// ---- release check ----

ReleaseChannel ComponentInstaller::channelOf(const ToolSource &source) const
{
    // The user's choice of channel applies to sources that offer a nightly release. The others
    // answer stable whatever is chosen, so a switch does not touch their records.
    return source.nightlyReleaseURL.isEmpty() ? ReleaseChannel::stable
                                              : ComponentServices::downloadChannel();
}

// The quiet form of requestLatestRelease: an Error is logged and becomes an empty result, the same
// as a release without the asset. Callers that must tell the two apart use requestLatestRelease
// itself.
QCoro::Task<std::optional<DownloadComponentUpdate>>
ComponentInstaller::fetchLatestDownloadComponentUpdate(const ToolSource &source)
{
    try {
        co_return co_await requestLatestRelease(source);
    } catch (const Error &error) {
        logReleaseCheckFailure(source, error);
    }
    co_return std::nullopt;
}

// Asks the release service with a conditional request, reusing the stored answer on 304, and picks
// the source's asset from the release. An empty result means there was an answer but no usable
// asset; a failed request throws.
QCoro::Task<std::optional<DownloadComponentUpdate>>
ComponentInstaller::requestLatestRelease(const ToolSource &source)
{
    if (!source.githubAssetName)
        co_return std::nullopt;
    const ReleaseChannel channel = channelOf(source);
    // Each channel keeps its own answer: an ETag of one says nothing of the other.
    const QString suffix = channel == ReleaseChannel::nightly ? QStringLiteral(".nightly") : QString();
    // The stable answer is kept under the plain file name and the nightly one under the same name
    // with ".nightly", for the body and its ETag alike.
    const SettingKey<QByteArray> answerKey = setting_keys::componentRelease(source.primaryURL.fileName() + suffix);
    const SettingKey<QByteArray> etagKey = setting_keys::componentReleaseETag(source.primaryURL.fileName() + suffix);
    GitHubRelease release;
    {
        // Body and ETag form a pair. The ETag is sent only when a body is stored, since a 304
        // would otherwise leave nothing to decode.
        const QByteArray storedAnswer = settings::get(answerKey);
        const QByteArray storedETag = settings::get(etagKey);

        ComponentRequest request;
        request.url = channel == ReleaseChannel::nightly ? source.nightlyReleaseURL
                                                         : source.latestReleaseURL;
        // The whole answer within this time, not only each silence.
        request.timeoutSeconds = services.releaseInfoTimeoutSeconds;
        request.what = QStringLiteral("the release information of the %1").arg(source.name);
        request.accept = QByteArrayLiteral("application/vnd.github+json");
        request.userAgent = userAgent;
        request.maxBodyBytes = services.maxReleaseInfoBytes;
        // The service allows few unconditional requests an hour without a
        // login; a conditional one that answers 304 costs nothing.
        if (!storedAnswer.isEmpty())
            request.ifNoneMatch = storedETag;
        const ComponentResponse response = co_await send(request);
        // A 304 without a stored answer falls into the other branch and is thrown there as a bad
        // response, being above 299. Status 0 is refused there too, unlike in downloadData.
        if (response.statusCode == 304 && !storedAnswer.isEmpty()) {
            release = GitHubRelease::decode(storedAnswer);
        } else {
            if (response.statusCode < 200 || response.statusCode > 299)
                throw Error::urlLoading(UrlError::badServerResponse,
                                        Texts::tr("The server returned a bad response (HTTP %1).")
                                            .arg(response.statusCode));
            release = GitHubRelease::decode(response.body);
            // Body and ETag are changed as a pair: an ETag beside another release's body would
            // make a later 304 bring back the wrong release. An answer without an ETag removes
            // both, so the next request is unconditional. What is stored is the decoded release
            // encoded again, not the raw body.
            const settings::Batch together;
            if (response.etag.isEmpty()) {
                settings::remove(answerKey.name);
                settings::remove(etagKey.name);
            } else {
                settings::set(answerKey, release.encode());
                settings::set(etagKey, response.etag);
            }
        }
    }

    // Every request of the installer is an https GET.
    const auto httpsURL = [](const QString &text) {
        // Gives an empty QUrl for what must not be requested: malformed text, another scheme such
        // as "http", or a URL without a host. Callers test isEmpty and so treat such an address
        // like an asset that is not there.
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
                   ? url
                   : QUrl();
    };
    // The pointer leads into release.assets, so `release` must not change while it is in use. If
    // two assets share a name, the earlier one counts.
    const auto firstNamed = [&release](const QString &name) -> const GitHubAsset * {
        for (const GitHubAsset &asset : std::as_const(release.assets)) {
            if (asset.name == name)
                return &asset;
        }
        return nullptr;
    };
    const QString assetName = *source.githubAssetName;
    const GitHubAsset *asset = firstNamed(assetName);
    const QUrl url = asset ? httpsURL(asset->browserDownloadURL) : QUrl();
    // A missing asset and an asset with an unusable address take the same way out.
    if (url.isEmpty()) {
        log(QStringLiteral("GitHub release %1 did not contain asset %2.").arg(release.tagName, assetName));
        co_return std::nullopt;
    }
    // The three empty values are the addresses of the checksum list, its signature and the update
    // locks. They stay empty when the release lacks the file; whether that is fatal is decided
    // later, by verifySignedChecksums for the first two, while missing locks hold nothing back.
    DownloadComponentUpdate update{release.tagName, url, asset->size, asset->digest, {}, {}, {}};
    if (const GitHubAsset *sums = firstNamed(QString::fromLatin1(signed_checksums::checksumsAssetName)))
        update.checksumsURL = httpsURL(sums->browserDownloadURL);
    if (const GitHubAsset *sig = firstNamed(QString::fromLatin1(signed_checksums::signatureAssetName)))
        update.signatureURL = httpsURL(sig->browserDownloadURL);
    if (source.signedChecksums) {
        if (const GitHubAsset *locksFile = firstNamed(QStringLiteral("_update_spec")))
            update.updateLocksURL = httpsURL(locksFile->browserDownloadURL);
    }
    co_return update;
}

namespace {

using CheckState = component_records::ReleaseCheck::State;

// A refused release is known by its tag and digest: the same tag with another
// digest is another release.
QString releaseIdentity(const DownloadComponentUpdate &update)
{
    // "2025.01.15" with the digest "sha256:ab12" gives "2025.01.15 sha256:ab12". Without a digest
    // the tag and the space remain, which differs from an unset record.
    return update.version + QLatin1Char(' ') + update.digest.value_or(QString());
}

// A failure to get an answer at all, as opposed to an answer that fails a check.
bool isTransportFailure(const Error &error)
{
    // Decides whether a failure during the checks is held against the release. A time-out while
    // fetching the checksum list is a transport failure, and the release is tried again in a later
    // pass; cannotDecodeContentData from a wrong digest is not, and the release is refused.
    return error.domain() == ErrorDomain::UrlLoading && error.code() != UrlError::cannotDecodeContentData
           && error.code() != UrlError::zeroByteResource;
}

// "the Nightly channel" for yt-dlp, "the release service" for the others.
QString releaseWhere(const ToolSource &source, ReleaseChannel channel)
{
    if (source.nightlyReleaseURL.isEmpty())
        return QStringLiteral("the release service");
    return Texts::tr("the %1 channel").arg(release_channel::displayName(channel));
}

// An update found beside a running download waits until no yt-dlp runs, so
// a running one never reads a file that changes under it.
QCoro::Task<void> untilNoDownloadRuns()
{
    // Looks four times a second and has no time limit, so the update waits as long as downloads
    // follow one another. The coroutine is suspended between looks and leaves the thread free.
    while (!ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty())
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
}

} // namespace

// SHA-256 of the installed program, remembered so that a pass does not hash an unchanged file
// again. Nothing is returned when the file cannot be fingerprinted or read.
QCoro::Task<std::optional<QString>> ComponentInstaller::installedDigest(QString path, QString record)
{
    const std::optional<QString> fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        co_return std::nullopt;
    const QString stored = settings::get(component_records::digestKey(record));
    // The record is "<fingerprint> <digest>", and the fingerprint holds no space. From
    // "1000-1700000000 ab12", the first part is compared with the file as it is now and the rest,
    // "ab12", is the digest.
    if (stored.section(QLatin1Char(' '), 0, 0) == *fingerprint)
        co_return stored.section(QLatin1Char(' '), 1);
    QFuture<std::optional<QString>> hashing = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return std::nullopt;
        return QString::fromLatin1(hash.result().toHex());
    });
    const std::optional<QString> digest = co_await hashing;
    // The file may have been replaced during hashing, and the digest would then be filed under a
    // fingerprint it does not belong to, so both must still agree. The digest is returned either
    // way; the caller checks for a changed file itself.
    if (digest && component_files::componentFingerprint(path) == fingerprint)
        settings::set(component_records::digestKey(record), *fingerprint + QLatin1Char(' ') + *digest);
    co_return digest;
}

// Gets the text that update locks are matched against from the verbose output of the installed
// yt-dlp. Unlike validateComponent it does not judge the exit status, since a call without a link
// is not a successful run; a failed start or output that is not UTF-8 gives nothing.
QCoro::Task<std::optional<QString>> ComponentInstaller::buildIdentifier(QString path)
{
    QString output;
    ChildRun run;
    run.program = path;
    // With no link yt-dlp prints its preamble and ends at once.
    run.arguments = {QStringLiteral("--ignore-config"), QStringLiteral("-v")};
    run.tool = ChildTool::YtDlp;
    run.mergeStandardError = true;
    run.timeLimit = std::chrono::seconds(services.validationTimeLimitSeconds);
    run.onStandardOutput = [&output](const QString &piece) {
        // The size is tested before a piece is added, so the text may pass 256 * 1024 characters
        // by the rest of one piece. Later pieces are dropped while the run goes on.
        if (output.size() < 256 * 1024)
            output += piece;
    };
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    if (ending.kind == ChildEnding::Kind::FailedToStart || ending.invalidText)
        co_return std::nullopt;
    co_return update_locks::identifier(output);
}

// Returns the sentence for the user when the channel's locks hold this release back, or nothing
// when it may be installed. Locks that are missing, cannot be fetched or parsed, or cannot be
// matched for want of an identifier do not stop the update; those cases are logged, except a
// release that lists no lock file.
QCoro::Task<std::optional<QString>> ComponentInstaller::updateLockReason(DownloadComponentUpdate update,
                                                                         QString path, ReleaseChannel channel,
                                                                         QString current)
{
    if (update.updateLocksURL.isEmpty())
        co_return std::nullopt;
    QByteArray locksFile;
    try {
        locksFile = co_await downloadReleaseFile(update.updateLocksURL, update_locks::maxBytes, QStringLiteral("_update_spec"));
    } catch (const Error &error) {
        log(QStringLiteral("Ignoring the _update_spec of release %1: %2").arg(update.version, error.description()));
        co_return std::nullopt;
    }
    const QString repository = release_channel::repository(channel);
    QString why;
    // The locks are read for the repository of the chosen channel, so switching the channel can
    // change the verdict for the same system.
    const std::optional<update_locks::Parsed> parsed = update_locks::parse(locksFile, repository, &why);
    if (!parsed) {
        log(QStringLiteral("Ignoring the _update_spec of release %1: %2.").arg(update.version, why));
        co_return std::nullopt;
    }
    for (const QString &line : parsed->ignored)
        log(QStringLiteral("Ignoring a lock in the _update_spec of release %1: %2.").arg(update.version, line));
    // Tested before buildIdentifier, because that call starts the program.
    if (parsed->locks.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> identifier = co_await buildIdentifier(path);
    if (!identifier) {
        log(QStringLiteral("Could not tell the download component's build and system from its verbose output; "
                           "the update locks of release %1 are not applied.")
                .arg(update.version));
        co_return std::nullopt;
    }
    const std::optional<update_locks::Lock> lock = update_locks::holdingLock(parsed->locks, *identifier, update.version);
    if (!lock) {
        log(QStringLiteral("No update lock of %1 matches \"%2\".").arg(repository, *identifier));
        co_return std::nullopt;
    }
    log(QStringLiteral("The update lock \"%1 %2\" of %3 matches \"%4\".")
            .arg(lock->tag, lock->pattern, repository, *identifier));
    // The arguments are the installed version, the channel, the lock's tag and the release: with
    // 2025.01.15 installed, a lock at 2025.02.01 and a release 2025.03.01, the line keeps the
    // first, names the second as the limit and says the third is not installed.
    co_return Texts::tr("Keeping %1: the %2 channel says its releases after %3 do not run on this system, so %4 "
                        "is not installed.")
        .arg(current, release_channel::displayName(channel), lock->tag, update.version);
}

// Remembers a release that must not be installed. The next pass finds the same identity and
// repeats the stored reason in its status without comparing or downloading again; a new tag or a
// new digest gives another identity and so another chance.
void ComponentInstaller::refuseRelease(const ToolSource &source, const DownloadComponentUpdate &update,
                                       const QString &reason, const StatusHandler &statusHandler) const
{
    const QString record = source.primaryURL.fileName();
    {
        const settings::Batch together;
        settings::set(component_records::refusedKey(record), releaseIdentity(update));
        settings::set(component_records::refusedReasonKey(record), reason);
    }
    component_records::noteReleaseCheck(record, CheckState::failed, reason);
    log(reason);
    show(statusHandler, reason);
}

// Compares the installed program with the latest release and replaces it if all gates let it
// through. `handled` tells the caller that the program in place may be used, `notHandled` that it
// must judge the program itself, `updateFailed` that an attempt failed and the file may have
// changed. The gates before the download run from cheap to costly, and the records they write save
// work in the next pass.
QCoro::Task<UpdateOutcome> ComponentInstaller::updateDownloadComponentIfNeeded(QString path,
                                                                       const ToolSource &source,
                                                                       QStringList arguments,
                                                                       StatusHandler statusHandler,
                                                                       bool besideDownloads)
{
    if (!source.githubAssetName)
        co_return UpdateOutcome::notHandled;
    const QString record = source.primaryURL.fileName();
    const ReleaseChannel channel = channelOf(source);
    const QString where = releaseWhere(source, channel);
    // Stays alive until the coroutine ends. checkBeside asks isReleaseCheckRunning with the same
    // record name, so a second check for this component is not started meanwhile.
    const component_records::RunningReleaseCheck running(record);
    component_records::noteReleaseCheck(record, CheckState::pending,
                                        Texts::tr("Asking %1 for its latest release...").arg(where));
    std::optional<DownloadComponentUpdate> update;
    try {
        update = co_await requestLatestRelease(source);
    } catch (const Error &error) {
        logReleaseCheckFailure(source, error);
        component_records::noteReleaseCheck(record, CheckState::failed, Texts::tr("Could not check %1: %2")
                                                                            .arg(where, error.description()));
        co_return UpdateOutcome::notHandled;
    }
    if (!update) {
        component_records::noteReleaseCheck(
            record, CheckState::failed,
            Texts::tr("The latest release on %1 has no %2.").arg(where, *source.githubAssetName));
        co_return UpdateOutcome::notHandled;
    }

    // Records are written for the file the version was read from only.
    const std::optional<QString> fingerprint = component_files::componentFingerprint(path);
    // False when the file was missing at the start or has another fingerprint now. The awaits
    // below leave time for another process to replace the program, and what was learned about the
    // old file must not be recorded for the new one.
    const auto sameFile = [&] { return fingerprint && component_files::componentFingerprint(path) == fingerprint; };
    // The stored version is taken first as it costs no run. The program is started when the record
    // is missing or belongs to another file.
    std::optional<QString> current = storedComponentVersion(path, source);
    if (!current)
        current = co_await readComponentVersion(path, source, arguments);
    if (!current) {
        log(QStringLiteral("Could not determine current %1 version.").arg(source.name));
        component_records::noteReleaseCheck(record, CheckState::failed,
                                            Texts::tr("Could not tell which version is installed."));
        co_return UpdateOutcome::notHandled;
    }

    const QString expected = component_version::normalized(update->version);
    // Above zero the release is newer, zero is the same version, below zero it is older; nothing
    // means the two cannot be compared. The refused record is looked at before these cases are
    // told apart, so an old refusal wins.
    const std::optional<int> order = component_version::compare(update->version, *current);
    // A release of the installed version that was refused leaves the
    // installed one at the latest version all the same.
    const UpdateOutcome refusalOutcome = order == 0 ? UpdateOutcome::handled : UpdateOutcome::notHandled;
    const QString refused = settings::get(component_records::refusedKey(record));
    if (refused == releaseIdentity(*update)) {
        // Said when it was refused; the installed one stays in use.
        component_records::noteReleaseCheck(record, CheckState::failed,
                                            settings::get(component_records::refusedReasonKey(record)));
        co_return refusalOutcome;
    }
    if (!order) {
        refuseRelease(source, *update,
                      Texts::tr("Not installing the %1 release \"%2\": it names no version like the "
                                     "installed %3.")
                          .arg(source.name, update->version, *current),
                      statusHandler);
        co_return UpdateOutcome::notHandled;
    }
    if (*order == 0) {
        // The same version must be the same program.
        const std::optional<QString> published = update->digest ? sha256DigestHex(*update->digest) : std::nullopt;
        // With an archive the published digest belongs to the archive, not to the program unpacked
        // from it, so the two cannot be compared.
        if (published && !source.archiveMember) {
            const std::optional<QString> installed = co_await installedDigest(path, record);
            // The installed digest counts only if the file is still the one whose version was
            // read. Without that test, a replacement made in between would be reported as a
            // release with foreign bytes.
            if (installed && sameFile() && installed->compare(*published, Qt::CaseInsensitive) != 0) {
                refuseRelease(source, *update,
                              Texts::tr("Not installing the %1 release %2: it has the installed version "
                                             "but other bytes (digest %3, installed %4).")
                                  .arg(source.name, update->version, *published, *installed),
                              statusHandler);
                co_return refusalOutcome;
            }
        }
        if (sameFile()) {
            markComponentValidated(path);
            storeComponentVersion(update->version, source);
        }
        log(QStringLiteral("%1 is up to date at %2.").arg(source.name, update->version));
        component_records::noteReleaseCheck(record, CheckState::current,
                                            Texts::tr("Up to date on %1.").arg(where));
        co_return UpdateOutcome::handled;
    }

    // A version the user or a failed proof rolled back from is not offered
    // again until a newer one appears.
    const QString rolledBack = settings::get(component_records::rolledBackKey(record));
    // If 2025.03.01 was rolled back, a release 2025.03.01 is passed over and 2025.03.05 goes on.
    // The outcome is `handled`, because the installed version is the one to use.
    if (!rolledBack.isEmpty() && !component_version::isNewer(expected, rolledBack)) {
        if (sameFile()) {
            markComponentValidated(path);
            storeComponentVersion(*current, source);
        }
        log(QStringLiteral("%1 %2 was rolled back; keeping %3 until a newer release appears.")
                .arg(source.name, update->version, *current));
        component_records::noteReleaseCheck(
            record, CheckState::current,
            Texts::tr("Keeping %1: %2 was rolled back.").arg(*current, update->version));
        co_return UpdateOutcome::handled;
    }

    // Going back is the user's own choice: a switch of channel.
    const bool switching = !source.nightlyReleaseURL.isEmpty()
                           && component_records::recordedChannel(path) != release_channel::rawValue(channel);
    // An older release is refused unless the recorded channel differs from the chosen one. With a
    // nightly 2025.03.05 installed, stable 2025.02.10 is accepted after a switch to stable and
    // refused otherwise.
    if (*order < 0 && !switching) {
        refuseRelease(source, *update,
                      Texts::tr("Not installing the %1 release %2: it is older than the installed %3.")
                          .arg(source.name, update->version, *current),
                      statusHandler);
        co_return UpdateOutcome::notHandled;
    }

    // A release the channel's update locks keep from this system.
    const QString heldIdentity = releaseIdentity(*update) + QLatin1Char(' ') + fingerprint.value_or(QString());
    // The verdict is remembered for this release and this installed file. As long as both stay the
    // same, the lock file is not fetched and yt-dlp is not started for its identifier; a program
    // replaced by hand has another fingerprint and is asked anew.
    std::optional<QString> held;
    if (fingerprint && settings::get(component_records::heldKey(record)) == heldIdentity)
        held = settings::get(component_records::heldReasonKey(record));
    else if (source.signedChecksums)
        held = co_await updateLockReason(*update, path, channel, *current);
    if (held) {
        if (sameFile()) {
            markComponentValidated(path);
            storeComponentVersion(*current, source);
            const settings::Batch together;
            settings::set(component_records::heldKey(record), heldIdentity);
            settings::set(component_records::heldReasonKey(record), *held);
        }
        log(*held);
        component_records::noteReleaseCheck(record, CheckState::current, *held);
        co_return UpdateOutcome::handled;
    }

    // fetchReleaseAsset would throw for this as well, but that would count as a failed update.
    // Caught here, the installed program is simply left to the caller's own validation and no
    // "Updating" line is shown.
    if (!update->digest || !sha256DigestHex(*update->digest)) {
        log(QStringLiteral("GitHub release %1 asset %2 has no SHA-256 digest.")
                .arg(update->version, *source.githubAssetName));
        component_records::noteReleaseCheck(record, CheckState::failed,
                                            Texts::tr("Not installing %1: the release publishes no SHA-256 "
                                                           "digest for it.")
                                                .arg(update->version));
        co_return UpdateOutcome::notHandled;
    }

    if (switching) {
        const QString line = Texts::tr("Switching the %1 to %2: installing %3 in place of %4.")
                                 .arg(source.name, where, update->version, *current);
        log(line);
        show(statusHandler, line);
    }
    show(statusHandler, Texts::tr("Updating %1...").arg(source.name));
    log(QStringLiteral("%1 update available. Current: %2, latest: %3, asset: %4, size: %5, digest: %6")
            .arg(source.name, *current, update->version, update->downloadURL.toString(),
                 update->size ? QString::number(*update->size) : QStringLiteral("unknown"),
                 update->digest ? *update->digest : QStringLiteral("unknown")));

    // These outlive the try block because the recovery below awaits, which a catch handler may not
    // do. `replaced` tells it whether the program on disk is the new one.
    std::optional<Error> failure;
    bool replaced = false;
    // Whether the failure was the release's own (refused) rather than the way to it.
    bool releaseAtFault = false;
    // Declared outside the try block so that it is still held while restorePrevious puts the old
    // program back. Inside, it would be released as soon as the exception left the block, and
    // another process could step in between.
    ComponentLock lock;
    try {
        // Outside the inner try on purpose: a failed download leaves releaseAtFault false, so the
        // same release is fetched again in a later pass.
        const QByteArray fetched = co_await fetchReleaseAsset(*update, source);
        QByteArray bytes;
        try {
            bytes = co_await checkReleaseAsset(fetched, *update, source);
        } catch (const Error &error) {
            releaseAtFault = !isTransportFailure(error);
            throw;
        }
        // The wait comes before the lock is taken, so another process is not kept out for the
        // length of a download.
        if (besideDownloads && !ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty()) {
            component_records::noteReleaseCheck(
                record, CheckState::pending,
                QStringLiteral("%1 %2 is ready to be installed once no download runs.")
                    .arg(sentenceName(source.name), update->version));
            co_await untilNoDownloadRuns();
        }
        // Taken after the download and the checks, so it covers the replacement and its proof but
        // not the slow transfer.
        lock = co_await ComponentLock::acquire(path);
        // Another window may have changed the program while this one waited.
        if (const std::optional<QString> now = storedComponentVersion(path, source))
            current = now;
        // Another process may have installed the same release during the wait. The bytes in hand
        // are then dropped, and a good copy is not replaced by its twin.
        if (component_version::isSame(*current, expected)) {
            log(QStringLiteral("%1 is up to date at %2.").arg(source.name, update->version));
            component_records::noteReleaseCheck(record, CheckState::current,
                                                Texts::tr("Up to date on %1.").arg(where));
            co_return UpdateOutcome::handled;
        }
        // The copy must exist before the next step takes the old program's place. If it cannot be
        // made, the exception stops the update with the old program untouched.
        if (source.signedChecksums)
            co_await keepPrevious(path, source, *current);
        co_await installDownloadedData(bytes, path);
        // Set once the new file is in place. A failure from here on is the release's own, since
        // its bytes have passed the checks and what remains is whether the program runs and
        // reports the right version.
        replaced = true;
        releaseAtFault = true;
        const QString output = co_await proveComponent(path, source, arguments);
        std::optional<QString> installed;
        if (!output.isEmpty())
            installed = co_await readComponentVersion(path, source, arguments);
        if (!installed)
            throw Error::urlLoading(UrlError::cannotOpenFile,
                                    Texts::tr("The component printed no version when it was run."));
        // The program has to report the version its tag promised. Otherwise the next pass would
        // compare the reported version with the tag and find an update again.
        if (!component_version::isSame(*installed, expected)) {
            log(QStringLiteral("Updated %1 version mismatch. Installed: %2, expected: %3.")
                    .arg(source.name, *installed, update->version));
            throw Error::urlLoading(UrlError::cannotDecodeContentData);
        }
        markComponentValidated(path);
        storeComponentVersion(update->version, source);
        const settings::Batch together;
        settings::set(component_records::channelKey(record), release_channel::rawValue(channel));
        // A newer version has taken over, so the note about the one rolled back from has served
        // its purpose.
        settings::remove(component_records::rolledBackKey(record).name);
        log(QStringLiteral("%1 updated to %2.").arg(source.name, update->version));
        component_records::noteReleaseCheck(record, CheckState::current,
                                            Texts::tr("Updated to %1 from %2.").arg(update->version, where));
        co_return UpdateOutcome::handled;
    } catch (const Error &error) {
        failure = error;
    } catch (...) {
        failure = Error::urlLoading(UrlError::unknown);
    }
    const QString failureLine =
        QStringLiteral("%1 update failed. %2").arg(sentenceName(source.name), supportMessage(*failure));
    log(QStringLiteral("Failed to update %1 from GitHub: %2").arg(source.name, failure->description()));
    const QString note =
        QStringLiteral("%1 %2 was not installed: %3").arg(sentenceName(source.name), update->version, supportMessage(*failure));
    // The reason is stored with the identity, so the next pass can repeat it in the status without
    // trying again.
    if (releaseAtFault) {
        // Not fetched again until the service names another release.
        const settings::Batch together;
        settings::set(component_records::refusedKey(record), releaseIdentity(*update));
        settings::set(component_records::refusedReasonKey(record), note);
    }
    component_records::noteReleaseCheck(record, CheckState::failed, note);
    show(statusHandler, failureLine);
    // Evaluated from left to right: nothing is restored when the old program was never replaced,
    // or when keepPrevious made no copy for this source.
    if (replaced && source.signedChecksums && co_await restorePrevious(path, source, arguments)) {
        // Recorded as rolled back besides being refused, so a later pass keeps the previous
        // version even if the same version is published under another digest.
        settings::set(component_records::rolledBackKey(record), expected);
        const QString line = Texts::tr("The new %1 %2 failed its check, so the previous version %3 is back in use.")
                                 .arg(source.name, update->version, *current);
        log(line);
        show(statusHandler, line);
        if (source.signedChecksums)
            warnIfOld(path, source, statusHandler);
        co_return UpdateOutcome::handled;
    }
    // The old program is still in place here, so its age can be judged by its stored version.
    // After a replacement that could not be undone, the file has no valid record and there would
    // be nothing to judge.
    if (source.signedChecksums && !replaced)
        warnIfOld(path, source, statusHandler);
    // The caller compares fingerprints to see whether the program it had is still there.
    co_return UpdateOutcome::updateFailed;
}

// Gives the installed program a second name before an update. A hard link is enough, because the
// update renames a new file over `path` instead of writing into the old one, so the kept name goes
// on holding the old bytes. Version and channel are recorded after the file is in place, and the
// channel record is copied before the update overwrites it.
QCoro::Task<void> ComponentInstaller::keepPrevious(QString path, const ToolSource &source, QString version)
{
    const QString record = source.primaryURL.fileName();
    const QString previous = component_records::previousPath(path);
    QCoro::Task<void> keeping =
        onWorker([path, previous] { component_files::installSameFile(path, previous); });
    co_await std::move(keeping);
    const settings::Batch together;
    settings::set(component_records::previousVersionKey(record), component_version::normalized(version));
    settings::set(component_records::previousChannelKey(record), settings::get(component_records::channelKey(record)));
    log(QStringLiteral("Kept %1 %2 at %3 for rollback.").arg(source.name, version, previous));
}

// Puts the program kept by keepPrevious back at `path` after a failed update and proves it again.
// False means nothing usable came back: no recorded version, no usable file, a failed copy, or a
// program that reports another version. The caller must already hold the lock.
QCoro::Task<bool> ComponentInstaller::restorePrevious(QString path, const ToolSource &source,
                                                      QStringList arguments)
{
    const QString record = source.primaryURL.fileName();
    const QString previous = component_records::previousPath(path);
    const QString version = settings::get(component_records::previousVersionKey(record));
    if (version.isEmpty() || !FileManagerHelper::isToolUsable(previous))
        co_return false;
    try {
        QCoro::Task<void> restoring =
            onWorker([path, previous] { component_files::installSameFile(previous, path); });
        co_await std::move(restoring);
        const std::optional<QString> proved = co_await readComponentVersion(path, source, arguments);
        if (!proved || !component_version::isSame(*proved, version)) {
            log(QStringLiteral("The previous %1 at %2 does not report %3.").arg(source.name, previous, version));
            co_return false;
        }
    } catch (const Error &error) {
        log(QStringLiteral("Could not restore the previous %1: %2").arg(source.name, error.description()));
        co_return false;
    }
    // The validation record was removed when the new file was installed, so it is made anew for
    // the restored one, followed by the version and channel that belong to it.
    markComponentValidated(path);
    storeComponentVersion(version, source);
    settings::set(component_records::channelKey(record), settings::get(component_records::previousChannelKey(record)));
    co_return true;
}

// Trades the installed program for the previous one at the user's request, files and records
// alike, so that calling it again leads back. The lock is held to the end. A failure to get the
// lock or to swap is returned with a message instead of thrown.
QCoro::Task<RollbackOutcome> ComponentInstaller::rollBack(QString path, const ToolSource &source,
                                                           QStringList arguments)
{
    const QString record = source.primaryURL.fileName();
    const QString previous = component_records::previousPath(path);
    ComponentLock lock;
    try {
        lock = co_await ComponentLock::acquire(path);
    } catch (const Error &error) {
        log(QStringLiteral("Could not roll back %1: %2").arg(source.name, error.description()));
        co_return RollbackOutcome{false, supportMessage(error)};
    }
    const QString previousVersion = settings::get(component_records::previousVersionKey(record));
    const QString previousChannel = settings::get(component_records::previousChannelKey(record));
    const std::optional<QString> current = storedComponentVersion(path, source);
    // The current version must be known from a valid record as well, because it becomes the
    // previous version afterwards; a program of unknown version could not be recognised on the way
    // back.
    if (previousVersion.isEmpty() || !FileManagerHelper::isToolUsable(previous) || !current) {
        co_return RollbackOutcome{false, Texts::tr("There is no earlier %1 to go back to.").arg(source.name)};
    }
    const QString currentChannel = settings::get(component_records::channelKey(record));
    // The two files trade places; each name always holds a whole program.
    const QString parked = path + QStringLiteral(".rollback");
    try {
        // With A at `path` and B at `previous`: A gets the parked name, B takes `path`, A takes
        // `previous`, and the parked name is dropped. The third name is needed because the second
        // step replaces A at `path`.
        QCoro::Task<void> swapping = onWorker([path, previous, parked] {
            component_files::installSameFile(path, parked);
            component_files::installSameFile(previous, path);
            component_files::installSameFile(parked, previous);
            QFile::remove(parked);
        });
        co_await std::move(swapping);
    } catch (const Error &error) {
        log(QStringLiteral("Could not roll back %1: %2").arg(source.name, error.description()));
        co_return RollbackOutcome{false, supportMessage(error)};
    }
    // The exchanged program must run and report the version recorded for it before the records
    // follow the files.
    const std::optional<QString> proved = co_await readComponentVersion(path, source, arguments);
    if (!proved || !component_version::isSame(*proved, previousVersion)) {
        // The earlier copy does not run: the current one goes back.
        QCoro::Task<void> undoing = onWorker([path, previous] {
            // Since the exchange, `previous` names the program that was current before it, so this
            // copy restores what the user had.
            component_files::installSameFile(previous, path);
        });
        co_await std::move(undoing);
        // The stored version was not changed by the attempt, so a validation record for the file
        // now in place is enough to make it count again.
        markComponentValidated(path);
        log(QStringLiteral("The earlier %1 at %2 does not report %3; keeping %4.")
                .arg(source.name, previous, previousVersion, *current));
        co_return RollbackOutcome{false, Texts::tr("The earlier %1 %2 did not start, so %3 stays in use.")
                                             .arg(source.name, previousVersion, *current)};
    }
    markComponentValidated(path);
    storeComponentVersion(previousVersion, source);
    {
        // The records trade places as the files did. Going back from 2025.03.05 to 2025.02.10
        // marks 2025.03.05 as rolled back, so it is not offered again; a second call moves from
        // 2025.02.10 to 2025.03.05 and clears the mark.
        const settings::Batch together;
        settings::set(component_records::channelKey(record), previousChannel);
        settings::set(component_records::previousVersionKey(record), *current);
        settings::set(component_records::previousChannelKey(record), currentChannel);
        // Rolling back to a newer one (a second roll back) offers everything again.
        if (component_version::isNewer(*current, previousVersion))
            settings::set(component_records::rolledBackKey(record), *current);
        else
            settings::remove(component_records::rolledBackKey(record).name);
    }
    const QString line = Texts::tr("Rolled back the %1 from %2 to %3.").arg(source.name, *current, previousVersion);
    log(line);
    co_return RollbackOutcome{true, line};
}

// ---- passes ----

namespace {

// Holds the installer until the check beside the work has ended.
QCoro::Task<void> runBeside(std::shared_ptr<ComponentInstaller> installer, QString path, const ToolSource *source,
                            QStringList arguments, StatusHandler statusHandler)
{
    // Nobody awaits this task, so an exception would have no one to report to; it is turned into a
    // log line. `source` is a plain pointer and must stay valid as long as the task runs, which
    // holds for the sources that are members of the installer kept by the shared pointer.
    try {
        // The last argument marks the check as running beside downloads: a checked update then
        // waits until no yt-dlp runs before it replaces the file.
        co_await installer->updateDownloadComponentIfNeeded(path, *source, arguments, statusHandler, true);
    } catch (...) {
        log(QStringLiteral("The release check of the %1 ended unexpectedly.").arg(source->name));
    }
}

} // namespace

// Starts the release check without waiting for it. The returned task is dropped, as a QCoro task
// runs at once and goes on without its handle. shared_from_this needs the installer to be owned by
// a shared_ptr.
void ComponentInstaller::checkBeside(const QString &path, const ToolSource &source, const QStringList &arguments,
                                     const StatusHandler &statusHandler)
{
    // A check still waiting for the service answers for this pass too.
    if (component_records::isReleaseCheckRunning(source.primaryURL.fileName())) {
        log(QStringLiteral("The release check of the %1 is still running.").arg(source.name));
        return;
    }
    runBeside(shared_from_this(), path, &source, arguments, statusHandler);
}

// Brings one component to a usable state and returns whether it is. It tries the cheapest way
// first: a proved file with a stored version, then a release check, then the validation record,
// then a run of the program, and at last a fresh installation. A file that is missing, unusable or
// of another architecture goes straight to the installation.
QCoro::Task<bool> ComponentInstaller::ensureComponent(const ToolSource &source, QString path,
                                              QStringList arguments, QString readyLine,
                                              QString installingLine, StatusHandler statusHandler,
                                              bool waitForReleaseCheck)
{
    // Written at the start, so it tells when the component was last looked at, whatever the
    // result; the time of a successful run is kept under provedAtKey.
    settings::set(component_records::checkedAtKey(fileNameOf(path)),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // A link to a system program is the system's to keep.
    if (QFileInfo::exists(path) && !component_files::isSymbolicLink(path)) {
        // Changing permissions through a link would change the system's own program, hence the
        // test above. A failure is ignored here because isToolUsable decides next whether the file
        // can serve.
        try {
            component_files::setExecutablePermissions(path);
        } catch (const Error &) {
        }
    }

    const bool present = FileManagerHelper::isToolUsable(path) && architectureMatches(path, source);
    if (present) {
        // A proved program of known version serves at once; a silent release
        // service holds no download, and an update applies from the next run.
        if (source.githubAssetName && !waitForReleaseCheck && storedComponentVersion(path, source)) {
            checkBeside(path, source, arguments, statusHandler);
            log(QStringLiteral("%1 ready at %2.").arg(source.name, path));
            show(statusHandler, readyLine);
            co_return true;
        }
        // Taken before the update so that the test below can tell a program left alone from one
        // that was replaced.
        const std::optional<QString> before = component_files::componentFingerprint(path);
        const UpdateOutcome outcome =
            co_await updateDownloadComponentIfNeeded(path, source, arguments, statusHandler);
        if (outcome == UpdateOutcome::handled) {
            show(statusHandler, readyLine);
            co_return true;
        }
        // A refused update leaves the program it found in use; only one
        // that replaced it and could not bring it back leaves nothing proved.
        if (outcome == UpdateOutcome::updateFailed && component_files::componentFingerprint(path) != before)
            co_return false;

        // Reached when the check gave no verdict or a failed update left the file as it was. A
        // fitting record then spares the run; this is also the usual way for components that do
        // not come from releases.
        if (isComponentValidated(path)) {
            log(QStringLiteral("%1 ready at %2.").arg(source.name, path));
            show(statusHandler, readyLine);
            co_return true;
        }

        // A file without a fitting record, such as one changed from outside, is given one chance
        // to prove itself before it is replaced. An Error from the proof is caught, and control
        // falls through to the installation below.
        log(QStringLiteral("%1 exists but needs one-time validation.").arg(source.name));
        bool validated = false;
        try {
            co_await proveComponent(path, source, arguments);
            validated = true;
        } catch (const Error &error) {
            log(QStringLiteral("Component validation failed: %1").arg(error.description()));
            log(QStringLiteral("%1 failed validation and will be replaced.").arg(source.name));
        }
        if (validated) {
            markComponentValidated(path);
            if (source.githubAssetName) {
                const auto version = co_await readComponentVersion(path, source, arguments);
                if (version)
                    storeComponentVersion(*version, source);
            }
            show(statusHandler, readyLine);
            co_return true;
        }
    }

    show(statusHandler, installingLine);
    log(QStringLiteral("Installing %1 at %2.").arg(source.name, path));
    if (!co_await installComponent(path, source, arguments, statusHandler))
        co_return false;
    // A mirror may hold an older version than the release service, so the fresh copy is compared
    // with the latest release at once. If that update fails but leaves the copy just proved in
    // place, the component still counts as ready.
    const std::optional<QString> installed = component_files::componentFingerprint(path);
    const UpdateOutcome outcome =
        co_await updateDownloadComponentIfNeeded(path, source, arguments, statusHandler);
    co_return outcome != UpdateOutcome::updateFailed || component_files::componentFingerprint(path) == installed;
}

// Speaks up when an update failed and the program in use has grown old. It says nothing when no
// valid version is stored or the version gives no age; 90 days are still quiet, 91 bring the
// warning.
void ComponentInstaller::warnIfOld(const QString &path, const ToolSource &source,
                                   const StatusHandler &statusHandler) const
{
    const std::optional<QString> version = storedComponentVersion(path, source);
    const std::optional<int> age = version ? release_channel::versionAgeDays(*version) : std::nullopt;
    if (!age || *age <= 90)
        return;
    const QString line = Texts::tr("The %1 is %2 days old (version %3) and could not be updated. "
                                        "Downloads from YouTube may fail until it is.")
                             .arg(source.name)
                             .arg(*age)
                             .arg(*version);
    log(line);
    show(statusHandler, line);
}

// Handles the components one after another and returns whether the needed ones are ready. Without
// includeDownloadComponent just ffmpeg and ffprobe are checked, as yt-dlp and the JavaScript
// runtime belong to the full pass.
QCoro::Task<bool> ComponentInstaller::runPass(bool includeDownloadComponent, StatusHandler statusHandler,
                                              bool waitForReleaseChecks)
{
    if (includeDownloadComponent) {
        log(QStringLiteral("Checking required components."));
        show(statusHandler, Texts::tr("Checking required components..."));
    } else {
        log(QStringLiteral("Checking media components."));
        show(statusHandler, Texts::tr("Checking media components..."));
    }

    bool allReady = true;
    if (includeDownloadComponent) {
        allReady = co_await ensureComponent(downloadComponentSource, fileManager.ytDlpPath,
                                            AppUpdater::downloadComponentArguments,
                                            Texts::tr("Download component is ready."),
                                            Texts::tr("Installing download component..."),
                                            statusHandler, waitForReleaseChecks)
                   && allReady;
    }
    // The await stands to the left of && on purpose. With allReady first, an earlier failure would
    // skip this call, and the remaining components would be neither checked nor installed.
    allReady = co_await ensureComponent(ffmpegSource, fileManager.ffmpegPath, AppUpdater::mediaComponentArguments,
                                        Texts::tr("Media conversion component is ready."),
                                        Texts::tr("Installing media conversion component..."),
                                        statusHandler)
               && allReady;
    allReady = co_await ensureComponent(ffprobeSource, fileManager.ffprobePath, AppUpdater::mediaComponentArguments,
                                        Texts::tr("Media inspection component is ready."),
                                        Texts::tr("Installing media inspection component..."),
                                        statusHandler)
               && allReady;
    if (includeDownloadComponent) {
        // yt-dlp downloads most sites without it, so it never blocks a job.
        const bool runtimeReady = co_await ensureComponent(
            javaScriptRuntimeSource, fileManager.denoPath, AppUpdater::downloadComponentArguments,
            QStringLiteral("JavaScript runtime component is ready."),
            Texts::tr("Installing JavaScript runtime component..."), statusHandler, waitForReleaseChecks);
        // Reported but left out of allReady, so a pass with yt-dlp, ffmpeg and ffprobe in order
        // returns true without the runtime.
        if (!runtimeReady) {
            const QString line = QStringLiteral(
                "The JavaScript runtime component is not ready, so YouTube downloads may be limited.");
            log(line);
            show(statusHandler, line);
        }
    }
    co_return allReady;
}

} // namespace vexlo
