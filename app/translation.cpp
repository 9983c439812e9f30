#include "app/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/localized_text.h"

namespace {

std::string TranslateForCore(const char* context, const char* source, int count) {
    return QCoreApplication::translate(context, source, nullptr, count).toStdString();
}

} // namespace

QString TranslationsDirectory() {
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../share/sealgate/translations");
}

QString InstallTranslations(const QString& directory) {
    InstallTextTranslator(&TranslateForCore);
    auto* app = QCoreApplication::instance();
    const QString chosen = qEnvironmentVariable("SEALGATE_TRANSLATION");
    auto* own = new QTranslator(app);
    bool loaded = chosen.isEmpty() ? own->load(QLocale::system(), QStringLiteral("sealgate"),
                                               QStringLiteral("_"), directory)
                                   : own->load(QStringLiteral("sealgate_") + chosen, directory);
    // English is the source, but "%n minute(s)" needs its English forms too: a desktop in a
    // language we have no file for (or the C locale) gets those.
    if (!loaded)
        loaded = own->load(QStringLiteral("sealgate_en"), directory);
    if (!loaded) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's own dialogs and buttons in the same language, where the system has them.
    auto* qt = new QTranslator(app);
    if (qt->load(QLocale(own->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return own->language().isEmpty() ? chosen : own->language();
}
