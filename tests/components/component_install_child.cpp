// Installs two files in turn onto one destination until it is killed.
//   component_install_child <first> <second> <destination>
#include "components/component_files.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    QByteArray contents[2];
    for (int i = 0; i < 2; ++i) {
        QFile file(QFile::decodeName(argv[1 + i]));
        if (!file.open(QIODevice::ReadOnly))
            return 3;
        contents[i] = file.readAll();
    }
    const QString destination = QFile::decodeName(argv[3]);
    for (unsigned long round = 0;; ++round) {
        vexlo::component_files::installDownloadedData(contents[round % 2], destination);
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
