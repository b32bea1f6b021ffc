#include "server/addressbookfetch.h"
#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "collection/collectionundo.h"
#include "collection/collectordisplay.h"
#include "server/serversession.h"

#include "core/errors.h"
#include "widgets/dialogs.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace qav {

namespace {

const QString kReady = QStringLiteral("Bereit.");
// A box lists at most this many entries, then says how many more there are.
constexpr int kListedRows = 15;

QString shownRow(const CollectorRow &row)
{
    QString text = row.name + QStringLiteral("  ") + row.date;
    if (!row.remark.isEmpty())
        text += QStringLiteral("  ") + row.remark;
    return text;
}

// The listed rows, and a line for the rest.
QStringList listed(const QStringList &rows)
{
    QStringList out = rows.mid(0, kListedRows);
    if (rows.size() > kListedRows)
        out << QStringLiteral("... und %1 weitere").arg(rows.size() - kListedRows);
    return out;
}

} // namespace

// ---- The side file --------------------------------------------------------------------

void AddressBookLink::collectionOpened(const QString &path)
{
    // A broken or foreign side file is as good as none: the next fetch takes every card as
    // new and adds only what the collection does not hold already.
    const std::optional<contacts::SyncState> state = contacts::readSideFile(path, &m_stale);
    m_state = state.value_or(contacts::SyncState{});
    const QFileInfo side(contacts::sideFilePath(path));
    m_unusable = !state && (side.exists() || side.isSymLink()) ? side.filePath() : QString();
    m_path = path;
}

void AddressBookLink::collectionCleared()
{
    m_state = {};
    m_unusable.clear();
    m_stale = false;
    m_path.clear();
}

int AddressBookLink::collectionSaved(const QString &path)
{
    const int code = contacts::writeSideFile(path, m_state);
    if (code == 0)
        m_path = path;
    return code;
}

QString AddressBookLink::sideFileName(const QString &path) const
{
    return contacts::sideFilePath(path);
}

// ---- The command ----------------------------------------------------------------------

AddressBookFetch::AddressBookFetch(CollectionModel &model, CollectorDisplay &display, CollectionFiles &files,
                                   ServerSession &session, AddressBookLink &link, QObject *parent)
    : QObject(parent), m_model(model), m_display(display), m_files(files), m_session(session), m_link(link),
      m_fetch(session)
{
}

AddressBookFetch::~AddressBookFetch() = default;

void AddressBookFetch::run()
{
    if (m_running || m_files.isBusy()) {
        m_display.beep();
        return;
    }
    m_running = true;
    // The collection is neither opened, cleared nor saved while its entries are fetched.
    m_files.setBlocked(true);
    Q_EMIT runningChanged(true);
    m_display.ShowBusy();
    m_display.setStatusText(QString::fromUtf8(kConnecting));
    QPointer<AddressBookFetch> self(this);
    m_preparing = true;
    const quint64 run = ++m_run;
    m_session.prepare([self, run](bool ready) {
        if (!self || !self->m_running || self->m_run != run)
            return;
        self->m_preparing = false;
        if (!ready) {
            self->end(kReady);
            return;
        }
        const QUrl book = self->m_session.account().addressBook;
        if (book.isEmpty()) {
            self->m_session.askToSetUp(
                QString::fromUtf8(ServerSession::kSetUpTitle),
                {QStringLiteral("Es ist noch kein Adressbuch ausgewählt."),
                 QStringLiteral("Wählen Sie es in der Zentrale auf der Registerkarte \"Server\" aus.")});
            self->end(kReady);
            return;
        }
        self->m_display.setStatusText(QString::fromUtf8(kFetching));
        self->m_fetch.start(
            book, self->m_link.state(),
            [self](int percent) {
                if (self)
                    self->m_display.setStatusText(QString::fromUtf8(kFetching) + QStringLiteral(" %1 %").arg(percent));
            },
            [self](const dav::Error &error, const contacts::ServerReport &report) {
                if (self)
                    self->fetched(error, report);
            });
    });
}

void AddressBookFetch::stop()
{
    // Once the cards are in, the command finishes with its boxes; before, nothing is added.
    if (m_running && m_fetch.isRunning())
        m_fetch.stop(); // reports Stopped, which ends the command
    else if (m_running && m_preparing)
        end(QString::fromUtf8(kStopped)); // the secret store's late answer is then ignored
}

