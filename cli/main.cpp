// qavimor: the anniversaries due in the preview window, on standard output.
#include "duelist.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool writeAll(std::FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()))
        return false;
    return std::fflush(stream) == 0;
}

// A run sees one moment: the time is read once. Each reading of the system clock asks the
// time zone file again, which for thousands of due rows costs more than the scan.
class StartClock final : public qav::Clock {
public:
    QDateTime now() const override { return m_now; }

private:
    const QDateTime m_now = QDateTime::currentDateTime();
};

} // namespace

int main(int argc, char *argv[])
{
    // Every argument is ours: Qt gets only the program's name, so "-platform" or "-style"
    // is an unknown option here and a collection named like one of Qt's options is read. As
    // ProgramArguments of the other programs does; it lives beside the network code, which
    // this program does not load.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    static char fallbackName[] = "qavimor";
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QCoreApplication app(qtArgc, qtArgv);
    const StartClock clock;
    const qav::cli::Outcome outcome = qav::cli::runCommand(arguments, clock);
    // UTF-8 whatever the locale or the collection's code page.
    if (!writeAll(stdout, outcome.out)) {
        const int error = errno;
        std::fprintf(stderr, "%s: Schreibfehler: %s\n", qav::cli::kProgramName, std::strerror(error));
        return 1;
    }
    writeAll(stderr, outcome.err);
    return outcome.exitCode;
}
