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

} // namespace qav
