// Writes the program icon at the sizes the desktop menu uses: <folder>/<size>/quorvia.png.
#include "widgets/card_picture.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvia_icons <folder>\n");
        return 2;
    }
    // QGuiApplication picks its platform plugin while it is constructed, so this must be set
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int size : {48, 128, 256}) {
        const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1").arg(size);
        QDir().mkpath(dir);
        // A folder that mkpath() could not make ends here too, because the save into it fails.
        if (!qv::ui::programIcon(size).save(dir + QStringLiteral("/quorvia.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
