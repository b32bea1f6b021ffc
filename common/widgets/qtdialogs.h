/*
 * Declares a final implementation of the Dialogs interface that overrides its message box, text
 * input, password, open file, save file, font and colour calls; unlike ScriptedDialogs it declares
 * no print call and holds no state.
 */
#pragma once

#include "widgets/dialogs.h"

namespace qav {

class QtDialogs final : public Dialogs {
public:
    // A default argument on a virtual function is taken from the static type at the call site, so
    // calls made through a Dialogs pointer use the base declaration's default, not this one.
    MsgResult message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon, MsgButtons buttons,
                      std::optional<MsgResult> defaultButton,
                      std::optional<MsgResult> escapeButton = std::nullopt) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &initial) override;
    std::optional<QString> password(QWidget *parent, const QString &title, const QString &prompt) override;
    std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial, QColor *colour) override;
    std::optional<QColor> colour(QWidget *parent, const QColor &initial) override;
};

} // namespace qav
