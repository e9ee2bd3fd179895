#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define VEXLO_TEST_APPLICATION QApplication
#else
#include <QCoreApplication>
#define VEXLO_TEST_APPLICATION QCoreApplication
#endif

namespace vexlo::test {

// Points HOME and the XDG folders into a fresh temporary folder for the
// life of the process, so no test reads or writes the real user's files.
// Must run before anything asks QStandardPaths for a location.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    static Sandbox &current();

    QString home() const;
    // <data>/Vexlo, where the application keeps its folders.
    QString productFolder() const;
    QString downloadsFolder() const;
    // A fresh folder under the sandbox for one test's files.
    QString makeFolder(const QString &name) const;

private:
    QTemporaryDir m_root;
};

// For tests that add links to outside hosts while yt-dlp is installed: the
// programs they start (and Qt) honour the usual proxy variables, so any host
// but loopback meets a closed port. An explicit --proxy still wins.
void sendOutsideHostsToAClosedPort();

} // namespace vexlo::test

// A QtTest main that sets up the sandbox first. Tests of windows get a
// QApplication (on the offscreen platform); core tests a QCoreApplication.
#define VEXLO_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char **argv)                                                      \
    {                                                                                    \
        vexlo::test::Sandbox sandbox;                                                    \
        VEXLO_TEST_APPLICATION app(argc, argv);                                          \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                           \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&tc, argc, argv);                                            \
    }
