#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <unistd.h>

namespace {

constexpr char ShowCommand[] = "show\n";

} // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), dataDir_(dataDir), lock_(LockPath(dataDir)) {
    // The lock of a program that is still running never goes stale by age: on a shared
    // home the other machine may hold it for weeks. QLockFile still takes over the lock of
    // a dead process on this machine.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const QString& dataDir) {
    const QFileInfo info(dataDir);
    const QString canonical =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QString uid = QString::number(::getuid());
    const QByteArray hash =
        QCryptographicHash::hash((canonical + QChar(0) + uid).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("sealgate-%1-%2").arg(uid, QString::fromLatin1(hash));
}

QString SingleInstance::LockPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("sealgate.lock"));
}

SingleInstance::Outcome SingleInstance::Claim() {
    if (lock_.tryLock(0)) {
        // With the lock held, any socket of that name was left by a crashed run.
        Listen();
        return Outcome::First;
    }
    if (lock_.error() != QLockFile::LockFailedError) {
        // No lock can be written here; the socket still finds a program on this machine.
        if (AskRunningToShow())
            return Outcome::AlreadyRunning;
        Listen();
        return Outcome::First;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = lock_.getLockInfo(&pid, &host, &application);
    const bool here = !known || host == QSysInfo::machineHostName();
    // The running program may be between taking the lock and listening: give it a moment.
    for (int attempt = 0; attempt < (here ? 20 : 1); ++attempt) {
        if (AskRunningToShow())
            return Outcome::AlreadyRunning;
        QThread::msleep(100);
    }
    return Outcome::HeldElsewhere;
}

void SingleInstance::Release() {
    server_.reset();
    lock_.unlock();
}

QString SingleInstance::BusyMessage() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application))
        host = tr("another computer");
    return tr("Sealgate is already running with the data folder %1 on %2 "
              "(process %3).\n\nTwo programs on one data folder would overwrite "
              "each other's lists. Quit the other one first.")
        .arg(QDir::toNativeSeparators(dataDir_), host, QString::number(pid));
}

bool SingleInstance::AskRunningToShow() {
    QLocalSocket socket;
    socket.connectToServer(ServerName(dataDir_));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ShowCommand);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::Listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    const QString name = ServerName(dataDir_);
    if (!server_->listen(name)) {
        // A socket file without a listener: a crashed run's. Replace it.
        QLocalServer::removeServer(name);
        // Without the socket this program still runs; only a second start cannot reach it.
        if (!server_->listen(name))
            qWarning("Sealgate: cannot listen on %s: %s", qPrintable(name),
                     qPrintable(server_->errorString()));
    }
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowCommand)
                    emit ShowRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read(); // what arrived before the connection was taken
    }
}
