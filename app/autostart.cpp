#include "app/autostart.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace {

std::string ConfigHome() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    if (configured && configured[0] == '/')
        return configured;
    const char* home = std::getenv("HOME");
    const std::string base =
        home && home[0] ? std::string(home) : QFile::encodeName(QDir::homePath()).toStdString();
    return base + "/.config";
}

// One argument, quoted where the shell-like splitting of an Exec line would cut or change
// it.
std::string QuotedArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    if (!argument.empty() && argument.find_first_of(reserved) == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string AutostartEntryPath() {
    return ConfigHome() + "/autostart/sealgate.desktop";
}

bool IsAutostartEnabled() {
    QFile entry(QFile::decodeName(AutostartEntryPath().c_str()));
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line == "Hidden=true")
            return false;
    }
    return true;
}

std::string DesktopExecValue(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& argument : argv) {
        if (!line.empty())
            line += ' ';
        line += QuotedArgument(argument);
    }
    // Field codes start with '%'; then the escapes of a string value, which apply to the
    // whole line before it is split into arguments.
    std::string value;
    for (const char c : line) {
        switch (c) {
        case '%':
            value += "%%";
            break;
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

void EnableAutostart(const std::string& program, const std::string& dataDir) {
    const std::string path = AutostartEntryPath();
    std::vector<std::string> argv{program};
    if (!dataDir.empty()) {
        argv.push_back("--data-dir");
        argv.push_back(dataDir);
    }
    // Lines end in LF alone: the desktop reads this file by its own format's rules.
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Sealgate\n"
                             "Comment=Deletes unauthorized mail from your POP3 or IMAP mailbox\n"
                             "Exec=" +
                             DesktopExecValue(argv) +
                             "\n"
                             "Icon=sealgate\n"
                             "Terminal=false\n";
    const QString name = QFile::decodeName(path.c_str());
    if (!QDir().mkpath(QFileInfo(name).absolutePath()))
        throw std::runtime_error(
            QCoreApplication::translate("Autostart", "%1: cannot create its folder")
                .arg(QFile::decodeName(path.c_str()))
                .toStdString());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error(path + ": " + file.errorString().toStdString());
}

void DisableAutostart() {
    const std::string path = AutostartEntryPath();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw std::runtime_error(path + ": " + std::strerror(errno));
}
