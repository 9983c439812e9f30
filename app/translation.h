// The program's language: its own texts and Qt's (standard buttons, the line editor's
// menu) in the desktop's language, and the core's window texts routed through them.
#pragma once

#include <QString>

// Where the compiled translations lie: <directory of the executable>/../share/sealgate/
// translations, in the build tree as after an install.
QString TranslationsDirectory();

// Loads the translation for the system locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) from
// directory, or the one SEALGATE_TRANSLATION names ("de", "fr", "pseudo" for the padded
// layout check); where none fits, the English file, which holds only the plural forms of
// the "%n" texts. Installs the core's translator either way. Returns the name of the loaded
// translation ("en" for English), empty when not even English could be loaded. Needs the
// application object.
QString InstallTranslations(const QString& directory);
