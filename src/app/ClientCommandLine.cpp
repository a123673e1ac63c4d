#include "app/ClientCommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

namespace morlix {

std::optional<int> answerCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The desktop client of a simulated stock trading contest (Shanghai and Shenzhen)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options are Qt's own or a desktop's; the application object deals with them.
    (void)parser.parse(arguments);

    QTextStream out(stdout);
    if (parser.isSet(help)) {
        out << QStringLiteral("Usage: morlix-client [options]\n\n") << parser.applicationDescription()
            << QStringLiteral("\n\nOptions:\n  -h, --help     ") << help.description()
            << QStringLiteral("\n  -v, --version  ") << version.description()
            << QStringLiteral("\n\nWith a config.ini beside the program it keeps all its files there; "
                              "otherwise in the desktop's per-user folders (see man morlix-client).\n");
        return 0;
    }
    if (parser.isSet(version)) {
        out << QStringLiteral("morlix-client " MORLIX_VERSION "\n");
        return 0;
    }
    return std::nullopt;
}

} // namespace morlix