void AddressBookFetch::fetched(const dav::Error &error, const contacts::ServerReport &report)
{
    if (error.kind == dav::ErrorKind::Stopped) {
        end(QString::fromUtf8(kStopped));
        return;
    }
    if (error) {
        m_session.showError(QString::fromUtf8(kErrorTitle), error);
        end(kReady);
        return;
    }
    // Rows in the collection but nothing recorded of them (no side file, or one left from
    // before a save was cut short): what the rows came from is not known for sure.
    const bool unsure = m_link.staleSideFile() || (m_link.state().cards.isEmpty() && m_model.rowCount() > 0);
    const contacts::Plan plan = contacts::makePlan(report, m_link.state(), m_model.rows(), unsure);
    const bool stateChanged = !(plan.state == m_link.state());
    // However many rows it brings, replaces and removes, the fetch is one step. Taken back,
    // the rows are as before it and so is the state of the last fetch (with its token): the
    // next fetch brings the same cards again, as their ETags are not known. A fetch that
    // changed only the state is no step: the rows stand as that state says.
    std::optional<UndoStep> step(std::in_place, m_model, steptext::fetch());
    step->alsoRestore([link = &m_link, before = m_link.state(), after = plan.state](bool undone) {
        link->setState(undone ? before : after);
    });
    const QList<bool> overwrite = askAboutUserChanges(plan, unsure);
    contacts::Plan withoutRemoval = plan;
    withoutRemoval.removable.clear();
    contacts::applyPlan(m_model, withoutRemoval, overwrite, false);
    m_link.setState(plan.state);
    const int overwritten = int(std::count(overwrite.begin(), overwrite.end(), true));
    // The line above the list shows the clicked entry as it was; a replaced one is gone.
    if (!plan.replaced.isEmpty() || overwritten > 0)
        m_display.clearEntryLabels();

    QStringList summary =
        CollectionFiles::contactsSummary(plan.added.size(), plan.skippedCards, plan.changedNames, plan.skippedDates,
                                         plan.unknownCharsetCards, plan.unknownCharsets);
    summary << serverSummary(plan, overwritten, unsure);
    if (const QString unusable = m_link.unusableSideFile(); !unusable.isEmpty()) {
        // Said, not silent: the cards were set against the collection's rows alone.
        summary << QString() << QStringLiteral("Die Datei ") + unusable
                << QStringLiteral("war nicht lesbar; die Kontakte wurden mit den Einträgen der Sammlung verglichen.");
    } else if (m_link.staleSideFile()) {
        summary << QString() << QStringLiteral("Die Datei ") + contacts::sideFilePath(m_link.collectionPath())
                << QStringLiteral("gehörte nicht zur gespeicherten Sammlung; die Kontakte wurden mit den Einträgen "
                                  "der Sammlung verglichen.");
    }
    m_link.forgetUnusable();
    // Only the state changed (cards that stood in the collection already, a new token): the
    // rows in the file are as the side file now says, so it is written by itself; with
    // unsaved rows it goes with the next save.
    int sideCode = 0;
    if (stateChanged && !m_model.isModified() && !m_link.collectionPath().isEmpty() && !m_model.isUnnamed())
        sideCode = contacts::writeSideFile(m_link.collectionPath(), m_link.state());
    dialogs().message(m_display.dialogParent(), QString::fromUtf8(CollectionFiles::kContactsTitle), boxText(summary),
                      MsgIcon::Information);
    if (sideCode != 0) {
        const QString side = contacts::sideFilePath(m_link.collectionPath());
        dialogs().message(
            m_display.dialogParent(), QStringLiteral("QAV 2.0 - Fehler beim schreiben"),
            boxText({defaultDetail(CollectionFiles::writeErrorCode(side, sideCode)), QStringLiteral("Datei: ") + side,
                     QString(), QStringLiteral("Beheben Sie den Fehler und versuchen Sie es erneut !")}),
            MsgIcon::Critical);
    }
    // The rows offered stand where they stood: replacing rows and appending new ones moved none.
    if (!plan.removable.isEmpty() && askToRemove(plan)) {
        contacts::Plan removal;
        removal.removable = plan.removable;
        contacts::applyPlan(m_model, removal, {}, true);
        m_display.clearEntryLabels();
    }
    step.reset();
    end(kReady);
}

