#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace qav {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A file dialog's filter: a description and its patterns, e.g. {"Sammlungen", "*.qav"}.
struct FileFilter {
    QString description;
    QString patterns;
};

struct FileDialogOptions {
    QString title;
    QString folder;   // where the dialog opens
    QString fileName; // proposed name
    QList<FileFilter> filters;
    int filterIndex = 0;
    bool fileMustExist = false;
    bool pathMustExist = false;
    // A save dialog adds it to a name typed without an ending ("qav") while the filter at
    // filterIndex is chosen. Last and initialised here, so positional initialisers keep
    // their meaning and need not name it.
    QString defaultSuffix{};
};

// Every message box, question, input box and common dialog of the suite goes through
// this interface: the programs use the Qt one, tests a scripted one. Texts keep their
// exact words, lines separated by "\n".
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // `escapeButton`: the answer of Escape and of the title bar's close. Where one of the
    // buttons discards the user's work, the caller names the one that keeps it; without it
    // Escape answers Cancel, else No, else the first button (escapeAnswer).
    virtual MsgResult message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok,
                              std::optional<MsgResult> defaultButton = std::nullopt,
                              std::optional<MsgResult> escapeButton = std::nullopt) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                         const QString &initial = QString()) = 0;
    // A password: typed unseen, never shown, recorded or logged in clear. nullopt when
    // cancelled. Dialogs that cannot ask for one cancel.
    virtual std::optional<QString> password(QWidget *parent, const QString &title, const QString &prompt)
    {
        (void)parent;
        (void)title;
        (void)prompt;
        return std::nullopt;
    }
    virtual std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) = 0;
    virtual std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) = 0;
    virtual std::optional<QFont> font(QWidget *parent, const QFont &initial, QColor *colour = nullptr) = 0;
    virtual std::optional<QColor> colour(QWidget *parent, const QColor &initial) = 0;
};

// The dialogs the program uses: the Qt ones unless a test (or the environment variable
// QAV_DIALOG_SCRIPT, see scripteddialogs.h) installed others.
Dialogs &dialogs();
void setDialogs(Dialogs *dialogs);

// The first button of a button set: the default when none is named.
MsgResult firstButton(MsgButtons buttons);
// The buttons of a set, in the order they stand.
QList<MsgResult> buttonsOf(MsgButtons buttons);
// What Escape (or closing the box by its title bar) answers: the named button if it is one
// of the set, else Cancel, else No, else the first button.
MsgResult escapeAnswer(MsgButtons buttons, std::optional<MsgResult> escapeButton = std::nullopt);

} // namespace qav
