#pragma once

// Tab 1 "Eintrag" of the collector: the entry editor's controls, laid out with their
// captions and design texts. What the fields do when the user edits an entry lives in the
// entry editor; this page shows what it says and hands it every key, focus change and
// click.

#include "collection/entryeditor.h"

#include <QWidget>

#include <array>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace qav {

// The picture of entry symbol `symbol` (1..56; anything else shows 56).
QIcon symbolPicture(int symbol);

class EntryPage : public QWidget, public EditorDisplay {
    Q_OBJECT
public:
    explicit EntryPage(QWidget *parent = nullptr);
    using QWidget::setFocus;

    static constexpr int kChooserPictures = 6;

    QLineEdit *EG_Name = nullptr;
    QLineEdit *EG_Tag = nullptr;
    QLineEdit *EG_Monat = nullptr;
    QLineEdit *EG_Jahr = nullptr;
    QLineEdit *EG_REM = nullptr;
    QLabel *Image2 = nullptr;
    QFrame *PNLSymbole = nullptr;
    std::array<QToolButton *, kChooserPictures> Image1{};
    QScrollBar *HSSymbol = nullptr;
    QPushButton *Neu_sichern = nullptr;
    QLabel *ImgNeu = nullptr;
    QPushButton *Edit_sichern = nullptr;
    QLabel *Img_Edit = nullptr;
    QPushButton *cmdKollektiv = nullptr;

    // The symbol shown in the chooser's first picture (the scroll bar's value).
    int firstShownSymbol() const;
    QLineEdit *field(EditorField f) const;
    // The symbol Image2 shows.
    int shownEntrySymbol() const { return m_entrySymbol; }

    // Hands the fields, the chooser and the keys to `editor` (which shows itself here).
    void attach(EntryEditor *editor);
    // The page's controls in the order Tab visits them (hidden and disabled ones included).
    QList<QWidget *> focusOrder() const;
    // The field of the editor that takes the keyboard when the page is shown: the name,
    // or in a multi-change the one field (or the chooser) it changes.
    QWidget *firstFocus() const;

    // EditorDisplay
    void showEditorState(const EditorState &state) override;
    void setFieldText(EditorField field, const QString &text) override;
    void setFocus(EditorFocus target) override;
    void showTab(int tab) override;
    void setHelpText(const QString &text) override;
    void showEntrySymbol(int symbol) override;
    void showSymbolChooser(int first, int framed) override;

    // From the fields (see FieldEdit): true when the key was dealt with here.
    bool fieldKey(QLineEdit *edit, EditorField f, QKeyEvent *event);
    void fieldEntered(QLineEdit *edit, EditorField f);
    void fieldLeft(QLineEdit *edit, EditorField f, Qt::FocusReason reason);
    void fieldHovered(EditorField f);
    // The mouse left a field or a picture: the help line is cleared.
    void hoverLeft();

Q_SIGNALS:
    void tabRequested(int tab);
    void helpRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showChooserSymbols(int first);
    QWidget *focusTarget(EditorFocus target) const;

    EntryEditor *m_editor = nullptr;
    int m_entrySymbol = 56;
};

} // namespace qav
