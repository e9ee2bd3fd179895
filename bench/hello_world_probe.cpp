// A Qt hello world: the floor the start-up bench compares the program with.
#include "first_paint_watcher.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    std::printf("mainMonotonicNs=%lld\n", static_cast<long long>(vexlo::bench::monotonicNanoseconds()));
    QApplication app(argc, argv);
    std::printf("applicationMonotonicNs=%lld\n", static_cast<long long>(vexlo::bench::monotonicNanoseconds()));
    vexlo::bench::FirstPaintWatcher::installOnApplication();
    QLabel label(QStringLiteral("Hello, world"));
    label.show();
    return app.exec();
}
