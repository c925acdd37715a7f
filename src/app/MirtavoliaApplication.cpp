#include "MirtavoliaApplication.h"
#include "core/configuration/Configuration.h"
#include "core/lifecycle/ProgramEnvironment.h"
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

MirtavoliaApplication::MirtavoliaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallPlatformMessageFilter();
    setApplicationName(QString::fromLatin1(kAppTitle));
    setOrganizationName(QString::fromLatin1(kAppTitle));
    QLocale::setDefault(ProgramLocale(QLocale::system()));
    // The buttons and labels Qt draws itself ("Sì", "No", "Annulla" in a question, the file
    // dialog's captions) speak the program's language, not English among Italian captions.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
}

bool MirtavoliaApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}
