#pragma once

#include "widgets/dialogs.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>

class QPrinter;

namespace qav {

// What a dialog showed, as a scripted run records it.
struct DialogRecord {
    QString kind; // "message", "input", "password", "open", "save", "font", "colour", "print"
    QString title;
    QString text; // message text or input prompt
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
    QString answer; // what the script answered, as text (a password as kPasswordShown)
    // A message box's answer to Escape and to the title bar's close, and whether the script
    // left the box that way.
    MsgResult escapeButton = MsgResult::Ok;
    bool escaped = false;
};

// Dialogs that never block: each call is recorded and answered from a queue. With an
// empty queue a message box takes its default button and every other dialog is
// cancelled.
//
// A program started with QAV_DIALOG_SCRIPT=<file> uses these too: the file holds one
// answer per line ("Yes", "No", "Ok", "Cancel", "Retry", "text:<value>" or "cancel"; "Escape"
// or "Close" leaves a box by Escape or its title bar, which answers its escape button; a
// line "wait:<ms>" keeps the next dialog open that long), and every dialog is appended to
// <file>.log as one line of JSON. This is how tests of the real executables answer and read
// the boxes.
class ScriptedDialogs final : public Dialogs {
public:
    // What the record and the log hold for a password that was answered: never the
    // password, not even its length.
    static constexpr auto kPasswordShown = "********";

    ScriptedDialogs() = default;
    static ScriptedDialogs *fromEnvironment(); // nullptr when the variable is not set

    void answer(MsgResult r) { m_answers.append(QVariant::fromValue(int(r))); }
    void answerText(const QString &text) { m_answers.append(text); }
    // A font, and the text colour the font dialog hands back (none: the colour stays).
    void answerFont(const QFont &f, const QColor &colour = QColor())
    {
        m_answers.append(QVariant(QVariantList{f, colour}));
    }
    void answerColour(const QColor &c) { m_answers.append(c); }
    void answerCancel() { m_answers.append(QVariant()); }
    // The user presses Escape (or closes the box by its title bar): a message box answers
    // its escape button, every other dialog is cancelled.
    void answerEscape() { m_answers.append(QVariant(QVariantMap{{QStringLiteral("escape"), true}})); }
    // The next dialog stays open `ms` milliseconds before it answers, with the event loop
    // running as under a box the user leaves open.
    void waitOpen(int ms) { m_answers.append(QVariant(QVariantMap{{QStringLiteral("waitMs"), ms}})); }

    const QList<DialogRecord> &records() const { return m_records; }
    QList<DialogRecord> messages() const;
    void clear()
    {
        m_records.clear();
        m_answers.clear();
    }
    // Called while the dialog is "open", before it is answered.
    std::function<void(const DialogRecord &)> onShow;

    MsgResult message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons,
                      std::optional<MsgResult> defaultButton,
                      std::optional<MsgResult> escapeButton = std::nullopt) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &initial) override;
    // Answered by a text answer like an input box; the record and the log hold stars.
    std::optional<QString> password(QWidget *parent, const QString &title, const QString &prompt) override;
    std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial, QColor *colour) override;
    std::optional<QColor> colour(QWidget *parent, const QColor &initial) override;
    // The print dialog (see print::askPrinter): accepted by "Ok" (the printer as it was set)
    // or by a text answer, which names the printer to use; the record's text is the printer.
    bool print(QWidget *parent, QPrinter &printer);

    static QString resultName(MsgResult r);
    static QString iconName(MsgIcon i);
    static QString buttonsName(MsgButtons b);

private:
    QVariant take();
    std::optional<QString> textDialog(const QString &kind, const QString &title, const QString &prompt);
    void record(DialogRecord r);

    QList<QVariant> m_answers;
    QList<DialogRecord> m_records;
    QString m_logPath;
};

} // namespace qav
