/*
 * Redirects the process environment into one temporary folder and hands tests paths inside it. The
 * constructor creates each folder before exporting its variable and registers the object last, so
 * current() works from then until that object's destructor. The path getters derive their results
 * from the temporary root and create nothing; makeFolder() does touch the disk. The proxy function
 * is independent of the sandbox object and changes the environment for the rest of the process.
 */
#include "support/test_sandbox.h"

#include <QDir>

#include <cstdlib>

namespace vexlo::test {

namespace {
Sandbox *g_current = nullptr;

void setPath(const char *name, const QString &path)
{
    QDir().mkpath(path);
    ::setenv(name, QFile::encodeName(path).constData(), 1);
}
} // namespace

Sandbox::Sandbox() : m_root(QDir::tempPath() + QStringLiteral("/vexlo-test-XXXXXX"))
{
    if (!m_root.isValid())
        qFatal("Cannot create the test sandbox");
    const QString root = m_root.path();
    setPath("HOME", root + QStringLiteral("/home"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // The XDG base directory specification wants the runtime folder open to its owner alone, and
    // mkpath() leaves the mode to the umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(root + QStringLiteral("/home/Downloads"));
    // Qt would otherwise read the user's desktop folders file.
    ::unsetenv("XDG_DATA_DIRS");
    ::unsetenv("XDG_CONFIG_DIRS");
    ::setenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/system-data")).constData(), 1);
    // Widgets never need a real display in tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_current = this;
}

Sandbox::~Sandbox()
{
    // Clears the pointer only if it is still this object's, so a sandbox created later stays
    // registered.
    if (g_current == this)
        g_current = nullptr;
}

Sandbox &Sandbox::current()
{
    Q_ASSERT(g_current);
    return *g_current;
}

QString Sandbox::home() const { return m_root.path() + QStringLiteral("/home"); }

QString Sandbox::productFolder() const
{
    return home() + QStringLiteral("/.local/share/Vexlo");
}

QString Sandbox::downloadsFolder() const { return home() + QStringLiteral("/Downloads"); }

QString Sandbox::makeFolder(const QString &name) const
{
    const QString path = m_root.path() + QStringLiteral("/work/") + name;
    // Anything left by an earlier call with the same name goes first, so the folder always starts
    // out empty.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace vexlo::test

namespace vexlo::test {

void sendOutsideHostsToAClosedPort()
{
    // Both spellings are set because programs differ in which one they read.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "ALL_PROXY"})
        ::setenv(name, "http://127.0.0.1:9", 1);
    for (const char *name : {"no_proxy", "NO_PROXY"})
        ::setenv(name, "127.0.0.1,localhost,::1", 1);
}

} // namespace vexlo::test
