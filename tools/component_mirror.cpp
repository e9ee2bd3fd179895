// vexlo-component-mirror: lays out and signs the folder of a component host.
//
//   vexlo-component-mirror genkey --secret-key FILE
//       Makes a new Ed25519 key pair. The secret key goes to FILE (created
//       new, readable by its owner only); the public key is printed as the
//       base64 text for the "componentsSigningPublicKey" setting.
//   vexlo-component-mirror public-key --secret-key FILE
//       Prints the public key of a secret key file.
//   vexlo-component-mirror sign --secret-key FILE FILE...
//       Writes FILE.sig beside each file.
//   vexlo-component-mirror layout --secret-key FILE --output FOLDER
//           [--os linux|macos] [--arch x86_64|arm64]
//           [--yt-dlp PROGRAM] [--ffmpeg PROGRAM] [--ffprobe PROGRAM] [--deno PROGRAM]
//       Copies the programs to FOLDER/yt-dlp, FOLDER/<os>/<arch>/ffmpeg,
//       FOLDER/<os>/<arch>/ffprobe and FOLDER/<os>/<arch>/deno and signs each
//       copy.
//
// The secret key is never printed and never written anywhere but its file.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Returns 1, the exit status of a failed operation, so a caller in main can report and leave with
// one return statement. A wrong command line gives 2 through usage() instead.
int fail(const QString &message)
{
    std::fprintf(stderr, "vexlo-component-mirror: %s\n", qPrintable(message));
    return 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: vexlo-component-mirror genkey --secret-key FILE\n"
                 "       vexlo-component-mirror public-key --secret-key FILE\n"
                 "       vexlo-component-mirror sign --secret-key FILE FILE...\n"
                 "       vexlo-component-mirror layout --secret-key FILE --output FOLDER\n"
                 "           [--os linux|macos] [--arch x86_64|arm64]\n"
                 "           [--yt-dlp PROGRAM] [--ffmpeg PROGRAM] [--ffprobe PROGRAM] [--deno PROGRAM]\n");
    return 2;
}

// The secret key in locked memory that is wiped when it goes.
class SecretKey
{
public:
    // sodium_malloc needs a finished sodium_init(), so main calls that before any SecretKey is
    // built. The allocation can fail, and the constructor cannot report it: callers test valid()
    // before they use data().
    SecretKey() : m_bytes(static_cast<unsigned char *>(sodium_malloc(crypto_sign_SECRETKEYBYTES))) {}
    // sodium_free overwrites the memory before releasing it and accepts null, so a failed
    // allocation needs no case of its own here.
    ~SecretKey() { sodium_free(m_bytes); }
    // The object owns its buffer alone; a copy would free the same memory a second time.
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
    unsigned char *data() { return m_bytes; }
    bool valid() const { return m_bytes != nullptr; }

private:
    unsigned char *m_bytes;
};

// One write() may take fewer bytes than asked, so the loop moves on by what was accepted: if 40 of
// 89 bytes go out, the next call starts at byte 40 with 49 left. An interrupted call is repeated,
// any other error ends the loop with false.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

QString publicKeyText(const unsigned char *publicKey)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(publicKey), crypto_sign_PUBLICKEYBYTES).toBase64());
}

