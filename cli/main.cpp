// qavimor: the anniversaries due in the preview window, on standard output.
#include "core/companions.h"
#include "duelist.h"

#include <QCoreApplication>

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

} // namespace

int main(int argc, char *argv[])
{
    // Every argument is ours: Qt gets only the program's name, so "-platform" or "-style"
    // is an unknown option here and a collection named like one of Qt's options is read.
    qav::ProgramArguments arguments(argc, argv);
    QCoreApplication app(arguments.qtArgc(), arguments.qtArgv());
    const qav::cli::Outcome outcome = qav::cli::runCommand(arguments.arguments(), qav::SystemClock::instance());
    // UTF-8 whatever the locale or the collection's code page.
    if (!writeAll(stdout, outcome.out)) {
        const int error = errno;
        std::fprintf(stderr, "%s: Schreibfehler: %s\n", qav::cli::kProgramName, std::strerror(error));
        return 1;
    }
    writeAll(stderr, outcome.err);
    return outcome.exitCode;
}
