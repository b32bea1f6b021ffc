#pragma once

// Tab 1 "Eintrag" of the collector: the entry editor's controls, laid out with their
// captions and design texts. What the fields do when the user edits an entry lives in the
// editing logic; this page only holds and shows the controls.

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace qav {

// The picture of entry symbol `symbol` (1..56; anything else shows 56).
QIcon symbolPicture(int symbol);

class EntryPage : public QWidget {
    Q_OBJECT
public:
    explicit EntryPage(QWidget *parent = nullptr);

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

private:
    void showChooserSymbols(int first);
};

} // namespace qav