int generateKey(const QString &keyPath)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    SecretKey secret;
    if (!secret.valid())
        return fail(QStringLiteral("cannot allocate memory for the key"));
    // Fills both halves at once. The public half stays in an ordinary array, since it is meant to
    // be printed.
    crypto_sign_keypair(publicKey, secret.data());

    const QByteArray path = QFile::encodeName(keyPath);
    // O_EXCL makes the call fail if anything already has this name, so an existing key is never
    // overwritten. Mode 0600 applies from the moment of creation and also satisfies the permission
    // check in loadKey().
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(QStringLiteral("cannot create %1: %2").arg(keyPath, QString::fromLocal8Bit(std::strerror(errno))));
    // Base64 text of the 64-byte libsodium secret key, built in locked memory.
    const size_t textSize = sodium_base64_ENCODED_LEN(crypto_sign_SECRETKEYBYTES, sodium_base64_VARIANT_ORIGINAL);
    // The encoded length macro already counts the terminating zero: 64 bytes become 88 characters,
    // so textSize is 89 and the buffer holds 90.
    char *text = static_cast<char *>(sodium_malloc(textSize + 1));
    sodium_bin2base64(text, textSize, secret.data(), crypto_sign_SECRETKEYBYTES, sodium_base64_VARIANT_ORIGINAL);
    const size_t length = std::strlen(text);
    // The newline replaces the terminating zero, so the text is no longer a C string and its
    // length must be passed on: 88 + 1 = 89 bytes.
    text[length] = '\n';
    // fsync makes a storage error show up here, before the public key is printed for a secret key
    // that was not kept.
    const bool written = writeAll(fd, text, length + 1) && ::fsync(fd) == 0;
    sodium_free(text);
    // close() stands first so that it runs even after a failed write, and its own error counts as
    // a failure too. Removing the file is right because O_EXCL proved that this run created it; a
    // partial one left behind would also block the next genkey.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.constData());
        return fail(QStringLiteral("cannot write %1").arg(keyPath));
    }
    std::printf("%s\n", qPrintable(publicKeyText(publicKey)));
    return 0;
}

