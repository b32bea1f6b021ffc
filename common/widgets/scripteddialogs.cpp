/*
 * Implements dialogs that never block. Each call builds a DialogRecord, passes it to onShow, takes
 * the next queued answer through take(), turns that answer into the call's result, and hands the
 * record to record(), which keeps it and may append it as a JSON line to a log. The queue holds
 * QVariants whose type selects the meaning: an int is a button, a string is a text, a list is a
 * font with a colour, and a map means an Escape press or a pause. An invalid entry, or an empty
 * queue, means cancel. fromEnvironment fills the queue from a script file before any dialog runs.
 */
#include "widgets/scripteddialogs.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QTimer>

namespace qav {

namespace {
// Shared by resultName and by the script parser, so a script line must spell a button exactly as
// here, case included, to queue it.
const std::pair<MsgResult, const char *> kResultNames[] = {
    {MsgResult::Ok, "Ok"},       {MsgResult::Cancel, "Cancel"}, {MsgResult::Yes, "Yes"},      {MsgResult::No, "No"},
    {MsgResult::Retry, "Retry"}, {MsgResult::Abort, "Abort"},   {MsgResult::Ignore, "Ignore"}};
}

QString ScriptedDialogs::resultName(MsgResult r)
{
    for (const auto &[result, name] : kResultNames)
        if (result == r)
            return QString::fromLatin1(name);
    // A result missing from the table gives an empty name, which then appears in the record and
    // the log.
    return {};
}

QString ScriptedDialogs::iconName(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None: return QStringLiteral("None");
    case MsgIcon::Critical: return QStringLiteral("Critical");
    case MsgIcon::Question: return QStringLiteral("Question");
    case MsgIcon::Exclamation: return QStringLiteral("Exclamation");
    case MsgIcon::Information: return QStringLiteral("Information");
    }
    return {};
}

QString ScriptedDialogs::buttonsName(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return QStringLiteral("Ok");
    case MsgButtons::OkCancel: return QStringLiteral("OkCancel");
    case MsgButtons::YesNo: return QStringLiteral("YesNo");
    case MsgButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case MsgButtons::RetryCancel: return QStringLiteral("RetryCancel");
    case MsgButtons::AbortRetryIgnore: return QStringLiteral("AbortRetryIgnore");
    }
    return {};
}

ScriptedDialogs *ScriptedDialogs::fromEnvironment()
{
    const QString script = qEnvironmentVariable("QAV_DIALOG_SCRIPT");
    if (script.isEmpty())
        return nullptr;
    auto *d = new ScriptedDialogs;
    // The log path is set even when the script cannot be read, so every dialog is still logged.
    d->m_logPath = script + QStringLiteral(".log");
    QFile f(script);
    // An unreadable script leaves the queue empty: message boxes take their default button and all
    // other dialogs cancel.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &raw : lines) {
            // Trimming drops the '\r' of CRLF line ends and any indentation, but "text: a" still
            // queues " a", because mid(5) keeps the space after the colon.
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("text:"))) {
                d->answerText(line.mid(5));
                continue;
            }
            if (line.startsWith(QLatin1String("wait:"))) {
                // A non-numeric wait turns into 0 ms, because toInt returns 0 when parsing fails.
                d->waitOpen(line.mid(5).toInt());
                continue;
            }
            // Only the lowercase "cancel" queues a cancel; "Cancel" matches the table and queues
            // the Cancel button instead.
            if (line.compare(QLatin1String("cancel"), Qt::CaseSensitive) == 0) {
                d->answerCancel();
                continue;
            }
            if (line == QLatin1String("Escape") || line == QLatin1String("Close")) {
                d->answerEscape();
                continue;
            }
            // A line that matches nothing is dropped without notice; since the names are distinct,
            // a line queues at most one answer.
            for (const auto &[result, name] : kResultNames)
                if (line == QLatin1String(name))
                    d->answer(result);
        }
    }
    return d;
}

