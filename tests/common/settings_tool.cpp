// qav_settings_tool read <section> <key> <default>   -> prints the value
// qav_settings_tool write <section> <key> <value> [<count>]  (count: writes key1..keyN)
// qav_settings_tool rewrite <section> <key> <count>  (writes 1..count to the one key)
// Exit code 0: done; 1: a write failed; 2: bad arguments.
#include "core/settings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    if (a[1] == QLatin1String("read")) {
        QTextStream(stdout) << qav::ReadSetting(a[2], a[3], a[4]) << '\n';
        return 0;
    }
    if (a[1] == QLatin1String("write")) {
        const int count = a.size() > 5 ? a[5].toInt() : 0;
        if (count == 0)
            return qav::WriteSetting(a[2], a[3], a[4]) ? 0 : 1;
        for (int i = 1; i <= count; ++i)
            if (!qav::WriteSetting(a[2], a[3] + QString::number(i), a[4]))
                return 1;
        return 0;
    }
    if (a[1] == QLatin1String("rewrite")) {
        const int count = a[4].toInt();
        for (int i = 1; i <= count; ++i)
            if (!qav::WriteSetting(a[2], a[3], QString::number(i)))
                return 1;
        return 0;
    }
    return 2;
}