// Fills a SecretKey that the caller has already found valid. On false, problem holds the message
// and the content of secret must not be used.
bool loadKey(const QString &keyPath, SecretKey &secret, QString *problem)
{
    const QByteArray path = QFile::encodeName(keyPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *problem = QStringLiteral("cannot open %1: %2").arg(keyPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    // The check uses the open descriptor, so it concerns the very file that is read below. Any
    // group or other bit is refused: 0600 & 077 is 0, while 0640 & 077 is 040.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
        ::close(fd);
        *problem = QStringLiteral("%1 must be a regular file readable by its owner only").arg(keyPath);
        return false;
    }
    char *text = static_cast<char *>(sodium_malloc(256));
    ssize_t total = 0;
    for (;;) {
        // Reads at most 255 bytes in total, which is ample for the 88 characters and newline that
        // generateKey() writes.
        const ssize_t n = ::read(fd, text + total, size_t(255 - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
        if (total >= 255)
            break;
    }
    ::close(fd);
    // The decoder is given no characters to ignore and would reject the newline at the end of the
    // file, so trailing line ends and spaces are cut first.
    while (total > 0 && (text[total - 1] == '\n' || text[total - 1] == '\r' || text[total - 1] == ' '))
        --total;
    size_t decoded = 0;
    // Valid base64 alone is not enough: a public key's text decodes to 32 bytes and fails the
    // comparison with 64.
    const bool ok = sodium_base642bin(secret.data(), crypto_sign_SECRETKEYBYTES, text, size_t(total),
                                      nullptr, &decoded, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0
                    && decoded == crypto_sign_SECRETKEYBYTES;
    sodium_free(text);
    if (!ok)
        *problem = QStringLiteral("%1 does not hold a secret key").arg(keyPath);
    return ok;
}

bool signFile(const QString &filePath, SecretKey &secret, QString *problem)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1").arg(filePath);
        return false;
    }
    const QByteArray content = file.readAll();
    unsigned char signature[crypto_sign_BYTES];
    // The signature covers the exact bytes of the file, without its name. Its length is fixed, so
    // the length pointer may be null.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(content.constData()),
                         static_cast<unsigned long long>(content.size()), secret.data());
    // The suffix is added to the whole name, so ffmpeg gives ffmpeg.sig; an earlier signature
    // there is replaced.
    QFile out(filePath + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *problem = QStringLiteral("cannot write %1.sig").arg(filePath);
        return false;
    }
    out.write(QByteArray(reinterpret_cast<const char *>(signature), crypto_sign_BYTES).toBase64() + '\n');
    return true;
}

QString defaultArch()
{
    // Linux reports 64-bit ARM as aarch64 and macOS as arm64; both map to the one folder name that
    // layout accepts. Everything else, a failed uname() included, gives x86_64.
    struct utsname names {};
    if (::uname(&names) == 0) {
        const QString machine = QString::fromLatin1(names.machine);
        if (machine == QLatin1String("aarch64") || machine == QLatin1String("arm64"))
            return QStringLiteral("arm64");
    }
    return QStringLiteral("x86_64");
}

QString defaultOs()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

bool copyProgram(const QString &from, const QString &to, QString *problem)
{
    if (!QDir().mkpath(QFileInfo(to).path())) {
        *problem = QStringLiteral("cannot create %1").arg(QFileInfo(to).path());
        return false;
    }
    // QFile::copy refuses to overwrite, so a copy from an earlier run has to go first. The result
    // is not needed: a missing file is fine, and one that cannot be removed makes the copy fail.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        *problem = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    // The copy takes over the permissions of its source; this sets 0755 whatever those were.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium could not start"));

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    QString keyPath, output, os = defaultOs(), arch = defaultArch();
    QList<QPair<QString, QString>> programs; // (host path, program)
    QStringList files;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // A missing value comes back as an empty string, which the emptiness checks further down
        // turn into the usage text.
        auto value = [&]() -> QString { return args.isEmpty() ? QString() : args.takeFirst(); };
        if (arg == QLatin1String("--secret-key"))
            keyPath = value();
        else if (arg == QLatin1String("--output"))
            output = value();
        else if (arg == QLatin1String("--os"))
            os = value();
        else if (arg == QLatin1String("--arch"))
            arch = value();
        else if (arg == QLatin1String("--yt-dlp"))
            programs.append({QStringLiteral("yt-dlp"), value()});
        else if (arg == QLatin1String("--ffmpeg"))
            programs.append({QStringLiteral("@/ffmpeg"), value()});
        else if (arg == QLatin1String("--ffprobe"))
            programs.append({QStringLiteral("@/ffprobe"), value()});
        else if (arg == QLatin1String("--deno"))
            programs.append({QStringLiteral("@/deno"), value()});
        else if (arg.startsWith(QLatin1String("--")))
            return usage();
        else
            files.append(arg);
    }
    if (keyPath.isEmpty())
        return usage();

    // This must come before loadKey(), because the key file does not exist yet.
    if (command == QLatin1String("genkey"))
        return generateKey(keyPath);

    SecretKey secret;
    if (!secret.valid())
        return fail(QStringLiteral("cannot allocate memory for the key"));
    QString problem;
    if (!loadKey(keyPath, secret, &problem))
        return fail(problem);

    if (command == QLatin1String("public-key")) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        // A libsodium Ed25519 secret key carries its public key in its second 32 bytes, so the
        // secret key file is all that is needed.
        crypto_sign_ed25519_sk_to_pk(publicKey, secret.data());
        std::printf("%s\n", qPrintable(publicKeyText(publicKey)));
        return 0;
    }
    if (command == QLatin1String("sign")) {
        if (files.isEmpty())
            return usage();
        for (const QString &file : files) {
            if (!signFile(file, secret, &problem))
                return fail(problem);
        }
        return 0;
    }
    if (command == QLatin1String("layout")) {
        if (output.isEmpty() || programs.isEmpty() || !files.isEmpty())
            return usage();
        // Both values become folder names, so only the listed ones pass.
        if ((os != QLatin1String("linux") && os != QLatin1String("macos"))
            || (arch != QLatin1String("x86_64") && arch != QLatin1String("arm64")))
            return usage();
        for (const auto &[hostPath, program] : programs) {
            if (program.isEmpty())
                return usage();
            QString relative = hostPath;
            // The @ is filled in only now because --os and --arch may follow the program options.
            // With linux and arm64, "@/ffmpeg" becomes "linux/arm64/ffmpeg"; "yt-dlp" has no @ and
            // stays at the top.
            relative.replace(QStringLiteral("@"), os + QLatin1Char('/') + arch);
            const QString target = output + QLatin1Char('/') + relative;
            // The copy is signed, not the source, so the .sig file lands beside it in the output
            // folder. A failed copy skips the signing.
            if (!copyProgram(program, target, &problem) || !signFile(target, secret, &problem))
                return fail(problem);
            std::printf("%s\n", qPrintable(relative));
        }
        return 0;
    }
    return usage();
}
