// Writes the program icon as trigtest-SIZE.png into the folder given, by default at 48 and
// 96 pixels (the Linux menu's sizes); the Windows build asks for the sizes of its .ico.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <cstdio>

#include "ui/artwork.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SIZE...]\n", argv[0]);
        return 2;
    }
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 256) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        sizes << size;
    }
    if (sizes.isEmpty()) sizes = {48, 96};
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) return 1;
    for (int size : sizes) {
        const QString file = folder.filePath(QString("trigtest-%1.png").arg(size));
        if (!trigtest::iconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
