#include "support/test_sandbox.h"
#include <QApplication>
class TestComponentPasses : public QObject
{
    Q_OBJECT
};
VEXLO_TEST_MAIN(TestComponentPasses)
#include "tst_component_passes.moc"