QList<DialogRecord> ScriptedDialogs::messages() const
{
    QList<DialogRecord> out;
    for (const DialogRecord &r : m_records)
        if (r.kind == QLatin1String("message"))
            out.append(r);
    return out;
}

// Leading waitMs entries are consumed first, each running a nested event loop for its delay, so
// timers and repaints continue while the dialog counts as open. Waits add up: "wait:200" followed
// by "wait:300" keeps the next dialog open for 500 ms. Escape maps have no waitMs key and pass
// through as answers.
QVariant ScriptedDialogs::take()
{
    while (!m_answers.isEmpty() && m_answers.constFirst().typeId() == QMetaType::QVariantMap &&
           m_answers.constFirst().toMap().contains(QStringLiteral("waitMs"))) {
        const int ms = m_answers.takeFirst().toMap().value(QStringLiteral("waitMs")).toInt();
        QEventLoop open;
        QTimer::singleShot(ms, &open, &QEventLoop::quit);
        open.exec();
    }
    // An invalid QVariant signals an empty queue; each caller treats it like a cancel, or like the
    // default button for a message box.
    return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
}

// The record is kept in memory even without a log. The log file is opened in Append mode for every
// record and never truncated, so a second run with the same script adds to the earlier lines.
void ScriptedDialogs::record(DialogRecord r)
{
    m_records.append(r);
    if (m_logPath.isEmpty())
        return;
    QFile log(m_logPath);
    // If the log cannot be opened, only the log line is lost; m_records already holds the record.
    if (!log.open(QIODevice::Append))
        return;
    QJsonObject o{{"kind", r.kind},
                  {"title", r.title},
                  {"text", r.text},
                  {"icon", iconName(r.icon)},
                  {"buttons", buttonsName(r.buttons)},
                  {"default", resultName(r.defaultButton)},
                  {"answer", r.answer}};
    // Only message boxes have an escape answer, so only their log lines carry the escape and
    // escaped fields.
    if (r.kind == QLatin1String("message")) {
        o.insert(QStringLiteral("escape"), resultName(r.escapeButton));
        o.insert(QStringLiteral("escaped"), r.escaped);
    }
    log.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

MsgResult ScriptedDialogs::message(QWidget *, const QString &title, const QString &text, MsgIcon icon,
                                   MsgButtons buttons, std::optional<MsgResult> defaultButton,
                                   std::optional<MsgResult> escapeButton)
{
    // Both the default button and the escape answer are worked out before onShow runs, so the
    // callback already sees the button the box would fall back to.
    DialogRecord r{QStringLiteral("message"),
                   title,
                   text,
                   icon,
                   buttons,
                   defaultButton.value_or(firstButton(buttons)),
                   {},
                   escapeAnswer(buttons, escapeButton)};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    r.escaped = a.typeId() == QMetaType::QVariantMap && a.toMap().value(QStringLiteral("escape")).toBool();
    // An escape map yields the escape button. An int yields that result as it stands; for example,
    // a queued Cancel answers a YesNo box with Cancel. A string, a cancel or an empty queue yields
    // the default button.
    const MsgResult result = r.escaped                                     ? r.escapeButton
                             : a.isValid() && a.typeId() == QMetaType::Int ? MsgResult(a.toInt())
                                                                           : r.defaultButton;
    r.answer = resultName(result);
    record(r);
    return result;
}

// Shared by input, openFile and saveFile. Only a string answer accepts; an int answer, even Ok, an
// escape map or an empty queue returns nullopt and is logged as "cancel".
std::optional<QString> ScriptedDialogs::textDialog(const QString &kind, const QString &title, const QString &prompt)
{
    DialogRecord r{kind, title, prompt, MsgIcon::None, MsgButtons::OkCancel, MsgResult::Ok, {}};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    std::optional<QString> result;
    if (a.typeId() == QMetaType::QString)
        result = a.toString();
    r.answer = result ? *result : QStringLiteral("cancel");
    record(r);
    return result;
}

// The initial text is ignored: an accepted answer replaces it, and a cancel returns nullopt.
std::optional<QString> ScriptedDialogs::input(QWidget *, const QString &title, const QString &prompt, const QString &)
{
    return textDialog(QStringLiteral("input"), title, prompt);
}

std::optional<QString> ScriptedDialogs::password(QWidget *, const QString &title, const QString &prompt)
{
    DialogRecord r{QStringLiteral("password"), title, prompt, MsgIcon::None, MsgButtons::OkCancel, MsgResult::Ok, {}};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    std::optional<QString> result;
    if (a.typeId() == QMetaType::QString)
        result = a.toString();
    // Accepts exactly as textDialog does, but the record holds only the fixed stars, so neither
    // the log nor onShow's later readers see the password.
    r.answer = result ? QString::fromLatin1(kPasswordShown) : QStringLiteral("cancel");
    record(r);
    return result;
}

// The folder from the options fills the record's text, so a test can read where the dialog would
// start.
std::optional<QString> ScriptedDialogs::openFile(QWidget *, const FileDialogOptions &o)
{
    return textDialog(QStringLiteral("open"), o.title, o.folder);
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget *, const FileDialogOptions &o)
{
    return textDialog(QStringLiteral("save"), o.title, o.folder);
}

// A string answer names the printer and accepts. An Ok or Yes answer accepts with the printer left
// unchanged. Anything else, including text-less cancels and escape maps, rejects.
bool ScriptedDialogs::print(QWidget *, QPrinter &printer)
{
    DialogRecord r{QStringLiteral("print"),
                   QStringLiteral("Drucken"),
                   printer.printerName(),
                   MsgIcon::None,
                   MsgButtons::OkCancel,
                   MsgResult::Ok,
                   {}};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    bool accepted = false;
    if (a.typeId() == QMetaType::QString) {
        printer.setPrinterName(a.toString());
        accepted = true;
    } else if (a.typeId() == QMetaType::Int) {
        const auto answer = MsgResult(a.toInt());
        accepted = answer == MsgResult::Ok || answer == MsgResult::Yes;
    }
    // The printer name is read again after answering, so the record shows the printer that will
    // actually be used.
    r.text = printer.printerName();
    r.answer = accepted ? QStringLiteral("Ok") : QStringLiteral("cancel");
    record(r);
    return accepted;
}

// Only a list answer, as queued by answerFont, accepts; the initial font is ignored. The colour is
// written only when it is valid and the pointer is non-null, so answerFont without a colour leaves
// the caller's colour as it was.
std::optional<QFont> ScriptedDialogs::font(QWidget *, const QFont &, QColor *colour)
{
    DialogRecord r{QStringLiteral("font"), {}, {}, MsgIcon::None, MsgButtons::OkCancel, MsgResult::Ok, {}};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    std::optional<QFont> result;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList pair = a.toList();
        result = pair.value(0).value<QFont>();
        const QColor c = pair.value(1).value<QColor>();
        if (c.isValid() && colour)
            *colour = c;
    }
    r.answer = result ? result->toString() : QStringLiteral("cancel");
    record(r);
    return result;
}

// Only a QColor answer accepts; it is logged by name(), for example QColor(255, 0, 0) as
// "#ff0000".
std::optional<QColor> ScriptedDialogs::colour(QWidget *, const QColor &)
{
    DialogRecord r{QStringLiteral("colour"), {}, {}, MsgIcon::None, MsgButtons::OkCancel, MsgResult::Ok, {}};
    if (onShow)
        onShow(r);
    const QVariant a = take();
    std::optional<QColor> result;
    if (a.typeId() == QMetaType::QColor)
        result = a.value<QColor>();
    r.answer = result ? result->name() : QStringLiteral("cancel");
    record(r);
    return result;
}

} // namespace qav
