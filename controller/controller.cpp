#include "controller.h"

#include "core/clock.h"
#include "core/collectionfile.h"
#include "core/companions.h"
#include "core/entrydate.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/sound.h"
#include "widgets/dialogs.h"

#include <QFileInfo>

#include <algorithm>

namespace qav {

namespace {

// Eye positions (twips): beside a step's label, 120 above its top.
constexpr int kEyeAtLese = 600;
constexpr int kEyeAtTage = 1200 - 120;
constexpr int kEyeAtYester = 1680 - 120;
constexpr int kEyeAtLeer = 2280 - 120;
constexpr int kEyeAtStart = 2640;
constexpr int kEyeAtHit = 2760;

// Look-back is off for a value "equal to 0 as a number" ("0", " 00", "0.0"). A text that
// is no number is not 0, so a damaged value keeps the default (look-back on) instead of
// stopping the run.
bool lookBackOff()
{
    return readSwitch(setting::controller::VersaeumtePruefen, SwitchTest::IsZero);
}

// The preview days as a whole number of the 16-bit range the setting always had.
// Returns 0 or the error code: 13 for no number, 6 for one out of range.
int parsePreviewDays(const QString &text, int &days)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return err::TypeMismatch;
    if (value < -32768 || value > 32767)
        return err::Overflow;
    days = int(value);
    return 0;
}

} // namespace

Controller::Controller(const Clock &clock, StatusDisplay &display)
    : m_clock(clock), m_display(display),
      m_start([](Program program, const QString &argument) { return startCompanion(program, argument); }),
      m_play([](const QString &file) { PlayWaveSync(file); }),
      m_raise([](Program program) { return ActivateWindow(programCaption(program), true); })
{
}