QStringList AddressBookFetch::serverSummary(const contacts::Plan &plan, int overwritten, bool unsure)
{
    QStringList out;
    const qsizetype replaced = plan.replaced.size() + overwritten;
    if (replaced == 1)
        out << QStringLiteral("1 Jahrestag wurde durch das geänderte Datum ersetzt.");
    else if (replaced > 1)
        out << QStringLiteral("%1 Jahrestage wurden durch das geänderte Datum ersetzt.").arg(replaced);
    const qsizetype kept = plan.userChanged.size() - overwritten;
    if (unsure) {
        if (kept == 1)
            out << QStringLiteral("1 abweichender Jahrestag der Sammlung wurde beibehalten.");
        else if (kept > 1)
            out << QStringLiteral("%1 abweichende Jahrestage der Sammlung wurden beibehalten.").arg(kept);
    } else if (kept == 1) {
        out << QStringLiteral("1 von Ihnen geänderter Jahrestag wurde beibehalten.");
    } else if (kept > 1) {
        out << QStringLiteral("%1 von Ihnen geänderte Jahrestage wurden beibehalten.").arg(kept);
    }
    if (plan.duplicates == 1)
        out << QStringLiteral("1 Jahrestag stand schon in der Sammlung.");
    else if (plan.duplicates > 1)
        out << QStringLiteral("%1 Jahrestage standen schon in der Sammlung.").arg(plan.duplicates);
    if (plan.missing == 1)
        out << QStringLiteral("1 Kontakt kam vom Server nicht an; er wird beim nächsten Holen wieder angefragt.");
    else if (plan.missing > 1)
        out << QStringLiteral("%1 Kontakte kamen vom Server nicht an; sie werden beim nächsten Holen wieder angefragt.")
                   .arg(plan.missing);
    if (plan.removable.size() == 1)
        out << QStringLiteral("1 Jahrestag stammt von einem gelöschten Kontakt.");
    else if (plan.removable.size() > 1)
        out << QStringLiteral("%1 Jahrestage stammen von gelöschten Kontakten.").arg(plan.removable.size());
    return out;
}

QList<bool> AddressBookFetch::askAboutUserChanges(const contacts::Plan &plan, bool unsure)
{
    if (plan.userChanged.isEmpty())
        return {};
    QStringList rows;
    for (const contacts::Plan::Ask &a : plan.userChanged)
        rows << shownRow(m_model.row(a.row)) + QStringLiteral("   ->   ") + a.card.date;
    // Without a record of what the rows came from (no side file, or one that does not belong
    // to the saved collection, as after a save cut short), whether the user changed them is
    // not known: the question says so, and the address book's date is the default.
    QStringList text;
    if (unsure)
        text << QStringLiteral("Diese Jahrestage stehen in der Sammlung anders als im Adressbuch:");
    else
        text << QStringLiteral("Diese Jahrestage haben Sie seit dem letzten Holen geändert,")
             << QStringLiteral("und im Adressbuch steht inzwischen ein anderes Datum:");
    text << QString() << listed(rows) << QString();
    if (unsure)
        text << QStringLiteral("Ob sie beim Holen oder von Ihnen geändert wurden, ist nicht vermerkt.")
             << QStringLiteral("Die Einträge mit den Daten aus dem Adressbuch überschreiben ?");
    else
        text << QStringLiteral("Ihre Änderungen mit den Daten aus dem Adressbuch überschreiben ?");
    const bool yes =
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kTitle), boxText(text), MsgIcon::Question,
                          MsgButtons::YesNo, unsure ? MsgResult::Yes : MsgResult::No) == MsgResult::Yes;
    return QList<bool>(plan.userChanged.size(), yes);
}

bool AddressBookFetch::askToRemove(const contacts::Plan &plan)
{
    QStringList rows;
    for (const contacts::Plan::Offer &o : plan.removable)
        rows << shownRow(m_model.row(o.row));
    QStringList text{QStringLiteral("Diese Jahrestage stammen von Kontakten, die im Adressbuch gelöscht wurden"),
                     QStringLiteral("(oder deren Datum dort entfernt wurde):"), QString()};
    text << listed(rows) << QString() << QStringLiteral("Sollen sie aus der Sammlung entfernt werden ?");
    return dialogs().message(m_display.dialogParent(), QString::fromUtf8(kTitle), boxText(text), MsgIcon::Question,
                             MsgButtons::YesNo, MsgResult::No) == MsgResult::Yes;
}

void AddressBookFetch::end(const QString &statusText)
{
    m_running = false;
    m_preparing = false;
    m_files.setBlocked(false);
    m_display.ShowReady();
    m_display.setStatusText(statusText);
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}

} // namespace qav
