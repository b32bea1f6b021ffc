// Stands in for a companion program in tests. Every start appends one JSON line to the
// log ($QAV_STANDIN_LOG, else "standin.log" beside the executable):
//   {"event":"start","program":<file name>,"args":[...],"cwd":<dir>,"pid":<n>}
// When its file name is one of the suite's programs it owns that program's caption, so
// ActivateWindow reaches it ({"event":"activate","restore":bool,"token":<launch token>}).
// It stays alive for $QAV_STANDIN_SECONDS seconds (default 0: it ends at once). With
// $QAV_STANDIN_BUSY_MS it owns its caption but reaches its event loop only that much
// later, as a program still building its window does.
#include "core/companions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {

QString logPath()
{
    const QString env = qEnvironmentVariable("QAV_STANDIN_LOG");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/standin.log") : env;
}

void append(const QJsonObject &o)
{
    QFile f(logPath());
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    append({{"event", "start"},
            {"program", name},
            {"args", args},
            {"cwd", QDir::currentPath()},
            {"pid", qint64(QCoreApplication::applicationPid())}});

    const int seconds = qEnvironmentVariableIntValue("QAV_STANDIN_SECONDS");
    if (seconds <= 0)
        return 0;
    qav::ActivationServer server;
    for (auto p : {qav::Program::Tray, qav::Program::Controller, qav::Program::Output, qav::Program::Collector,
                   qav::Program::Centre}) {
        if (qav::programFileName(p) == name) {
            server.listen(qav::programCaption(p));
            QObject::connect(&server, &qav::ActivationServer::activationRequested, &app, [name](bool restore) {
                append({{"event", "activate"},
                        {"program", name},
                        {"restore", restore},
                        {"token", qEnvironmentVariable("XDG_ACTIVATION_TOKEN")}});
            });
        }
    }
    if (const int busy = qEnvironmentVariableIntValue("QAV_STANDIN_BUSY_MS"); busy > 0)
        QThread::msleep(busy);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
