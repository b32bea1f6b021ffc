/*
 * Holds the program-wide Dialogs choice and the helpers that map a button set to its answers. When
 * nothing has been set, dialogs() chooses once: the scripted dialogs if fromEnvironment yields
 * them, else a static Qt instance. setDialogs replaces the pointer at any time, and nullptr makes
 * the next call fall back to the cached statics.
 */
#include "widgets/dialogs.h"

#include "widgets/qtdialogs.h"
#include "widgets/scripteddialogs.h"

namespace qav {
namespace {
Dialogs *g_dialogs = nullptr;
}

Dialogs &dialogs()
{
    if (!g_dialogs) {
        // These statics are built only on the first call that finds no dialogs set, and they last
        // for the rest of the program.
        static ScriptedDialogs *scripted = ScriptedDialogs::fromEnvironment();
        static QtDialogs qt;
        g_dialogs = scripted ? static_cast<Dialogs *>(scripted) : &qt;
    }
    return *g_dialogs;
}

void setDialogs(Dialogs *d)
{
    g_dialogs = d;
}

MsgResult firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    }
    return MsgResult::Ok;
}

QList<MsgResult> buttonsOf(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return {MsgResult::Ok};
    case MsgButtons::OkCancel: return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    }
    return {MsgResult::Ok};
}

// YesNo with an escape of Cancel, which is not in its set, answers No; AbortRetryIgnore with no
// escape answers Abort, its first button.
MsgResult escapeAnswer(MsgButtons buttons, std::optional<MsgResult> escapeButton)
{
    const QList<MsgResult> set = buttonsOf(buttons);
    if (escapeButton && set.contains(*escapeButton))
        return *escapeButton;
    if (set.contains(MsgResult::Cancel))
        return MsgResult::Cancel;
    if (set.contains(MsgResult::No))
        return MsgResult::No;
    return set.constFirst();
}

} // namespace qav