QString Controller::argumentText(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

std::optional<Occurrence> Controller::entryOccurrence(const QString &dateText, const QDate &ref, int days)
{
    const auto date = EntryDate::parse(dateText);
    if (!date)
        return std::nullopt;
    return date->occurrence(ref, days);
}

QString Controller::errorDetail(int code, const QString &path)
{
    switch (code) {
    case err::FileAlreadyOpen: return QStringLiteral("Datei ist bereits geöffnet!");
    case err::FileNotFound:
        return QStringLiteral("DIE Datei IST NICHT IM ORDNER ENTHALTEN !\n\n"
                              "überprüfen Sie das Verzeichnis und den Namen !\n") +
               path;
    case err::PathNotFound:
        return defaultDetail(code) +
               QStringLiteral("\n\nLäßt sich die Standardsammlung nicht öffnen so ist vermutlich das Verzeichnis "
                              "gelöscht,\n oder der Eintrag in der Registierung fehlerhaft.\n"
                              "Wählen Sie in der Zentrale eine (neue) Standardsammlung aus !");
    case err::DeviceUnavailable:
        return QStringLiteral(" Gerät nicht aktiv oder existiert nicht !\nÜberprüfen Sie ggf. Netzwerkverbindung.");
    default: return defaultDetail(code);
    }
}

Notification Controller::hitNotification(int count, const QStringList &names, const QDate &ref, int days,
                                         const QDate &today)
{
    QString period;
    if (ref != today) {
        // Missed days checked from the last run: the words name the days the check covered,
        // not a window from today.
        const QDate other = ref.addDays(days);
        const QDate from = std::min(ref, other);
        const QDate to = std::max(ref, other);
        const QString format = QStringLiteral("dd.MM.");
        if (from == to)
            period = QStringLiteral("am %1").arg(from.toString(format));
        else if (to == today)
            period = QStringLiteral("seit dem %1").arg(from.toString(format));
        else
            period = QStringLiteral("vom %1 bis %2").arg(from.toString(format), to.toString(format));
    } else if (days > 1)
        period = QStringLiteral("in den nächsten %1 Tagen").arg(days);
    else if (days == 1)
        period = QStringLiteral("bis morgen");
    else if (days == 0)
        period = QStringLiteral("heute");
    else if (days == -1)
        period = QStringLiteral("seit gestern");
    else
        period = QStringLiteral("in den letzten %1 Tagen").arg(-days);
    Notification n;
    n.summary = QStringLiteral("%1 %2 %3")
                    .arg(count)
                    .arg(count == 1 ? QStringLiteral("Jahrestag") : QStringLiteral("Jahrestage"), period);
    n.body = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        n.body += QStringLiteral(" und %1 weitere").arg(names.size() - kNamesShown);
    n.icon = QString::fromLatin1(kIconName);
    n.desktopEntry = QString::fromLatin1(programInfo(Program::Output).desktopEntry);
    n.appName = QString::fromUtf8(kAppName);
    // One action only: "default" is a click on the notification itself, and services that
    // draw every action as a button or menu line show its label once.
    n.actions = {QStringLiteral("default"), QStringLiteral("Anzeigen")};
    return n;
}

int Controller::run(const QString &argument)
{
    m_commandFolder.clear();
    m_collectionPath.clear();
    m_outcome = Outcome::None;

    m_display.setShown(readSwitch(setting::controller::ShowLLT));
    if (argument.isEmpty()) {
        RunForStandardCollection();
    } else {
        const int slash = reverseSearch(argument, QStringLiteral("/"));
        if (slash > 0)
            m_commandFolder = argument.left(slash);
        // Only the bare name of a file that exists is taken; a relative argument is
        // resolved against the current directory the starter has set.
        const QFileInfo named(argument);
        m_collectionPath = m_commandFolder + (named.isFile() ? named.fileName() : QString());
        RunForCommandLine();
    }
    m_display.closeWindow();
    return m_outcome == Outcome::Failed ? 1 : 0;
}

void Controller::RunForCommandLine()
{
    runSteps(Run::CommandLine);
}

void Controller::RunForStandardCollection()
{
    runSteps(Run::Standard);
}

void Controller::runSteps(Run run)
{
    const bool named = run == Run::CommandLine;
    if (named)
        m_display.setItemVisible(Item::Befehl, true);
    m_display.repaint();

    m_display.setBold(Item::Basisvorschau, true);
    m_display.setBold(Item::Tage, true);
    m_display.moveEye(kEyeAtTage);
    m_previewText = readText(setting::controller::Basisvorschau);
    m_display.setText(Item::Tage, m_previewText);

    m_display.setBold(Item::Basisvorschau, false);
    m_display.setBold(Item::Tage, false);
    m_display.moveEye(kEyeAtYester);
    m_display.setBold(Item::Yester, true);
    const bool noLookBack = lookBackOff();
    m_display.repaint();
    if (noLookBack)
        m_display.setNoMarkVisible(1, true);

    m_display.setBold(Item::Yester, false);
    m_display.moveEye(kEyeAtLeer);
    if (named)
        m_display.setBold(Item::Leer, true);
    if (!readSwitch(setting::controller::Leerlauftest)) {
        startWithoutCheck(named ? m_collectionPath : QString());
        return;
    }

    m_display.setBold(Item::Leer, false);
    m_display.repaint();
    m_display.moveEye(kEyeAtLese);
    m_display.setText(Item::Lese, QStringLiteral("überprüfe Einträge.."));
    m_display.repaint();
    CheckCollection(named ? m_collectionPath : readText(setting::controller::Standardsammlung));
    if (m_outcome != Outcome::Failed)
        m_display.setShown(false);
}

void Controller::startWithoutCheck(const QString &argument)
{
    m_display.setBold(Item::Leer, false);
    m_display.setNoMarkVisible(0, true);
    m_display.setBold(Item::Info, true);
    m_display.moveEye(kEyeAtStart);
    m_display.setBold(Item::Lese, false);
    m_display.setText(Item::Lese, QString());
    m_display.setText(Item::Info, QStringLiteral("Ausgabe wird gestartet! Moment bitte.."));
    m_display.repaint();
    playSound(setting::controller::Sound0);
    startOutput(argument);
}

void Controller::CheckCollection(const QString &path)
{
    int days = 0;
    const int previewError = parsePreviewDays(m_previewText, days);
    bool hit = false;
    m_display.setBold(Item::Basisvorschau, false);
    m_display.setBold(Item::Tage, false);
    m_display.setBold(Item::Leer, false);

    if (path.isEmpty())
        return;
    if (previewError) {
        fail(previewError);
        return;
    }

    const QDate today = m_clock.today();
    QDate ref;
    const bool noLookBack = lookBackOff();
    m_display.repaint();
    if (noLookBack) {
        m_display.setNoMarkVisible(1, true);
        ref = today;
    } else {
        m_display.setBold(Item::Yester, true);
        ref = readDate(setting::controller::Lastcall, today);
        m_display.setBold(Item::Yester, false);
        if (!ref.isValid()) {
            fail(err::TypeMismatch);
            return;
        }
    }

    if (fileKind(path) == QLatin1String("QAV")) {
        CollectionReader reader;
        if (!reader.open(path)) {
            fail(reader.error().code, path);
            return;
        }
        // Every record is read and its date checked, also after the first hit: a damaged
        // collection is reported now rather than when the output reads it.
        // R and N stay fixed for the run, so whether a day of the year is due is worked
        // out once per day and month rather than once per entry.
        enum : char { Unknown, Due, NotDue };
        char dueOn[13][32] = {};
        // Only the date counts; the other fields are checked but never decoded.
        QByteArrayView dateBytes;
        while (reader.nextDate(dateBytes)) {
            const auto date = EntryDate::parseCp1252(dateBytes);
            if (!date) {
                fail(err::TypeMismatch, path);
                return;
            }
            char &due = dueOn[date->month()][date->day()];
            if (due == Unknown)
                due = date->occurrence(ref, days).due ? Due : NotDue;
            if (due == Due)
                hit = true;
            m_display.keepResponsive();
        }
        if (reader.error()) {
            fail(reader.error().code, path);
            return;
        }
    }

    m_display.setBold(Item::Yester, false);
    m_display.setBold(Item::Basisvorschau, false);
    m_display.setBold(Item::Tage, false);
    if (!hit) {
        playSound(setting::controller::Sound2);
        return;
    }

    m_display.setText(Item::Lese, QString());
    m_display.setBold(Item::Info, true);
    m_display.moveEye(kEyeAtHit);
    // Without a service that answers, or one that cannot report a click, the output
    // window opens as it always did.
    const HitReport report = hitReportOf(readText(setting::controller::Treffermeldung));
    const Notifier::Delivery delivered =
        report == HitReport::Window ? Notifier::Delivery::NoService : notifyHit(path, ref, days);
    const bool clickable = delivered == Notifier::Delivery::ShownWithActions;
    if (report == HitReport::Notification && clickable) {
        // The notification takes the place of the question: its action starts the output.
        m_display.setText(Item::Info, QStringLiteral("Benachrichtigung gesendet."));
        m_display.repaint();
        playSound(setting::controller::Sound1);
        awaitAction(AfterAction::StartOutput, true);
        return;
    }
    if (readSwitch(setting::controller::LeerlauftestSA)) {
        m_display.setText(Item::Info, QStringLiteral("Treffer. Ausgabe wäre erfolgreich! "));
        m_display.repaint();
        const QString where = m_collectionPath.isEmpty()
                                  ? QStringLiteral("Standardsammlung\n")
                                  : QStringLiteral("\n") + m_collectionPath + QStringLiteral("\n");
        const QString text = QStringLiteral("Der Kontrolleur meldet mindestens einen Treffer in:\n") + where +
                             QStringLiteral("\nSoll nun die Ausgabe gestartet werden ?");
        needGui();
        const MsgResult answer = dialogs().message(m_display.dialogParent(), programCaption(Program::Controller), text,
                                                   MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes);
        if (answer != MsgResult::Yes) {
            if (clickable)
                awaitAction(AfterAction::StartOutput, false);
            return;
        }
    }
    m_display.setText(Item::Info, QStringLiteral("Ausgabe wird gestartet.. "));
    m_display.repaint();
    // An action taken while the question was open is answered by this start: the new
    // output cannot be reached yet, so raising it would fail and start a second one.
    const bool answeredAlready = clickable && m_notifier->answered();
    if (!startOutput(m_collectionPath))
        return;
    playSound(setting::controller::Sound1);
    if (clickable)
        awaitAction(answeredAlready ? AfterAction::Nothing : AfterAction::RaiseOutput, false);
}

Notifier::Delivery Controller::notifyHit(const QString &path, const QDate &ref, int days)
{
    if (!m_notifier)
        return Notifier::Delivery::NoService;
    // The check itself reads the dates alone; the names are read only for a notification,
    // in a second pass over the file the check has just found sound.
    CollectionReader reader;
    if (!reader.open(path))
        return Notifier::Delivery::NoService;
    struct Due {
        int span;
        QString name;
    };
    QList<Due> due;
    CollectionEntry entry;
    while (reader.next(entry)) {
        const std::optional<Occurrence> o = entryOccurrence(entry.date, ref, days);
        if (o && o->due)
            due.append({o->span, entry.name.trimmed()});
    }
    if (due.isEmpty())
        return Notifier::Delivery::NoService;
    // The nearest first, in the order of the collection within a day.
    std::stable_sort(due.begin(), due.end(), [](const Due &a, const Due &b) { return a.span < b.span; });
    QStringList names;
    for (const Due &d : std::as_const(due))
        if (!d.name.isEmpty())
            names.append(d.name);
    needGui();
    return m_notifier->notify(hitNotification(int(due.size()), names, ref, days, m_clock.today()));
}

void Controller::awaitAction(AfterAction afterAction, bool openWhenNotSeen)
{
    // The run itself is over: the status window goes, and with it the answer to its
    // caption, so a new check can start meanwhile.
    m_display.setShown(false);
    m_display.closeWindow();
    const Notifier::Answer answer = m_notifier->waitForAction(kActionWait);
    if (answer.end == Notifier::Answer::End::Dismissed)
        return;
    if (answer.end == Notifier::Answer::End::NotSeen) {
        // Nobody saw the reminder: where nothing else showed it, the output opens as if
        // the hit were reported by the window alone, so it is not lost.
        if (openWhenNotSeen)
            startOutput(m_collectionPath);
        return;
    }
    if (afterAction == AfterAction::Nothing)
        return;
    // An output this run started only comes to the front when it still runs.
    if (afterAction == AfterAction::RaiseOutput && m_raise(Program::Output))
        return;
    m_outcome = Outcome::None;
    startOutput(m_collectionPath);
}

bool Controller::startOutput(const QString &argument)
{
    needGui();
    if (m_start(Program::Output, argument)) {
        m_outcome = Outcome::OutputStarted;
        return true;
    }
    const QString program = programPath(Program::Output);
    const QFileInfo info(program);
    fail(!info.exists()         ? err::FileNotFound
         : !info.isExecutable() ? err::PermissionDenied
                                : err::PathFileAccess,
         program);
    return false;
}

void Controller::playSound(const Setting &sound)
{
    if (!readSwitch(setting::controller::Sound))
        return;
    const QString file = readText(sound);
    if (file.isEmpty())
        return;
    m_display.setShown(false);
    needGui();
    m_play(file);
}

void Controller::needGui()
{
    if (m_needGui)
        m_needGui();
}

void Controller::fail(int code, const QString &path)
{
    const QString title = QString::fromUtf8(kErrorTitle);
    const QString detail = errorDetail(code, path);
    needGui();
    QWidget *parent = m_display.dialogParent();
    if (code == err::FileNotFound)
        dialogs().message(parent, title, detail, MsgIcon::Critical, MsgButtons::Ok, MsgResult::Ok);
    dialogs().message(parent, title,
                      detail + QStringLiteral("\n\nBeheben Sie den Fehler und starten Sie den Kontrolleur erneut.\n"
                                              "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den "
                                              "Autor !"),
                      MsgIcon::Critical, MsgButtons::Ok, MsgResult::Ok);
    m_outcome = Outcome::Failed;
}

} // namespace qav
